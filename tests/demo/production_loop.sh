#!/bin/bash
# build/zorvandu --loop, on Xvfb with SDL's disk audio driver standing in for
# the sound card:
#   production_loop.sh BUILD_DIR SOURCE_DIR
# Plays the whole song once, lets the second run begin, and then asks the
# window to close. The second run must sound as the first: from its first
# buffer on, the device stream is build/modrender's render of the module,
# byte for byte, as the first run's is. The close request must still end it,
# with exit status 0 and nothing printed.
set -u
. "$(dirname "$0")/common.sh"

# The second run's first seconds compared with modrender's.
head_bytes=$(( 3 * 44100 * 4 ))
buffer_bytes=16384  # one device buffer: 4096 frames of 4 bytes

if [ "${1:-}" = --inside ]; then
    cd "$2"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$ZK_BINARY" --loop >out.txt 2>err.txt &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name '^Zorvandu Kelemba$' | head -n 1)
    [ -n "$window" ] || { echo "no window" >verdict.txt; kill $pid; exit 0; }
    # The device stream is the song's clock: wait until it holds the whole
    # first run, the pause between the runs and the second run's first seconds.
    target=$(( $3 + 16 * buffer_bytes + head_bytes ))
    while kill -0 $pid 2>/dev/null &&
          [ "$(stat -c %s "$work/sound.raw" 2>/dev/null || echo 0)" -lt $target ]; do
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null || { echo "ended by itself instead of starting again" >verdict.txt; exit 0; }
    "$ZK_CLOSE_REQUEST" "$window"
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "still running 10 s after the close request" >verdict.txt
        kill $pid
    fi
    wait $pid
    echo $? >rc.txt
    exit 0
fi

zk_setup "$1" "$2"
export ZK_BINARY="$build/zorvandu" ZK_CLOSE_REQUEST="$build/tests/demo/close_request"
export work
[ -f "$src/data/afro.mod" ] || zk_fail "no data/afro.mod"

echo "rendering the reference with modrender" >&2
"$build/modrender" --wav "$work/reference.wav" --timeline "$src/data/afro.mod" >"$work/timeline.txt" ||
    zk_fail "modrender failed"
tail -c +45 "$work/reference.wav" >"$work/reference.raw"
ref_from=$(zk_first_sound "$work/reference.raw")
[ -n "$ref_from" ] || zk_fail "no sound in the reference"
end_frame=$(awk '$2 == 15 && $3 == 50 { print $1; exit }' "$work/timeline.txt")
[ -n "$end_frame" ] || zk_fail "the module never reaches position 1550"
run_bytes=$(( end_frame * 4 ))

echo "playing the production with --loop (about $(( end_frame / 44100 + 3 )) s)" >&2
zk_xvfb "$0" --inside "$work" "$run_bytes"
[ -f "$work/verdict.txt" ] && zk_fail "$(cat "$work/verdict.txt")"
rc=$(cat "$work/rc.txt" 2>/dev/null || echo none)
[ "$rc" = 0 ] || zk_fail "exit status $rc, not 0: $(cat "$work/err.txt")"
[ -z "$(zk_errors "$work/err.txt")" ] || zk_fail "printed on stderr: $(zk_errors "$work/err.txt")"
[ -s "$work/out.txt" ] && zk_fail "printed on stdout"

# The first run starts where the stream's first sound lies as far into it as
# into the reference; the device takes whole buffers, so the second run
# starts a whole number of them after the first.
out_from=$(zk_first_sound "$work/sound.raw")
[ -n "$out_from" ] || zk_fail "no sound in the device stream"
first=$(( out_from - ref_from ))
cmp -s -n "$run_bytes" -i "$first:0" "$work/sound.raw" "$work/reference.raw" ||
    zk_fail "the first run differs from modrender's"
second=""
for k in $(seq $(( run_bytes / buffer_bytes )) $(( run_bytes / buffer_bytes + 64 ))); do
    at=$(( first + k * buffer_bytes ))
    if cmp -s -n "$head_bytes" -i "$at:0" "$work/sound.raw" "$work/reference.raw"; then
        second=$at
        break
    fi
done
[ -n "$second" ] || zk_fail "no second run in the device stream sounds as modrender's first seconds"
echo "second run: $head_bytes bytes identical to modrender's, starting $(( (second - first) / 4 )) frames after the first run ($(( (second - first - run_bytes) / 4 )) after position 1550)"
