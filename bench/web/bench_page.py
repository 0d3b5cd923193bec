"""Figures of the web page in headless Chromium (SwiftShader): the page's
size as a server sends it (gzip), the time from load to the title card,
frames per second of each scene at bench_demo's positions, and the playback
clock's cost per second of sound (the audio callback's whole work).

    python3 bench/web/bench_page.py [POSITION ...]

Needs build-web/site/ (tools/web/build.sh). Without positions it measures
one position in each scene and the changing parts of scenes 5 and 7
(30 140 240 420 640 820 1000 1240 1440 1520).
"""
import gzip
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser, Site  # noqa: E402

SITE = os.environ.get("ZK_WEB_SITE", os.path.join(ROOT, "build-web", "site"))


def main():
    positions = sys.argv[1:] or ["30", "140", "240", "420", "640", "820", "1000", "1240", "1440",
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
        with Browser() as b:
            b.open(site.url + "?check=bench&seconds=3&positions=" + ",".join(positions))
            b.wait_for("window.zkCheck && zkCheck.done", 60 + 30 * len(positions))
            result = json.loads(b.evaluate("JSON.stringify(zkCheck)"))
        if result.get("error"):
            sys.exit("bench_page.py: " + result["error"])
        print("playback clock: %.2f ms per second of sound (%.2f %% of real time)"
              % (result["soundMsPerSecond"], result["soundMsPerSecond"] / 10))
        for p in positions:
            fps = result["fps"][p]
            share = result["soundMsPerSecond"] / fps / (1000 / fps) * 100
            print("position %5s: %6.1f frames per second (sound %.2f ms of each %.1f ms frame, %.2f %%)"
                  % (p, fps, result["soundMsPerSecond"] / fps, 1000 / fps, share))
    finally:
        site.close()


if __name__ == "__main__":
    main()
