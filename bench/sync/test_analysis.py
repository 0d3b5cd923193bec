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


def paced(song_steps, interval=1 / 60, heard_steps=None, screen_steps=None, moving=None, same=None):
    """Frames as paced_frames gives them, from the song time each one
    advances (and the heard time, and the time on the screen: one interval
    each unless given)."""
    n = len(song_steps) + 1
    heard_steps = heard_steps or [interval] * (n - 1)
    screen_steps = screen_steps or [interval] * (n - 1)
    t, h, s = 100.0, 10.0, 10.0
    records = [(t, h, s, True, False)]
    for i in range(n - 1):
        t, h, s = t + screen_steps[i], h + heard_steps[i], s + song_steps[i]
        records.append((t, h, s, True if moving is None else moving[i], bool(same and i in same)))
    return records


class SmoothnessTest(unittest.TestCase):
    def test_held_frames_and_jumps(self):
        i = 1 / 60
        cases = [
            # name, song steps, extra arguments, held, jumps, missed refreshes
            ("steady", [i] * 20, {}, 0, 0, 0),
            ("jitter within an interval", [i, 1.6 * i, 0.5 * i, 1.9 * i, 0.4 * i] * 4, {}, 0, 0, 0),
            ("one frame held still", [i] * 5 + [0.0, 2 * i] + [i] * 5, dict(same={5}), 1, 0, 0),
            ("still, though matched a little apart",
             [i] * 5 + [0.3 * i, 1.7 * i] + [i] * 5, dict(same={5}), 1, 0, 0),
            # a matched time that stands still while the picture moves on is
            # the matching's coarseness, not a held frame
            ("matched alike, pictures apart", [i] * 5 + [0.0, 2 * i] + [i] * 5, {}, 0, 0, 0),
            ("a step back, then a jump", [i] * 5 + [-0.5 * i, 2.5 * i] + [i] * 5, {}, 0, 1, 0),
            ("held, then a jump of five intervals", [i] * 5 + [0.0] * 4 + [5 * i] + [i] * 5,
             dict(same={5, 6, 7, 8}), 4, 1, 0),
            ("two intervals are no jump", [i] * 5 + [0.0, 2 * i] * 3, dict(same={5, 7, 9}), 3, 0, 0),
            ("a missed refresh shows two intervals at once",
             [i] * 5 + [2 * i] + [i] * 5, dict(screen_steps=[i] * 5 + [2 * i] + [i] * 5), 0, 0, 1),
            ("a missed refresh with a jump beyond it",
             [i] * 5 + [3.5 * i] + [i] * 5, dict(screen_steps=[i] * 5 + [2 * i] + [i] * 5), 0, 1, 1),
            # the sound stalled: the pictures rightly stand still
            ("the sound stalled", [i] * 5 + [0.0] * 5 + [i] * 5,
             dict(heard_steps=[i] * 5 + [0.0] * 5 + [i] * 5, same={5, 6, 7, 8, 9}), 0, 0, 0),
            # a still picture tells no time: its matches are not judged
            ("a still picture", [i] * 5 + [0.0, 4 * i] + [i] * 5,
             dict(moving=[True] * 5 + [False, False] + [True] * 5), 0, 0, 0),
            # one frame matched 8 intervals off, its neighbours in line: left out
            ("a frame matched out of line", [i] * 5 + [8 * i, -6 * i] + [i] * 5, {}, 0, 0, 0),
            ("a dip matched out of line", [i] * 5 + [-4 * i, 6 * i] + [i] * 5, {}, 0, 0, 0),
            # a real jump is followed by steady steps, not by a way back
            ("a jump that stays", [i] * 5 + [8 * i] + [i] * 5, {}, 0, 1, 0),
            ("30 Hz", [2 * i] * 6 + [0.0, 4 * i] + [2 * i] * 2 + [5 * i], dict(interval=2 * i, same={6}), 1, 1, 0),
        ]
        for name, steps, extra, held, jumps, missed in cases:
            with self.subTest(name):
                interval = extra.pop("interval", i)
                if "heard_steps" not in extra:
                    extra["heard_steps"] = [interval] * len(steps)
                if "screen_steps" not in extra:
                    extra["screen_steps"] = [interval] * len(steps)
                got = analysis.smoothness(paced(steps, interval, **extra), interval)
                self.assertEqual((len(got["held"]), len(got["jumps"]), got["missed"]), (held, jumps, missed))

    def test_held_frames_and_jumps_beside_a_missed_refresh(self):
        # Which of them come with a frame drawn too late for its refresh
        # (the machine) and which come on time (the clock).
        i = 1 / 60
        late = paced([i] * 5 + [3.5 * i] + [i] * 5, i, heard_steps=[i] * 11,
                     screen_steps=[i] * 5 + [2 * i] + [i] * 5)
        got = analysis.smoothness(late, i)
        self.assertEqual((len(got["jumps"]), got["jumps_beside_missed"]), (1, 1))
        on_time = paced([i] * 5 + [0.0] * 4 + [5 * i] + [i] * 5, i, heard_steps=[i] * 15,
                        screen_steps=[i] * 15, same={5, 6, 7, 8})
        got = analysis.smoothness(on_time, i)
        self.assertEqual((len(got["held"]), got["held_beside_missed"]), (4, 0))
        self.assertEqual((len(got["jumps"]), got["jumps_beside_missed"]), (1, 0))

    def test_offsets_are_heard_minus_shown(self):
        records = [(100.0 + k / 60, 10.0 + k / 60, 10.03 + k / 60, True, False) for k in range(10)]
        got = analysis.smoothness(records, 1 / 60)
        for o in got["offsets"]:
            self.assertAlmostEqual(o, -0.03)  # 30 ms ahead

    def test_song_time_between_export_frames(self):
        # A bar sliding across a black picture, one column per export frame:
        # a picture halfway between two frames reads halfway between them.
        def bar(x):
            f = bytearray(160 * 120)
            for y in range(120):
                for c in range(int(x), int(x) + 8):
                    f[y * 160 + c % 160] = 200
                if x != int(x):  # the column it is entering, half lit
                    f[y * 160 + (int(x) + 8) % 160] = 100
                    f[y * 160 + int(x)] = 100
            return bytes(f)
        ref = [bar(4 * k) for k in range(30)]
        times = analysis.SongTimes(ref, 60)
        for k, x, expected in ((10, 40, 10 / 60), (20, 80, 20 / 60)):
            song, found = times.find(bar(x), k / 60 + 0.05)
            self.assertEqual(found, k)
            self.assertAlmostEqual(song, expected, delta=0.1 / 60)
        # Halfway between frames 12 and 13 (columns 48 and 52).
        half = bytes((a + b) // 2 for a, b in zip(ref[12], ref[13]))
        song, _ = times.find(half, 12.5 / 60)
        self.assertAlmostEqual(song, 12.5 / 60, delta=0.15 / 60)


class SinkRhythmTest(unittest.TestCase):
    def test_each_burst_ends_with_the_piece_that_starts_to_play(self):
        # Blocks of 40 ms, each handed over as four fragments of 10 ms at
        # once, the block just played and the first piece of the next;
        # one block arrives 3 ms late. The frame played at each arrival
        # begins that last piece.
        arrivals = []
        for b in range(5):
            t = 50.0 + 0.04 * b + (0.003 if b == 2 else 0.0)
            for f in range(4):
                arrivals.append((t + 0.0001 * f, (4 * b + f) * 441, 441))
        bursts = analysis.arrival_bursts(arrivals)
        self.assertEqual([frame for _, frame in bursts], [1323, 3087, 4851, 6615, 8379])
        self.assertEqual([round(t, 4) for t, _ in bursts], [50.0, 50.04, 50.083, 50.12, 50.16])
        # Blocks shorter than a piece are played whole from their arrival.
        short = [(60.0 + 0.005 * b, 220 * b, 220) for b in range(3)]
        self.assertEqual([frame for _, frame in analysis.arrival_bursts(short)], [0, 220, 440])

    def test_delay_against_the_recording(self):
        # The monitor recorder started 3000 frames before the recording;
        # the recording's clock has its sound 25 ms after the sink played it.
        left, right = noise(3), noise(3, seed=3)
        rec = ClockStub(left, right)
        monitor = array("h", [0] * 6000)
        both = array("h", [0] * (2 * len(left)))
        both[0::2], both[1::2] = left, right
        monitor = (monitor + both).tobytes()
        offset = analysis.monitor_offset(left, right, monitor)
        self.assertEqual(offset, 3000)
        bursts = [(ClockStub.START + (q - 3000) / RATE - 0.025, q) for q in (5000, 20000, 50000)]
        bursts.append((ClockStub.START, 10 ** 9))  # beyond the recording: left out
        delays = analysis.monitor_delays(rec, bursts, offset)
        self.assertEqual(len(delays), 3)
        for _, d in delays:
            self.assertAlmostEqual(d, 0.025, delta=1e-6)

    def test_callback_groups(self):
        # Four buffers of 93 ms taken at once every 372 ms, with one taken alone.
        times = []
        for g in range(3):
            times += [1.0 + 0.372 * g + 0.0005 * k for k in range(4)]
        times.append(2.5)
        sizes, longest = analysis.callback_groups(times)
        self.assertEqual(sizes, {4: 3, 1: 1})
        self.assertAlmostEqual(longest, 2.5 - (1.0 + 0.744 + 0.0015), places=6)


class FiguresTest(unittest.TestCase):
    def test_summary(self):
        text = analysis.summary([-30.0, -10.0, 0.0, 10.0, 50.0])
        for part in ("median +0.0 ms", "|offset| median 10.0", "-22.0 .. +34.0 ms",
                     "worst +50.0 ms", "60 % within ±20 ms", "5 events"):
            self.assertIn(part, text)
        self.assertEqual(analysis.summary([]), "no events")


if __name__ == "__main__":
    unittest.main()
