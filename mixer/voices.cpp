// Voices: the sample records, the pending and live voice tables, the nine
// voice operations, the commit, the gains and the resampler.
//
// Audio thread: mix_select_voice, mix_set_sample, mix_set_period,
// mix_set_volume, mix_set_panning, mix_set_position (inside the sequencer
// tick), mix_commit_voice, mix_voice_gains and mix_render_voice (inside
// mix_render). They allocate nothing, lock nothing, print nothing and touch
// no file.
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "driver/sound_driver.h"

MixSample mix_samples[MIX_MAX_SAMPLES];
MixVoice mix_pending_voices[MIX_MAX_VOICES];
MixVoice mix_live_voices[MIX_MAX_VOICES];
MixVoice* mix_current_voice = &mix_pending_voices[0];
int32_t mix_master_volume = 63;
int32_t mix_voice_count = 4;
int mix_wide_voices = 1;

namespace {

// Tracker clock of the period-to-step rule (deliberately 3546836, not the
// PAL figure 3546895: the tuning of the whole song rests on it).
constexpr uint32_t kPeriodClock = 3546836;

}  // namespace

void mix_install() {
    SoundDriver.define_sample = mix_define_sample;
    SoundDriver.select_voice = mix_select_voice;
    SoundDriver.set_sample = mix_set_sample;
    SoundDriver.set_period = mix_set_period;
    SoundDriver.set_volume = mix_set_volume;
    SoundDriver.set_panning = mix_set_panning;
    SoundDriver.set_position = mix_set_position;
    SoundDriver.set_master_volume = mix_set_master_volume;
    SoundDriver.set_voice_count = mix_set_voice_count;
    SoundDriver.reset = mix_reset;
}

// --- Resets ---------------------------------------------------------------------

void mix_voice_reset(MixVoice* voice) {
    std::memset(voice, 0, sizeof *voice);
    voice->panning = 127;
    voice->step_changed = 1;
    voice->position_changed = 1;
}

void mix_sample_reset(MixSample* sample) {
    std::memset(sample, 0, sizeof *sample);
    sample->bus = &mix_buses[0];
}

void mix_reset() {
    for (int n = 0; n < MIX_MAX_VOICES; ++n) {
        mix_voice_reset(&mix_pending_voices[n]);
        mix_voice_reset(&mix_live_voices[n]);
    }
    mix_current_voice = &mix_pending_voices[0];
    for (MixSample& sample : mix_samples) {
        MixBus* const bus = sample.bus;  // the routing belongs to the graph, not the song
        mix_sample_reset(&sample);
        sample.bus = bus;
    }
}

// --- The voice operations -------------------------------------------------------

int mix_define_sample(int n, const int8_t* data, uint32_t length, uint32_t loop_start,
                      uint32_t loop_end, int looped) {
    if (n < 1 || n >= MIX_MAX_SAMPLES) return 1;
    if (data == nullptr) length = 0;
    // The renderer trusts the loop to lie inside the data.
    if (loop_end > length) loop_end = length;
    if (loop_start > loop_end) loop_start = loop_end;
    MixSample& s = mix_samples[n];
    s.data = data;
    s.length = length;
    s.loop_start = loop_start;
    s.loop_end = loop_end;
    s.looped = looped;
    return 1;
}

void mix_select_voice(int n) {
    if (n >= 0 && n < MIX_MAX_VOICES) mix_current_voice = &mix_pending_voices[n];
}

void mix_set_sample(int n) {
    if (n < 0 || n >= MIX_MAX_SAMPLES) return;
    const MixSample& s = mix_samples[n];
    MixVoice* v = mix_current_voice;
    v->sample = n;
    v->data = s.data;
    v->length = s.length;
    v->loop_start = s.loop_start;
    v->loop_end = s.loop_end;
    v->looped = s.looped;
}

void mix_set_period(int period) {
    MixVoice* v = mix_current_voice;
    v->step_changed = 1;
    // Vibrato can push a small period below zero; such a pitch is as good as none.
    if (period <= 0) {
        v->step = 0;
        v->step_frac = 0;
        return;
    }
    double x = double(kPeriodClock) / (double(SND_OUTPUT_RATE) * double(period));
    double whole;
    double frac = std::modf(x, &whole);
    v->step = (kPeriodClock / uint32_t(period)) / uint32_t(SND_OUTPUT_RATE);
    // 24 significant bits of fraction, in the top of the word.
    v->step_frac = uint32_t(frac * 16777216.0) << 8;
}

