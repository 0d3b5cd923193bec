"""The two things measured: the desktop program and the page in Chromium,
each started on the Session's screen with its sound into the Session's sink,
their audio threads at real-time priority."""
import os
import statistics
import subprocess
import sys
import threading
import time

import analysis
from session import SessionError, children, realtime, thread_names

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser, Site  # noqa: E402

# The desktop's sound path: SDL's audio thread, and PulseAudio's client
# main loop that hands its buffers to the server.
DESKTOP_AUDIO_THREADS = ("SDLAudio", "threaded-ml")
# Chromium's audio output threads, in the browser or its audio service.
BROWSER_AUDIO_THREADS = ("AudioOutputDevi", "AudioThread", "audio", "Audio")


class Watcher(threading.Thread):
    """Gives real-time priority to every audio thread that appears in a
    process tree (a program opens its audio some time after it starts)."""

    def __init__(self, pid, prefixes, tree=False):
        super().__init__(daemon=True)
        self.pid, self.prefixes, self.tree = pid, prefixes, tree
        self.done = set()
        self.names = []
        self.stop = threading.Event()

    def run(self):
        while not self.stop.is_set():
            for pid in [self.pid] + (children(self.pid) if self.tree else []):
                for tid, name in thread_names(pid).items():
                    if tid not in self.done and name.startswith(self.prefixes):
                        if realtime(tid):
                            self.done.add(tid)
                            self.names.append(name)
            self.stop.wait(0.2)


# Hands a page's animation-frame callbacks on only at the refreshes of a
# slower display: each waits for the first refresh at least one period
# (less a few ms of jitter) after the last one it was given. Callbacks of
# one refresh all run at that refresh.
FRAME_THROTTLE = """(() => {
  const period = %f, raf = window.requestAnimationFrame.bind(window);
  let next = 0, last = -1;
  window.requestAnimationFrame = (callback) => raf(function wait(t) {
    if (t !== last) {
      if (t < next - 4) return raf(wait);
      last = t;
      next = next + period < t ? t + period : next + period;
    }
    callback(t);
  });
})();"""


