"""Headless Chromium driven over its DevTools pipe, and a loopback web server.

Standard library only. Chromium reads DevTools commands on its file
descriptor 3 and writes replies and events on 4, each message one JSON text
ended by a NUL byte (--remote-debugging-pipe).
"""
import base64
import fcntl
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required",
    # the network is closed here: nothing of Chromium's own may wait on it
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--no-default-browser-check",
]


class Site:
    """The page's folder served on 127.0.0.1 at a free port, in this process."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class BrowserError(Exception):
    pass


class Browser:
    """One Chromium with one page. Console errors and uncaught exceptions of
    the page are collected in `errors`, console lines in `console`."""

    def __init__(self, width=640, height=480, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="zk-chromium-")
        args = ["chromium", *CHROMIUM_FLAGS, *extra_flags, "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "--remote-debugging-pipe", "about:blank"]
        self._launch(args)
        # The viewport itself at the size asked for, whatever the window's frame takes.
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def _launch(self, args, env=None, output=subprocess.DEVNULL, own_group=False):
        """Starts Chromium with `args` (which end in --remote-debugging-pipe)
        on a pipe of its own, and attaches to its one page (`target`)."""
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()

        def fds():
            # Through copies above 4: a pipe end that is itself 3 or 4 would
            # otherwise be overwritten, or stay close-on-exec (dup2 onto
            # itself changes nothing).
            high_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 10)
            high_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 10)
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)
            if own_group:
                os.setsid()

        self.process = subprocess.Popen(args, preexec_fn=fds, close_fds=False, env=env,
                                        stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        os.close(to_child_r)
        os.close(from_child_w)
        self.next_id = 0
        self.buffer = b""
        self.errors, self.console = [], []
        self.session = None
        targets = self.send("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.target = page["targetId"]
        self.session = self.send("Target.attachToTarget", targetId=self.target, flatten=True,
                                 _browser=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")

    def close(self):
        try:
            self.send("Browser.close", _browser=True)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()
        os.close(self.to_child)
        os.close(self.from_child)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the pipe -------------------------------------------------------------

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_child], [], [], left)[0]:
                raise BrowserError("Chromium did not answer in time")
            chunk = os.read(self.from_child, 1 << 20)
            if not chunk:
                raise BrowserError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def _note_event(self, message):
        method, p = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            line = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            self.console.append((p["type"], line))
            if p["type"] == "error":
                self.errors.append("console error: " + line)
        elif method == "Runtime.exceptionThrown":
            d = p["exceptionDetails"]
            self.errors.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Log.entryAdded" and p["entry"]["level"] == "error":
            self.errors.append("log error: " + p["entry"]["text"])

    def send(self, method, _browser=False, _timeout=60, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not _browser:
            message["sessionId"] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + _timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self._note_event(reply)

    # --- the page ---------------------------------------------------------------

    def open(self, url):
        self.send("Page.navigate", url=url)

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True, _timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError("evaluating %s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60.0, poll=0.1):
        """Polls a page expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(poll)
        raise BrowserError("timed out waiting for %s" % expression)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def key(self, key="a", code="KeyA", key_code=65, modifiers=0, text=None):
        """A key pressed and released. `modifiers`: 1 Alt, 2 Ctrl, 4 Meta,
        8 Shift, held through both; `text` makes the press type it (Enter
        presses a focused button only so)."""
        for kind in ("keyDown", "keyUp"):
            extra = {"text": text} if text is not None and kind == "keyDown" else {}
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code,
                      modifiers=modifiers, **extra)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
