"""The production's web page in headless Chromium (SwiftShader), as a viewer
meets it, and against the desktop build's own outputs.

    python3 tests/web/test_page.py [-v]

Needs the page (tools/web/build.sh makes build-web/site/, and the test
build's copy build-web/checks/) and the desktop build's capture and
modrender (build/). ZK_WEB_SITE, ZK_WEB_CHECKS and ZK_BUILD override those
folders. Standard library only; the page is served on 127.0.0.1
by this process.
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, BrowserError, Site  # noqa: E402
from pictures import difference, mean_level, read_png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.environ.get("ZK_WEB_SITE", os.path.join(ROOT, "build-web", "site"))
CHECKS = os.environ.get("ZK_WEB_CHECKS", os.path.join(ROOT, "build-web", "checks"))
BUILD = os.environ.get("ZK_BUILD", os.path.join(ROOT, "build"))

# Demo times in the scene windows (an order lasts 64 rows x 0.12 s = 7.68 s):
# (seconds, what the frame shows), at least one in every scene, each on the
# frame grid of FRAME_FPS.
FRAME_TIMES = [
    (4.0, "1 the makers' line"),
    (12.0, "2 the title"),
    (19.0, "3 the lesson line"),
    (30.0, "4 the animals"),
    (36.0, "4 the animals, later"),
    (50.0, "5 nested rings over the pinwheel"),
    (63.0, "5 star rings in order 8"),
    (75.0, "6 the greetings"),
    (106.0, "7 the star grid and the spiral band"),
    (117.6, "7 star rings and the closing wipe"),
]
# A web frame and capture's frame at the same demo time may differ by the
# outlines WebGL draws one pixel wide (2 and 3 pixels on the desktop) and by
# rasterisation rounding (SwiftShader against llvmpipe).
# Both sides run every frame's logic from the start (pulses, scene marks);
# at 15 frames per second the browser gets there four times sooner than at
# capture's default 60, and the two schedules stay the same.
FRAME_FPS = 15
MEAN_TOLERANCE = 4.0      # mean absolute difference per colour channel, 0..255
FAR_PIXELS_TOLERANCE = 0.04  # share of pixels with a channel more than 48 apart

PHASE = "window.zkPage && window.zkPage.phase"


def quiet_errors(browser):
    # Emscripten's GL emulation announces itself with console warnings; only
    # errors and uncaught exceptions count.
    return list(browser.errors)


class ServedPageTest(unittest.TestCase):
    """Tests of the built page, served on the loopback address for the class."""

    folder = SITE

    @classmethod
    def setUpClass(cls):
        cls.site = Site(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()


class ViewerTest(ServedPageTest):
    """What a viewer does: start, watch, end early, play again, let it end."""

    def screenshot_level(self, browser):
        path = os.path.join(tempfile.gettempdir(), "zk-web-shot-%d.png" % os.getpid())
        browser.screenshot(path)
        _, _, rgba = read_png(path)
        os.remove(path)
        return mean_level(rgba)

    def test_title_start_early_end_and_play_again(self):
        with Browser() as b:
            b.open(self.site.url)
            self.assertEqual(b.wait_for(PHASE + " === 'title' && 'title'", 90), "title")
            self.assertTrue(b.evaluate("document.activeElement.id === 'start' && !start.disabled"))
            self.assertFalse(b.evaluate("document.getElementById('title-card').hidden"))
            # 4:3 and filling the viewport's height, drawn at its real size.
            self.assertEqual(b.evaluate("[canvas.width, canvas.height]"), [640, 480])

            x, y = b.evaluate("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                              "(document.getElementById('start').getBoundingClientRect())")
            b.click(x, y)  # the start control
            b.wait_for(PHASE + " === 'running'", 20)
            first = b.evaluate("Module._web_position()")
            time.sleep(3.0)
            later = b.evaluate("Module._web_position()")
            self.assertLess(first, 100)
            self.assertGreater(later, first, "the song does not advance")
            # The browser says when the run's frames reached the screen, and
            # the page counts that time (in a headless browser, a frame or so).
            shown = b.evaluate("SDL.zkPresent.samples")
            self.assertGreaterEqual(len(shown), 3, "no frame's way to the screen measured")
            self.assertTrue(all(0 < t < 250 for t in shown), shown)
            self.assertTrue(b.evaluate("document.getElementById('title-card').hidden"))
            self.assertGreater(self.screenshot_level(b), 5.0, "the production shows nothing")

            b.click(100, 100)  # on the picture: ends the run early
            b.wait_for(PHASE + " === 'ended'", 10)
            self.assertFalse(b.evaluate("document.getElementById('end-card').hidden"))

            b.evaluate("document.getElementById('again').click()")
            b.wait_for(PHASE + " === 'running'", 20)
            time.sleep(1.0)
            self.assertLess(b.evaluate("Module._web_position()"), 100, "play again starts at the top")
            b.key()  # a key press ends it too
            b.wait_for(PHASE + " === 'ended'", 10)
            self.assertEqual(quiet_errors(b), [])

    def test_resizing_keeps_four_to_three_at_real_size(self):
        with Browser(1000, 500) as b:
            b.open(self.site.url)
            b.wait_for(PHASE + " === 'title'", 90)
            size = b.evaluate("[canvas.width, canvas.height, stage.offsetLeft, stage.offsetTop]")
            self.assertEqual(size[:2], [666, 500])
            b.send("Emulation.setDeviceMetricsOverride", width=800, height=900, deviceScaleFactor=2,
                   mobile=False)
            b.wait_for("canvas.width === 1600", 10)
            self.assertEqual(b.evaluate("[canvas.width, canvas.height]"), [1600, 1200])
            self.assertEqual(quiet_errors(b), [])

    def test_shipped_page_carries_no_checks(self):
        # The checks and their song schedule live in the test build only.
        with Browser() as b:
            b.open(self.site.url + "?check=sound")
            b.wait_for(PHASE + " === 'failed-shown'", 90)
            self.assertIn("no checks", b.evaluate("document.getElementById('failure-line').textContent"))
            self.assertEqual(b.evaluate("typeof Module._web_check_sound"), "undefined")

    def test_slow_machine_draws_fewer_pixels_unless_full_size_is_asked(self):
        # Every frame of the browser held up by 45 ms, as on a machine that
        # cannot fill the canvas in time: the drawing buffer steps down to
        # half size (a step a second at most, so four seconds at the least;
        # a busy machine's browser takes longer) and the picture keeps its
        # box; ?resolution=full keeps it at full size.
        slow = ("(function hold() { const t = performance.now(); window.zkHolds = (window.zkHolds || 0) + 1;"
                " while (performance.now() - t < 45) {} requestAnimationFrame(hold); })()")
        for query, expected in (("", [320, 240]), ("?resolution=full", [640, 480])):
            with self.subTest(query=query or "adaptive"), Browser() as b:
                b.open(self.site.url + query)
                b.wait_for(PHASE + " === 'title'", 90)
                b.evaluate(slow)
                b.evaluate("document.getElementById('start').click()")
                b.wait_for(PHASE + " === 'running'", 30)
                if expected[0] < 640:
                    try:
                        b.wait_for("canvas.width === %d" % expected[0], 60)
                    except BrowserError:
                        # What the page was doing, for whoever reads the failure.
                        self.fail("no half size in 60 s: [phase, canvas width, scale, held frames] = %s"
                                  % b.evaluate("[%s, canvas.width, Module._web_drawing_scale(), window.zkHolds]"
                                               % PHASE))
                else:
                    time.sleep(8.0)
                self.assertEqual(b.evaluate("[canvas.width, canvas.height]"), expected)
                self.assertEqual(b.evaluate("(r => [r.width, r.height])"
                                            "(canvas.getBoundingClientRect())"), [640, 480])
                self.assertGreater(self.screenshot_level(b), 5.0, "the production shows nothing")
                b.key()
                b.wait_for(PHASE + " === 'ended'", 10)
                self.assertEqual(quiet_errors(b), [])

    def test_ends_by_itself(self):
        # Starts 116 s into the song (the sound before it rendered silently,
        # as fast as the machine goes), so the end at position 1550, about
        # 121 s in, comes without waiting two minutes.
        with Browser() as b:
            b.open(self.site.url + "?seek=116")
            b.wait_for(PHASE + " === 'title'", 90)
            b.evaluate("document.getElementById('start').click()")
            b.wait_for(PHASE + " === 'running'", 30)
            self.assertLess(b.evaluate("Module._web_position()"), 1550)
            b.wait_for(PHASE + " === 'ended'", 30)
            self.assertGreaterEqual(b.evaluate("Module._web_position()"), 1550)
            self.assertFalse(b.evaluate("document.getElementById('end-card').hidden"))
            self.assertEqual(quiet_errors(b), [])

    def test_a_seek_outside_the_song_is_refused_in_one_line(self):
        # However large, a seek costs at most the song's own rendering, in
        # the click, and then the page says what is wrong instead of
        # playing a run that has already ended (or freezing the tab).
        cases = [  # ?seek=, what the line says
            ("100000", "ends about 121.9 s in"),
            ("1e308", "ends about 121.9 s in"),
            ("Infinity", "number of seconds"),
            ("-3", "number of seconds"),
            ("soon", "number of seconds"),
        ]
        for seek, said in cases:
            with self.subTest(seek=seek), Browser() as b:
                b.open(self.site.url + "?seek=" + seek)
                b.wait_for(PHASE + " === 'title'", 90)
                b.evaluate("document.getElementById('start').click()")
                b.wait_for(PHASE + " === 'failed-shown'", 30)
                line = b.evaluate("document.getElementById('failure-line').textContent")
                self.assertIn("?seek=", line)
                self.assertIn(said, line)
                self.assertTrue(b.evaluate("document.getElementById('end-card').hidden"))
                self.assertEqual(quiet_errors(b), [])


class DeviceTest(ServedPageTest):
    """Phones, small windows and the keyboard: the whole picture, every control
    in reach, and keys that do what a visitor expects."""

    CONTROLS = ["#start", "#fullscreen", "h1", ".sub", ".hint"]

    def test_whole_picture_and_every_control_inside_the_viewport(self):
        cases = [  # CSS width, height, device pixel ratio, mobile
            (390, 844, 3, True),   # a phone upright
            (844, 390, 3, True),   # the same phone on its side
            (320, 240, 1, False),  # a very small window
        ]
        for width, height, ratio, mobile in cases:
            with self.subTest(width=width, height=height, ratio=ratio), Browser(width, height) as b:
                b.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=ratio, mobile=mobile)
                b.open(self.site.url)
                b.wait_for(PHASE + " === 'title'", 90)
                view = b.evaluate("[innerWidth, document.documentElement.clientWidth,"
                                  " document.documentElement.clientHeight]")
                self.assertEqual(view[0], view[1], "the page is wider than the screen")
                stage = b.evaluate("(r => [r.x, r.y, r.width, r.height])"
                                   "(stage.getBoundingClientRect())")
                x, y, w, h = stage
                self.assertAlmostEqual(w * 3, h * 4, delta=4)
                self.assertTrue(abs(w - view[1]) < 1 or abs(h - view[2]) < 1, "not letterboxed")
                self.assertEqual(b.evaluate("[canvas.width, canvas.height]"),
                                 [round(w * ratio), round(h * ratio)])
                for selector in [None] + self.CONTROLS:
                    rect = stage if selector is None else b.evaluate(
                        "(r => [r.x, r.y, r.width, r.height])(document.querySelector(%r)"
                        ".getBoundingClientRect())" % selector)
                    with self.subTest(part=selector or "picture"):
                        self.assertGreaterEqual(rect[0], -0.5)
                        self.assertGreaterEqual(rect[1], -0.5)
                        self.assertLessEqual(rect[0] + rect[2], view[1] + 0.5)
                        self.assertLessEqual(rect[1] + rect[3], view[2] + 0.5)
                smallest = b.evaluate("Math.min(...['.sub', '.hint', '#start'].map(s =>"
                                      " parseFloat(getComputedStyle(document.querySelector(s))"
                                      ".fontSize)))")
                self.assertGreaterEqual(smallest, 12)
                self.assertEqual(quiet_errors(b), [])

    def focused(self, b):
        return b.evaluate("document.activeElement && document.activeElement.id")

    def test_cards_by_keyboard_and_browser_keys_during_the_run(self):
        with Browser() as b:
            b.open(self.site.url)
            b.wait_for(PHASE + " === 'title'", 90)
            self.assertEqual(self.focused(b), "start")
            b.key("Tab", "Tab", 9)
            self.assertEqual(self.focused(b), "fullscreen")
            self.assertNotEqual(b.evaluate("getComputedStyle(document.activeElement).outlineStyle"),
                                "none", "no visible focus ring")
            b.key("Enter", "Enter", 13, text="\r")  # full screen, not the production
            b.wait_for("document.fullscreenElement !== null", 10)
            self.assertEqual(b.evaluate(PHASE), "title")
            b.evaluate("document.exitFullscreen()")
            b.key("Tab", "Tab", 9, modifiers=8)  # Shift+Tab goes back
            self.assertEqual(self.focused(b), "start")
            b.key(" ", "Space", 32, text=" ")
            b.wait_for(PHASE + " === 'running'", 20)

            # Keys of the browser's own shortcuts leave the run alone.
            for key, code, key_code, modifiers in [("Control", "ControlLeft", 17, 2),
                                                   ("Tab", "Tab", 9, 2),
                                                   ("Alt", "AltLeft", 18, 1),
                                                   ("F5", "F5", 116, 0)]:
                if key == "F5":
                    # F5 would reload: only its keydown's fate matters here.
                    cancelled = b.evaluate(
                        "(() => { const e = new KeyboardEvent('keydown', {key: 'F5', code: 'F5',"
                        " keyCode: 116, bubbles: true, cancelable: true});"
                        " return !document.dispatchEvent(e); })()")
                    self.assertFalse(cancelled, "F5 cancelled")
                    continue
                b.key(key, code, key_code, modifiers=modifiers)
            time.sleep(1.0)
            self.assertEqual(b.evaluate(PHASE), "running", "a browser key ended the run")
            b.key("Escape", "Escape", 27)  # any other key still ends it
            b.wait_for(PHASE + " === 'ended'", 10)
            self.assertEqual(self.focused(b), "again")
            b.key("Enter", "Enter", 13, text="\r")
            b.wait_for(PHASE + " === 'running'", 20)
            self.assertEqual(quiet_errors(b), [])


class HiddenTabTest(ServedPageTest):
    """A visitor who looks at another tab for a while comes back to a run
    whose sound never stopped."""

    def test_sound_stays_whole_while_hidden(self):
        with Browser() as b:
            b.open(self.site.url)
            b.wait_for(PHASE + " === 'title'", 90)
            x, y = b.evaluate("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                              "(document.getElementById('start').getBoundingClientRect())")
            b.click(x, y)
            b.wait_for(PHASE + " === 'running'", 20)
            time.sleep(1.0)
            # The page counts every buffer that starts after the one before
            # it has ended: a dropout the listener would hear.
            gaps = "SDL.audioContext.zkGaps"
            self.assertEqual(b.evaluate(gaps), 0)
            before = b.evaluate("Module._web_position()")

            other = b.send("Target.createTarget", _browser=True, url="about:blank")["targetId"]
            b.send("Target.activateTarget", _browser=True, targetId=other)
            b.wait_for("document.visibilityState === 'hidden'", 5)
            time.sleep(10.0)
            self.assertEqual(b.evaluate(gaps), 0, "dropouts while the tab was hidden")
            # The song went on: eight rows a second (a position counts 100 an order).
            self.assertGreater(b.evaluate("Module._web_position()") - before, 60)

            b.send("Target.closeTarget", _browser=True, targetId=other)
            b.wait_for("document.visibilityState === 'visible'", 5)
            time.sleep(2.0)
            self.assertEqual(b.evaluate(gaps), 0, "dropouts after coming back")
            # A frame drawn as the tab was left reaches the screen only when the
            # visitor comes back: that is no measure of the way to the screen,
            # and counted as one it puts the pictures seconds ahead.
            shown = b.evaluate("SDL.zkPresent.samples")
            self.assertGreaterEqual(len(shown), 3)
            self.assertTrue(all(0 < t < 250 for t in shown), shown)
            self.assertEqual(b.evaluate(PHASE), "running")
            self.assertEqual(quiet_errors(b), [])


class OutputClockTest(ServedPageTest):
    """The pictures follow Web Audio's account of what is playing, and only
    while that account is believable."""

    def test_pictures_stay_behind_what_is_queued_whatever_the_timestamp_says(self):
        # Each case replaces the output's timestamp for half a second. Whatever
        # it says, the frame shows a song moment still queued: two buffers of
        # 93 ms and 50 ms more, less the few tens of milliseconds a frame looks
        # ahead (0.24 to 0.33 s behind the sound rendered). A timestamp believed
        # when it should not be puts the pictures at the end of the queue, at
        # most a buffer behind, where they stay.
        cases = [
            ("the browser's own", None),
            ("no performance time, as after a frozen tab",
             "() => ({contextTime: SDL.audioContext.currentTime, performanceTime: 0})"),
            ("taken before the context was held up for five seconds",
             "() => ({contextTime: SDL.audioContext.currentTime, performanceTime: performance.now() - 5000})"),
        ]
        with Browser() as b:
            b.open(self.site.url)
            b.wait_for(PHASE + " === 'title'", 90)
            b.evaluate("document.getElementById('start').click()")
            b.wait_for(PHASE + " === 'running'", 20)
            time.sleep(1.0)
            for name, stamp in cases:
                with self.subTest(name):
                    if stamp:
                        b.evaluate("SDL.audioContext.getOutputTimestamp = " + stamp)
                    time.sleep(0.5)
                    behind = b.evaluate("Module._web_shown_behind_rendered()")
                    b.evaluate("delete SDL.audioContext.getOutputTimestamp")
                    self.assertGreater(behind, 0.15)
                    self.assertLess(behind, 0.6)
            # A moment of the output's clock that is not a number at all is no
            # reading: the pictures hold where they were (once they went to the
            # end of the queue and stayed there), then go on with the sound.
            with self.subTest("an infinite timestamp"):
                b.evaluate("SDL.audioContext.getOutputTimestamp = () => "
                           "({contextTime: Infinity, performanceTime: performance.now()})")
                time.sleep(0.3)
                held = b.evaluate("Module._web_shown_behind_rendered()")
                b.evaluate("delete SDL.audioContext.getOutputTimestamp")
                self.assertGreater(held, 0.15)
                time.sleep(0.5)
                behind = b.evaluate("Module._web_shown_behind_rendered()")
                self.assertGreater(behind, 0.15)
                self.assertLess(behind, 0.6)
            self.assertEqual(quiet_errors(b), [])


class FailureTest(unittest.TestCase):
    """Never a blank page: one clear line for each thing that can be missing."""

    # Not 4:3: a failure has no picture to keep at 4:3, so its card fills the window.
    WINDOW = (900, 500)

    def shown_line(self, b, url):
        b.open(url)
        b.wait_for(PHASE + " === 'failed-shown'", 60)
        self.assertEqual(b.evaluate("(r => [r.width, r.height])"
                                    "(document.getElementById('failure').getBoundingClientRect())"),
                         list(self.WINDOW))
        return b.evaluate("document.getElementById('failure').hidden ? '' : "
                          "document.getElementById('failure-line').textContent")

    def failure_line(self, site_folder, flags=()):
        site = Site(site_folder)
        try:
            with Browser(*self.WINDOW, extra_flags=flags) as b:
                return self.shown_line(b, site.url)
        finally:
            site.close()

    def test_missing_parts_and_no_webgl(self):
        cases = [
            ("zorvandu.data", (), "zorvandu.data"),
            ("zorvandu.js", (), "zorvandu.js"),
            ("zorvandu.wasm", (), "(zorvandu.wasm) is missing"),
            (None, ("--disable-webgl",), "WebGL"),
        ]
        for removed, flags, expected in cases:
            with self.subTest(removed=removed, flags=flags):
                folder = tempfile.mkdtemp(prefix="zk-site-")
                try:
                    for name in os.listdir(SITE):
                        if name != removed:
                            shutil.copy(os.path.join(SITE, name), folder)
                    line = self.failure_line(folder, flags)
                finally:
                    shutil.rmtree(folder)
                self.assertIn(expected, line)
                self.assertNotIn("\n", line.strip())

    def test_opened_as_a_file(self):
        with Browser(*self.WINDOW) as b:
            line = self.shown_line(b, "file://" + os.path.join(SITE, "index.html"))
        self.assertIn("opened as a file", line)
        self.assertIn("Serve its folder over HTTP", line)


class DesktopMatchTest(ServedPageTest):
    """The same C++ compiled for the browser gives the desktop's frames and samples."""

    folder = CHECKS

    def test_frames_match_capture(self):
        folder = tempfile.mkdtemp(prefix="zk-frames-")
        try:
            args = [os.path.join(BUILD, "capture"), "--fps", str(FRAME_FPS), "--png-dir", folder]
            for t, _ in FRAME_TIMES:
                args += ["--frame-at", str(t)]
            subprocess.run(args, cwd=ROOT, check=True, stderr=subprocess.DEVNULL)
            with Browser() as b:
                times = ",".join(str(t) for t, _ in FRAME_TIMES)
                b.open(self.site.url + "?check=frames&fps=%d&at=%s" % (FRAME_FPS, times))
                b.wait_for("window.zkCheck && window.zkCheck.done", 300)
                self.assertIsNone(b.evaluate("zkCheck.error"))
                frames = b.evaluate("zkCheck.frames", timeout=120)
                self.assertEqual(quiet_errors(b), [])
            for t, what in FRAME_TIMES:
                with self.subTest(scene=what, seconds=t):
                    _, _, desktop = read_png(os.path.join(folder, "%06d.png" % round(t * FRAME_FPS)))
                    web = base64.b64decode(frames[str(t)])
                    self.assertGreater(mean_level(desktop), 3.0, "the reference frame is black")
                    mean, far = difference(web, desktop)
                    self.assertLess(mean, MEAN_TOLERANCE)
                    self.assertLess(far, FAR_PIXELS_TOLERANCE)
        finally:
            shutil.rmtree(folder)

    def test_scaled_frames_are_the_full_size_frame_stretched(self):
        # A frame drawn into a drawing buffer at a scale of a 1280 x 960
        # canvas, as a slow machine's page draws it, and stretched over the
        # canvas's box by the browser's image filtering, against capture's
        # full-size frame.
        folder = tempfile.mkdtemp(prefix="zk-scaled-")
        try:
            for seconds, scale in ((4.0, 0.5), (30.0, 0.5), (75.0, 0.7)):
                with self.subTest(seconds=seconds, scale=scale):
                    subprocess.run([os.path.join(BUILD, "capture"), "--fps", str(FRAME_FPS),
                                    "--size", "1280x960", "--png-dir", folder,
                                    "--frame-at", str(seconds)],
                                   cwd=ROOT, check=True, stderr=subprocess.DEVNULL)
                    _, _, desktop = read_png(os.path.join(folder, "%06d.png"
                                                          % round(seconds * FRAME_FPS)))
                    with Browser(1280, 960) as b:
                        b.open(self.site.url + "?check=frames&fps=%d&size=1280x960&scale=%s&at=%s"
                               % (FRAME_FPS, scale, seconds))
                        b.wait_for("window.zkCheck && window.zkCheck.done", 300)
                        self.assertIsNone(b.evaluate("zkCheck.error"))
                        self.assertEqual(b.evaluate("[canvas.width, canvas.height]"),
                                         [round(1280 * scale), round(960 * scale)])
                        web = base64.b64decode(b.evaluate("zkCheck.stretched[%r]" % str(seconds),
                                                          timeout=120))
                        self.assertEqual(quiet_errors(b), [])
                    mean, far = difference(web, desktop)
                    self.assertLess(mean, MEAN_TOLERANCE)
                    self.assertLess(far, FAR_PIXELS_TOLERANCE)
        finally:
            shutil.rmtree(folder)

    def test_sound_equals_modrender(self):
        folder = tempfile.mkdtemp(prefix="zk-sound-")
        try:
            wav = os.path.join(folder, "song.wav")
            subprocess.run([os.path.join(BUILD, "modrender"), "--wav", wav, "data/afro.mod"],
                           cwd=ROOT, check=True, stderr=subprocess.DEVNULL)
            with open(wav, "rb") as f:
                samples = f.read()[44:]
            with Browser() as b:
                b.open(self.site.url + "?check=sound")
                b.wait_for("window.zkCheck && window.zkCheck.done", 300)
                self.assertIsNone(b.evaluate("zkCheck.error"))
                self.assertEqual(b.evaluate("zkCheck.frameCount"), len(samples) // 4)
                self.assertEqual(b.evaluate("zkCheck.sha256"), hashlib.sha256(samples).hexdigest())
                self.assertEqual(quiet_errors(b), [])
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    for path, what in ((SITE, "the page (run tools/web/build.sh)"),
                       (CHECKS, "the page's test build (run tools/web/build.sh)"),
                       (os.path.join(BUILD, "capture"), "the desktop build's capture")):
        if not os.path.exists(path):
            sys.exit("test_page.py: %s not found: %s" % (path, what))
    unittest.main()
