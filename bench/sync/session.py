"""The stage a sync measurement runs on: a temporary folder, a PulseAudio
with one null sink, an Xvfb screen, real-time priority for the sound path,
and one ffmpeg recording the screen and the sink's monitor on one clock.

Everything here is started by the Session and stopped by it, also when the
measurement fails or is interrupted; the temporary folder is its own and is
the only thing it removes.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

SINK = "zk_sync"
RATE = 44100
# The size of the picture the analysis compares: small enough for plain
# Python, large enough that a scene cut or a pulse moves many pixels.
GRAB_W, GRAB_H = 160, 120


class SessionError(Exception):
    pass


class Session:
    def __init__(self, screen="640x480", verbose=False):
        self.dir = tempfile.mkdtemp(prefix="zk-sync-")
        self.screen = screen
        self.verbose = verbose
        self.processes = []  # (name, Popen, kill_group), stopped in reverse order
        self.display = None
        self.recording = None
        self.env = dict(os.environ)
        # Our own runtime and home folders, so that nothing of PulseAudio's
        # or Chromium's state lands outside the temporary folder.
        for name in ("runtime", "home"):
            os.makedirs(os.path.join(self.dir, name), mode=0o700)
        self.env.update(XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                        PULSE_RUNTIME_PATH=os.path.join(self.dir, "runtime"),
                        HOME=os.path.join(self.dir, "home"))
        self.env.pop("PULSE_LATENCY_MSEC", None)

    # --- lifetime -------------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.stop_all()
        shutil.rmtree(self.dir, ignore_errors=True)

    def stop_all(self):
        while self.processes:
            name, process, group = self.processes.pop()
            self._stop(process, group)

    def _stop(self, process, group, sig=signal.SIGTERM, wait=10):
        if process.poll() is not None:
            return
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
            process.wait(timeout=wait)
        except (subprocess.TimeoutExpired, ProcessLookupError):
            try:
                if group:
                    os.killpg(process.pid, signal.SIGKILL)
                else:
                    process.kill()
            except ProcessLookupError:
                pass
            process.wait()

    def start(self, name, args, env=None, group=False, **kw):
        """Starts a process the session owns; its output goes to NAME.log."""
        log = open(os.path.join(self.dir, name + ".log"), "wb")
        kw.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=env or self.env, stdout=log, stderr=log,
                                   start_new_session=group, **kw)
        log.close()
        self.processes.append((name, process, group))
        return process

    def forget(self, process):
        self.processes = [p for p in self.processes if p[1] is not process]

    def log_text(self, name):
        try:
            with open(os.path.join(self.dir, name + ".log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def path(self, name):
        return os.path.join(self.dir, name)

    # --- the sound server -------------------------------------------------------

    def start_pulse(self):
        socket = self.path("runtime/pulse.sock")
        config = self.path("pulse.pa")
        with open(config, "w") as f:
            f.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % socket)
            f.write("load-module module-null-sink sink_name=%s rate=%d format=s16le channels=2\n"
                    % (SINK, RATE))
            f.write("set-default-sink %s\n" % SINK)
        process = self.start("pulseaudio", ["pulseaudio", "-n", "--daemonize=no",
                                            "--exit-idle-time=-1", "--log-target=stderr",
                                            "-F", config])
        self.env["PULSE_SERVER"] = "unix:" + socket
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise SessionError("pulseaudio ended at start: " + self.log_text("pulseaudio")[-400:])
            if subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                realtime(process.pid, all_threads=True)
                return process
            time.sleep(0.1)
        raise SessionError("pulseaudio did not answer within 20 s")

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True)

    # --- the screen -------------------------------------------------------------

    def start_xvfb(self):
        read, write = os.pipe()
        process = self.start("xvfb", ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                                      "-screen", "0", self.screen + "x24"], pass_fds=(write,))
        os.close(write)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read, "rb") as f:
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or process.poll() is not None:
                    raise SessionError("Xvfb did not start: " + self.log_text("xvfb")[-400:])
                chunk = f.read(1)
                if not chunk:
                    raise SessionError("Xvfb did not start: " + self.log_text("xvfb")[-400:])
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        realtime(process.pid, all_threads=True)
        return process

    # --- the recording ------------------------------------------------------------

    def start_recording(self, fps):
        """One ffmpeg grabs the screen and the sink's monitor; both streams
        carry the wall-clock times at which ffmpeg received them (-copyts)."""
        self.recording = self.path("recording.nut")
        w, h = self.screen.split("x")
        args = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "warning", "-stats",
                "-thread_queue_size", "1024", "-f", "x11grab", "-framerate", str(fps),
                "-video_size", "%sx%s" % (w, h), "-draw_mouse", "0", "-i", self.display + "+0,0",
                # A read fragment longer than any latency under test: the
                # monitor's fragment caps the sink's latency (100 ms held it
                # at 100 ms under PULSE_LATENCY_MSEC=400 to 800), which
                # changes the rhythm measured. The sound's timing comes from
                # the monitor recorder, so these long packets cost nothing.
                "-thread_queue_size", "1024", "-f", "pulse", "-fragment_size", "352800",
                "-sample_rate", str(RATE), "-channels", "2", "-i", SINK + ".monitor",
                "-copyts", "-map", "0:v", "-map", "1:a", "-fps_mode", "passthrough",
                "-vf", "scale=%d:%d:flags=area,format=gray" % (GRAB_W, GRAB_H),
                "-c:v", "rawvideo", "-enc_time_base:v", "1:1000000", "-c:a", "pcm_s16le", "-f", "nut", "-y", self.recording]
        process = self.start("ffmpeg", args, stdin=subprocess.PIPE)
        time.sleep(0.5)
        if process.poll() is not None:
            raise SessionError("ffmpeg could not record: " + self.log_text("ffmpeg")[-600:])
        realtime(process.pid, all_threads=True)
        self.recorder = process
        return process

    def start_clicks(self, program, seconds):
        """bench_sync_clicks into the sink: the server's own account of when
        a sound is played, to calibrate the recording's sound clock."""
        if not os.access(program, os.X_OK):
            raise SessionError("no click player at %s (build it first; it needs libpulse-dev)" % program)
        self.clicks = self.start("clicks", [program, str(int(seconds))])
        return self.clicks

    def click_times(self):
        """The times the click player said its clicks are played, once it has stopped."""
        self._stop(self.clicks, False)
        self.forget(self.clicks)
        times = []
        for line in self.log_text("clicks").split():
            try:
                times.append(float(line))
            except ValueError:
                pass
        return times

    def start_monitor(self, program):
        """bench_sync_monitor on the sink's monitor: the sink's own rhythm,
        the times at which each block of its sound starts to play."""
        if not os.access(program, os.X_OK):
            raise SessionError("no monitor recorder at %s (build it first; it needs libpulse-dev)" % program)
        self.monitor_files = (self.path("monitor.raw"), self.path("monitor.txt"))
        self.monitor = self.start("monitor", [program, SINK + ".monitor", *self.monitor_files])
        time.sleep(0.3)
        if self.monitor.poll() is not None:
            raise SessionError("bench_sync_monitor could not record: " + self.log_text("monitor")[-400:])
        realtime(self.monitor.pid, all_threads=True)
        return self.monitor

    def stop_monitor(self):
        """Stops the monitor recorder; returns (sound bytes, [(time, first frame, frames)])."""
        self._stop(self.monitor, False)
        self.forget(self.monitor)
        sound_path, arrivals_path = self.monitor_files
        with open(sound_path, "rb") as f:
            sound = f.read()
        arrivals = []
        with open(arrivals_path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3:
                    arrivals.append((float(parts[0]), int(parts[1]), int(parts[2])))
        return sound, arrivals

    def start_hogs(self, count):
        """count busy processes at ordinary priority, as a browser or a
        compiler beside the production would be."""
        env = dict(self.env)
        for n in range(count):
            process = self.start("hog-%d" % n, ["sh", "-c", "while :; do :; done"], env=env)
            # Whatever priority this script was started with, the hogs run at
            # an ordinary one.
            subprocess.run(["chrt", "-o", "-p", "0", str(process.pid)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["renice", "-n", "0", "-p", str(process.pid)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def stop_hogs(self):
        for name, process, group in [p for p in self.processes if p[0].startswith("hog-")]:
            self._stop(process, group)
            self.forget(process)

    def sink_latency(self):
        """The sink's latency as the server states it now (microseconds), or None."""
        out = self.pactl("list", "sinks").stdout
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Latency:"):
                try:
                    return int(line.split()[1]), int(line.split()[4])
                except (IndexError, ValueError):
                    return None
        return None

    def stop_recording(self):
        """Lets ffmpeg finish its file ('q'), then forgets it."""
        process = self.recorder
        try:
            process.stdin.write(b"q")
            process.stdin.close()
            process.wait(timeout=30)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self._stop(process, False, signal.SIGINT, wait=30)
        self.forget(process)
        if not os.path.exists(self.recording) or os.path.getsize(self.recording) == 0:
            raise SessionError("ffmpeg wrote no recording: " + self.log_text("ffmpeg")[-600:])
        return self.log_text("ffmpeg")


# --- real-time priority -----------------------------------------------------------

def thread_names(pid):
    """{tid: name} of a process's threads (empty once it has ended)."""
    names = {}
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                    names[int(tid)] = f.read().strip()
            except OSError:
                pass
    except OSError:
        pass
    return names


def realtime(pid, all_threads=False, priority=20):
    """SCHED_RR for a thread (or every thread of a process): on these shared
    machines an ordinary audio thread can wake up 50 ms late and the sound
    drops out, where a desktop gets real-time priority through rtkit."""
    args = ["chrt"] + (["-a"] if all_threads else []) + ["-r", "-p", str(priority), str(pid)]
    return subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def children(pid):
    """Every descendant process of pid."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        try:
            with open("/proc/%d/task/%d/children" % (p, p)) as f:
                kids = [int(k) for k in f.read().split()]
        except OSError:
            kids = []
        found += kids
        todo += kids
    return found
