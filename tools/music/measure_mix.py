#!/usr/bin/env python3
"""Measures how the song sits for a listener: stereo balance, the vowel
filter's switches, loudness and peaks.

    measure_mix.py [--build DIR] [--keep DIR] [--spectrogram PNG] [--check]
                   MODULE

Renders MODULE with DIR/vowel_tap (default DIR: build), which plays it
through the production's own clock and mixer, writes the output WAV (the
same bytes modrender writes) and taps the vowel filter's input and output
buses.  Then it prints:

  - the high band (above 4 kHz) and the whole band: RMS of left and right
    and their difference in dB, and the side (L - R) over the middle
    (L + R) in dB; and the most lopsided four bars of each;
  - for every vowel switch that finds the voices playing into the filter:
    the peak of the filter bus in the 400 frames after the switch over its
    steady peak in the 882 frames (one tick) before it, as median, 90th
    percentile and maximum, with the worst switch's time; and the switches
    that find only the echo tail in the filter, with the loudest peak after
    one against the median steady peak;
  - the colour of each vowel: the filter bus two ticks into the vowel,
    its power around 2 kHz over that around 800 Hz, over the song ("e" and
    "i" well above "a", "o" and "u" mean the voice still talks);
  - integrated loudness and loudness range (ffmpeg's ebur128), the peak
    and the number of full-scale samples.

The high-pass and the loudness come from ffmpeg, the spectrogram (left
channel above, right below) from sox.  With --check the status is 1 unless
every figure meets the song's goals.  With --keep the WAV, the tap and the
switch list stay in that folder.
"""

import array
import math
import operator
import os
import re
import subprocess
import sys
import tempfile

RATE = 44100
# The filter bus after a switch, and the steady stretch before it.
AFTER_FRAMES = 400
BEFORE_FRAMES = 882
# The mixer clips at 0.9999 of full scale: no sample goes beyond this.
FULL_SCALE = 32763

GOALS = {
    "high_band_balance_db": 3.0,      # |L - R| at most
    "switch_p90": 2.0,
    "switch_max": 4.0,
    "loudness_lufs": (-16.0, -12.0),
    "full_scale_samples": 0,
}


def percentile(sorted_values, fraction):
    """Linear interpolation between the closest ranks."""
    if not sorted_values:
        return 0.0
    x = fraction * (len(sorted_values) - 1)
    lo = int(math.floor(x))
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (x - lo)


