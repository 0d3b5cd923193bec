#!/bin/bash
# build/zorvandu full screen on a screen larger than 640x480, with a window
# manager as on a desktop:
#   production_screen.sh BUILD_DIR SOURCE_DIR WIDTHxHEIGHT
# The picture must be drawn at the screen's own resolution, letterboxed to
# 4:3 with black bars, match build/capture at the picture's size at the same
# moment (the web page's frame tolerance), and look more like that than like
# capture's 640x480 scaled up, as a picture drawn at 640x480 and stretched
# would (screen_compare). The screenshot, the export's frames and the report
# are kept in BUILD_DIR/tests/demo/screen-WIDTHxHEIGHT for a look.
set -u
. "$(dirname "$0")/common.sh"

# The moment: order 0, row 50, the makers' line nearly settled, moving less
# than a pixel in 20 ms. Its picture follows the demo time alone; later
# scenes also follow the times at which their first frames happened to be
# drawn, which differ from run to run.
order=0 row=50
buffer_seconds=$(awk 'BEGIN { print 4096 / 44100 }')

if [ "${1:-}" = --inside ]; then
    cd "$2"
    openbox >openbox.log 2>&1 &
    wm=$!
    sleep 1  # the window manager takes the screen
    # At full size: a software renderer cannot fill these screens sixty
    # times a second, and the adaptive default would then draw fewer pixels
    # (test_picture_scale_gl checks those pictures).
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$ZK_BINARY" --resolution full \
        >out.txt 2>err.txt &
    pid=$!
    # The device stream is the song's clock, as production_run.sh reads it.
    target=$(( $(cat at_frame.txt) * 4 + 16384 ))
    while kill -0 $pid 2>/dev/null &&
          [ "$(stat -c %s "$work/sound.raw" 2>/dev/null || echo 0)" -lt $target ]; do
        sleep 0.02
    done
    # Uncompressed, so that the grab is quick: its moment is known the better.
    stat -c %s "$work/sound.raw" >bytes_before.txt
    import -window root screen.ppm 2>import.log
    stat -c %s "$work/sound.raw" >bytes_after.txt
    xdotool key space
    wait $pid
    echo $? >rc.txt
    kill $wm 2>/dev/null
    wait $wm 2>/dev/null
    exit 0
fi

zk_setup "$1" "$2"
export ZK_SCREEN=$3 ZK_BINARY="$build/zorvandu" ZK_OUT="$build/tests/demo/screen-$3"
export work
command -v openbox >/dev/null || zk_fail "openbox is not installed (./setup.sh deps installs it)"
rm -rf "$ZK_OUT" && mkdir -p "$ZK_OUT"
"$build/modrender" --timeline "$src/data/afro.mod" >"$work/timeline.txt" || zk_fail "modrender failed"
awk -v o=$order -v r=$row '$2 == o && $3 == r { print $1; exit }' "$work/timeline.txt" >"$work/at_frame.txt"
[ -s "$work/at_frame.txt" ] || zk_fail "row $order:$row never plays"

zk_xvfb "$0" --inside "$work"
rc=$(cat "$work/rc.txt" 2>/dev/null || echo none)
[ "$rc" = 0 ] || zk_fail "exit status $rc: $(zk_errors "$work/err.txt")"
convert "$work/screen.ppm" "$ZK_OUT/screen.png" 2>>"$work/import.log" ||
    zk_fail "no screenshot: $(cat "$work/import.log")"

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
echo "full screen at $3 draws the export's picture"
