#!/bin/bash
# build/zorvandu full screen on a screen larger than 640x480, or in a window
# resized while it plays, with a window manager as on a desktop:
#   production_screen.sh BUILD_DIR SOURCE_DIR WIDTHxHEIGHT
#   production_screen.sh BUILD_DIR SOURCE_DIR resize:WIDTHxHEIGHT
# The picture must be drawn at the screen's (or the window's) own
# resolution, letterboxed to 4:3 with black bars, match build/capture at the
# picture's size at the same moment (the web page's frame tolerance), and
# look more like that than like capture's 640x480 scaled up, as a picture
# drawn at 640x480 and stretched would (screen_compare). With resize:, the
# production runs with --window and the window is resized to WIDTHxHEIGHT
# early in the song: the new video mode must keep the textures (the letters
# are drawn from the font's), letterbox the picture at the new size, and
# the sound must play on, byte for byte modrender's. The screenshot, the
# export's frames and the report are kept in
# BUILD_DIR/tests/demo/screen-WIDTHxHEIGHT (or resize-WIDTHxHEIGHT).
set -u
. "$(dirname "$0")/common.sh"

# The moment: order 0, row 50, the makers' line nearly settled, moving less
# than a pixel in 20 ms. Its picture follows the demo time alone; later
# scenes also follow the times at which their first frames happened to be
# drawn, which differ from run to run.
order=0 row=50
resize_order=0 resize_row=16  # the window is resized here, well before the moment
buffer_seconds=$(awk 'BEGIN { print 4096 / 44100 }')

if [ "${1:-}" = --inside ]; then
    cd "$2"
    openbox >openbox.log 2>&1 &
    wm=$!
    sleep 1  # the window manager takes the screen
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$ZK_BINARY" $ZK_ARGS >out.txt 2>err.txt &
    pid=$!
    # The device stream is the song's clock, as production_run.sh reads it.
    sound_bytes() { stat -c %s "$work/sound.raw" 2>/dev/null || echo 0; }
    wait_for_frame() {
        local target=$(( $1 * 4 + 16384 ))
        while kill -0 $pid 2>/dev/null && [ "$(sound_bytes)" -lt $target ]; do sleep 0.02; done
    }
    grab=root
    if [ -n "$ZK_RESIZE" ]; then
        grab=$(timeout 20 xdotool search --sync --name '^Zorvandu Kelemba$' | head -n 1)
        [ -n "$grab" ] || { echo "no window" >verdict.txt; kill $pid; exit 0; }
        xdotool windowmove --sync "$grab" 0 0
        wait_for_frame "$(cat resize_frame.txt)"
        xdotool windowsize --sync "$grab" ${ZK_RESIZE%x*} ${ZK_RESIZE#*x}
        echo "resized at $(sound_bytes) bytes of sound" >&2
    fi
    wait_for_frame "$(cat at_frame.txt)"
    # Uncompressed, so that the grab is quick: its moment is known the better.
    sound_bytes >bytes_before.txt
    import -window "$grab" screen.ppm 2>import.log
    sound_bytes >bytes_after.txt
    if [ -n "$ZK_RESIZE" ]; then
        # The sound plays on for another second before the key ends it.
        wait_for_frame $(( $(cat bytes_after.txt) / 4 + 44100 ))
        xdotool windowactivate --sync "$grab"
    fi
    xdotool key space
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { echo "still running 10 s after a key press" >verdict.txt; kill $pid; }
    wait $pid
    echo $? >rc.txt
    kill $wm 2>/dev/null
    wait $wm 2>/dev/null
    exit 0
fi

zk_setup "$1" "$2"
case $3 in
    resize:*) export ZK_RESIZE=${3#resize:} ZK_ARGS=--window ZK_SCREEN=1280x1024
              ZK_OUT="$build/tests/demo/resize-${3#resize:}" ;;
    *) export ZK_RESIZE="" ZK_ARGS="" ZK_SCREEN=$3 ZK_OUT="$build/tests/demo/screen-$3" ;;
esac
export ZK_BINARY="$build/zorvandu" ZK_OUT work
command -v openbox >/dev/null || zk_fail "openbox is not installed (./setup.sh deps installs it)"
rm -rf "$ZK_OUT" && mkdir -p "$ZK_OUT"
"$build/modrender" --wav "$work/reference.wav" --timeline "$src/data/afro.mod" >"$work/timeline.txt" ||
    zk_fail "modrender failed"
