#!/bin/bash
# The frame rate of a whole run, the native Linux program against the
# Windows program under Wine, both in a 640x480 window on Xvfb with Mesa's
# llvmpipe, the sound going to SDL's disk driver:
#   bench/windows/frame_rate.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
# Mesa's own counter (GALLIUM_HUD=fps, dumped once a second) counts the
# frames, so neither program is changed for it; both pay the same for the
# counter's drawing. Prints the mean of the per-second figures of each run,
# and their ratio. The runs take the song's length each (about 2 minutes).
set -u
linux=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$win/wine" WINEDEBUG=-all ZORVANDU_NO_MESSAGE_BOX=1 SDL_DISKAUDIODELAY=92
export XDG_RUNTIME_DIR="$work"

run() {  # run NAME COMMAND...: the per-second frame rates in $work/NAME/fps
    local name=$1; shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && GALLIUM_HUD=fps GALLIUM_HUD_PERIOD=1 GALLIUM_HUD_DUMP_DIR="$work/$name" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw \
        xvfb-run -a -s "-screen 0 640x480x24" "$@" --window >out.txt 2>err.txt)
    if [ -x "$(command -v wineserver)" ]; then wineserver -w 2>/dev/null; fi
    [ -s "$work/$name/fps" ] || { echo "frame_rate: no frame counts from $name" >&2; exit 1; }
}
mean() { awk '{ s += $1; n++ } END { printf "%.1f", s / n }' "$1"; }

echo "frame_rate: the native program (about 2 minutes)" >&2
run linux "$linux/zorvandu"
echo "frame_rate: the Windows program under Wine (about 2 minutes)" >&2
run wine wine "$win/pack/zorvandu/zorvandu.exe"
a=$(mean "$work/linux/fps")
b=$(mean "$work/wine/fps")
echo "native Linux: $a frames/s over $(wc -l <"$work/linux/fps") s"
echo "Wine:         $b frames/s over $(wc -l <"$work/wine/fps") s"
awk -v a="$a" -v b="$b" 'BEGIN { printf "Wine / native: %.2f\n", b / a }'
