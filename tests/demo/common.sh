# Shared by the tests that run build/zorvandu as a user does: a scratch
# working directory (the production finds its data beside itself, not
# there), an X server of the production's own size, and a one-line failure
# report.

# zk_setup BUILD_DIR SOURCE_DIR: sets build, src and work (removed on exit).
zk_setup() {
    build=$(cd "$1" && pwd)
    src=$(cd "$2" && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    chmod 700 "$work"
    export XDG_RUNTIME_DIR="$work"
    [ -x "$build/zorvandu" ] || zk_fail "no $build/zorvandu"
}

# zk_data [FILE...]: a copy of data/ in the working directory, without FILEs,
# made the production's data folder through ZORVANDU_DATA.
zk_data() {
    mkdir -p "$work/data"
    cp "$src"/data/* "$work/data/"
    for f in "$@"; do rm -f "$work/data/$f"; done
    export ZORVANDU_DATA="$work/data"
}

# zk_xvfb COMMAND...: runs COMMAND on a fresh 640x480 X server (ZK_SCREEN=WxH
# for another size). Without a window manager a larger screen would keep a
# full-screen window in a corner, so a larger screen needs one (openbox).
# The server picks its own free display number (-displayfd): a number chosen
# from lock files in /tmp can be taken by a server that only holds the
# abstract socket, as one in another root on the same machine does, and the
# production would then meet a server that refuses it.
zk_xvfb() {
    local number="$work/xvfb.display" server tries rc
    : >"$number"
    Xvfb -displayfd 3 -screen 0 "${ZK_SCREEN:-640x480}x24" -nolisten tcp 3>"$number" 2>"$work/xvfb.log" &
    server=$!
    for tries in $(seq 200); do
        [ -s "$number" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$number" ] || zk_fail "Xvfb did not start: $(tail -n 3 "$work/xvfb.log")"
    DISPLAY=":$(head -n 1 "$number")" "$@"
    rc=$?
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    return $rc
}

# zk_errors FILE: the lines of FILE that are not SDL's own disk-audio notices.
zk_errors() {
    grep -v '^CRITICAL: ' "$1" || true
}

# zk_first_sound FILE: the 1-based offset of FILE's first byte that is not 0
# (a device may get silence while it is still paused), empty when none is.
zk_first_sound() {
    cmp "$1" /dev/zero 2>/dev/null | awk '/differ/ { sub(",", "", $5); print $5 }'
}

zk_fail() {
    echo "FAIL: $*" >&2
    exit 1
}
