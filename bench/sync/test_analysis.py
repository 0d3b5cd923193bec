"""Checks of the sync benchmark's analysis on made-up sound and pictures:

    python3 -m unittest discover -s bench/sync -p 'test_*.py'
"""
import os
import random
import sys
import tempfile
import unittest
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import analysis  # noqa: E402

RATE = analysis.RATE


def noise(seconds, seed=1):
    rng = random.Random(seed)
    # Loud and quiet stretches, so that the envelope has a shape to find.
    out = array("h")
    for n in range(int(seconds * 10)):
        level = rng.choice((500, 3000, 12000))
        out.extend(rng.randint(-level, level) for _ in range(RATE // 10))
    return out


class AlignmentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ref = noise(12)

    def test_lags_and_dropouts(self):
        ref = self.ref
        z = lambda n: array("h", [0] * n)  # noqa: E731
        cases = [
            # name, recording, expected lags, expected dropout kinds
            ("late start", z(30000) + ref[:RATE * 6], [-30000], []),
            ("pause", z(5000) + ref[:RATE * 4] + z(RATE // 2) + ref[RATE * 4:RATE * 9],
             [-5000, -5000 - RATE // 2], ["pause"]),
            ("lost under silence", ref[:RATE * 4] + z(RATE // 2) + ref[RATE * 4 + RATE // 2:RATE * 8],
             [0, 0], ["silence"]),
            ("skip", ref[RATE:RATE * 4] + ref[RATE * 4 + 2205:RATE * 9],
             [RATE, RATE + 2205], ["skip"]),
            # the recording goes on after the program has ended: no dropout
            ("silence after the end", ref[:RATE * 4] + z(RATE * 2), [0], []),
        ]
        for name, rec, lags, kinds in cases:
            with self.subTest(name):
                a = analysis.Alignment(rec, ref)
                self.assertEqual([s[2] for s in a.segments], lags)
                self.assertEqual([d[1] for d in a.dropouts], kinds)

    def test_maps_reference_samples_to_the_recording(self):
        rec = array("h", [0] * 10000) + self.ref[:RATE * 3] + array("h", [0] * 8820) + \
            self.ref[RATE * 3:RATE * 6]
        a = analysis.Alignment(rec, self.ref)
        self.assertEqual(a.rec_of_ref(RATE), RATE + 10000)
        self.assertEqual(a.rec_of_ref(RATE * 4), RATE * 4 + 10000 + 8820)
        self.assertIsNone(a.rec_of_ref(RATE * 8))  # never heard


class ClockStub:
    """A recording's sound clock: sample r at START + r / RATE, less the delay."""
    START = 1000.0

    def __init__(self, left, right):
        self.sound, self.right, self.sound_delay = left, right, 0.0

    def time_of_sample(self, r):
        return self.START + r / RATE - self.sound_delay

    def sample_at_time(self, t):
        return (t + self.sound_delay - self.START) * RATE


class SoundDelayTest(unittest.TestCase):
    def test_clicks_found_against_the_song(self):
        ref_left, ref_right = noise(6), noise(6, seed=2)
        lead = 10000
        left = array("h", [0] * lead) + ref_left
        right = array("h", [0] * lead) + ref_right
        clicks = [RATE, 2 * RATE + 123, 4 * RATE + 7]  # recorded samples
        for c in clicks:
            for i in range(8):
                right[c + i] += analysis.CLICK_STEP * 3
        rec = ClockStub(left, right)
        align = analysis.Alignment(left, ref_left)
        late = 0.020
        claims = [ClockStub.START + c / RATE - late for c in clicks]
        claims.append(ClockStub.START + 3 * RATE / RATE)  # a click that never arrived
        claims.append(ClockStub.START + 0.05)  # before the song: nothing to compare with
        found = analysis.sound_delays(rec, align, ref_right, claims)
        self.assertEqual([c for c, _ in found], claims[:3])
        for _, delay in found:
            self.assertAlmostEqual(delay, late, delta=1.5 / RATE)
        # Taken off, the recording's clock is the server's.
        rec.sound_delay = late
        self.assertAlmostEqual(rec.time_of_sample(clicks[1]), claims[1], delta=1.5 / RATE)


class PulsedRowsTest(unittest.TestCase):
    def test_triggers_as_the_player_counts_them(self):
        # A 4-channel module of one pattern; the player counts a cell with a
        # note and a sample as a trigger unless it slides to its note.
        header = bytearray(1084)
        header[950] = 2  # two orders, both pattern 0
        header[1080:1084] = b"M.K."
        pattern = bytearray(64 * 4 * 4)

        def cell(row, channel, sample, period, effect=0):
            i = (row * 4 + channel) * 4
            pattern[i:i + 4] = bytes([(sample & 0xF0) | (period >> 8), period & 0xFF,
                                      ((sample & 0x0F) << 4) | effect, 0])

        cell(0, 0, 18, 428)       # counts
        cell(4, 1, 19, 214)       # counts
        cell(8, 2, 18, 0)         # no note: does not
        cell(12, 3, 19, 428, 3)   # tone portamento: does not
        cell(16, 0, 17, 428)      # another sample: does not
        with tempfile.NamedTemporaryFile(suffix=".mod", delete=False) as f:
            f.write(bytes(header) + bytes(pattern))
        try:
            rows = analysis.pulsed_rows(f.name)
        finally:
            os.remove(f.name)
        self.assertEqual(rows, {(0, 0), (0, 4), (1, 0), (1, 4)})


class FiguresTest(unittest.TestCase):
    def test_summary(self):
        text = analysis.summary([-30.0, -10.0, 0.0, 10.0, 50.0])
        for part in ("median +0.0 ms", "|offset| median 10.0", "-22.0 .. +34.0 ms",
                     "worst +50.0 ms", "60 % within ±20 ms", "5 events"):
            self.assertIn(part, text)
        self.assertEqual(analysis.summary([]), "no events")


if __name__ == "__main__":
    unittest.main()
