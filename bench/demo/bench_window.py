"""The production's whole run in its real window: build/zorvandu full screen
on an Xvfb screen of W x H with a window manager (openbox), Mesa's llvmpipe,
SDL's disk audio driver in place of a sound card. Prints, per scene, the
frame times (median, 95th percentile, worst) and the share of frames drawn at
each scale of the picture.

    python3 bench/demo/bench_window.py [--full] WxH

--full runs it with --resolution full (every frame at full size). The frame
log comes from build/libzk_frame_log.so, preloaded (the production keeps no
log of its own). Needs Xvfb and openbox; takes the song's two minutes.
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("ZK_BUILD", os.path.join(ROOT, "build"))
SCENES = ["makers", "title", "lesson", "animals", "phrases", "greetings", "finale"]
SCENE_STARTS = [0, 100, 200, 300, 600, 900, 1200]  # song positions
STEPS = [1.0, 0.85, 0.7, 0.6, 0.5]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def letterbox(width, height):
    if width * 3 > height * 4:
        return height * 4 // 3, height
    return width, width * 3 // 4


def scene_start_seconds():
    """Seconds from the song's first row to the first row of each scene."""
    out = subprocess.run([os.path.join(BUILD, "modrender"), "--timeline",
                          os.path.join(ROOT, "data", "afro.mod")],
                         check=True, capture_output=True, text=True).stdout
    first = {}
    for line in out.split("\n"):
        parts = line.split()
        if len(parts) == 3:
            frame, order, row = (int(p) for p in parts)
            first.setdefault(order * 100 + row, frame / 44100)
    return [min(t for p, t in first.items() if p >= start) for start in SCENE_STARTS]


def run(width, height, full, log):
    work = tempfile.mkdtemp(prefix="zk-bench-window-")
    env = dict(os.environ, XDG_RUNTIME_DIR=work)
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as fd:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0",
                                   "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                                  pass_fds=(fd.fileno(),), stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.getsize(display_file) > 0:
                break
            time.sleep(0.05)
        with open(display_file) as f:
            env["DISPLAY"] = ":" + f.read().strip()
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        time.sleep(1)
        try:
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null", ZK_FRAME_LOG=log,
                       LD_PRELOAD=os.path.join(BUILD, "libzk_frame_log.so"))
            args = [os.path.join(BUILD, "zorvandu")] + (["--resolution", "full"] if full else [])
            status = subprocess.run(args, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL).returncode
            if status != 0:
                sys.exit("bench_window.py: zorvandu ended with status %d" % status)
        finally:
            wm.terminate()
            wm.wait()
    finally:
        server.terminate()
        server.wait()
        os.remove(display_file)
        os.rmdir(work)


def main():
    args = sys.argv[1:]
    if not args or args[0] in ("-h", "--help"):
        print(__doc__.strip())
        return
    full = "--full" in args
    sizes = [a for a in args if a != "--full"]
    try:
        width, height = (int(v) for v in sizes[0].split("x"))
    except (IndexError, ValueError):
        sys.exit("bench_window.py: a screen size is WIDTHxHEIGHT, such as 1920x1080")
    picture_width, picture_height = letterbox(width, height)
    starts = scene_start_seconds()
    log = tempfile.mktemp(prefix="zk-frames-", suffix=".txt")
    print("screen %dx%d, picture %dx%d, %s; the whole song (about two minutes) ..."
          % (width, height, picture_width, picture_height,
             "full size" if full else "adaptive"), flush=True)
    try:
        run(width, height, full, log)
        with open(log) as f:
            frames = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    finally:
        if os.path.exists(log):
            os.remove(log)
    if len(frames) < 2:
        sys.exit("bench_window.py: no frames logged")
    origin = frames[0][0]
    times, scales = {}, {}
    for (before, _, _), (now, _, drawn_height) in zip(frames, frames[1:]):
        seconds = (now - origin) / 1e6
        scene = max(i for i, s in enumerate(starts) if s <= seconds)
        times.setdefault(scene, []).append((now - before) / 1000)
        scale = min(STEPS, key=lambda s: abs(s - drawn_height / picture_height))
        scales.setdefault(scene, {}).setdefault(scale, 0)
        scales[scene][scale] += 1
    print("scene          frames   median ms  95th pct ms  worst ms   median fps   "
          + "  ".join("%4.2f" % s for s in STEPS) + "  (share of frames at each scale, %)")
    for scene, name in enumerate(SCENES):
        values = times.get(scene, [])
        if not values:
            continue
        median = percentile(values, 0.5)
        total = sum(scales[scene].values())
        print("%d %-11s %7d   %9.1f  %11.1f  %8.1f   %10.1f   " % (
            scene + 1, name, len(values), median, percentile(values, 0.95), max(values),
            1000 / median) + "  ".join("%4.0f" % (100.0 * scales[scene].get(s, 0) / total)
                                       for s in STEPS))


if __name__ == "__main__":
    main()