void mix_set_volume(int volume) { mix_current_voice->volume = volume; }

void mix_set_panning(int panning) { mix_current_voice->panning = panning; }

void mix_set_position(uint32_t offset) {
    MixVoice* v = mix_current_voice;
    if (offset > v->loop_end) v->looped = 0;
    if (offset < v->length) {
        v->position = offset;
        v->position_frac = 0;
        v->position_changed = 1;
    }
}

void mix_set_master_volume(int volume) { mix_master_volume = volume > 252 ? 252 : volume; }

void mix_set_voice_count(int count) {
    mix_voice_count = count < 0 ? 0 : count > MIX_MAX_VOICES ? MIX_MAX_VOICES : count;
}

// --- Commit and gains -----------------------------------------------------------

void mix_commit_voice(MixVoice* live, MixVoice* pending) {
    const uint32_t position = live->position, position_frac = live->position_frac;
    const uint32_t step = live->step, step_frac = live->step_frac;
    const int32_t ended = live->ended;
    *live = *pending;
    live->ended = ended;
    if (pending->position_changed == 0) {
        live->position = position;
        live->position_frac = position_frac;
    } else {
        pending->position_changed = 0;
        live->ended = 0;
    }
    if (pending->step_changed == 0) {
        live->step = step;
        live->step_frac = step_frac;
    } else {
        pending->step_changed = 0;
        live->ended = 0;
    }
}

void mix_voice_gains(const MixVoice* voice, float* left, float* right) {
    // Unsigned 32-bit products and truncating divisions: 8064 = 63 * 128, so a
    // hard-panned voice at volume 64 and master volume 63 gets 0.9921875.
    const uint32_t p = uint32_t(voice->panning);
    const uint32_t v = uint32_t(voice->volume);
    const uint32_t m = uint32_t(mix_master_volume);
    *left = float((255u - p) * v * m / 8064u) / 128.0f;
    *right = float(p * v * m / 8064u) / 128.0f;
}

// --- Resampling -----------------------------------------------------------------

