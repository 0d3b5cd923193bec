#!/bin/sh
# Builds the production as a web page into build-web/site/, a folder to copy
# to any static web host, and optionally serves it on the loopback address.
# build-web/checks/ gets a copy of the page whose program also answers the
# browser checks (tests/web/) and the page's benchmark (bench/web/).
#
#   tools/web/build.sh            install what is missing, build the page
#   tools/web/build.sh --serve [PORT]   ... then serve it (default port 8000)
#
# Needs Debian 12's emscripten, cmake and dpkg-dev, and Debian's source
# package of libjpeg-turbo (built here for WebAssembly, so that the page
# decodes the pictures to the very same pixels as the desktop). Installing
# packages and adding the deb-src entry need root (or sudo).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build-web"
serve=0
port=8000
while [ $# -gt 0 ]; do
    case "$1" in
        --serve) serve=1
                 if [ $# -gt 1 ] && [ "${2#-}" = "$2" ]; then port=$2; shift; fi ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "build.sh: unknown option $1 (try --help)" >&2; exit 1 ;;
    esac
    shift
done

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else
        echo "build.sh: needs root for: $*" >&2
        echo "build.sh: run as root: apt-get install -y emscripten cmake dpkg-dev python3" >&2
        exit 1
    fi
}

# --- packages ---------------------------------------------------------------
missing=""
for p in emscripten cmake dpkg-dev python3; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "build.sh: installing$missing"
    as_root apt-get update -q
    as_root apt-get install -y -q $missing
fi
# Emscripten's optimiser needs Debian's node modules (acorn) whatever node is on PATH.
export NODE_PATH=/usr/share/nodejs

# --- libjpeg-turbo for WebAssembly -----------------------------------------
. "$root/tools/debian_source.sh"
jpeg_src=$(zk_debian_source libjpeg-turbo "$out/src") || exit 1
if [ ! -f "$out/jpeg/libjpeg.a" ]; then
    echo "build.sh: building libjpeg-turbo for WebAssembly"
    # CMake's type-size probe cannot read WebAssembly objects, so the sizes
    # of size_t and long (4 bytes on wasm32) are given; no SIMD on wasm.
    emcmake cmake -S "$jpeg_src" -B "$out/jpeg" -DCMAKE_BUILD_TYPE=Release \
        -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
        -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE >"$out/jpeg.log" 2>&1 \
        || { echo "build.sh: configuring libjpeg-turbo failed (see $out/jpeg.log)" >&2; exit 1; }
    cmake --build "$out/jpeg" -j2 --target jpeg-static >>"$out/jpeg.log" 2>&1 \
        || { echo "build.sh: building libjpeg-turbo failed (see $out/jpeg.log)" >&2; exit 1; }
fi

# --- the production ----------------------------------------------------------
echo "build.sh: building the production for WebAssembly"
emcmake cmake -S "$root/tools/web/wasm" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
    -DZK_JPEG_SOURCE="$jpeg_src" -DZK_JPEG_BUILD="$out/jpeg" >"$out/wasm.log" 2>&1 \
    || { echo "build.sh: configuring failed (see $out/wasm.log)" >&2; exit 1; }
cmake --build "$out/wasm" -j2 >>"$out/wasm.log" 2>&1 \
    || { grep -m 5 -E "error|Error" "$out/wasm.log" >&2; echo "build.sh: build failed (see $out/wasm.log)" >&2; exit 1; }

# --- the site folder, and a copy of it for the checks ------------------------
# site/ is the page as shipped; checks/ is the same page with the program
# that also answers the browser checks and the benchmark (?check=...).
copy_page() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$root"/tools/web/page/index.html "$root"/tools/web/page/page.css "$root"/tools/web/page/page.js "$1/"
    cp "$2"/zorvandu.js "$2"/zorvandu.wasm "$2"/zorvandu.data "$1/"
}
site="$out/site"
copy_page "$site" "$out/wasm"
copy_page "$out/checks" "$out/wasm/checks"
echo "build.sh: the page is in $site ($(du -sk "$site" | cut -f1) KiB); copy that folder to any static web host"
echo "build.sh: the page with the browser checks' program is in $out/checks"

if [ "$serve" = 1 ]; then
    echo "build.sh: serving the page at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
