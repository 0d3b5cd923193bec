#!/usr/bin/env bash
# One-command set-up on a fresh Debian 12 machine, from the repository root:
#   ./setup.sh [run]   install what is missing, build, run the production
#   ./setup.sh test    install what is missing, build, run every test
#   ./setup.sh web     build the web page (tools/web/build.sh) and serve it
#                      on 127.0.0.1 for a local look
#   ./setup.sh package build the Debian package build/zorvandu_VERSION_ARCH.deb
#                      with Debian's own tools, and check it with lintian
#   ./setup.sh windows build the Windows program, build-windows/zorvandu-windows.zip
#                      (tools/windows/build.sh, with Debian's cross compiler)
#   ./setup.sh deps    only install what is missing
# Debian packages are installed with apt-get, as root or through sudo. The
# build's own chatter goes to build/build.log and is shown only when it fails.
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
case "$mode" in
  run|test|deps|package|windows) ;;
  # The page has its own tool chain (Emscripten) and packages.
  web) shift; exec tools/web/build.sh --serve "$@" ;;
  *) echo "usage: ./setup.sh [run|test|web|package|windows|deps]" >&2; exit 2 ;;
esac

packages=(
  # compiler and build
  build-essential cmake pkg-config
  # what the production and the video export link against
  libsdl1.2-compat-dev libjpeg62-turbo-dev libpng-dev
  libgl-dev libopengl-dev libegl-dev
  # the sound server's latency report, for pictures in step with the sound as heard
  libpulse-dev
  # Mesa's OpenGL drivers: the window, and the headless context of capture and the tests
  libegl-mesa0 libgl1-mesa-dri
  # the video export encodes with ffmpeg; the tests read its files back with ffprobe
  ffmpeg
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # the tests that run the real window: an X server (xvfb-run, used by the
  # scene benchmark, needs xauth), a window-close request, key and mouse
  # input, screenshots
  xvfb xauth libx11-dev xdotool imagemagick
  # the full-screen tests at screen sizes other than 640x480 need a window manager
  openbox
)
# The package build: debhelper drives it, lintian checks the result.
[ "$mode" != package ] || packages+=(debhelper dpkg-dev lintian)

say() { echo "setup: $*"; }

# apt-get's own status lines (APT::Status-Fd) turned into a few progress lines;
# everything else it prints goes to the log.
apt_progress() {
  local log=$1 kind pkg pct msg last=-10 stage=""
  while IFS=: read -r kind pkg pct msg; do
    case "$kind" in
      dlstatus) [ "$stage" = download ] || { stage=download; last=-10; } ;;
      pmstatus) [ "$stage" = install ] || { stage=install; last=-10; } ;;
      *) printf '%s:%s:%s:%s\n' "$kind" "$pkg" "$pct" "$msg" >>"$log"; continue ;;
    esac
    pct=${pct%%.*}
    if [ $((pct - last)) -ge 10 ]; then
      last=$pct
      if [ "$stage" = download ]; then say "downloading ${pct}%"
      else say "installing ${pct}% (${pkg})"; fi
    fi
  done
}

install_missing() {
  local missing=() p as=""
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then as=sudo
    else
      echo "setup: some Debian packages are missing and there is no sudo here; as root run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi

  mkdir -p build
  local log=build/apt.log
  : >"$log"
  say "installing ${#missing[@]} Debian packages and what they depend on: ${missing[*]}"
  say "updating the package lists"
  if ! $as apt-get update -qq >>"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "setup: apt-get update failed (whole output in $log)" >&2
    exit 1
  fi
  # apt-get says how much it will fetch before it asks; --assume-no answers.
  $as apt-get install --no-install-recommends --assume-no "${missing[@]}" 2>/dev/null |
    grep -E '^(Need to get|After this operation)' | sed 's/^/setup: /' || true
  if ! DEBIAN_FRONTEND=noninteractive $as apt-get install -y --no-install-recommends \
         -o APT::Status-Fd=1 "${missing[@]}" 2>>"$log" | apt_progress "$log"; then
    tail -n 20 "$log" >&2
    echo "setup: apt-get install failed (whole output in $log)" >&2
    exit 1
  fi
  say "packages installed"
}

build() {
  mkdir -p build
  local log=build/build.log
  say "building into build/ (a minute or two the first time)"
  if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
         cmake --build build -j"$(nproc)"; } >"$log" 2>&1; then
    grep -E -A3 'error|Error|CMake Error' "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
    echo "setup: the build failed (whole output in $log)" >&2
    exit 1
  fi
}

# The package is built by dpkg-buildpackage from a copy of the source files
# (tracked, and new ones git does not ignore)
# in build/package/src (it writes its results beside the tree it builds), then
# moved to build/ and checked by lintian.
package() {
  local version logged dir=build/package deb
  version=$(sed -n 's/^project(zorvandu_kelemba VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  logged=$(dpkg-parsechangelog -S Version)
  if [ "$version" != "$logged" ]; then
    echo "setup: CMakeLists.txt says version $version and debian/changelog $logged; make them agree" >&2
    exit 1
  fi
  deb=zorvandu_${version}_$(dpkg --print-architecture).deb
  rm -rf --one-file-system "$dir" "build/$deb"
  mkdir -p "$dir/src"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$dir/src"
  else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$dir/src"
  fi
  say "building the package with dpkg-buildpackage (a minute or two)"
  if ! (cd "$dir/src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$dir/build.log" 2>&1; then
    tail -n 30 "$dir/build.log" >&2
    echo "setup: the package build failed (whole output in $dir/build.log)" >&2
    exit 1
  fi
  mv "$dir/$deb" build/
  say "checking it with lintian"
  if ! lintian --fail-on error,warning "build/$deb"; then
    echo "setup: lintian found errors or warnings in build/$deb" >&2
    exit 1
  fi
  say "built build/$deb; install it with: apt-get install ./build/$deb"
}

install_missing
[ "$mode" != deps ] || exit 0
# The icon is made by this machine's own build of make_icon, with the
# packages above; the cross compiler and the libraries are the script's.
[ "$mode" != windows ] || exec tools/windows/build.sh
if [ "$mode" = package ]; then
  package
  exit 0
fi
build

case "$mode" in
  run)
    say "built; starting build/zorvandu (any key, a click or closing the window ends it)"
    exec build/zorvandu
    ;;
  test)
    say "built; running the tests (about 2.5 minutes: the whole song plays once, in real time)"
    cd build
    exec ctest --output-on-failure --no-tests=error -j"$(nproc)"
    ;;
esac