row_frame() { awk -v o="$1" -v r="$2" '$2 == o && $3 == r { print $1; exit }' "$work/timeline.txt"; }
row_frame $order $row >"$work/at_frame.txt"
[ -s "$work/at_frame.txt" ] || zk_fail "row $order:$row never plays"
row_frame $resize_order $resize_row >"$work/resize_frame.txt"

zk_xvfb "$0" --inside "$work"
[ -f "$work/verdict.txt" ] && zk_fail "$(cat "$work/verdict.txt")"
rc=$(cat "$work/rc.txt" 2>/dev/null || echo none)
[ "$rc" = 0 ] || zk_fail "exit status $rc: $(zk_errors "$work/err.txt")"
convert "$work/screen.ppm" "$ZK_OUT/screen.png" 2>>"$work/import.log" ||
    zk_fail "no screenshot: $(cat "$work/import.log")"
shot=$(identify -format '%wx%h' "$ZK_OUT/screen.png")
if [ -n "$ZK_RESIZE" ]; then
    [ "$shot" = "$ZK_RESIZE" ] || zk_fail "the window is $shot after the resize, not $ZK_RESIZE"
    # From the first sound on, the stream is modrender's, byte for byte,
    # through the new video mode and a second beyond the screenshot.
    tail -c +45 "$work/reference.wav" >"$work/reference.raw"
    ref_from=$(zk_first_sound "$work/reference.raw")
    out_from=$(zk_first_sound "$work/sound.raw")
    [ -n "$out_from" ] || zk_fail "no sound in the device stream"
    out_bytes=$(( $(stat -c %s "$work/sound.raw") - out_from + 1 ))
    [ $(( out_from - 1 + out_bytes )) -ge $(( $(cat "$work/bytes_after.txt") + 44100 * 4 )) ] ||
        zk_fail "the sound stopped after the resize"
    cmp -n "$out_bytes" <(tail -c +"$out_from" "$work/sound.raw") <(tail -c +"$ref_from" "$work/reference.raw") ||
        zk_fail "the device stream differs from modrender's"
    echo "sound: $out_bytes bytes through the resize, identical to modrender's"
    set -- "$1" "$2" "$ZK_RESIZE"
fi

# The disk driver writes a buffer, then waits one buffer's time: the demo
# time of the frame on the screen lies between the buffers written before
# and after the screenshot, less the time the frame on the screen took to
# draw (well over a second for a software renderer on a busy machine).
from=$(awk -v b="$(cat "$work/bytes_before.txt")" -v s=$buffer_seconds 'BEGIN { print (b / 16384 - 2) * s - 1.5 }')
to=$(awk -v b="$(cat "$work/bytes_after.txt")" -v s=$buffer_seconds 'BEGIN { print b / 16384 * s + 0.05 }')
times=$(awk -v a="$from" -v b="$to" 'BEGIN { for (t = int(a * 50) / 50; t <= b; t += 0.02) if (t >= 0) printf " --frame-at %.2f", t }')
size=$(awk -v s="$3" 'BEGIN { split(s, d, "x"); w = d[1]; h = d[2];
    if (w * 3 > h * 4) w = int(h * 4 / 3); else h = int(w * 3 / 4); print w "x" h }')
echo "screen $3, picture $size; the export's frames from $from s to $to s" >&2
mkdir -p "$ZK_OUT/sharp" "$work/small" "$ZK_OUT/soft"
"$build/capture" --size "$size" --fps 50 $times --png-dir "$ZK_OUT/sharp" 2>"$work/capture.err" &&
"$build/capture" --fps 50 $times --png-dir "$work/small" 2>>"$work/capture.err" ||
    zk_fail "capture: $(cat "$work/capture.err")"
# Scaled up as a GPU stretches a texture: linear filtering.
for small in "$work"/small/*.png; do
    convert "$small" -filter triangle -resize "$size!" "$ZK_OUT/soft/$(basename "$small")" ||
        zk_fail "cannot scale $small"
done
"$build/tests/demo/screen_compare" "$ZK_OUT/screen.png" "$ZK_OUT/sharp" "$ZK_OUT/soft" | tee "$ZK_OUT/report.txt"
[ "${PIPESTATUS[0]}" = 0 ] || zk_fail "the full-screen picture does not match the export at $size"
if [ -n "$ZK_RESIZE" ]; then
    echo "the window resized to $3 draws the export's picture"
else
    echo "full screen at $3 draws the export's picture"
fi
