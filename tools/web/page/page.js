// The page around the production: the 4:3 letterboxed picture, the title and
// end cards, the full-screen control and the one-line failures. The
// production itself (zorvandu.js / .wasm / .data) tells the page about each
// change of its state through window.zkPage.onPhase.
//
// Checks for the browser tests, chosen by the address:
//   ?check=frames&at=T1,T2,...&fps=F  frames at demo times (ascending), as
//                               capture --fps F draws them (default 60)
//   ?check=sound                the whole song's samples, hashed (SHA-256)
//   ?check=bench&positions=...&size=WxH&seconds=S  frames per second with the
//                               song held at each position for S seconds (2),
//                               on a canvas of W x H (640x480)
// Their results land in window.zkCheck. Only the test build's program
// (build-web/checks/) answers them. Any copy of the page takes
//   ?seek=S                     a viewer's run that starts S seconds into the
//                               song (0 or more, before the production's end)
"use strict";

const params = new URLSearchParams(location.search);
const checkMode = params.get("check");
// The seek, in seconds; NaN when the address gives one that is not a
// number of seconds (the run then refuses to start). The program refuses
// one past the production's end.
const seekSeconds = params.has("seek") ? Number(params.get("seek")) : 0;
const canvas = document.getElementById("canvas");
const stage = document.getElementById("stage");
const titleCard = document.getElementById("title-card");
const endCard = document.getElementById("end-card");
const startButton = document.getElementById("start");
const againButton = document.getElementById("again");

window.zkCheck = { done: false, error: null };
let lastErrorLine = "";

// The bench's canvas size, from ?size=WxH.
const benchSize = (() => {
  const m = /^(\d+)x(\d+)$/.exec(params.get("size") || "");
  return m ? [Number(m[1]), Number(m[2])] : [640, 480];
})();

window.zkPage = {
  phase: "loading",
  loadToTitleMs: null,   // from navigation start to the title card being ready
  // The run's frame times in milliseconds (between the browser's frame
  // callbacks), by scene 1..7, for the benchmark's whole-run figures.
  frameTimes: {},
  onPhase(phase, text) {
    this.phase = phase;
    document.body.classList.toggle("running", phase === "waiting" || phase === "running");
    if (phase === "title") {
      this.loadToTitleMs = performance.now();
      layout();
      if (checkMode) { runCheck(); return; }
      startButton.disabled = false;
      startButton.textContent = "\u25B6 Start";
      startButton.focus();
    } else if (phase === "waiting") {
      titleCard.hidden = true;
      endCard.hidden = true;
    } else if (phase === "running") {
      timeFrames();
    } else if (phase === "ended") {
      endCard.hidden = false;
      againButton.focus();
    } else if (phase === "failed") {
      fail(text);
    }
  },
};

// One clear line instead of the picture; the first failure is the one shown.
function fail(line) {
  if (window.zkPage.phase === "failed-shown") return;
  window.zkPage.phase = "failed-shown";
  document.body.classList.add("failed");
  document.getElementById("failure-line").textContent = line;
  document.getElementById("failure").hidden = false;
  titleCard.hidden = true;
  endCard.hidden = true;
  window.zkCheck.error = line;
  window.zkCheck.done = true;
}

