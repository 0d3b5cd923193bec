"""From a recording of screen and sound to the offsets of picture events.

The sound of the recording is aligned to modrender's samples, so that each
moment of the recording's clock maps to the song sample heard then. Picture
events are the rows at which the frame-exact export (build/capture) shows a
sudden change (scene cuts, beat pulses, a new picture or word); each is
looked for in the recorded frames near the moment its row was heard.

Offsets are picture time minus sound time: positive when the pictures are
late. Plain Python: the sound is compared on one channel, the frames as a
small grey copy (160 by 120), on every third pixel or in blocks of 10 by 10,
which is plenty for both and keeps a whole song's analysis within a minute.
"""
import bisect
import math
import operator
import statistics
import subprocess
import wave
from array import array

RATE = 44100
BLOCK = 4410            # the unit in which the sound's alignment is followed (100 ms)
ENV = 441               # envelope block for the coarse search (10 ms)
SILENT = 8              # mean |sample| below which a block counts as silence
SCENE_CUTS = (100, 200, 300, 600, 900, 1200)
PULSED_SAMPLES = (18, 19)


# --- reading -------------------------------------------------------------------------

def read_wav(path):
    """The left and the right channel of a 16-bit WAV at RATE."""
    with wave.open(path, "rb") as w:
        if w.getframerate() != RATE or w.getsampwidth() != 2:
            raise ValueError("%s: not 16-bit %d Hz" % (path, RATE))
        data = array("h", w.readframes(w.getnframes()))
        channels = w.getnchannels()
    return data[0::channels], data[channels - 1::channels]


def read_timeline(text):
    """modrender --timeline lines: sample order row. Returns [(sample, position)]."""
    rows = []
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3 and all(p.isdigit() for p in parts):
            rows.append((int(parts[0]), int(parts[1]) * 100 + int(parts[2])))
    return rows


def pulsed_rows(module_path):
    """{(order, row)} of the rows where a cell starts sample 18 or 19, as the
    player counts a trigger: a note with a sample, no tone portamento."""
    with open(module_path, "rb") as f:
        data = f.read()
    signature = data[1080:1084]
    if signature in (b"M.K.", b"M!K!", b"FLT4", b"4CHN"):
        channels = 4
    elif signature[1:4] == b"CHN" and signature[:1].isdigit():
        channels = int(signature[:1])
    elif signature[2:4] in (b"CH", b"CN") and signature[:2].isdigit():
        channels = int(signature[:2])
    else:
        return set()
    length = data[950]
    orders = list(data[952:952 + 128])
    found = set()
    for order in range(length):
        base = 1084 + orders[order] * 64 * channels * 4
        for row in range(64):
            for c in range(channels):
                b0, b1, b2, b3 = data[base + (row * channels + c) * 4:base + (row * channels + c) * 4 + 4]
                sample = (b0 & 0xF0) | (b2 >> 4)
                period = ((b0 & 0x0F) << 8) | b1
                effect = b2 & 0x0F
                if sample in PULSED_SAMPLES and period and effect not in (3, 5):
                    found.add((order, row))
    return found


