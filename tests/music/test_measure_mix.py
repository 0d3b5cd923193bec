"""The mix measurements: the figures measure_mix.py computes from a render,
and the vowel filter tap it renders with.

    test_measure_mix.py                          the figures, on fixtures
    test_measure_mix.py VOWEL_TAP MODRENDER MODULE   the tap as well

With the tools given, the tap must render exactly what modrender renders
and report the filter's vowel changes where the song puts them.
"""

import array
import os
import subprocess
import sys
import tempfile
import unittest

import measure_mix as mm

TOOLS = None      # (vowel_tap, modrender, module) when given


def tap_of(frames, input_level, filter_level):
    """A tap of `frames` frames: input and filter buses at steady levels
    (a square wave of that amplitude, the same on both sides)."""
    tap = array.array("f", [0.0] * (4 * frames))
    for f in range(frames):
        sign = 1.0 if f % 2 else -1.0
        tap[4 * f] = tap[4 * f + 1] = input_level * sign
        tap[4 * f + 2] = tap[4 * f + 3] = filter_level * sign
    return tap


def set_filter(tap, start, end, value, side=2):
    for f in range(start, end):
        tap[4 * f + side] = value


class SwitchRatios(unittest.TestCase):
    def test_burst_after_a_switch_over_the_steady_level_before(self):
        tap = tap_of(6000, 0.2, 0.5)
        set_filter(tap, 2050, 2060, -1.5, side=3)     # right side only
        (ratio, frame), = mm.switch_ratios(tap, [2000])
        self.assertEqual(frame, 2000)
        self.assertAlmostEqual(ratio, 3.0, places=5)

    def test_window_edges(self):
        # A burst just inside the 400 frames counts, one just past does
        # not; a loud stretch more than one tick before the switch is not
        # the steady level.
        cases = [
            ("burst on the last frame after", 2000 + 399, 2000 + 400, 2.0),
            ("burst past the window", 2000 + 400, 2000 + 420, 1.0),
            ("loud long before", 2000 - 900, 2000 - 883, 1.0),
            ("loud on the last frame before", 1999, 2000, 0.5),
        ]
        for name, start, end, want in cases:
            with self.subTest(name):
                tap = tap_of(4000, 0.2, 0.5)
                set_filter(tap, start, end, 1.0)
                (ratio, _), = mm.switch_ratios(tap, [2000])
                self.assertAlmostEqual(ratio, want, places=5)

    def test_switches_without_input_or_sound_are_left_out(self):
        tap = tap_of(8000, 0.2, 0.5)
        for f in range(3000 - 882, 3000):          # nothing into the filter
            tap[4 * f] = tap[4 * f + 1] = 0.0
        set_filter(tap, 6000 - 882, 6000, 0.0)      # filter silent
        set_filter(tap, 6000 - 882, 6000, 0.0, side=3)
        ratios = mm.switch_ratios(tap, [1000, 3000, 6000, 7900])
        self.assertEqual([f for _, f in ratios], [1000, 7900])

    def test_switches_into_an_echo_tail(self):
        # Input stops before the switches at 3000 and 6000; the filter
        # rings on into the first with a burst, and is silent at the second.
        tap = tap_of(8000, 0.2, 0.5)
        for f in range(2000, 8000):
            tap[4 * f] = tap[4 * f + 1] = 0.0
        set_filter(tap, 3010, 3020, 1.25)
        set_filter(tap, 5000, 8000, 0.0)
        set_filter(tap, 5000, 8000, 0.0, side=3)
        steady = mm.steady_peaks(tap, [1000, 3000, 6000])
        self.assertAlmostEqual(steady, 0.5, places=5)
        count, worst = mm.tail_switches(tap, [1000, 3000, 6000], steady)
        self.assertEqual(count, 1)
        self.assertAlmostEqual(worst, 2.5, places=5)

    def test_switch_at_the_start_or_past_the_end(self):
        tap = tap_of(1000, 0.2, 0.5)
        self.assertEqual(mm.switch_ratios(tap, [0, 1000, 5000]), [])
        (ratio, _), = mm.switch_ratios(tap, [100])   # short window before
        self.assertAlmostEqual(ratio, 1.0, places=5)

    def test_summary(self):
        ratios = [(r, 44100 * i) for i, r in
                  enumerate([1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0,
                             10.0, 11.0])]
        s = mm.summarise_switches(ratios)
        self.assertEqual(s["count"], 11)
        self.assertAlmostEqual(s["median"], 6.0)
        self.assertAlmostEqual(s["p90"], 10.0)
        self.assertEqual((s["max"], s["worst_seconds"]), (11.0, 10.0))
        self.assertEqual(mm.summarise_switches([])["count"], 0)


