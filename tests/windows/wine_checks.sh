#!/bin/bash
# The Windows program (tools/windows/build.sh) checked under Wine, on Xvfb
# with Mesa's software OpenGL underneath:
#   wine_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR SOURCE_DIR
# WINDOWS_BUILD_DIR is build-windows (the zip, and app/ with the cross-built
# tests); LINUX_BUILD_DIR a native build with modrender, capture and
# tests/demo/screen_compare, which give what the Windows program must match.
#
#   - the zip: every DLL that the .exe and the DLLs import is in it or is
#     Windows' own, and no path of the build machine is in the binaries;
#   - the player's, mixer's and clock's unit tests pass, and modrender.exe
#     renders the Linux modrender's WAV, byte for byte;
#   - --help, --version and an unknown option;
#   - the failure lines: no data folder, a missing picture, a damaged module;
#   - the whole song, from a folder named in letters outside ASCII: it ends
#     by itself with status 0 and its sound is modrender's, byte for byte;
#   - full screen: a screenshot matches capture's frame at that moment.
# Wine's prefix lives in WINDOWS_BUILD_DIR/wine (made on first use, kept).
# Message boxes are switched off (ZORVANDU_NO_MESSAGE_BOX=1): nobody would
# close them.
set -u
. "$(dirname "$0")/../demo/common.sh"

win=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
src=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" WINEPREFIX="$win/wine" WINEDEBUG=-all ZORVANDU_NO_MESSAGE_BOX=1
# SDL 1.2's disk driver waits this many milliseconds after each buffer
# (150 by default): a little less than a 4,096-frame buffer lasts, so the
# song runs at its own pace.
export SDL_DISKAUDIODELAY=92
zip="$win/zorvandu-windows.zip"
[ -f "$zip" ] || zk_fail "no $zip (tools/windows/build.sh makes it)"
for tool in modrender capture tests/demo/screen_compare; do
    [ -x "$build/$tool" ] || zk_fail "no $build/$tool"
done
passed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }

# --- the zip ---------------------------------------------------------------
# Unpacked into a folder whose name is not ASCII, as a user's may be.
home="$work/Zörvandu Kelemba — ndovu ñ"
mkdir -p "$home"
(cd "$home" && cmake -E tar xf "$zip") || zk_fail "cannot unpack $zip"
app="$home/zorvandu"
for f in zorvandu.exe SDL.dll README.txt data/afro.mod data/zorke.jpg licences/SDL.txt; do
    [ -f "$app/$f" ] || zk_fail "the zip has no $f"