class Desktop:
    name = "desktop"

    def __init__(self, session, latency_ms=None, program=None, display_hz=None, pacer=None,
                 resolution="adaptive"):
        self.session = session
        self.resolution = resolution
        self.latency_ms = latency_ms
        self.program = program or os.path.join(ROOT, "build", "zorvandu")
        self.display_hz = display_hz
        self.pacer = pacer
        # With a paced display: every frame as it reached the screen, and
        # when the sound device asked for its buffers.
        self.frames_log = session.path("frames.bin") if display_hz else None
        self.callbacks_log = session.path("callbacks.txt") if display_hz else None

    def start(self):
        env = dict(self.session.env, SDL_AUDIODRIVER="pulseaudio")
        if self.latency_ms is not None:
            env["PULSE_LATENCY_MSEC"] = str(self.latency_ms)
        if not os.access(self.program, os.R_OK if self.windows else os.X_OK):
            raise SessionError("no program at %s (build it first)" % self.program)
        if self.display_hz:
            if self.windows:
                raise SessionError("the display pacer paces the Linux program only")
            if not (self.pacer and os.path.exists(self.pacer)):
                raise SessionError("no display pacer at %s (build the target bench_sync_pace)" % self.pacer)
            env.update(LD_PRELOAD=self.pacer, BENCH_SYNC_PACE_HZ=str(self.display_hz),
                       BENCH_SYNC_FRAMES=self.frames_log, BENCH_SYNC_CALLBACKS=self.callbacks_log)
        command = [self.program, "--resolution", self.resolution]
        if self.windows:
            # Wine's own sound output (its PulseAudio driver) into the
            # session's server; SDL there chooses among Windows' outputs.
            del env["SDL_AUDIODRIVER"]
            env.update(WINEPREFIX=self.wine_prefix(), WINEDEBUG="-all", ZORVANDU_NO_MESSAGE_BOX="1")
            command = ["wine"] + command
            self.wine_env = env
        # It reads data/ from the working directory, as a viewer runs it
        # (the Windows program from beside itself).
        self.process = self.session.start("zorvandu", command, env=env,
                                          cwd=os.path.dirname(self.program) if self.windows else ROOT)
        self.watcher = Watcher(self.process.pid, DESKTOP_AUDIO_THREADS)
        self.watcher.start()
        self.started = time.monotonic()

    @property
    def windows(self):
        return self.program.lower().endswith(".exe")

    def wine_prefix(self):
        """The Windows build's own prefix (WINDOWS_BUILD_DIR/wine, beside
        pack/zorvandu/zorvandu.exe), else one of the session's."""
        if os.environ.get("WINEPREFIX"):
            return os.environ["WINEPREFIX"]
        kept = os.path.join(os.path.dirname(os.path.abspath(self.program)), "..", "..", "wine")
        return os.path.normpath(kept) if os.path.isdir(kept) else self.session.path("wine")

    def running(self):
        return self.process.poll() is None

    def finish(self):
        self.watcher.stop.set()
        if self.process.poll() is None:
            self.session._stop(self.process, False)
        self.session.forget(self.process)
        if self.windows:  # the Wine server and any process it still keeps
            subprocess.run(["wineserver", "-k"], env=self.wine_env, check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code = self.process.returncode
        return "exit status %s" % code

    def realtime_threads(self):
        return sorted(set(self.watcher.names))


class Web:
    name = "web"

    def __init__(self, session, site_folder=None, latency_ms=None, compositor="software", display_hz=None,
                 resolution="adaptive"):
        self.session = session
        self.resolution = resolution
        # Chromium draws at its own 60 a second; a slower display is the
        # page's frames throttled from outside the page.
        self.throttle_hz = display_hz if display_hz and display_hz < 60 else None
        self.latency_ms = latency_ms
        self.compositor = compositor
        self.site_folder = site_folder or os.path.join(ROOT, "build-web", "site")

    def start(self):
        if not os.path.exists(os.path.join(self.site_folder, "zorvandu.wasm")):
            raise SessionError("no page in %s (run tools/web/build.sh first)" % self.site_folder)
        self.site = Site(self.site_folder)
        env = dict(self.session.env)
        if self.latency_ms is not None:
            env["PULSE_LATENCY_MSEC"] = str(self.latency_ms)
        w, h = self.session.screen.split("x")
        self.browser = ViewerBrowser(self.session, env, int(w), int(h), self.compositor)
        self.watcher = Watcher(self.browser.process.pid, BROWSER_AUDIO_THREADS, tree=True)
        self.watcher.start()
        if self.throttle_hz:
            self.browser.send("Page.addScriptToEvaluateOnNewDocument",
                              source=FRAME_THROTTLE % (1000.0 / self.throttle_hz))
        self.browser.open(self.site.url + ("?resolution=full" if self.resolution == "full" else ""))
        self.browser.wait_for("window.zkPage && zkPage.phase === 'title'", 120)
        # Enter on the title card starts the run, as a viewer's key press does.
        self.browser.key("Enter", "Enter", 13, text="\r")
        self.browser.wait_for("zkPage.phase === 'running' || zkPage.phase === 'waiting'", 30)
        self.started = time.monotonic()
        self.presentation = []

    def running(self):
        if self.browser.process.poll() is not None:
            return False
        try:
            phase, samples = self.browser.evaluate(
                "[zkPage.phase, typeof SDL == 'object' && SDL.zkPresent ? SDL.zkPresent.samples : []]",
                timeout=10)
        except Exception:
            return False
        if samples:
            self.presentation.append(statistics.median(samples))
        return phase in ("running", "waiting")

    def freeze(self, seconds):
        """The page frozen, as a browser does with a background tab: another
        tab in front, the page frozen, then woken and shown again. (Frozen
        and woken alone, the page stays hidden: a real browser freezes only
        a background tab, and shows it again when the viewer comes back.)"""
        self.hide(seconds, frozen=True)

    def hide(self, seconds, frozen=False):
        """Another tab in front for a while, then the page again."""
        own = self.browser.target
        other = self.browser.send("Target.createTarget", url="about:blank", _browser=True)["targetId"]
        if frozen:
            self.browser.send("Page.setWebLifecycleState", state="frozen")
        time.sleep(seconds)
        if frozen:
            self.browser.send("Page.setWebLifecycleState", state="active")
        self.browser.send("Target.activateTarget", targetId=own, _browser=True)
        self.browser.send("Target.closeTarget", targetId=other, _browser=True)

    def finish(self):
        self.watcher.stop.set()
        errors = list(self.browser.errors)
        self.browser.close()
        self.session.forget(self.browser.process)
        self.site.close()
        shown = ""
        if self.presentation:
            # The page's own figure, by Element Timing, of how long a frame takes
            # from its callback to the screen (what it adds to the heard time).
            shown = ("; the page's frames reach the screen %.1f ms after their callback "
                     "(10th-90th percentile %.1f .. %.1f, most %.1f)") % (
                statistics.median(self.presentation), analysis.percentile(self.presentation, 10),
                analysis.percentile(self.presentation, 90), max(self.presentation))
        return "page errors: %s%s" % (errors[:3] or "none", shown)

    def realtime_threads(self):
        return sorted(set(self.watcher.names))


class ViewerBrowser(Browser):
    """Chromium as a viewer runs it: a real window on the Session's screen
    (not headless), full screen, its sound into the Session's sink."""

    def __init__(self, session, env, width, height, compositor):
        self.profile = session.path("chromium-profile")
        # WebGL on SwiftShader either way (without a graphics card Chromium
        # offers no WebGL unless told it may). The compositor is Chromium's
        # own choice on such a machine, software, unless it is put on
        # SwiftShader too, as it would run on a graphics card (a longer and,
        # on a CPU, much slower way to the screen).
        gl = ["--use-gl=angle", "--use-angle=swiftshader"] if compositor == "swiftshader" else []
        args = ["chromium", "--no-sandbox", "--kiosk", "--window-position=0,0",
                "--window-size=%d,%d" % (width, height), *gl,
                "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", "--no-default-browser-check",
                "--disable-features=Translate,MediaRouter", "--password-store=basic",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"]
        self.session_owner = session
        # Its own group, so that its helpers end with it.
        try:
            with open(session.path("chromium.log"), "wb") as log:
                self._launch(args, env=env, output=log, own_group=True)
        finally:
            # Stopped with the session, also when attaching to it failed.
            if getattr(self, "process", None) is not None:
                session.processes.append(("chromium", self.process, True))

    def close(self):
        try:
            self.send("Browser.close", _browser=True, _timeout=10)
            self.process.wait(timeout=10)
        except Exception:
            pass
        self.session_owner._stop(self.process, True)
        os.close(self.to_child)
        os.close(self.from_child)