def probe_packets(path):
    """[(stream_index, pts_seconds, size)] of every packet, in file order."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "packet=stream_index,pts_time,size", "-of", "compact=p=0", path],
                         capture_output=True, text=True, check=True).stdout
    packets = []
    for line in out.splitlines():
        fields = dict(kv.split("=", 1) for kv in line.split("|") if "=" in kv)
        if fields.get("pts_time", "N/A") == "N/A":
            continue
        packets.append((int(fields["stream_index"]), float(fields["pts_time"]), int(fields["size"])))
    return packets


def decode(path, stream, fmt):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:%d" % stream,
                           "-fps_mode", "passthrough", "-f", fmt, "-"],
                          capture_output=True, check=True).stdout


class Recording:
    """The recorded frames with their times, and the recorded sound (left
    channel) with a map from sample index to the recording's clock."""

    def __init__(self, path, frame_size):
        packets = probe_packets(path)
        self.frame_times = [t for s, t, _ in packets if s == 0]
        video = decode(path, 0, "rawvideo")
        count = min(len(video) // frame_size, len(self.frame_times))
        self.frames = [video[i * frame_size:(i + 1) * frame_size] for i in range(count)]
        self.frame_times = self.frame_times[:count]
        sound = array("h", decode(path, 1, "s16le"))
        self.sound, self.right = sound[0::2], sound[1::2]
        # How much later the recording has the sound than the sound server
        # says it is played (see sound_delays); taken off once measured.
        self.sound_delay = 0.0
        # Each audio packet's time is ffmpeg's estimate of when its first
        # sample was played, which jitters, and after a hole in the sound
        # (a suspended sink) swings for about half a second before it
        # settles. Within a stretch of steady packets the sample clock is
        # exact, so a steady stretch gets one time base (the median), and
        # the packets between a hole and the next steady stretch take that
        # stretch's base.
        starts, bases = [], []
        at = 0
        for s, t, size in packets:
            if s == 1:
                starts.append(at)
                bases.append(t - at / RATE)
                at += size // 4
        stretches = []  # [first packet, end packet]
        for i in range(len(bases)):
            if stretches and abs(bases[i] - bases[i - 1]) < 0.005:
                stretches[-1][1] = i + 1
            else:
                stretches.append([i, i + 1])
        steady = [(f, e, statistics.median(bases[f:e])) for f, e in stretches if e - f >= 8]
        if not steady and bases:
            steady = [(0, len(bases), statistics.median(bases))]
        # Within a steady stretch the base also drifts slowly (20 to 40 ms
        # over a song, the sound server's clock against the wall clock), so
        # each packet takes the median of its neighbours (about 3 s).
        self.packet_starts, self.packet_bases = starts, []
        for i in range(len(bases)):
            home = next((st for st in steady if st[0] <= i < st[1]), None)
            if home is None:
                after = [st for st in steady if st[1] > i]
                self.packet_bases.append(after[0][2] if after else steady[-1][2])
            else:
                lo, hi = max(home[0], i - 15), min(home[1], i + 16)
                self.packet_bases.append(statistics.median(bases[lo:hi]))
        self._ends = None
        # Where the sound server delivered nothing: the time base jumps.
        self.gaps = [(steady[n][2] + starts[steady[n][0]] / RATE, steady[n][2] - steady[n - 1][2])
                     for n in range(1, len(steady)) if steady[n][2] - steady[n - 1][2] > 0.03]

    def time_of_sample(self, r):
        i = max(0, bisect.bisect_right(self.packet_starts, r) - 1)
        return self.packet_bases[i] + r / RATE - self.sound_delay

    def sample_at_time(self, t):
        """The recorded sample playing at time t (during a hole: the next one)."""
        t += self.sound_delay
        if self._ends is None:
            ends = self.packet_starts[1:] + [len(self.sound)]
            self._ends = [b + e / RATE for b, e in zip(self.packet_bases, ends)]
        i = bisect.bisect_right(self._ends, t)
        if i >= len(self.packet_starts):
            return len(self.sound)
        return max((t - self.packet_bases[i]) * RATE, self.packet_starts[i])

    def use_sink_rhythm(self, bursts, offset):
        """Times the sound by the sink's own rhythm instead of ffmpeg's
        stamps: a frame of each of the sink's blocks played at the moment
        it reached the monitor recorder (bursts as arrival_bursts gives
        them; offset as monitor_offset). Each block's base is the median of
        its own and its two neighbours' on either side, so that one late
        arrival moves nothing."""
        starts, bases = [], []
        for t, first in bursts:
            r = first - offset
            if 0 <= r < len(self.sound):
                starts.append(r)
                bases.append(t - r / RATE)
        if not starts:
            return False
        self.packet_starts = starts
        self.packet_bases = [statistics.median(bases[max(0, i - 2):i + 3]) for i in range(len(bases))]
        self.sound_delay = 0.0
        self._ends = None
        return True


# --- the sound against the reference -------------------------------------------------

def envelope(x, block):
    return [sum(map(abs, x[i:i + block])) for i in range(0, len(x) - block + 1, block)]


def difference(a, b):
    return sum(map(abs, map(operator.sub, a, b)))


class Alignment:
    """Follows the recording block by block and finds, for each block that
    carries sound, the lag at which it matches the reference:
    reference index = recording index + lag."""

    def __init__(self, rec, ref, progress=None):
        self.rec, self.ref = rec, ref
        self.rec_env, self.ref_env = envelope(rec, ENV), envelope(ref, ENV)
        self.ref_bytes = ref.tobytes()
        self.segments = []   # [rec_first, rec_end, lag]
        self.dropouts = []   # (reference sample, kind, samples)
        self.unmatched = 0   # sounding blocks found nowhere in the reference
        lag = None
        quiet = []  # silent blocks since the last match; dropouts once the sound goes on
        retry = 0
        blocks = range(0, len(rec) - BLOCK + 1, BLOCK)
        for n, b in enumerate(blocks):
            if progress and n % 200 == 0:
                progress(n, len(blocks))
            block = rec[b:b + BLOCK]
            if sum(map(abs, block)) < SILENT * BLOCK:
                if lag is not None and self._ref_loud(b + lag):
                    quiet.append(b + lag)
                continue
            silence = (quiet[0], "silence", len(quiet) * BLOCK) if quiet else None
            quiet = []
            if lag is not None and self._matches(block, b + lag):
                if silence:  # the song went on under the silence: lost sound
                    self.dropouts.append(silence)
                self._extend(b, lag)
                continue
            # A failed search costs a second or two; while the sound is
            # broken, look again only every half second.
            found = self._search(b, lag) if n >= retry else None
            if found is None:
                if n >= retry:
                    retry = n + 5
                self.unmatched += 1
                if silence:
                    self.dropouts.append(silence)
                continue
            if silence and found == lag:
                self.dropouts.append(silence)
            elif lag is not None:
                # The song went on by a different amount than the recording:
                # the sound stopped (negative) or skipped (positive). The
                # change of lag measures the whole gap, its silence included.
                self.dropouts.append((b + found, "pause" if found < lag else "skip", abs(found - lag)))
            lag = found
            self._extend(b, lag)

    def _ref_loud(self, j):
        if j < 0 or j + BLOCK > len(self.ref):
            return False
        return sum(map(abs, self.ref[j:j + BLOCK])) >= 4 * SILENT * BLOCK

    def _matches(self, block, j):
        if j < 0 or j + len(block) > len(self.ref):
            return False
        ref = self.ref[j:j + len(block)]
        if block == ref:
            return True
        scale = sum(map(abs, block)) + sum(map(abs, ref))
        return difference(block, ref) < 0.2 * scale

    def _extend(self, b, lag):
        if self.segments and self.segments[-1][2] == lag and self.segments[-1][1] >= b - 4 * BLOCK:
            self.segments[-1][1] = b + BLOCK
        else:
            self.segments.append([b, b + BLOCK, lag])

    def _search(self, b, around):
        """Envelope first (10 ms steps over ±30 s, or everywhere), then the
        sample within the best few envelope positions."""
        e = b // ENV
        width = min(200, len(self.rec_env) - e)
        if width < 20:
            return None
        window = self.rec_env[e:e + width]
        if around is None:
            lo, hi = -e, len(self.ref_env) - width - e
        else:
            lo, hi = around // ENV - 3000, around // ENV + 3000
        lo, hi = max(lo, -e), min(hi, len(self.ref_env) - width - e)
        scores = []
        for L in range(lo, hi + 1):
            scores.append((difference(window, self.ref_env[e + L:e + L + width]), L))
        scores.sort()
        # The sound usually arrives bit for bit: then a short run of it is
        # found by a plain byte search near each good envelope position.
        probe = self.rec[b:b + 64].tobytes()
        for _, L in scores[:3]:
            lo_byte = max(0, b + L * ENV - ENV) * 2
            at = self.ref_bytes.find(probe, lo_byte, (b + L * ENV + ENV + 64) * 2)
            if at >= 0 and at % 2 == 0 and self._matches(self.rec[b:b + BLOCK], at // 2):
                return at // 2 - b
        piece = self.rec[b:b + 1024]
        best = None
        for _, L in scores[:3]:
            for lag in range(L * ENV - ENV, L * ENV + ENV + 1):
                j = b + lag
                if j < 0 or j + len(piece) > len(self.ref):
                    continue
                d = difference(piece, self.ref[j:j + len(piece)])
                if best is None or d < best[0]:
                    best = (d, lag)
        if best is None or not self._matches(self.rec[b:b + BLOCK], b + best[1]):
            return None
        return best[1]

    def lag_at_rec(self, r):
        """The lag of the segment holding recorded sample r, else the nearest one's."""
        best = None
        for first, end, lag in self.segments:
            if first <= r < end:
                return lag
            dist = first - r if r < first else r - end
            if best is None or dist < best[0]:
                best = (dist, lag)
        return best[1] if best else None

    def rec_of_ref(self, j):
        """The recorded sample at which reference sample j was heard (None if it was not)."""
        for first, end, lag in self.segments:
            if first + lag <= j < end + lag:
                return j - lag
        return None


# --- the sound's own clock --------------------------------------------------------------

CLICK_STEP = 1000  # a recorded right-channel sample this far from the song's is a click


def sound_delays(rec, align, ref_right, claims, reach=0.25):
    """How much later than the sound server says the recording has each
    click of bench_sync_clicks: [(claimed time, delay seconds)].

    ffmpeg stamps the sink's monitor with its own estimate of when the sound
    was played, and that estimate lags the server's account by up to a block
    of the sink (20 ms at the default latency, 70 ms at 200 ms). The clicks,
    played into the same sink, are the right channel's difference from the
    song's; each is looked for within `reach` seconds of its claimed time."""
    found = []
    for claimed in claims:
        centre = int(rec.sample_at_time(claimed))
        lo, hi = max(0, centre - int(reach * RATE)), min(len(rec.right), centre + int(reach * RATE))
        for first, end, lag in align.segments:
            a, b = max(lo, first), min(hi, end)
            if a >= b or a + lag < 0 or b + lag > len(ref_right):
                continue
            got, want = rec.right[a:b], ref_right[a + lag:b + lag]
            at = next((i for i, (x, y) in enumerate(zip(got, want)) if abs(x - y) >= CLICK_STEP), None)
            if at is not None:
                found.append((claimed, rec.time_of_sample(a + at) - claimed))
                break
    return found


# --- the pictures -------------------------------------------------------------------

def frame_change(a, b):
    """Mean absolute difference of two grey frames on every third pixel (0..255)."""
    a3, b3 = a[::3], b[::3]
    if a3 == b3:
        return 0.0
    return difference(a3, b3) / len(a3)


def reference_events(ref_frames, fps, timeline, pulsed):
    """Rows at which the frame-exact export changes suddenly: [(sample, position, kind, size)]."""
    changes = [0.0] + [frame_change(ref_frames[k - 1], ref_frames[k]) for k in range(1, len(ref_frames))]
    per_frame = RATE / fps
    events = []
    for sample, position in timeline:
        first = -int(-sample // per_frame)  # the first frame that shows the row
        if first < 24 or first + 2 >= len(changes):
            continue
        # A pulse starts at phase 0 in the frame that sees its trigger, so it
        # shows from the frame after; a cut shows in the first frame itself.
        k = max((first, first + 1), key=lambda j: changes[j])
        size = changes[k]
        calm = statistics.median(changes[k - 9:k - 1])
        if size >= 8.0 and size >= 2.5 * calm and size >= 2 * changes[k - 1]:
            order, row = divmod(position, 100)
            kind = ("cut" if position in SCENE_CUTS else
                    "beat" if (order, row) in pulsed else "change")
            events.append((sample, position, kind, size))
    return events, changes


class Deltas:
    """Frame-to-frame changes summed over blocks of 10 by 10 pixels, with
    their norms, made when first asked for. Coarse on purpose: a flash or a
    cut still looks alike when the shapes under it stand elsewhere, as they
    do when the animation runs ahead of the song."""

    def __init__(self, frames, width=160, block=10):
        self.frames, self.width, self.block = frames, width, block
        self.sums = {}
        self.cache = {}

    def _blocks(self, j):
        if j not in self.sums:
            f, w, n = self.frames[j], self.width, self.block
            rows = [sum(f[y * w + x:y * w + x + n]) for y in range(len(f) // w) for x in range(0, w, n)]
            per_row = w // n
            self.sums[j] = [sum(rows[(by * n + y) * per_row + bx] for y in range(n))
                            for by in range(len(f) // w // n) for bx in range(per_row)]
        return self.sums[j]

    def __call__(self, j, k=None):
        key = (j, k)
        if key not in self.cache:
            delta = list(map(operator.sub, self._blocks(j), self._blocks(j - 1 if k is None else k)))
            self.cache[key] = (delta, math.sqrt(sum(map(operator.mul, delta, delta))))
        return self.cache[key]


def likeness(a, b):
    """Correlation of two changes: 1 when the same pixels changed the same way."""
    if a[1] == 0 or b[1] == 0:
        return 0.0
    return sum(map(operator.mul, a[0], b[0])) / (a[1] * b[1])


def match_events(events, rec, align, ref_frames, fps, max_offset=0.7, window=0.1,
                 boundaries=()):
    """For each reference event the recorded frame whose change looks most
    like the export's change at that row (the same pixels changing the same
    way, whatever else moves). Neighbouring beats look alike, so among the
    good-looking candidates the offset that most events of the neighbourhood
    share (±5 s, not across a boundary such as a stall's end) decides.

    Each offset is given twice: against the moment the export shows the
    change (its frame's time, heard: the pictures in step with the sound
    are the export's frames at the heard time), and against the row's own
    sample (which adds the export's wait for its next frame, and for a pulse
    one frame more).

    Returns [(sample, position, kind, offset against the export, offset
    against the row)], offsets in seconds or None."""
    times = rec.frame_times
    recorded, reference = Deltas(rec.frames), Deltas(ref_frames)
    changes = [0.0] + [frame_change(rec.frames[j - 1], rec.frames[j]) for j in range(1, len(rec.frames))]
    per_frame = RATE / fps
    candidates = []
    export_delays = []
    for sample, position, kind, size in events:
        r = align.rec_of_ref(sample)
        if r is None:
            candidates.append(None)
            export_delays.append(0.0)
            continue
        k = -int(-sample // per_frame)
        k = max((k, k + 1), key=lambda j: frame_change(ref_frames[j - 1], ref_frames[j]))
        # Over two frames, so that a recorded frame that caught only part of
        # the change, or more of the motion around it, still looks alike.
        wanted = reference(k + 1, k - 1)
        heard = rec.time_of_sample(r)
        shown = align.rec_of_ref(int(round(k * per_frame)))
        export_after_row = (rec.time_of_sample(shown) - heard) if shown is not None else k / fps - sample / RATE
        lo = bisect.bisect_left(times, heard - max_offset)
        hi = bisect.bisect_right(times, heard + max_offset)
        scored = []
        for j in range(max(lo, 1), hi):
            if changes[j] < 0.3 * size:
                continue
            scored.append((likeness(recorded(j), wanted), times[j] - heard))
        best = max((c for c, _ in scored), default=0.0)
        candidates.append([o for c, o in scored if c >= max(0.3, 0.7 * best)])
        export_delays.append(export_after_row)
    bounds = sorted(boundaries)
    results = []
    for i, (sample, position, kind, size) in enumerate(events):
        if not candidates[i]:
            results.append((sample, position, kind, None, None))
            continue
        phase = bisect.bisect_right(bounds, sample / RATE)
        # First the offset the whole stretch between disturbances shares,
        # then the neighbourhood's within 150 ms of it: beats a quarter or
        # half a second apart look alike, and a neighbourhood alone can
        # lock onto the beat before or after.
        overall = vote(events, candidates, bounds, phase, None, None)
        mode = vote(events, candidates, bounds, phase, sample, overall)
        near = [o for o in candidates[i] if abs(o - mode) <= window]
        row = min(near, key=lambda o: abs(o - mode)) if near else None
        results.append((sample, position, kind, None if row is None else row - export_delays[i], row))
    return results, changes


def vote(events, candidates, bounds, phase, around, prior):
    """The offset (10 ms bins, smoothed over their neighbours) that most
    events of one stretch between boundaries share; with `around`, only
    events within 5 s of that sample; with `prior`, only offsets within
    150 ms of it."""
    votes = {}
    for k, (s2, _, _, _) in enumerate(events):
        if not candidates[k] or bisect.bisect_right(bounds, s2 / RATE) != phase:
            continue
        if around is not None and abs(s2 - around) > 5 * RATE:
            continue
        for b in {int(round(o * 100)) for o in candidates[k]
                  if prior is None or abs(o - prior) <= 0.15}:
            for nb in (b - 1, b, b + 1):
                votes[nb] = votes.get(nb, 0) + 1
    if not votes:
        return prior if prior is not None else 0.0
    return max(votes, key=lambda b: (votes[b], -abs(b))) / 100


# --- figures -------------------------------------------------------------------------

def percentile(values, p):
    v = sorted(values)
    if not v:
        return float("nan")
    x = (len(v) - 1) * p / 100
    i = int(x)
    return v[i] if i + 1 >= len(v) else v[i] + (v[i + 1] - v[i]) * (x - i)


def summary(offsets_ms, what="events"):
    if not offsets_ms:
        return "no " + what
    absolute = [abs(o) for o in offsets_ms]
    worst = max(offsets_ms, key=abs)
    within = sum(1 for a in absolute if a <= 20) * 100.0 / len(absolute)
    return ("median %+.1f ms (|offset| median %.1f), 10th-90th percentile %+.1f .. %+.1f ms, "
            "worst %+.1f ms, %.0f %% within ±20 ms, %d %s"
            % (statistics.median(offsets_ms), statistics.median(absolute),
               percentile(offsets_ms, 10), percentile(offsets_ms, 90), worst, within,
               len(offsets_ms), what))


def unpack_gray(path, size):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)]



# --- the animation's own clock ---------------------------------------------------------

def block_sums(frame, width=160, block=10):
    rows = [sum(frame[i:i + block]) for i in range(0, len(frame), block)]
    per_row = width // block
    height = len(frame) // width
    return [sum(rows[(by * block + y) * per_row + bx] for y in range(block))
            for by in range(height // block) for bx in range(per_row)]


def animation_offsets(rec, align, ref_frames, fps, every=1.0, reach=10.0, boundaries=()):
    """How far the animation is from the sound heard: for a recorded frame
    every `every` seconds of song (every quarter second in the two seconds
    after each boundary), the song time heard then minus the demo time of
    the export's frame that looks most like it (within `reach` seconds either
    way); negative when the pictures are ahead, as for the events. Probes whose best match is not clearly better than
    one from elsewhere in time (a still picture, a repeating motion) are left
    out. Returns [(song seconds, offset seconds)]."""
    coarse = [block_sums(f) for f in ref_frames]
    fine = [f[::3] for f in ref_frames]
    found = []
    song_end = len(ref_frames) / fps
    probes = [2.0 + n * every for n in range(int((song_end - 3.0) / every) + 1)]
    for b in boundaries:
        probes += [b + 0.25 * n for n in range(8)]
    for t_probe in sorted(set(round(p, 3) for p in probes)):
        r = align.rec_of_ref(int(t_probe * RATE))
        if r is None:
            continue
        j = bisect.bisect_left(rec.frame_times, rec.time_of_sample(r))
        if j >= len(rec.frames):
            break
        frame = rec.frames[j]
        heard = t_probe + (rec.frame_times[j] - rec.time_of_sample(r))
        probe = block_sums(frame)
        lo = max(0, int((heard - reach) * fps))
        hi = min(len(ref_frames), int((heard + reach) * fps))
        scored = sorted((difference(probe, coarse[k]), k) for k in range(lo, hi))
        if not scored:
            continue
        best = scored[0][1]
        rival = next((d for d, k in scored if abs(k - best) > 0.3 * fps), None)
        if rival is not None and rival < 1.25 * scored[0][0]:
            continue
        small = frame[::3]
        k = min(range(max(lo, best - 6), min(hi, best + 7)), key=lambda k: difference(small, fine[k]))
        found.append((t_probe, heard - k / fps))
    return found


# --- smoothness on a paced display ------------------------------------------------------

FRAME_RECORD = 16 + 160 * 120   # the display pacer's record: two times, then the picture


def read_frame_log(path, size=160 * 120):
    """The display pacer's frames: [(refresh time, on-screen time, grey picture)]."""
    with open(path, "rb") as f:
        data = f.read()
    record = 16 + size
    frames = []
    for at in range(0, len(data) - record + 1, record):
        refresh, shown = array("q", data[at:at + 16])
        frames.append((refresh / 1e9, shown / 1e9, data[at + 16:at + record]))
    return frames


def new_pictures(pictures, times):
    """Grabbed frames as the display pacer logs them, [(time, time,
    picture)], each picture once, at the first grab that shows it."""
    out = []
    for t, p in zip(times, pictures):
        if not out or p != out[-1][2]:
            out.append((t, t, p))
    return out


def shrink(frame, width=160, factor=4):
    """Sums over factor by factor blocks: a coarser copy for faster comparing."""
    height = len(frame) // width
    rows = [frame[y * width:(y + 1) * width] for y in range(height)]
    out = []
    for y in range(0, height - factor + 1, factor):
        band = [sum(col) for col in zip(*rows[y:y + factor])]
        out.extend(sum(band[x:x + factor]) for x in range(0, width - factor + 1, factor))
    return out


def between(p, a, b):
    """Where picture p lies on the way from picture a to picture b, by least
    squares: 0 at a, 1 at b (the motion taken as straight over one frame)."""
    d = list(map(operator.sub, b, a))
    norm = sum(map(operator.mul, d, d))
    if norm == 0:
        return 0.0
    return sum(map(operator.mul, map(operator.sub, p, a), d)) / norm


class SongTimes:
    """The song time a picture shows: the export's frame that looks most
    like it near a guess (searched on a 40 by 30 copy, then on every third
    pixel among the neighbours), and where the picture lies between that
    frame and the next or the one before, so that the time is finer than the
    export's frames."""

    def __init__(self, ref_frames, fps):
        self.fps = fps
        self.fine = [f[::3] for f in ref_frames]
        self.coarse = [array("i", shrink(f)) for f in ref_frames]

    def change(self, k, frames):
        """The export's change over `frames` frames from k, as frame_change
        measures it (0 beyond the song)."""
        if k < 0 or k + frames >= len(self.fine):
            return 0.0
        return difference(self.fine[k], self.fine[k + frames]) / len(self.fine[k])

    def moving(self, k, frames):
        """Whether the export's picture changes over `frames` frames from k."""
        return self.change(k, frames) >= 1.0

    def find(self, picture, guess, reach=0.25):
        """(song seconds, export frame) of a picture at the export's size,
        within `reach` seconds of `guess`; None off the song."""
        k0 = int(round(guess * self.fps))
        lo, hi = max(0, k0 - int(reach * self.fps)), min(len(self.fine), k0 + int(reach * self.fps) + 1)
        if lo >= hi:
            return None
        small = shrink(picture)
        best = min(range(lo, hi), key=lambda k: difference(small, self.coarse[k]))
        fine = picture[::3]
        k = min(range(max(lo, best - 2), min(hi, best + 3)), key=lambda j: difference(fine, self.fine[j]))
        f = between(fine, self.fine[k], self.fine[k + 1]) if k + 1 < len(self.fine) else 0.0
        if f < 0 and k > 0:
            f = between(fine, self.fine[k], self.fine[k - 1])
            f = -min(max(f, 0.0), 1.0)
        else:
            f = min(max(f, 0.0), 1.0)
        return (k + f) / self.fps, k


def paced_frames(frames, rec, align, song_times, interval, progress=None):
    """For every frame of the display pacer while the sound plays:
    (on-screen time, song heard in the middle of its time on the screen,
    song time it shows, whether the export moves there, whether the picture
    stood still: changed from the previous frame by less than a quarter of
    what the export changes over one interval). Frames whose song is not
    heard are left out."""
    out = []
    span = max(1, int(round(interval * song_times.fps)))
    for j in range(len(frames) - 1):
        if progress and j % 200 == 0:
            progress(j, len(frames))
        _, shown, picture = frames[j]
        middle = (shown + frames[j + 1][1]) / 2
        r = int(rec.sample_at_time(middle))
        heard = None
        for first, end, lag in align.segments:
            if first <= r < end:
                heard = (r + lag) / RATE
                break
        if heard is None:
            continue
        found = song_times.find(picture, heard)
        if found is None:
            continue
        song, k = found
        moving = song_times.moving(k, span)
        still = False
        if moving and j > 0:
            export = song_times.change(k, span)
            still = frame_change(frames[j - 1][2], picture) < 0.25 * export
        out.append((shown, heard, song, moving, still))
    return out


def smoothness(records, interval):
    """What a viewer sees of the frames' pace: the offsets (song heard minus
    song shown: negative when the pictures are ahead), the frames that held
    still (or went back) while the sound went on, and the jumps: steps of the
    song of more than two intervals beyond the frames' own step on the
    screen (a frame that missed a refresh is on the screen two intervals
    later and may rightly show two intervals more). `records` as
    paced_frames gives them; only steps between neighbouring frames where
    the export moves are judged, since a still picture tells no time. A
    frame held still is told by its picture, not by its matched time, which
    is too coarse for it (a picture between two of the export's frames that
    lies on no straight way between them)."""
    # A frame matched far out of line with both neighbours, which agree
    # with each other, is a picture the export does not show alike (a pulse
    # armed a frame apart, a repeating motion): left out, and counted.
    spikes = set()
    for j in range(1, len(records) - 1):
        (t0, _, s0, _, _), (t1, _, s1, _, _), (t2, _, s2, _, _) = records[j - 1:j + 2]
        into, out = (s1 - s0) - (t1 - t0), (s2 - s1) - (t2 - t1)
        if abs(into) > 1.5 * interval and abs(out) > 1.5 * interval and into * out < 0 \
                and abs((s2 - s0) - (t2 - t0)) < interval:
            spikes.add(j)
    kept = [r for j, r in enumerate(records) if j not in spikes]
    offsets = [h - s for _, h, s, _, _ in kept]
    late = [b[0] for a, b in zip(records, records[1:]) if b[0] - a[0] > 1.5 * interval]
    missed = len(late)

    def beside_missed(t):  # within two refreshes of a frame that missed its own
        i = bisect.bisect_left(late, t - 2.5 * interval)
        return i < len(late) and late[i] <= t + 2.5 * interval

    held, jumps = [], []
    for a, b in zip(kept, kept[1:]):
        t0, h0, s0, moving0, _ = a
        t1, h1, s1, moving1, still = b
        if t1 - t0 > 4 * interval or h1 - h0 < 0.5 * interval:
            continue  # a gap in the frames or in the sound: nothing to judge
        if not (moving0 and moving1):
            continue
        step = s1 - s0
        if still:
            held.append((t1, s1, step))
        elif step > (t1 - t0) + interval + 1e-4:  # a tenth of a ms for rounding
            jumps.append((t1, s1, step))
    return dict(offsets=offsets, held=held, jumps=jumps, missed=missed, frames=len(records),
                spikes=len(spikes), held_beside_missed=sum(1 for t, _, _ in held if beside_missed(t)),
                jumps_beside_missed=sum(1 for t, _, _ in jumps if beside_missed(t)))


def callback_groups(times, gap=0.005):
    """How the sound device takes its buffers: the sizes of the groups of
    callbacks that follow each other within `gap` seconds, {size: count},
    and the longest time between two groups."""
    sizes, longest = {}, 0.0
    n = 0
    for i, t in enumerate(times):
        n += 1
        if i + 1 == len(times) or times[i + 1] - t > gap:
            sizes[n] = sizes.get(n, 0) + 1
            if i + 1 < len(times):
                longest = max(longest, times[i + 1] - t)
            n = 0
    return sizes, longest


# --- the sink's own rhythm -----------------------------------------------------------------

# bench_sync_clicks hands its stream to the server in fragments of 10 ms; a
# sink renders its streams in pieces that end where a fragment of any of
# them ends, so no piece is longer than this.
CLICK_FRAGMENT_FRAMES = 441


def arrival_bursts(arrivals, gap=0.002, piece=CLICK_FRAGMENT_FRAMES):
    """The moments the sink played a frame, by its monitor's own rhythm:
    [(time, frame played then)], one for each burst of the monitor
    recorder's fragments (fragments that arrived within `gap` seconds of
    each other).

    A null sink renders a block at the moment it starts to play it, piece
    by piece, and hands each piece to its monitor, which holds back what
    the sink has not played yet (the sink could still take it back). At the
    next block the monitor lets go of all it held, the block just played,
    together with the first piece of the new one, which starts to play
    then. So each burst ends with that first piece: the frame at which it
    begins is played when the burst arrives. (Its first frame was played a
    whole block before it arrived.)"""
    bursts = []
    last = None
    for t, first, frames in arrivals:
        if last is None or t - last > gap:
            bursts.append([t, first, first + frames])
        else:
            bursts[-1][2] = first + frames
        last = t
    return [(t, end - min(piece, end - begin)) for t, begin, end in bursts]


def monitor_offset(rec_left, rec_right, monitor_bytes, probe=256):
    """Where the recording's sound starts in the monitor recorder's: the
    monitor frame that recorded sample 0 holds (the same sink's monitor,
    so the same bits), or None."""
    n = min(len(rec_left), len(rec_right))
    for start in range(0, n - probe, RATE // 2):
        piece = array("h", [0] * (2 * probe))
        piece[0::2], piece[1::2] = rec_left[start:start + probe], rec_right[start:start + probe]
        if sum(map(abs, piece)) < SILENT * 2 * probe * 4:
            continue
        at = monitor_bytes.find(piece.tobytes())
        if at >= 0 and at % 4 == 0 and monitor_bytes.find(piece.tobytes(), at + 1) < 0:
            return at // 4 - start
    return None


def monitor_delays(rec, bursts, offset):
    """How much later than the sink plays it the recording has the frame
    each burst shows played: [(time, delay seconds)], the recording's own times (before
    any delay is taken off)."""
    found = []
    saved, rec.sound_delay = rec.sound_delay, 0.0
    try:
        for t, first in bursts:
            r = first - offset
            if 0 <= r < len(rec.sound):
                found.append((t, rec.time_of_sample(r) - t))
    finally:
        rec.sound_delay = saved
    return found