class VowelColours(unittest.TestCase):
    def test_bright_and_dark_vowels(self):
        # "a" sounds an 800 Hz tone, "e" a 2 kHz one, "i" both alike; "o"
        # has no input and "u" never comes.
        import math
        tap = tap_of(40000, 0.2, 0.0)
        tones = {0: [800.0], 1: [2000.0], 2: [800.0, 2000.0]}
        switches = [(1000, 0), (10000, 1), (20000, 2), (30000, 3)]
        for frame, vowel in switches:
            for f in range(frame, frame + 9000):
                v = sum(0.3 * math.sin(2 * math.pi * hz * f / mm.RATE)
                        for hz in tones.get(vowel, []))
                tap[4 * f + 2] = tap[4 * f + 3] = v
        for f in range(30000, 40000):
            tap[4 * f] = tap[4 * f + 1] = 0.0
        a, e, i, o, u = mm.vowel_colours(tap, switches)
        self.assertLess(a, -30.0)
        self.assertGreater(e, 30.0)
        self.assertAlmostEqual(i, 0.0, delta=1.0)
        self.assertEqual((o, u), (None, None))


class Stereo(unittest.TestCase):
    def test_balance_and_side_against_middle(self):
        def stereo(left, right, frames=1000):
            out = array.array("h")
            for f in range(frames):
                sign = 1 if f % 2 else -1
                out.extend((sign * left, sign * right))
            return out
        cases = [
            # left, right, L-R dB, side/mid dB
            (8192, 4096, 6.02, -9.54),       # twice as loud on the left
            (4096, 4096, 0.0, float("-inf")),  # all in the middle
            (4096, -4096, 0.0, float("inf")),  # all at the sides
            (4096, 0, float("inf"), 0.0),     # one ear only
        ]
        for left, right, lr, sm in cases:
            with self.subTest(left=left, right=right):
                b = mm.balance(stereo(left, right), 32768.0)
                self.assertAlmostEqual(b["left"], left / 32768.0, places=6)
                self.assertAlmostEqual(b["balance_db"], lr, places=2)
                self.assertAlmostEqual(b["side_to_mid_db"], sm, places=2)

    def test_worst_stretch_of_four_bars(self):
        n = mm.STRETCH_FRAMES
        samples = array.array("f", [0.1, 0.1] * (3 * n))
        for f in range(n, 2 * n):                # the second stretch leans
            samples[2 * f + 1] = 0.05            # to the left by 6 dB
        for f in range(2 * n, 3 * n):            # the third is silent
            samples[2 * f] = samples[2 * f + 1] = 0.0
        worst, start = mm.worst_stretch(samples, 1.0)
        self.assertAlmostEqual(worst, 6.02, places=2)
        self.assertAlmostEqual(start, n / mm.RATE)


class Figures(unittest.TestCase):
    def test_percentile_interpolates(self):
        self.assertAlmostEqual(mm.percentile([1.0, 2.0], 0.9), 1.9)
        self.assertEqual(mm.percentile([3.0], 0.9), 3.0)
        self.assertEqual(mm.percentile([], 0.5), 0.0)

    def test_full_scale_is_where_the_mixer_clips(self):
        samples = array.array("h", [0, 32762, -32762, 32763, -32763, 100])
        self.assertEqual(mm.peaks(samples), (32763, 2))
        self.assertEqual(mm.peaks(array.array("h", [5, -7])), (7, 0))

    def test_goals(self):
        good = {"stereo": {"high_band": {"balance_db": -2.9}},
                "switches": {"p90": 2.0, "max": 4.0},
                "loudness": -12.0, "full_scale_samples": 0}
        self.assertEqual(mm.goals_met(good), [])
        cases = [
            (("stereo", "high_band", "balance_db"), 3.1, "high-band balance"),
            (("switches", "p90"), 2.01, "switch 90th percentile"),
            (("switches", "max"), 4.5, "switch maximum"),
            (("loudness",), -16.5, "loudness"),
            (("loudness",), -11.9, "loudness"),
            (("full_scale_samples",), 1, "full-scale samples"),
        ]
        for path, value, name in cases:
            with self.subTest(name=name, value=value):
                bad = {"stereo": {"high_band": {"balance_db": -2.9}},
                       "switches": {"p90": 2.0, "max": 4.0},
                       "loudness": -12.0, "full_scale_samples": 0}
                target = bad
                for key in path[:-1]:
                    target = target[key]
                target[path[-1]] = value
                self.assertEqual(mm.goals_met(bad), [name])