// The 4:3 box filling the window, and a drawing buffer of the box's real
// size in device pixels, so that the picture stays sharp at any size.
function layout() {
  if (checkMode) {
    const [width, height] = checkMode === "bench" ? benchSize : [640, 480];
    stage.style.width = width + "px";
    stage.style.height = height + "px";
    canvas.width = width;
    canvas.height = height;
    return;
  }
  // The layout viewport (without scroll bars or a phone's zoomed-out page),
  // which the box must fit whole, controls included.
  const viewport = document.documentElement;
  const box = Math.min(viewport.clientWidth, viewport.clientHeight * 4 / 3);
  const cssWidth = Math.floor(box);
  const cssHeight = Math.floor(box * 3 / 4);
  stage.style.width = cssWidth + "px";
  stage.style.height = cssHeight + "px";
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(4, Math.round(cssWidth * ratio));
  const height = Math.max(3, Math.round(cssHeight * ratio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (window.Module && Module._web_resize) Module._web_resize(width, height);
}
window.addEventListener("resize", layout);
document.addEventListener("fullscreenchange", layout);

function start() {
  if (startButton.disabled && window.zkPage.phase === "title") return;
  if (typeof AudioContext === "undefined" && typeof webkitAudioContext === "undefined") {
    fail("This browser has no Web Audio, so the production cannot play its music.");
    return;
  }
  if (!(Number.isFinite(seekSeconds) && seekSeconds >= 0)) {
    fail("The address's ?seek= must be a number of seconds into the song, 0 or more.");
    return;
  }
  Module._web_start(seekSeconds);
}
startButton.addEventListener("click", start);
againButton.addEventListener("click", start);
// Emscripten's SDL listens for keys on the whole document and cancels
// every one, which would take Tab, Enter and Space from the cards' controls.
// This listener sees each key first: outside a run the key is kept from SDL
// (the browser then moves the focus and presses the focused button), and
// Enter or Space with no control focused starts the run. During a run SDL
// gets every key (any key ends the production, as on the desktop) except
// those that belong to the browser's own shortcuts.
function isBrowserKey(event) {
  return event.ctrlKey || event.altKey || event.metaKey ||
    ["Control", "Alt", "AltGraph", "Meta", "OS", "Shift", "Fn"].includes(event.key) ||
    /^F([1-9]|1[0-9]|2[0-4])$/.test(event.key);
}

function routeKey(event) {
  const phase = window.zkPage.phase;
  const running = phase === "waiting" || phase === "running";
  if (running && !isBrowserKey(event)) return;
  event.stopImmediatePropagation();
  const onControl = document.activeElement && document.activeElement.tagName === "BUTTON";
  if (event.type === "keydown" && !running && !onControl && !event.repeat &&
      (phase === "title" || phase === "ended") && (event.key === "Enter" || event.key === " ")) {
    event.preventDefault();
    start();
  }
}
for (const type of ["keydown", "keyup", "keypress"]) window.addEventListener(type, routeKey, true);

// Records the time between the browser's frame callbacks while the
// production runs, each under the scene drawn in it.
function timeFrames() {
  const times = window.zkPage.frameTimes = {};
  let last = null;
  const step = (now) => {
    if (window.zkPage.phase !== "running") return;
    if (last !== null) {
      const scene = Module._web_scene();
      (times[scene] = times[scene] || []).push(now - last);
    }
    last = now;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

document.getElementById("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
});

// --- the checks -----------------------------------------------------------

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

function pause() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(resolve));
}

async function runCheck() {
  document.body.classList.add("checking");
  titleCard.hidden = true;
  if (!Module._web_checks_take_over) {
    fail("This copy of the page has no checks: they are in the test build (build-web/checks/).");
    return;
  }
  Module._web_checks_take_over();
  const result = window.zkCheck;
  try {
    if (checkMode === "frames") {
      result.frames = {};
      const fps = Number(params.get("fps")) || 60;
      for (const at of (params.get("at") || "").split(",").filter((s) => s !== "")) {
        let reached;
        // A few frames per call, so that the page stays responsive.
        while ((reached = Module._web_check_advance(Number(at), fps, 20)) === 0) await pause();
        if (reached < 0) throw new Error("the production ended before " + at + " s");
        const pointer = Module._web_check_read_picture(640, 480);
        result.frames[at] = toBase64(Module.HEAPU8.slice(pointer, pointer + 640 * 480 * 4));
      }
    } else if (checkMode === "sound") {
      const began = performance.now();
      const pointer = Module._web_check_sound();
      result.renderMs = performance.now() - began;
      result.frameCount = Module._web_check_sound_frames();
      result.sha256 = await sha256(Module.HEAPU8.slice(pointer, pointer + result.frameCount * 4));
    } else if (checkMode === "bench") {
      result.soundMsPerSecond = Module._web_bench_sound();
      result.fps = {};
      const seconds = Number(params.get("seconds")) || 2;
      for (const p of (params.get("positions") || "30").split(",")) {
        if (!Module._web_bench_hold(Number(p))) throw new Error("the song never reaches " + p);
        Module._web_resize(benchSize[0], benchSize[1]);
        await nextFrame();
        result.measuring = p;  // the benchmark samples the browser's CPU time around each
        let frames = 0;
        const began = performance.now();
        while (performance.now() - began < seconds * 1000) {
          Module._web_bench_frame(benchSize[0], benchSize[1]);
          frames++;
          await nextFrame();
        }
        result.fps[p] = frames / ((performance.now() - began) / 1000);
        result.frames = Object.assign(result.frames || {}, { [p]: frames });
      }
    } else {
      throw new Error("unknown check " + checkMode);
    }
  } catch (e) {
    result.error = String(e && e.message || e);
  }
  result.done = true;
}

// --- loading the production ------------------------------------------------

function webglAvailable() {
  try {
    const probe = document.createElement("canvas");
    return !!(probe.getContext("webgl") || probe.getContext("experimental-webgl"));
  } catch (e) {
    return false;
  }
}

// The abort when zorvandu.wasm cannot be had names the fetch, not the file;
// the file itself is asked for to tell which it is.
function explainAbort(what) {
  fetch("zorvandu.wasm", { method: "HEAD", cache: "no-store" }).then(
    (reply) => reply.ok ? "The production stopped: " + what
      : "The production's program (zorvandu.wasm) is missing from the page's folder. " +
        "Copy all six files of the page there.",
    () => "The production stopped: " + what,
  ).then(fail);
}

var Module = {
  canvas: canvas,
  print: (line) => console.log(line),
  printErr: (line) => { lastErrorLine = line; console.warn(line); },
  onAbort: (what) => explainAbort(String(what || lastErrorLine)),
  onExit: (status) => { if (status !== 0) fail("The production stopped: " + (lastErrorLine || "exit " + status)); },
  // Two device buffers queued ahead (about 0.19 s), close to the desktop's
  // latency, so that the pictures keep step with what is heard.
  SDL_numSimultaneouslyQueuedBuffers: 2,
  locateFile: (name) => name,
};

window.addEventListener("error", (event) => {
  const what = String(event.message || "");
  if (what.includes("zorvandu.data") || what.includes("Not Found") || what.includes("NetworkError"))
    fail("The production's data (zorvandu.data) is missing from the page's folder.");
  else if (window.zkPage.phase === "loading")
    fail("The production could not start: " + what);
});

if (location.protocol === "file:") {
  // Browsers refuse a file:// page the requests that fetch its data.
  fail("This page was opened as a file, and browsers do not let such a page load its program " +
       "and data. Serve its folder over HTTP (./setup.sh web, or python3 -m http.server in " +
       "it) and open the address it gives.");
} else if (!webglAvailable()) {
  fail("This browser cannot draw the production: WebGL is not available.");
} else {
  layout();
  const script = document.createElement("script");
  script.src = "zorvandu.js";
  script.onerror = () => fail("The production's program (zorvandu.js) is missing from the page's folder.");
  document.body.appendChild(script);
}