namespace {

// Byte `index` of the voice's data. Past the end it takes the byte the loop
// continues with (index - loop length) for a looped voice, else 0: the
// interpolation never reads outside the registered data.
inline int guarded_byte(const MixVoice& v, uint32_t index) {
    if (index < v.length) return v.data[index];
    const uint32_t loop_length = v.loop_end - v.loop_start;
    if (v.looped && loop_length != 0 && index - loop_length < v.length)
        return v.data[index - loop_length];
    return 0;
}

// Linear interpolation at the top 16 bits of the fraction. Every product and
// the sum are exact in single precision (at most 23 significant bits), so
// the value does not depend on how the expression is grouped.
inline float interpolate(int s0, int s1, uint32_t frac) {
    const float w = float(frac >> 16) * (1.0f / 65536.0f);
    return (1.0f - w) * (float(s0) * (1.0f / 128.0f)) + w * (float(s1) * (1.0f / 128.0f));
}

// Frames, starting from fixed-point position `pos`, that advance to a byte
// index below `limit` (each frame advances first).
inline uint64_t frames_below(uint64_t pos, uint64_t step, uint64_t limit) {
    const uint64_t end = limit << 32;  // first position not allowed
    if (pos >= end) return 0;
    if (step == 0) return ~uint64_t(0);
    return (end - 1 - pos) / step;
}

// The interpolated value at `pos` times 2^23, as the exact integer
// s0 * 65536 + (s1 - s0) * h (|.| <= 2^23, so the conversion is exact too).
// Both bytes must lie inside the data.
inline float scaled_value(const int8_t* data, uint64_t pos) {
    const uint32_t index = uint32_t(pos >> 32);
    const int32_t s0 = data[index], s1 = data[index + 1];
    const int32_t h = int32_t(uint32_t(pos) >> 16);
    return float(s0 * 65536 + (s1 - s0) * h);
}

#if defined(__SSE2__)
// Bytes index and index + 1 of the data as one little-endian word.
inline int byte_pair(const int8_t* data, uint64_t pos) {
    uint16_t pair;
    std::memcpy(&pair, data + uint32_t(pos >> 32), sizeof pair);
    return pair;
}

// The byte pairs of the next frames, one per 16-bit lane kLane..., `pos`
// advanced by a step before each. A lane number must be a constant of the
// instruction, hence the pack of them.
template <int... kLane>
inline __attribute__((always_inline)) __m128i next_byte_pairs(const int8_t* data, uint64_t& pos,
                                                              uint64_t step) {
    __m128i pairs = _mm_setzero_si128();
    ((pos += step, pairs = _mm_insert_epi16(pairs, byte_pair(data, pos), kLane)), ...);
    return pairs;
}

// The run loop four frames at a time. The value is computed in single
// precision as s0 * 65536 + (s1 - s0) * h: every product and the sum are
// integers below 2^24, so exact, and equal to scaled_value(). Each output
// lane then takes the one multiplication and the one addition of the plain
// loop, so every sum is the same. Returns how many of the n frames it did (a
// multiple of four); `pos` advances by as many.
inline int add_run_sse2(const int8_t* data, uint64_t* position, uint64_t step, float* out, int n,
                        float left_scaled, float right_scaled) {
    const __m128 gains = _mm_setr_ps(left_scaled, right_scaled, left_scaled, right_scaled);
    uint64_t pos = *position;
    // The fraction words of the next four positions: the low word of a
    // 64-bit sum is the sum of the low words modulo 2^32.
    __m128i frac = _mm_setr_epi32(int(uint32_t(pos + step)), int(uint32_t(pos + 2 * step)),
                                  int(uint32_t(pos + 3 * step)), int(uint32_t(pos + 4 * step)));
    const __m128i frac_step = _mm_set1_epi32(int(uint32_t(4 * step)));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i pairs = next_byte_pairs<0, 1, 2, 3>(data, pos, step);
        // Each 32-bit lane holds its pair twice (bytes s0 s1 s0 s1 from the
        // lowest up): s1 is the top byte, s0 the bottom one, both signed.
        const __m128i twice = _mm_unpacklo_epi16(pairs, pairs);
        const __m128i s1 = _mm_srai_epi32(twice, 24);
        const __m128i s0 = _mm_srai_epi32(_mm_slli_epi32(twice, 24), 24);
        const __m128 h = _mm_cvtepi32_ps(_mm_srli_epi32(frac, 16));
        frac = _mm_add_epi32(frac, frac_step);
        const __m128 values = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(s0), _mm_set1_ps(65536.0f)),
                                         _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(s1, s0)), h));
        float* o = out + 2 * k;
        _mm_storeu_ps(
            o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(values, values), gains)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4),
                                        _mm_mul_ps(_mm_unpackhi_ps(values, values), gains)));
    }
    *position = pos;
    return k;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VOICES_HAVE_WIDE 1

// The run loop eight frames at a time in 256-bit registers (AVX2), with the
// arithmetic of add_run_sse2 lane for lane, so every sum is the same: the
// byte pairs still go in one by one, the rest takes half the instructions.
// Returns how many of the n frames it did (a multiple of eight); `pos`
// advances by as many.
__attribute__((target("avx2"))) int add_run_avx2(const int8_t* data, uint64_t* position,
                                                 uint64_t step, float* out, int n,
                                                 float left_scaled, float right_scaled) {
    uint64_t pos = *position;
    const __m256 gains = _mm256_setr_ps(left_scaled, right_scaled, left_scaled, right_scaled,
                                        left_scaled, right_scaled, left_scaled, right_scaled);
    // The fraction words of the next eight positions (see add_run_sse2).
    __m256i frac = _mm256_setr_epi32(int(uint32_t(pos + step)), int(uint32_t(pos + 2 * step)),
                                     int(uint32_t(pos + 3 * step)), int(uint32_t(pos + 4 * step)),
                                     int(uint32_t(pos + 5 * step)), int(uint32_t(pos + 6 * step)),
                                     int(uint32_t(pos + 7 * step)), int(uint32_t(pos + 8 * step)));
    const __m256i frac_step = _mm256_set1_epi32(int(uint32_t(8 * step)));
    const __m256i first_frames = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i last_frames = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i pairs = next_byte_pairs<0, 1, 2, 3, 4, 5, 6, 7>(data, pos, step);
        // Each 32-bit lane: s0 in the low and s1 in the high 16 bits, signed.
        const __m256i words = _mm256_cvtepi8_epi16(pairs);
        const __m256i s1 = _mm256_srai_epi32(words, 16);
        const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16);
        const __m256 h = _mm256_cvtepi32_ps(_mm256_srli_epi32(frac, 16));
        frac = _mm256_add_epi32(frac, frac_step);
        const __m256 values =
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(s0), _mm256_set1_ps(65536.0f)),
                          _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(s1, s0)), h));
        // Each value twice (left, right), frames 0-3 and 4-7.
        const __m256 first = _mm256_permutevar8x32_ps(values, first_frames);
        const __m256 last = _mm256_permutevar8x32_ps(values, last_frames);
        float* o = out + 2 * k;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_mul_ps(first, gains)));
        _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_mul_ps(last, gains)));
    }
    *position = pos;
    // Left dirty, the upper halves would slow down the SSE code that follows.
    _mm256_zeroupper();
    return k;
}