@unittest.skipUnless(TOOLS or len(sys.argv) == 4, "tools not given")
class Tap(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tap_tool, cls.modrender, cls.module = TOOLS
        cls.folder = tempfile.TemporaryDirectory()
        d = cls.folder.name
        cls.tap_wav = os.path.join(d, "tap.wav")
        cls.plain_wav = os.path.join(d, "plain.wav")
        cls.tap_raw = os.path.join(d, "tap.raw")
        # Two orders are enough to cover every vowel and buffer cut.
        r = subprocess.run([cls.tap_tool, "--until-position", "200",
                            "--wav", cls.tap_wav, cls.module, cls.tap_raw],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           universal_newlines=True, check=True)
        cls.switches = [tuple(map(int, line.split()))
                        for line in r.stdout.splitlines()]
        subprocess.run([cls.modrender, "--until-position", "200",
                        "--wav", cls.plain_wav, cls.module], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_tapping_changes_nothing_in_the_output(self):
        with open(self.tap_wav, "rb") as a, open(self.plain_wav, "rb") as b:
            self.assertTrue(a.read() == b.read(),
                            "vowel_tap's WAV differs from modrender's")

    def test_tap_covers_every_output_frame(self):
        samples, channels = mm.read_wav16(self.plain_wav)
        self.assertEqual(channels, 2)
        self.assertEqual(os.path.getsize(self.tap_raw), 16 * (len(samples) // 2))

    def test_tap_lines_up_with_the_output(self):
        # The vowel voices first play on row 32 of order 0 (5,292 frames a
        # row): the filter's input must start there, not a render early or
        # late.
        tap = mm.read_tap(self.tap_raw)
        start = 32 * 5292
        first = next(f for f in range(len(tap) // 4)
                     if tap[4 * f] or tap[4 * f + 1])
        self.assertGreaterEqual(first, start)
        self.assertLess(first, start + 64)
        self.assertGreater(mm.peak(tap, 4, 2, start, start + 5292), 0.001)

    def test_vowel_changes_follow_the_rows(self):
        # The filter starts on "o" and takes "a" after the first render,
        # then the vowel of every second row, (row / 2) mod 5, so a e i o u
        # and "a" again at each order's start; 12 ticks of 882 frames
        # apart, though a cut between device buffers can bring a change
        # forward within its tick.  Up to position 200 the render takes in
        # the first tick of order 2, whose "a" follows "e" too.
        want = [0] + [(r // 2) % 5 for r in range(2, 64, 2)] + \
            [(r // 2) % 5 for r in range(0, 64, 2)] + [0]
        self.assertEqual([s for _, s in self.switches], want)
        frames = [f for f, _ in self.switches]
        self.assertEqual(frames[0], 882)
        for a, b in zip(frames, frames[1:]):
            self.assertGreater(b - a, 11 * 882)
            self.assertLess(b - a, 13 * 882)

    def test_bad_input_gives_one_line_and_status_1(self):
        d = self.folder.name
        cases = [
            ([], "usage"),
            ([self.module], "usage"),
            (["--until-position", "x", self.module, "t.raw"], "--until-position"),
            (["--frobnicate", self.module, "t.raw"], "unknown option"),
            ([os.path.join(d, "missing.mod"), os.path.join(d, "t.raw")],
             "cannot open"),
            ([self.tap_raw, os.path.join(d, "t.raw")], "tap.raw"),
            ([self.module, os.path.join(d, "no", "t.raw")], "cannot create"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                r = subprocess.run([self.tap_tool] + args,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE,
                                   universal_newlines=True)
                self.assertEqual(r.returncode, 1)
                lines = r.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertTrue(lines[0].startswith("vowel_tap: "), lines[0])
                self.assertIn(text, lines[0])


if __name__ == "__main__":
    if len(sys.argv) == 4:
        TOOLS = tuple(sys.argv[1:])
    elif len(sys.argv) != 1:
        print("usage: test_measure_mix.py [VOWEL_TAP MODRENDER MODULE]")
        sys.exit(2)
    unittest.main(argv=sys.argv[:1], verbosity=1)
