#!/usr/bin/env python3
"""Sync as a viewer meets it: how far the pictures are from the sound heard.

    python3 bench/sync/bench_sync.py --target desktop|web [--runs N]
        [--pulse-latency-ms MS] [--until SECONDS] [--fps F]
        [--display-hz 60|30] [--hog N] [--sound-clock arrivals|clicks]
        [--stall SECONDS@AT] [--hidden-tab SECONDS@AT] [--freeze SECONDS@AT]
        [--keep DIR [--record-only]] [--events]

Runs the real production (build/zorvandu, or build-web/site/ in Chromium
with a real window) on its own Xvfb screen with its sound into its own
PulseAudio null sink, records screen and sound with one ffmpeg, and prints,
for the picture events it finds (scene cuts, beat pulses, other sudden
changes), the offset of each picture from the moment the frame-exact export
shows it, heard (and from the moment its row was heard): picture time minus
sound time, positive when the pictures are late. The recording's sound
times are calibrated against the sound server's own account of when it
plays a sound: build/bench_sync_clicks plays clicks into the same sink, in
the right channel only, during the run, and build/bench_sync_monitor records
the sink's monitor in small fragments with their arrival times: the sink's
own rhythm, by which the recorded sound is timed (--sound-clock clicks
times it by the server's account instead).

--display-hz paces the frames as a display synced at 60 or 30 Hz does
(desktop: build/libbench_sync_pace.so in the production by LD_PRELOAD; web:
Chromium's own 60, or the page's animation frames throttled to 30) and
reports smoothness: each frame's song time against the song heard while it
is on the screen, frames held still, jumps of more than two intervals.
--hog runs N busy processes at ordinary priority beside the production.

--stall suspends the sink for SECONDS at AT seconds into the run (desktop);
--hidden-tab puts another tab in front and --freeze freezes the page, as a
browser does with a background tab (web). Events in the first second after
the sound resumes are then reported apart from the rest.

Needs build/zorvandu, build/capture, build/modrender, build/bench_sync_clicks,
build/bench_sync_monitor, build/libbench_sync_pace.so (and build-web/site/
for the web), Xvfb, pulseaudio, pulseaudio-utils, ffmpeg and chromium. The
reference (the frame-exact export of build/capture, the samples and row
timeline of build/modrender) is made once and kept in build/bench_sync/.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import analysis  # noqa: E402
from session import GRAB_H, GRAB_W, RATE, SINK, Session, SessionError  # noqa: E402
from targets import ROOT, Desktop, Web  # noqa: E402

FRAME = GRAB_W * GRAB_H
REF_FPS = 60


def say(*args):
    print(*args, flush=True)


def progress(label):
    def show(n, total):
        if sys.stderr.isatty():
            sys.stderr.write("\r%s %d%%" % (label, n * 100 // max(total, 1)))
            sys.stderr.flush()
            if n * 100 // max(total, 1) >= 99:
                sys.stderr.write("\n")
    return show


# --- the reference -------------------------------------------------------------------

def reference(build):
    """Samples, row timeline and frame-exact grey frames, made once per build."""
    folder = os.path.join(build, "bench_sync")
    inputs = [os.path.join(build, "capture"), os.path.join(build, "modrender")]
    data = os.path.join(ROOT, "data")
    inputs += sorted(os.path.join(data, n) for n in os.listdir(data))
    stamp = "\n".join("%s %d %d" % (p, os.stat(p).st_mtime_ns, os.stat(p).st_size) for p in inputs)
    stamp_file = os.path.join(folder, "stamp")
    wav, timeline, frames = (os.path.join(folder, n) for n in ("ref.wav", "timeline.txt", "ref.gray"))
    if os.path.exists(stamp_file) and open(stamp_file).read() == stamp:
        return wav, timeline, frames
    os.makedirs(folder, exist_ok=True)
    say("making the reference in %s (once per build; a few minutes)" % folder)
    with open(timeline, "w") as out:
        subprocess.run([os.path.join(build, "modrender"), "--timeline", "--wav", wav,
                        os.path.join(data, "afro.mod")], stdout=out, check=True, cwd=ROOT)
    video = os.path.join(folder, "ref.mp4")
    subprocess.run([os.path.join(build, "capture"), "--fps", str(REF_FPS), "--video", video],
                   check=True, cwd=ROOT)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", video, "-map", "0:v", "-vf",
                    "scale=%d:%d:flags=area,format=gray" % (GRAB_W, GRAB_H), "-f", "rawvideo",
                    frames], check=True)
    os.remove(video)
    with open(stamp_file, "w") as f:
        f.write(stamp)
    return wav, timeline, frames


# --- one run ----------------------------------------------------------------------------

def parse_disturbance(text):
    if text is None:
        return None
    try:
        seconds, at = text.split("@")
        return float(seconds), float(at)
    except ValueError:
        raise SystemExit("bench_sync.py: expected SECONDS@AT, got %r" % text)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run_once(args, ref, number):
    wav, timeline_path, frames_path = ref
    disturbance = None
    for kind in ("stall", "hidden_tab", "freeze"):
        if getattr(args, kind):
            disturbance = (kind,) + parse_disturbance(getattr(args, kind))
    load_before = load()
    with Session() as session:
        session.start_pulse()
        session.start_xvfb()
        if args.target == "desktop":
            target = Desktop(session, args.pulse_latency_ms, program=args.program,
                             display_hz=args.display_hz,
                             pacer=os.path.join(args.build, "libbench_sync_pace.so"),
                             resolution=args.resolution)
        else:
            target = Web(session, latency_ms=args.pulse_latency_ms, compositor=args.compositor,
                         display_hz=args.display_hz, resolution=args.resolution)
        session.start_recording(args.fps)
        session.start_monitor(os.path.join(args.build, "bench_sync_monitor"))
        session.start_clicks(os.path.join(args.build, "bench_sync_clicks"), 400)
        if args.hog:
            session.start_hogs(args.hog)
        time.sleep(1.0)
        target.start()
        say("run %d: %s playing (load %s%s)" % (number, args.target, load_before,
                                                 ", %d hog(s) beside it" % args.hog if args.hog else ""))
        sink_latencies = []
        resumed = None
        # The song lasts about 122 s; a run that goes on much longer has lost its sound.
        limit = args.until or 150 + (disturbance[1] if disturbance else 0)
        while target.running():
            elapsed = time.monotonic() - target.started
            if elapsed >= limit:
                if not args.until:
                    say("run %d: still playing after %.0f s; stopped" % (number, elapsed))
                break
            if disturbance and resumed is None and elapsed >= disturbance[2]:
                kind, seconds = disturbance[0], disturbance[1]
                say("run %d: %s for %.1f s" % (number, kind.replace("_", " "), seconds))
                if kind == "stall":
                    session.pactl("suspend-sink", SINK, "1")
                    time.sleep(seconds)
                    session.pactl("suspend-sink", SINK, "0")
                elif kind == "hidden_tab":
                    target.hide(seconds)
                else:
                    target.freeze(seconds)
                resumed = time.time()
            if len(sink_latencies) < elapsed / 5:
                latency = session.sink_latency()
                if latency:
                    sink_latencies.append(latency)
            time.sleep(0.2)
        threads = target.realtime_threads()
        status = target.finish()
        load_after = load()
        session.stop_hogs()
        time.sleep(0.5)
        clicks = session.click_times()
        monitor_sound, arrivals = session.stop_monitor()
        ffmpeg_log = session.stop_recording()
        extras = dict(sink_latencies=sink_latencies, arrivals=arrivals,
                      callbacks=read_times(getattr(target, "callbacks_log", None)))
        frames_log = getattr(target, "frames_log", None)
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            kept = os.path.join(args.keep, "recording-%d" % number)
            shutil.copy(session.recording, kept + ".nut")
            with open(kept + ".monitor", "wb") as f:
                f.write(monitor_sound)
            if frames_log and os.path.exists(frames_log):
                shutil.copy(frames_log, kept + ".frames")
            with open(kept + ".json", "w") as f:
                json.dump(dict(resumed=resumed, ffmpeg=ffmpeg_log, load=[load_before, load_after],
                               threads=threads, status=status, clicks=clicks, hog=args.hog,
                               target=args.target,
                               display_hz=args.display_hz, **extras), f)
        session.stop_all()
        if args.record_only:
            say("run %d: kept in %s (%s)" % (number, args.keep, status))
            return None
        say("run %d: analysing (%s; real-time threads: %s)" % (number, status, ", ".join(threads) or "none found"))
        return analyse(session.recording, ref, args, resumed, ffmpeg_log, (load_before, load_after), clicks,
                       monitor_sound, extras, frames_log)


def read_times(path):
    if not path or not os.path.exists(path):
        return []
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


def analyse(recording, ref, args, resumed, ffmpeg_log, loads, clicks, monitor_sound=b"", extras=None,
            frames_log=None):
    wav, timeline_path, frames_path = ref
    rec = analysis.Recording(recording, FRAME)
    ref_left, ref_right = analysis.read_wav(wav)
    align = analysis.Alignment(rec.sound, ref_left, progress("  aligning the sound"))
    if not align.segments:
        raise SessionError("the recorded sound matches nothing of the song (nothing heard?)")
    extras = extras or {}
    # The recording's sound clock. ffmpeg stamps the sink's monitor with its
    # own estimate of when the sound was played, which rests on the sound
    # server's latency report and wanders by tens of ms. The sink's own
    # rhythm does not: each burst of the monitor recorder's fragments ends
    # with the piece of a block that starts to play when the burst arrives
    # (analysis.arrival_bursts). With --sound-clock clicks the
    # server's account of its clicks corrects ffmpeg's stamps instead.
    monitor = []
    bursts, offset = [], None
    if monitor_sound and extras.get("arrivals"):
        offset = analysis.monitor_offset(rec.sound, rec.right, monitor_sound)
        if offset is not None:
            bursts = analysis.arrival_bursts(extras["arrivals"])
            monitor = analysis.monitor_delays(rec, bursts, offset)
    if args.sound_clock == "arrivals" and monitor:
        rec.use_sink_rhythm(bursts, offset)
    # Against the sink's rhythm: how much later the sink plays the clicks
    # than the server says; against ffmpeg's stamps: their correction.
    delays = analysis.sound_delays(rec, align, ref_right, clicks)
    if args.sound_clock == "clicks" and delays:
        rec.sound_delay = statistics.median(d for _, d in delays)
    with open(timeline_path) as f:
        timeline = analysis.read_timeline(f.read())
    pulsed = analysis.pulsed_rows(os.path.join(ROOT, "data", "afro.mod"))
    ref_frames = analysis.unpack_gray(frames_path, FRAME)
    events, _ = analysis.reference_events(ref_frames, REF_FPS, timeline, pulsed)
    boundaries = []
    if resumed is not None:
        r = rec.sample_at_time(resumed)
        lag = align.lag_at_rec(r)
        boundaries.append((r + lag) / RATE)
    results, changes = analysis.match_events(events, rec, align, ref_frames, REF_FPS,
                                             max_offset=args.max_offset_ms / 1000,
                                             boundaries=boundaries)
    animation = analysis.animation_offsets(rec, align, ref_frames, REF_FPS, boundaries=boundaries)
    smooth = None
    frames = None
    if frames_log and args.display_hz and os.path.exists(frames_log):
        frames = analysis.read_frame_log(frames_log)
    elif args.display_hz:
        # No log of the page's own frames: the screen grab's, each new
        # picture at the first grab that shows it (up to one grab late).
        frames = analysis.new_pictures(rec.frames, rec.frame_times)
    if frames:
        records = analysis.paced_frames(frames, rec, align, analysis.SongTimes(ref_frames, REF_FPS),
                                        1.0 / args.display_hz,
                                        progress("  the song time of every frame"))
        smooth = analysis.smoothness(records, 1.0 / args.display_hz)
        smooth["swap"] = [b - a for a, b, _ in frames]
    return dict(animation=animation, results=results, rec=rec, align=align, changes=changes, ffmpeg=ffmpeg_log,
                boundaries=boundaries, load=loads, events=events, delays=delays, clicks=len(clicks),
                monitor=monitor, smooth=smooth, extras=extras)


# --- what it prints -----------------------------------------------------------------------

def frame_figures(run, fps):
    rec, changes = run["rec"], run["changes"]
    times = rec.frame_times
    missing = sum(max(0, round((b - a) * fps) - 1) for a, b in zip(times, times[1:]))
    dup = drop = 0
    for word in run["ffmpeg"].replace("\r", "\n").replace("= ", "=").split():
        if word.startswith("dup="):
            dup = int(word[4:])
        elif word.startswith("drop="):
            drop = int(word[5:])
    # The production's own frame rate: how often the grabbed picture
    # changed (the grabber takes fps pictures a second whatever it shows).
    new = [times[j] for j in range(1, len(times)) if changes[j] > 0.0]
    held = [b - a for a, b in zip(new, new[1:])]
    if not held:
        return "frames: %d grabbed, the picture never changed" % len(times)
    return ("frames: %d grabbed at %d fps, %d missing from the grab, ffmpeg dup %d drop %d; "
            "the picture changed %.1f times a second (%.1f ms apart at the median, "
            "99th percentile %.1f ms, longest %.0f ms)"
            % (len(times), fps, missing, dup, drop, len(new) / max(new[-1] - new[0], 1e-9),
               1000 * statistics.median(held), 1000 * analysis.percentile(held, 99),
               1000 * max(held)))


def sound_figures(run):
    align, rec = run["align"], run["rec"]
    drops = [(n, j, kind) for j, kind, n in align.dropouts]
    if not drops:
        listed = "none"
    else:
        largest = sorted(drops, reverse=True)[:6]
        listed = "%d, %.0f ms in all; %s%s" % (
            len(drops), 1000 * sum(n for n, _, _ in drops) / RATE,
            "; ".join("%s %.0f ms at %.1f s" % (kind, 1000 * n / RATE, j / RATE)
                      for n, j, kind in sorted(largest, key=lambda d: d[1])),
            " (the largest)" if len(drops) > len(largest) else "")
    gaps = ["%.0f ms" % (1000 * g) for _, g in rec.gaps]
    return ("sound: dropouts against the song: %s; the sound server delivered nothing: %s; "
            "%d block(s) of 100 ms matched nowhere in the song"
            % (listed, ", ".join(gaps) or "never", align.unmatched))


def clock_figures(run, args):
    delays = [1000 * d for _, d in run["delays"]]
    monitor = [1000 * d for _, d in run["monitor"]]
    arrivals = args.sound_clock == "arrivals" and monitor
    lines = []
    if not monitor:
        lines.append("sink's own rhythm: no arrivals matched the recording")
    else:
        lines.append("sound clock: %s; ffmpeg's stamps of the sound are %+.1f ms from the sink's own rhythm "
                     "(10th-90th percentile %+.1f .. %+.1f, %d of the sink's blocks; positive: later)"
                     % ("the sink's own rhythm" if arrivals else "ffmpeg's stamps corrected by the clicks",
                        statistics.median(monitor), analysis.percentile(monitor, 10),
                        analysis.percentile(monitor, 90), len(monitor)))
    if not delays:
        lines.append("none of the %d clicks found" % run["clicks"])
    else:
        lines.append("the sound server's clicks are played %+.1f ms from its own account at the median "
                     "(10th-90th percentile %+.1f .. %+.1f, %d of %d clicks; positive: later), %s"
                     % (statistics.median(delays), analysis.percentile(delays, 10),
                        analysis.percentile(delays, 90), len(delays), run["clicks"],
                        "by the sink's own rhythm" if arrivals else
                        "by ffmpeg's stamps (taken off every sound time)"))
    if not arrivals and not delays:
        lines.append("the recording's own sound times are used")
    extras = run["extras"]
    if extras.get("sink_latencies"):
        now = [a / 1000 for a, _ in extras["sink_latencies"]]
        configured = [c / 1000 for _, c in extras["sink_latencies"]]
        lines.append("the sink's latency as the server states it: %.1f ms at the median, configured %.1f ms"
                     % (statistics.median(now), statistics.median(configured)))
    if extras.get("callbacks"):
        sizes, longest = analysis.callback_groups(extras["callbacks"])
        lines.append("the device asked for its buffers %s; the longest wait between requests %.0f ms"
                     % (", ".join("%d at a time %d times" % (k, sizes[k]) for k in sorted(sizes)),
                        1000 * longest))
    return lines


def smooth_figures(run, hz):
    smooth = run["smooth"]
    if smooth is None:
        return []
    offsets = [1000 * o for o in smooth["offsets"]]
    swaps = [1000 * s for s in smooth["swap"]]
    held, jumps = smooth["held"], smooth["jumps"]
    lines = ["paced at %d Hz: every frame's song time against the song heard while it is on the screen: %s"
             % (hz, analysis.summary(offsets, "frames")),
             "  %d frame(s) held still or went back while the sound played (%d within two refreshes "
             "of a missed one)%s"
             % (len(held), smooth["held_beside_missed"],
                "; at " + ", ".join("%.2f s" % s for _, s, _ in held[:8]) if held else ""),
             "  %d jump(s) of more than two intervals (%d within two refreshes of a missed one)%s"
             % (len(jumps), smooth["jumps_beside_missed"],
                "; " + ", ".join("%.0f ms at %.2f s" % (1000 * st, s) for _, s, st in jumps[:8])
                if jumps else ""),
             "  %d of %d frames missed a refresh%s; %d frame(s) matched out of line with both "
             "neighbours, left out"
             % (smooth["missed"], smooth["frames"],
                "; the swap itself took %.1f ms at the median (longest %.1f)"
                % (statistics.median(swaps), max(swaps)) if any(swaps) else "", smooth["spikes"])]
    return lines


def print_run(run, args, number):
    results = run["results"]
    found = [(s, p, k, o, row) for s, p, k, o, row in results if o is not None]
    if args.events:
        for s, p, k, o, row in results:
            say("  %7.3f s  position %4d  %-6s  %s" % (
                s / RATE, p, k, "%+6.1f ms (%+6.1f against the row)" % (1000 * o, 1000 * row)
                if o is not None else "not found"))
    say("run %d: %s" % (number, analysis.summary([1000 * o for _, _, _, o, _ in found])))
    for kind in ("cut", "beat", "change"):
        some = [1000 * o for _, _, k, o, _ in found if k == kind]
        if some:
            say("  %-6s %s" % (kind + "s", analysis.summary(some)))
    say("  against the rows themselves: %s" % analysis.summary([1000 * row for *_, row in found]))
    heard = [s for s, *_ in results if run["align"].rec_of_ref(s) is not None]
    say("  %d of the %d events whose rows were heard not found in the pictures (%d of %d rows not heard)"
        % (len(heard) - len(found), len(heard), len(results) - len(heard), len(results)))
    animation = [(t, 1000 * o) for t, o in run["animation"]]
    if args.events:
        say("  animation: " + " ".join("%.2f s %+.0f ms" % p for p in animation))
    say("  animation clock (%d probes): %s" % (len(animation), analysis.summary([o for _, o in animation], "probes")))
    for b in run["boundaries"]:
        for name, pick in (("before the disturbance", lambda t: t < b),
                           ("first second after the sound resumed (song %.2f s)" % b,
                            lambda t: b <= t < b + 1),
                           ("afterwards", lambda t: t >= b + 1)):
            say("  %s:" % name)
            say("    events    %s" % analysis.summary([1000 * o for s, _, _, o, _ in found if pick(s / RATE)]))
            say("    animation %s" % analysis.summary([o for t, o in animation if pick(t)], "probes"))
    say("  " + frame_figures(run, args.fps))
    say("  " + sound_figures(run))
    for line in clock_figures(run, args):
        say("  " + line)
    for line in smooth_figures(run, args.display_hz):
        say("  " + line)
    say("  load average before %s, after %s" % run["load"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--target", choices=("desktop", "web"), default="desktop")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--pulse-latency-ms", type=int, default=None)
    parser.add_argument("--until", type=float, default=None, help="stop after SECONDS of the run")
    parser.add_argument("--fps", type=int, default=60, help="frames grabbed a second (default 60)")
    parser.add_argument("--compositor", choices=("software", "swiftshader"), default="software",
                        help="Chromium's compositor (web): in software, as Chromium chooses on a "
                        "machine without a graphics card (default), or on SwiftShader as if it "
                        "were one")
    parser.add_argument("--stall", help="SECONDS@AT: the sound server's output stops (desktop)")
    parser.add_argument("--hidden-tab", help="SECONDS@AT: another tab in front (web)")
    parser.add_argument("--freeze", help="SECONDS@AT: the page frozen (web)")
    parser.add_argument("--max-offset-ms", type=float, default=700,
                        help="how far from its row a picture event is looked for (default 700)")
    parser.add_argument("--keep", help="copy each recording into this folder")
    parser.add_argument("--events", action="store_true", help="print every event")
    parser.add_argument("--record-only", action="store_true",
                        help="with --keep: record, keep, and leave the analysis to --analyse")
    parser.add_argument("--analyse", metavar="RECORDING", nargs="+",
                        help="analyse recordings kept with --keep instead of running anything")
    parser.add_argument("--display-hz", type=int, choices=(30, 60), default=None,
                        help="pace the frames as a display synced at 60 or 30 Hz does, and report "
                        "smoothness (desktop: every swap waits for the refresh; web: Chromium's own "
                        "60, or the page's frames throttled to 30)")
    parser.add_argument("--hog", type=int, default=0, metavar="N",
                        help="N busy processes at ordinary priority beside the production")
    parser.add_argument("--sound-clock", choices=("arrivals", "clicks"), default="arrivals",
                        help="time the recorded sound by the sink's own rhythm (default) or by the "
                        "sound server's account of its clicks")
    parser.add_argument("--program", default=None,
                        help="the desktop production to run (default BUILD/zorvandu); the reference "
                        "still comes from --build")
    parser.add_argument("--resolution", choices=("adaptive", "full"), default="adaptive",
                        help="the production's picture resolution: following the frame time, as a "
                        "viewer gets it (default), or every frame at full size, as the reference")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if args.program is None:
        args.program = os.path.join(args.build, "zorvandu")
    if args.hog < 0:
        parser.error("--hog needs 0 or more processes")
    if args.record_only and not args.keep:
        parser.error("--record-only needs --keep DIR")
    if args.stall and args.target != "desktop":
        parser.error("--stall is for the desktop")
    if (args.hidden_tab or args.freeze) and args.target != "web":
        parser.error("--hidden-tab and --freeze are for the web")

    if not args.analyse:
        tools = {"Xvfb": "xvfb", "pulseaudio": "pulseaudio", "pactl": "pulseaudio-utils",
                 "ffmpeg": "ffmpeg", "chrt": "util-linux", "renice": "bsdutils"}
        if args.target == "web":
            tools["chromium"] = "chromium"
        missing = sorted({package for tool, package in tools.items() if not shutil.which(tool)})
        if missing:
            raise SystemExit("bench_sync.py: needs apt-get install -y " + " ".join(missing))
    # Ctrl-C and a plain kill both end through the sessions' clean-up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    say("bench_sync: %s" % " ".join(sys.argv[1:]))
    ref = reference(args.build)
    everything = []
    if args.analyse:
        for n, path in enumerate(args.analyse, 1):
            with open(os.path.splitext(path)[0] + ".json") as f:
                kept = json.load(f)
            base = os.path.splitext(path)[0]
            monitor_sound = b""
            if os.path.exists(base + ".monitor"):
                with open(base + ".monitor", "rb") as f:
                    monitor_sound = f.read()
            args.display_hz = args.display_hz or kept.get("display_hz")
            run = analyse(path, ref, args, kept["resumed"], kept["ffmpeg"], tuple(kept["load"]),
                          kept.get("clicks", []), monitor_sound,
                          {k: kept.get(k) for k in ("sink_latencies", "arrivals", "callbacks")},
                          base + ".frames" if os.path.exists(base + ".frames") else None)
            print_run(run, args, n)
            everything += [1000 * o for _, _, _, o, _ in run["results"] if o is not None]
        args.runs = len(args.analyse)
    for n in range(1, 0 if args.analyse else args.runs + 1):
        try:
            run = run_once(args, ref, n)
        except SessionError as e:
            raise SystemExit("bench_sync.py: " + str(e))
        if run is None:
            continue
        print_run(run, args, n)
        everything += [1000 * o for _, _, _, o, _ in run["results"] if o is not None]
    if args.runs > 1 and everything:
        say("all %d runs: %s" % (args.runs, analysis.summary(everything)))


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