def peak(values, stride, offset, start, end):
    """Largest magnitude of channels offset and offset + 1 of an
    interleaved buffer with `stride` values a frame, frames [start, end)."""
    start = max(start, 0)
    end = min(end, len(values) // stride)
    if end <= start:
        return 0.0
    best = 0.0
    for c in (offset, offset + 1):
        part = values[stride * start + c:stride * end:stride]
        best = max(best, max(part), -min(part))
    return best


def switch_ratios(tap, switches):
    """(ratio, frame) for every switch with input on the filter.  `tap`
    holds four floats a frame: input left, right, filter left, right."""
    out = []
    frames = len(tap) // 4
    for frame in switches:
        if frame >= frames:
            continue                    # past the end of the render
        if peak(tap, 4, 0, frame - BEFORE_FRAMES, frame) == 0.0:
            continue                    # nothing playing into the filter
        before = peak(tap, 4, 2, frame - BEFORE_FRAMES, frame)
        if before == 0.0:
            continue
        after = peak(tap, 4, 2, frame, frame + AFTER_FRAMES)
        out.append((after / before, frame))
    return out


# The vowels' colour: the filter bus's spectrum a little after each switch,
# above the voices' fundamentals: bands of a third of an octave from 500 Hz
# to 5 kHz, averaged per vowel.
COLOUR_DELAY = 2 * 882
COLOUR_FRAMES = 1024
COLOUR_BANDS = [500.0 * 2 ** (k / 3.0) for k in range(11)]
VOWELS = "aeiou"


def band_powers(signal):
    """Power of `signal` at each band centre (Goertzel, Hann window)."""
    n = len(signal)
    windowed = [v * (0.5 - 0.5 * math.cos(2 * math.pi * i / n))
                for i, v in enumerate(signal)]
    powers = []
    for f in COLOUR_BANDS:
        c = 2 * math.cos(2 * math.pi * f / RATE)
        s1 = s2 = 0.0
        for v in windowed:
            s1, s2 = v + c * s1 - s2, s1
        powers.append(s1 * s1 + s2 * s2 - c * s1 * s2)
    return powers


def vowel_colours(tap, switches):
    """Per vowel (a e i o u): the filter bus's power around the second
    formants of "e" and "i" (1.6-3.2 kHz) over its power around the first
    formants of "a" and "o" (500 Hz-1.3 kHz), in dB, or None where the
    vowel never sounded.  `switches` holds (frame, set) pairs."""
    frames = len(tap) // 4
    totals = [[0.0] * len(COLOUR_BANDS) for _ in VOWELS]
    for frame, vowel in switches:
        start = frame + COLOUR_DELAY
        if start + COLOUR_FRAMES > frames or \
                peak(tap, 4, 0, start, start + COLOUR_FRAMES) == 0.0:
            continue
        mono = [0.5 * (tap[4 * f + 2] + tap[4 * f + 3])
                for f in range(start, start + COLOUR_FRAMES)]
        for k, p in enumerate(band_powers(mono)):
            totals[vowel][k] += p
    colours = []
    for powers in totals:
        low = sum(p for p, f in zip(powers, COLOUR_BANDS) if f < 1300)
        high = sum(p for p, f in zip(powers, COLOUR_BANDS) if 1600 <= f < 3300)
        colours.append(10 * math.log10(high / low) if low > 0 and high > 0
                       else None)
    return colours


def tail_switches(tap, switches, steady):
    """Switches that find no input but the filter still sounding (the echo
    and the filter's own ringing after a note): their count and the largest
    peak after one, over `steady` (the median steady peak of the switches
    with input)."""
    frames = len(tap) // 4
    count, worst = 0, 0.0
    for frame in switches:
        if frame >= frames or peak(tap, 4, 0, frame - BEFORE_FRAMES, frame):
            continue
        if peak(tap, 4, 2, frame - BEFORE_FRAMES, frame) == 0.0:
            continue
        count += 1
        worst = max(worst, peak(tap, 4, 2, frame, frame + AFTER_FRAMES))
    return count, (worst / steady if steady > 0 else 0.0)


def steady_peaks(tap, switches):
    """Median steady peak of the filter bus before the switches with
    input."""
    values = sorted(peak(tap, 4, 2, f - BEFORE_FRAMES, f) for f in switches
                    if f < len(tap) // 4
                    and peak(tap, 4, 0, f - BEFORE_FRAMES, f) > 0.0)
    return percentile(values, 0.5)


def summarise_switches(ratios):
    values = sorted(r for r, _ in ratios)
    worst = max(ratios) if ratios else (0.0, 0)
    return {
        "count": len(values),
        "median": percentile(values, 0.5),
        "p90": percentile(values, 0.9),
        "max": worst[0],
        "worst_seconds": worst[1] / RATE,
    }


def read_wav16(path):
    """Interleaved signed 16-bit samples and the channel count of a PCM
    WAV file."""
    import wave
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: not 16-bit" % path)
        channels = w.getnchannels()
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data, channels


def read_tap(path):
    tap = array.array("f")
    with open(path, "rb") as f:
        tap.frombytes(f.read())
    if sys.byteorder != "little":
        tap.byteswap()
    return tap


def run(command):
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       universal_newlines=True)
    if r.returncode != 0:
        tail = (r.stderr.strip().splitlines() or ["no message"])[-1]
        raise RuntimeError("%s failed: %s" % (command[0], tail))
    return r