// Reads the processor features libgcc recorded at start-up: no call, no lock.
bool processor_has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif
#endif

// Whether the next frame from `pos` advances to a byte index below `limit`
// (frames_below() would be at least 1), without the division.
inline bool next_below(uint64_t pos, uint64_t step, uint64_t limit) {
    const uint64_t end = limit << 32;
    return pos < end && end - pos > step;
}

}  // namespace

int mix_voices_wide() {
#if VOICES_HAVE_WIDE
    return mix_wide_voices && processor_has_avx2();
#else
    return 0;
#endif
}

void mix_render_voice(MixVoice* voice, float* buffer, int frames, float left, float right) {
    MixVoice& v = *voice;
    if (v.ended) return;
    uint64_t pos = uint64_t(v.position) << 32 | v.position_frac;
    uint64_t step = uint64_t(v.step) << 32 | v.step_frac;
    const int8_t* data = v.data;

    // Below `safe` no frame needs a loop or end test and both bytes lie inside
    // the data; the rare frames at the boundary take the careful path.
    const uint64_t boundary = v.looped ? uint64_t(v.loop_end) + 1 : uint64_t(v.length);
    uint64_t safe = v.length > 0 ? uint64_t(v.length) - 1 : 0;
    if (boundary < safe) safe = boundary;

    // The run below computes the interpolated value as the integer
    // s0 * 65536 + (s1 - s0) * h = value * 2^23 (exact, |.| <= 2^23) and
    // scales the gains by 2^-23 instead: scaling by a power of two commutes
    // with rounding here, so every sum is the one interpolate() gives.
    const float left_scaled = left * 0x1p-23f;
    const float right_scaled = right * 0x1p-23f;

    int i = 0;
    while (i < frames) {
        uint64_t run = frames_below(pos, step, safe);
        int n = run < uint64_t(frames - i) ? int(run) : frames - i;
        float* out = buffer + 2 * i;
        int k = 0;
#if defined(__SSE2__)
#if VOICES_HAVE_WIDE
        if (n >= 8 && mix_wide_voices && processor_has_avx2())
            k = add_run_avx2(data, &pos, step, out, n, left_scaled, right_scaled);
#endif
        if (n - k >= 4)
            k += add_run_sse2(data, &pos, step, out + 2 * k, n - k, left_scaled, right_scaled);
#endif
        for (; k < n; ++k) {
            pos += step;
            const float scaled = scaled_value(data, pos);
            out[2 * k] += scaled * left_scaled;
            out[2 * k + 1] += scaled * right_scaled;
        }
        i += n;

        // Frames at a loop end, at the sample end, or reading past the end,
        // one at a time until the next frame lies below `safe` again (at a
        // slow step a loop end takes several frames in a row).
        while (i < frames) {
            pos += step;
            uint32_t index = uint32_t(pos >> 32);
            if (v.looped) {
                if (index > v.loop_end) {
                    // The overshoot is dropped; the fraction stays.
                    index = v.loop_start + 1;
                    pos = uint64_t(index) << 32 | uint32_t(pos);
                }
            } else if (index >= v.length) {
                // Ran off the end: the live record stops and stays silent
                // until the player gives it a new period or position.
                v.position = 0;
                v.position_frac = uint32_t(pos);
                v.step = 0;
                v.step_frac = 0;
                v.volume = 0;
                v.ended = 1;
                return;
            }
            const float value =
                interpolate(guarded_byte(v, index), guarded_byte(v, index + 1), uint32_t(pos));
            buffer[2 * i] += value * left;
            buffer[2 * i + 1] += value * right;
            ++i;
            if (next_below(pos, step, safe)) break;
        }
    }
    v.position = uint32_t(pos >> 32);
    v.position_frac = uint32_t(pos);
}
