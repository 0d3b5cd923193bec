"""Figures of the web page in headless Chromium (SwiftShader): the page's
size as a server sends it (gzip), the time from load to the title card,
frames per second of each scene at bench_demo's positions with the CPU time
the browser spends per frame (all its processes: a figure that other work on
a shared machine does not change much), and the playback clock's cost per
second of sound (the audio callback's whole work).

    python3 bench/web/bench_page.py [--size WxH] [POSITION ...]
    python3 bench/web/bench_page.py --run WxH [--full]

Needs build-web/site/ and build-web/checks/ (tools/web/build.sh). Without positions it measures
one position in each scene and the changing parts of scenes 5 and 7
(30 140 240 420 640 820 1000 1240 1440 1520), on a 640x480 canvas unless
--size says otherwise. --run plays the whole production as a viewer sees it
in a window of W x H CSS pixels (the picture fills it at 4:3) and prints the
page's own frame times per scene: median, 95th percentile and worst, and the
share of the scene's frames drawn at each scale of the canvas (the drawing
size follows the frame time); --full keeps every frame at full size
(?resolution=full).
"""
import gzip
import json
import os
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser, Site  # noqa: E402

SITE = os.environ.get("ZK_WEB_SITE", os.path.join(ROOT, "build-web", "site"))
CHECKS = os.environ.get("ZK_WEB_CHECKS", os.path.join(ROOT, "build-web", "checks"))
SCENES = ["makers", "title", "lesson", "animals", "phrases", "greetings", "finale"]


def parse_size(text):
    try:
        width, height = (int(v) for v in text.split("x"))
        if width >= 16 and height >= 12:
            return width, height
    except ValueError:
        pass
    sys.exit("bench_page.py: a size is WIDTHxHEIGHT, such as 960x720, not %r" % text)


def cpu_seconds(root_pid):
    """User and system time of a process and all its descendants, in seconds."""
    children, times = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(name)
        children.setdefault(int(fields[1]), []).append(pid)
        times[pid] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        total += times.get(pid, 0)
        todo += children.get(pid, [])
    return total / os.sysconf("SC_CLK_TCK")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def whole_run(site, width, height, full):
    with Browser(width, height) as b:
        b.open(site.url + ("?resolution=full" if full else ""))
        b.wait_for("window.zkPage && zkPage.phase === 'title'", 90)
        b.evaluate("document.getElementById('start').click()")
        b.wait_for("zkPage.phase === 'running'", 30)
        print("whole run at %dx%d (canvas %s, %s), about two minutes ..."
              % (width, height, b.evaluate("canvas.width + 'x' + canvas.height"),
                 "full size" if full else "adaptive"), flush=True)
        b.wait_for("zkPage.phase === 'ended'", 200, poll=1.0)
        times = json.loads(b.evaluate("JSON.stringify(zkPage.frameTimes)"))
        scales = json.loads(b.evaluate("JSON.stringify(zkPage.frameScales)"))
    steps = ["1.00", "0.85", "0.70", "0.60", "0.50"]
    print("scene          frames   median ms  95th pct ms  worst ms   median fps   "
          + "  ".join("%4s" % s for s in steps) + "  (share of frames at each scale, %)")
    for number, name in enumerate(SCENES, 1):
        values = times.get(str(number), [])
        if not values:
            continue
        median = percentile(values, 0.5)
        counts = scales.get(str(number), {})
        total = sum(counts.values()) or 1
        print("%d %-11s %7d   %9.1f  %11.1f  %8.1f   %10.1f   " % (
            number, name, len(values), median, percentile(values, 0.95), max(values),
            1000 / median) + "  ".join("%4.0f" % (100.0 * counts.get(s, 0) / total)
                                       for s in steps))


def main():
    args = sys.argv[1:]
    if args[:1] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    size, run, full, positions = (640, 480), None, False, []
    while args:
        arg = args.pop(0)
        if arg == "--full":
            full = True
        elif arg in ("--run", "--size") and args:
            value = parse_size(args.pop(0))
            if arg == "--run":
                run = value
            else:
                size = value
        elif arg.isdigit():
            positions.append(arg)
        else:
            print("bench_page.py: unexpected argument %r (--help for the usage)" % arg,
                  file=sys.stderr)
            sys.exit(2)
    if run:
        site = Site(SITE)
        try:
            whole_run(site, *run, full)
        finally:
            site.close()
        return
    positions = positions or ["30", "140", "240", "420", "640", "820", "1000", "1240", "1440",
                              "1520"]
    raw = packed = 0
    for name in sorted(os.listdir(SITE)):
        with open(os.path.join(SITE, name), "rb") as f:
            data = f.read()
        z = len(gzip.compress(data, 9))
        raw, packed = raw + len(data), packed + z
        print("%-14s %9d bytes, %9d gzip" % (name, len(data), z))
    print("%-14s %9d bytes, %9d gzip" % ("total", raw, packed))
    site = Site(SITE)
    try:
        for _ in range(3):
            with Browser() as b:
                b.open(site.url)
                ms = b.wait_for("window.zkPage && zkPage.loadToTitleMs", 90)
                print("load to title card: %.0f ms" % ms)
    finally:
        site.close()
    checks = Site(CHECKS)
    try:
        with Browser(*size) as b:
            b.open(checks.url + "?check=bench&seconds=4&size=%dx%d&positions=%s"
                   % (size[0], size[1], ",".join(positions)))
            # Sampled when the page starts timing a position and when it has
            # counted its frames, polling every 20 ms.
            cpu_ms_per_frame = {}
            started = None
            deadline = time.monotonic() + 60 + 30 * len(positions)
            while not b.evaluate("window.zkCheck && zkCheck.done"):
                if time.monotonic() > deadline:
                    sys.exit("bench_page.py: the page's bench did not finish")
                state = b.evaluate("window.zkCheck && [zkCheck.measuring, zkCheck.frames || {}]")
                if not state:
                    time.sleep(0.02)
                    continue
                measuring, counted = state
                # A position is closed when its count appears, even if the
                # page has gone on to the next one between two polls.
                if started and started[0] in counted and started[0] not in cpu_ms_per_frame:
                    cpu_ms_per_frame[started[0]] = ((cpu_seconds(b.process.pid) - started[1])
                                                    * 1000 / counted[started[0]])
                if measuring and measuring not in cpu_ms_per_frame and (
                        started is None or started[0] != measuring):
                    started = (measuring, cpu_seconds(b.process.pid))
                time.sleep(0.02)
            if started and started[0] not in cpu_ms_per_frame:
                # The last position: the page finished between two polls.
                counted = b.evaluate("zkCheck.frames")[started[0]]
                cpu_ms_per_frame[started[0]] = ((cpu_seconds(b.process.pid) - started[1]) * 1000
                                                / counted)
            result = json.loads(b.evaluate("JSON.stringify(zkCheck)"))
        if result.get("error"):
            sys.exit("bench_page.py: " + result["error"])
        print("playback clock: %.2f ms per second of sound (%.2f %% of real time)"
              % (result["soundMsPerSecond"], result["soundMsPerSecond"] / 10))
        print("canvas %dx%d" % size)
        for p in positions:
            fps = result["fps"][p]
            share = result["soundMsPerSecond"] / fps / (1000 / fps) * 100
            print("position %5s: %6.1f frames per second, browser CPU %5.1f ms per frame "
                  "(sound %.2f ms of each %.1f ms frame, %.2f %%)"
                  % (p, fps, cpu_ms_per_frame.get(p, float("nan")), result["soundMsPerSecond"] / fps,
                     1000 / fps, share))
    finally:
        checks.close()


if __name__ == "__main__":
    main()