def high_band(wav):
    """Both channels of the WAV above 4 kHz: a steep linear-phase high-pass
    (ffmpeg's firequalizer), as interleaved floats (full scale 1)."""
    r = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-i", wav,
                        "-af", "firequalizer=gain='if(lt(f,4000),-120,0)'"
                        ":delay=0.02", "-f", "f32le", "-c:a", "pcm_f32le",
                        "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        tail = (r.stderr.decode(errors="replace").strip().splitlines() or
                ["no message"])[-1]
        raise RuntimeError("ffmpeg failed: %s" % tail)
    band = array.array("f")
    band.frombytes(r.stdout[:len(r.stdout) // 4 * 4])
    if sys.byteorder != "little":
        band.byteswap()
    return band


def squares(a, b):
    return float(sum(map(operator.mul, a, b)))


def db(a, b):
    if a <= 0 or b <= 0:
        return float("inf") if a > b else float("-inf") if a < b else 0.0
    return 20 * math.log10(a / b)


def balance(samples, full_scale):
    """RMS of left and right (full scale 1), their difference in dB and the
    side (L - R) over the middle (L + R) in dB, of interleaved stereo."""
    left, right = samples[0::2], samples[1::2]
    n = max(1, len(left))
    ll, rr, lr = squares(left, left), squares(right, right), \
        squares(left, right)
    l = math.sqrt(ll / n) / full_scale
    r = math.sqrt(rr / n) / full_scale
    mid, side = ll + rr + 2 * lr, ll + rr - 2 * lr
    return {"left": l, "right": r, "balance_db": db(l, r),
            "side_to_mid_db": db(math.sqrt(max(side, 0.0)),
                                 math.sqrt(max(mid, 0.0)))}


# Four bars at the song's speed 6 and tempo 125: one order.
STRETCH_FRAMES = 64 * 6 * 882


def worst_stretch(samples, full_scale):
    """The largest |L - R| (dB) over stretches of four bars of interleaved
    stereo, and the time in seconds the stretch starts; silent stretches
    (below -80 dB) are left out."""
    worst = (0.0, 0.0)
    frames = len(samples) // 2
    for start in range(0, frames, STRETCH_FRAMES):
        part = samples[2 * start:2 * (start + STRETCH_FRAMES)]
        n = len(part) // 2
        left = math.sqrt(squares(part[0::2], part[0::2]) / n) / full_scale
        right = math.sqrt(squares(part[1::2], part[1::2]) / n) / full_scale
        if max(left, right) > 1e-4:
            lopsided = abs(db(left, right))
            if lopsided > worst[0]:
                worst = (lopsided, start / RATE)
    return worst


def loudness(wav):
    r = run(["ffmpeg", "-nostats", "-hide_banner", "-i", wav,
             "-af", "ebur128", "-f", "null", "-"])
    summary = r.stderr[r.stderr.rfind("Summary:"):]
    i = re.search(r"I:\s+(-?[\d.]+) LUFS", summary)
    lra = re.search(r"LRA:\s+([\d.]+) LU", summary)
    if not i or not lra:
        raise RuntimeError("ffmpeg ebur128 gave no summary")
    return float(i.group(1)), float(lra.group(1))


def peaks(samples):
    top = max(max(samples), -min(samples))
    full = samples.count(FULL_SCALE) + samples.count(-FULL_SCALE)
    return top, full


def measure(module, build, folder, spectrogram=None):
    wav = os.path.join(folder, "mix.wav")
    tap_path = os.path.join(folder, "vowel_tap.raw")
    switch_path = os.path.join(folder, "switches.txt")
    print("measure_mix: rendering %s" % module, file=sys.stderr)
    r = run([os.path.join(build, "vowel_tap"), "--wav", wav, module, tap_path])
    with open(switch_path, "w") as f:
        f.write(r.stdout)
    switches = [tuple(map(int, line.split()))
                for line in r.stdout.splitlines()]
    print("measure_mix: vowel switches", file=sys.stderr)
    tap = read_tap(tap_path)
    result = {"switches": summarise_switches(
        switch_ratios(tap, [f for f, _ in switches]))}
    frames = [f for f, _ in switches]
    result["tails"] = tail_switches(tap, frames, steady_peaks(tap, frames))
    result["vowel_colours"] = vowel_colours(tap, switches)
    del tap
    print("measure_mix: stereo and loudness", file=sys.stderr)
    samples, channels = read_wav16(wav)
    if channels != 2:
        raise ValueError("%s: not stereo" % wav)
    result["peak"], result["full_scale_samples"] = peaks(samples)
    highs = high_band(wav)
    result["stereo"] = {"high_band": balance(highs, 1.0),
                        "whole_band": balance(samples, 32768.0)}
    result["worst_stretch"] = worst_stretch(highs, 1.0)
    result["worst_stretch_whole"] = worst_stretch(samples, 32768.0)
    del highs
    result["loudness"], result["loudness_range"] = loudness(wav)
    if spectrogram:
        # Left above, right below.
        try:
            run(["sox", wav, "-n", "spectrogram", "-x", "1600", "-y", "257",
                 "-t", os.path.basename(module), "-o", spectrogram])
        except FileNotFoundError:
            raise RuntimeError("the spectrogram needs sox")
    return result


def goals_met(result):
    """Names of the goals the figures miss."""
    missed = []
    if abs(result["stereo"]["high_band"]["balance_db"]) > \
            GOALS["high_band_balance_db"]:
        missed.append("high-band balance")
    if result["switches"]["p90"] > GOALS["switch_p90"]:
        missed.append("switch 90th percentile")
    if result["switches"]["max"] > GOALS["switch_max"]:
        missed.append("switch maximum")
    lo, hi = GOALS["loudness_lufs"]
    if not lo <= result["loudness"] <= hi:
        missed.append("loudness")
    if result["full_scale_samples"] > GOALS["full_scale_samples"]:
        missed.append("full-scale samples")
    return missed


def report(result):
    lines = []
    for name, label in (("high_band", "high band (>4 kHz)"),
                        ("whole_band", "whole band")):
        s = result["stereo"][name]
        lines.append("%-19s RMS L %.4f R %.4f  L-R %+.1f dB  side/mid %+.1f dB"
                     % (label, s["left"], s["right"], s["balance_db"],
                        s["side_to_mid_db"]))
    lines.append("any 4 bars          worst |L-R| high band %.1f dB (from "
                 "%.1f s), whole band %.1f dB (from %.1f s)"
                 % (result["worst_stretch"] + result["worst_stretch_whole"]))
    w = result["switches"]
    lines.append("vowel switches      %d with input: median %.2f  p90 %.2f  "
                 "max %.2f (at %.1f s)" % (w["count"], w["median"], w["p90"],
                                           w["max"], w["worst_seconds"]))
    lines.append("  into echo tails   %d switches, loudest after one %.3f x the "
                 "median steady peak" % result["tails"])
    lines.append("vowel 2k/800 Hz     " + "  ".join(
        "%s %s" % (v, "-" if c is None else "%+.1f dB" % c)
        for v, c in zip(VOWELS, result["vowel_colours"])))
    lines.append("loudness            %.1f LUFS integrated, range %.1f LU"
                 % (result["loudness"], result["loudness_range"]))
    lines.append("peak                %d (%.2f dBFS), %d full-scale samples"
                 % (result["peak"], db(result["peak"], 32768),
                    result["full_scale_samples"]))
    return "\n".join(lines)


def main(argv):
    args = list(argv[1:])
    opts = {"--build": "build", "--keep": None, "--spectrogram": None}
    check = False
    module = None
    while args:
        a = args.pop(0)
        if a in opts:
            if not args:
                print("measure_mix: %s needs a value" % a, file=sys.stderr)
                return 2
            opts[a] = args.pop(0)
        elif a == "--check":
            check = True
        elif a.startswith("-") or module is not None:
            print("usage: measure_mix.py [--build DIR] [--keep DIR] "
                  "[--spectrogram PNG] [--check] MODULE", file=sys.stderr)
            return 2
        else:
            module = a
    if module is None:
        print("measure_mix: no module given", file=sys.stderr)
        return 2
    try:
        if opts["--keep"]:
            os.makedirs(opts["--keep"], exist_ok=True)
            result = measure(module, opts["--build"], opts["--keep"],
                             opts["--spectrogram"])
        else:
            with tempfile.TemporaryDirectory() as folder:
                result = measure(module, opts["--build"], folder,
                                 opts["--spectrogram"])
    except (OSError, RuntimeError, ValueError) as e:
        print("measure_mix: %s" % e, file=sys.stderr)
        return 1
    print(report(result))
    missed = goals_met(result)
    print("goals: %s" % ("all met" if not missed else
                         "missed " + ", ".join(missed)))
    return 1 if check and missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
