#!/bin/sh
# Builds the production for 64-bit Windows into build-windows/, and packs
# build-windows/zorvandu-windows.zip: zorvandu.exe, SDL.dll, data/, README.txt
# and the licences, a folder to unzip anywhere and run.
#
#   tools/windows/build.sh     install what is missing, build, pack
#
# The compiler is Debian's mingw-w64. SDL 1.2 and libjpeg-turbo are built for
# Windows from Debian's own source packages (libjpeg-turbo so that the
# pictures decode to the very same pixels as on Linux), and so is Google
# Test from Debian's libgtest-dev, for the portable layers' tests under Wine.
# They are built once into build-windows/deps/ and kept; remove that folder
# to build them again. Installing packages and adding the deb-src entry need
# root (or sudo).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build-windows"
deps="$out/deps"
prefix="$deps/prefix"
toolchain="$root/tools/windows/toolchain.cmake"
jobs=$(nproc)
case "${1:-}" in
    "") ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "build.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
esac
. "$root/tools/debian_source.sh"

say() { echo "windows: $*"; }
# run LOG COMMAND...: the command's output goes to LOG, shown in part on failure.
run() {
    log=$1; shift
    if ! "$@" >>"$log" 2>&1; then
        grep -E -m 8 'error|Error' "$log" >&2 || tail -n 20 "$log" >&2
        echo "build.sh: failed: $* (whole output in $log)" >&2
        exit 1
    fi
}

# --- packages ---------------------------------------------------------------
missing=""
for p in g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm cmake make \
         pkg-config dpkg-dev libgtest-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    say "installing$missing"
    zk_as_root apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive zk_as_root apt-get install -y -q --no-install-recommends $missing >/dev/null
fi

mkdir -p "$deps" "$prefix/include" "$prefix/lib"
# No path of this machine in what we ship: the sources are named from the
# folder they were unpacked in.
map="-ffile-prefix-map=$out/src=. -ffile-prefix-map=$root=. -ffile-prefix-map=/usr/src=."

# --- SDL 1.2 -----------------------------------------------------------------
if [ ! -f "$prefix/bin/SDL.dll" ]; then
    src=$(zk_debian_source libsdl1.2 "$out/src")
    say "building SDL 1.2 for Windows (about 2 minutes)"
    rm -rf "$deps/sdl" && mkdir -p "$deps/sdl"
    : >"$deps/sdl.log"
    (cd "$deps/sdl" && run "$deps/sdl.log" "$src/configure" --host=x86_64-w64-mingw32 \
        CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" --disable-static --enable-shared \
        CFLAGS="-O2 $map" LDFLAGS="-static-libgcc" &&
     run "$deps/sdl.log" make -j"$jobs" && run "$deps/sdl.log" make install)
    cp "$src/COPYING" "$deps/SDL-COPYING.txt"
    x86_64-w64-mingw32-strip "$prefix/bin/SDL.dll"
    # The program has its own entry (demo/windows_entry.cpp), not SDLmain's,
    # which would send standard output and error into files.
    sed -i -e 's/^Cflags: .*/Cflags: -I${includedir}\/SDL -I${includedir}/' \
           -e 's/^Libs: .*/Libs: -L${libdir} -lSDL/' -e '/^Libs.private/d' \
        "$prefix/lib/pkgconfig/sdl.pc"
fi

# --- libjpeg-turbo -------------------------------------------------------------
if [ ! -f "$prefix/lib/libjpeg.a" ]; then
    src=$(zk_debian_source libjpeg-turbo "$out/src")
    say "building libjpeg-turbo for Windows"
    : >"$deps/jpeg.log"
    run "$deps/jpeg.log" cmake -S "$src" -B "$deps/jpeg" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
        -DCMAKE_C_FLAGS="$map"
    run "$deps/jpeg.log" cmake --build "$deps/jpeg" -j"$jobs" --target jpeg-static
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$deps/jpeg/jconfig.h" "$prefix/include/"
    cp "$deps/jpeg/libjpeg.a" "$prefix/lib/"
    cp "$src/LICENSE.md" "$deps/libjpeg-turbo-LICENSE.md"
fi

# --- Google Test ---------------------------------------------------------------
if [ ! -f "$prefix/lib/libgtest.a" ]; then
    say "building Google Test for Windows"
    : >"$deps/gtest.log"
    run "$deps/gtest.log" cmake -S /usr/src/googletest -B "$deps/gtest" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DCMAKE_CXX_FLAGS="$map"
    run "$deps/gtest.log" cmake --build "$deps/gtest" -j"$jobs"
    run "$deps/gtest.log" cmake --install "$deps/gtest"
fi

# --- the icon --------------------------------------------------------------------
# Made from the title picture by make_icon, as the Debian package's icons,
# built for this machine (the Linux packages setup.sh installs).
icon="$out/icon/zorvandu.ico"
if [ ! -f "$icon" ]; then
    say "making the icon from the title picture"
    : >"$out/icon.log"
    run "$out/icon.log" cmake -S "$root" -B "$out/native" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
    run "$out/icon.log" cmake --build "$out/native" -j"$jobs" --target make_icon
    mkdir -p "$out/icon"
    pngs=""
    for size in 16 24 32 48 64 256; do
        run "$out/icon.log" "$out/native/make_icon" "$root/data/zorke.jpg" $size "$out/icon/$size.png"
        pngs="$pngs $out/icon/$size.png"
    done
    run "$out/icon.log" python3 "$root/tools/windows/make_ico.py" "$icon" $pngs
fi

# --- the production ------------------------------------------------------------
say "building the production for Windows"
: >"$out/build.log"
run "$out/build.log" cmake -S "$root" -B "$out/app" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DZK_WINDOWS_PREFIX="$prefix" -DZK_WINDOWS_ICON="$icon" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$map" -DCMAKE_C_FLAGS="$map"
run "$out/build.log" cmake --build "$out/app" -j"$jobs"

# --- the zip ---------------------------------------------------------------------
say "packing the zip"
pack="$out/pack/zorvandu"
rm -rf "$out/pack" "$out/zorvandu-windows.zip"
mkdir -p "$pack/data" "$pack/licences"
cp "$out/app/zorvandu.exe" "$prefix/bin/SDL.dll" "$pack/"
x86_64-w64-mingw32-strip "$pack/zorvandu.exe"
cp "$root"/data/* "$pack/data/"
cp "$root/tools/windows/README.txt" "$pack/"
cp "$root/debian/copyright" "$pack/licences/zorvandu.txt"
cp "$deps/SDL-COPYING.txt" "$pack/licences/SDL.txt"
cp "$deps/libjpeg-turbo-LICENSE.md" "$pack/licences/libjpeg-turbo.txt"
# winpthreads is linked into the .exe; its terms (and the rest of MinGW-w64's
# runtime's) as Debian gives them.
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$pack/licences/winpthreads.txt"
# Text files as Windows' own editors expect them.
for f in "$pack/README.txt" "$pack"/licences/*.txt; do sed -i 's/\r*$/\r/' "$f"; done
(cd "$out/pack" && cmake -E tar cf "$out/zorvandu-windows.zip" --format=zip zorvandu)
say "built $out/zorvandu-windows.zip ($(du -k "$out/zorvandu-windows.zip" | cut -f1) KiB)"