done
# Windows' own DLLs, there on every Windows 10 and 11.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll shell32.dll user32.dll winmm.dll ole32.dll "
shipped=" $(cd "$app" && ls *.dll | tr 'A-Z' 'a-z' | tr '\n' ' ') "
for binary in "$app"/*.exe "$app"/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print tolower($3) }'); do
        case "$system_dlls$shipped" in
            *" $dll "*) ;;
            *) zk_fail "$(basename "$binary") needs $dll, which is neither in the zip nor Windows' own" ;;
        esac
    done
done
pass "every DLL imported is in the zip or Windows' own"
for binary in "$app"/*.exe "$app"/*.dll; do
    for path in "$src" "$win" "$build" "${HOME:-/root}" /usr/src /usr/lib/gcc /build/; do
        if grep -a -q -F "$path" "$binary"; then
            zk_fail "$(basename "$binary") holds the build machine's path $path"
        fi
    done
done
pass "no path of the build machine in the binaries"

# Wine's first start makes its prefix (about 10 s); later ones reuse it.
wine "$app/zorvandu.exe" --version >"$work/version.txt" 2>"$work/wine.log"
wineserver -w

# --- the portable layers' tests ------------------------------------------------
for t in test_player test_mixer test_clock test_sound_driver; do
    (cd "$win/app" && wine "$t.exe" >"$work/$t.log" 2>&1) ||
        { tail -n 30 "$work/$t.log" >&2; zk_fail "$t.exe failed under Wine"; }
    pass "$t.exe: $(grep -E '^\[  PASSED  \]' "$work/$t.log")"
done
wineserver -w

# --- options -----------------------------------------------------------------
# A Windows program ends its lines in CR LF; the checks read them as lines.
unix_lines() { local f; for f in "$@"; do sed -i 's/\r$//' "$f"; done; }
run_exe() {  # run_exe DIR ARGS...: status, out.txt, err.txt in $work
    local dir=$1 rc; shift
    (cd "$work" && wine "$dir/zorvandu.exe" "$@" >out.txt 2>err.txt)
    rc=$?
    # Wine's server outlives its last program for a few seconds, and a program
    # started meanwhile joins it, with its display: none here. The window of
    # the next check must get the X server it is given.
    wineserver -w
    unix_lines "$work/out.txt" "$work/err.txt"
    return $rc
}
run_exe "$app" --version; rc=$?
[ $rc = 0 ] && [ "$(cat "$work/out.txt")" = "zorvandu 1.0.0
sound latency: one device buffer plus the Windows audio engine's period" ] ||
    zk_fail "--version: status $rc, printed '$(cat "$work/out.txt")'"
pass "--version"
run_exe "$app" --help; rc=$?
[ $rc = 0 ] && head -n 1 "$work/out.txt" | grep -q '^usage: zorvandu \[--window\]' && [ ! -s "$work/err.txt" ] ||
    zk_fail "--help: status $rc"
pass "--help"
run_exe "$app" --fullscreen; rc=$?
[ $rc = 2 ] && [ "$(head -n 1 "$work/err.txt")" = "zorvandu: unknown option --fullscreen" ] &&
    [ ! -s "$work/out.txt" ] || zk_fail "an unknown option: status $rc, '$(head -n 1 "$work/err.txt")'"
pass "an unknown option: status 2"

# --- failure lines ---------------------------------------------------------------
# fails CASE PATTERN: runs the prepared copy in $work/case on Xvfb.
fails() {
    zk_xvfb bash -c 'wineserver -w; cd "$1" && SDL_AUDIODRIVER=dummy wine "$2/zorvandu.exe" >out.txt 2>err.txt; echo $? >rc.txt; wineserver -w' \
        _ "$work" "$work/case"
    local rc errors
    unix_lines "$work/out.txt" "$work/err.txt"
    rc=$(cat "$work/rc.txt")
    errors=$(zk_errors "$work/err.txt")
    [ "$rc" = 1 ] || zk_fail "$1: status $rc, not 1 ($errors)"
    [ "$(printf '%s\n' "$errors" | wc -l)" = 1 ] || zk_fail "$1: not one line on stderr: $errors"
    printf '%s\n' "$errors" | grep -Eq "$2" || zk_fail "$1: '$errors' does not match $2"
    pass "$1: $errors"
}
case_copy() {  # a copy of the program, with data/ less the files named
    rm -rf "$work/case" && mkdir -p "$work/case/data"
    cp "$app/zorvandu.exe" "$app/SDL.dll" "$work/case/"
    cp "$app"/data/* "$work/case/data/"
    for f in "$@"; do rm -f "$work/case/data/$f"; done
}
case_copy && rm -rf "$work/case/data"
fails "no data folder" '^Mod not found: .*\\case/data/afro\.mod$'
case_copy girazor.jpg
fails "a missing picture" 'girazor\.jpg'
case_copy && head -c 3000 /dev/urandom >"$work/case/data/afro.mod"
fails "a damaged module" '^Mod rejected: .+'

# --- the whole song ------------------------------------------------------------------
"$build/modrender" --wav "$work/reference.wav" --timeline "$src/data/afro.mod" >"$work/timeline.txt" ||
    zk_fail "modrender failed"
# modrender built for Windows renders the very same WAV: the player, the
# mixer and the clock give the same bytes there.
mkdir -p "$work/render" && cp "$src/data/afro.mod" "$work/render/"
(cd "$work/render" && wine "$win/app/modrender.exe" --wav windows.wav afro.mod >/dev/null 2>&1 &&
    wineserver -w) ||
    zk_fail "modrender.exe failed under Wine"
cmp -s "$work/render/windows.wav" "$work/reference.wav" ||
    zk_fail "modrender.exe's WAV differs from the Linux modrender's"
pass "modrender.exe under Wine renders the Linux modrender's WAV, byte for byte"
end_frame=$(awk '$2 == 15 && $3 == 50 { print $1; exit }' "$work/timeline.txt")
song_ms=$(( end_frame * 1000 / 44100 ))
echo "playing the production under Wine (about $(( song_ms / 1000 )) s)" >&2
start=$(date +%s%N)
zk_xvfb bash -c 'wineserver -w; cd "$1" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw wine "$2/zorvandu.exe" >out.txt 2>err.txt; echo $? >rc.txt; wineserver -w' \
    _ "$work" "$app"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
unix_lines "$work/out.txt" "$work/err.txt"
rc=$(cat "$work/rc.txt")
[ "$rc" = 0 ] || zk_fail "the whole song: status $rc: $(zk_errors "$work/err.txt")"
[ "$elapsed" -ge $(( song_ms - 1000 )) ] || zk_fail "ended after $elapsed ms, before position 1550 ($song_ms ms)"
errors=$(grep -v -e '^WARNING: You are using the SDL disk writer' -e '^ Writing to file' "$work/err.txt" || true)
[ -z "$errors" ] || zk_fail "the whole song: printed on stderr: $errors"
[ -s "$work/out.txt" ] && zk_fail "the whole song: printed on stdout"
# From the first sound on, the device stream is modrender's, as on Linux.
tail -c +45 "$work/reference.wav" >"$work/reference.raw"
first_sound() { cmp "$1" /dev/zero 2>/dev/null | awk '/differ/ { sub(",", "", $5); print $5 }'; }
ref_from=$(first_sound "$work/reference.raw")
out_from=$(first_sound "$work/sound.raw")
[ -n "$ref_from" ] && [ -n "$out_from" ] || zk_fail "no sound in the reference or the device stream"
ref_bytes=$(( end_frame * 4 - ref_from + 1 ))
out_bytes=$(( $(stat -c %s "$work/sound.raw") - out_from + 1 ))
[ "$out_bytes" -ge "$ref_bytes" ] || zk_fail "the device got $out_bytes bytes of sound, less than the $ref_bytes to position 1550"
cmp -n "$ref_bytes" <(tail -c +"$out_from" "$work/sound.raw") <(tail -c +"$ref_from" "$work/reference.raw") ||
    zk_fail "the device stream differs from modrender's"
[ "$out_bytes" -le $(( ref_bytes + 8 * 16384 )) ] || zk_fail "the device got $out_bytes bytes, far beyond position 1550"
pass "the whole song from a non-ASCII folder: status 0 after $elapsed ms, $ref_bytes bytes of sound equal to modrender's"

# --- a screenshot against capture -----------------------------------------------------
# Full screen on an 800x600 screen, at order 0, row 50 (the makers' line
# nearly settled), as tests/demo/production_screen.sh does on Linux: the
# picture must match capture's frame at that moment within the web page's
# frame tolerance, and lie nearer to it than to capture's 640x480 frame
# scaled up (so it is drawn at the screen's own pixels). Full screen rather
# than a window: without a window manager Wine squeezes a window's frame
# into the screen and the picture's size would be Wine's choice.
buffer_seconds=$(awk 'BEGIN { print 4096 / 44100 }')
awk '$2 == 0 && $3 == 50 { print $1; exit }' "$work/timeline.txt" >"$work/at_frame.txt"
rm -f "$work/sound.raw"
cat >"$work/shot.sh" <<'SHOT'
wineserver -w
cd "$1"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw wine "$2/zorvandu.exe" >out.txt 2>err.txt &
pid=$!
target=$(( $(cat at_frame.txt) * 4 + 16384 ))
while kill -0 $pid 2>/dev/null && [ "$(stat -c %s sound.raw 2>/dev/null || echo 0)" -lt $target ]; do
    sleep 0.02
done
stat -c %s sound.raw >bytes_before.txt
import -window root screen.ppm 2>import.log
stat -c %s sound.raw >bytes_after.txt
xdotool key space
wait $pid
echo $? >rc.txt
wineserver -w
SHOT
ZK_SCREEN=800x600 zk_xvfb bash "$work/shot.sh" "$work" "$app"
rc=$(cat "$work/rc.txt")
[ "$rc" = 0 ] || zk_fail "full screen: status $rc: $(zk_errors "$work/err.txt")"
out="$win/tests/screen-800x600"
rm -rf "$out" && mkdir -p "$out/sharp" "$out/soft" "$work/small"
convert "$work/screen.ppm" "$out/screen.png" || zk_fail "no screenshot: $(cat "$work/import.log")"
from=$(awk -v b="$(cat "$work/bytes_before.txt")" -v s=$buffer_seconds 'BEGIN { print (b / 16384 - 2) * s - 1.5 }')
to=$(awk -v b="$(cat "$work/bytes_after.txt")" -v s=$buffer_seconds 'BEGIN { print b / 16384 * s + 0.05 }')
times=$(awk -v a="$from" -v b="$to" 'BEGIN { for (t = int(a * 50) / 50; t <= b; t += 0.02) if (t >= 0) printf " --frame-at %.2f", t }')
"$build/capture" --size 800x600 --fps 50 $times --png-dir "$out/sharp" 2>"$work/capture.err" &&
"$build/capture" --fps 50 $times --png-dir "$work/small" 2>>"$work/capture.err" ||
    zk_fail "capture: $(cat "$work/capture.err")"
for small in "$work"/small/*.png; do
    convert "$small" -filter triangle -resize "800x600!" "$out/soft/$(basename "$small")"
done
"$build/tests/demo/screen_compare" "$out/screen.png" "$out/sharp" "$out/soft" | tee "$out/report.txt"
[ "${PIPESTATUS[0]}" = 0 ] || zk_fail "the screenshot under Wine does not match capture's frame"
pass "full screen at 800x600 under Wine draws capture's picture"

echo "$passed passed, 0 failed"
