// The fused render of the graph that mix_init builds: buses 3 and 4 in one
// pass over the frames, then bus 7. The left and right channel of a unit sit
// side by side in the lanes of an SSE2 register, the two echoes in one
// register of four lanes. Every value is the one the general bus-by-bus
// path (graph.cpp with the units' own render functions) computes, rounded in
// the same order; where an exact equivalent is cheaper (the saturator's
// halvings as steps of the exponent) it takes other operations. The output
// is identical, and tests compare the two. The pass is built twice, for SSE2 and for AVX-512, and
// mix_render_fused_graph picks by the processor.
//
// What bounds it: the vowel filter's sum is one serial chain per frame (a
// multiply and ten additions in a fixed order), and the echoes' work fills
// the vector ports while it waits. Those ports are then about full: the frame
// loop takes some 15 % longer than the chain alone, and more work in it
// (bus 7's sum, tried) makes it slower, so every instruction the echoes
// save counts, while bus 7 stays in its own pass.
//
// Audio thread: mix_render_fused_graph. It allocates nothing, locks nothing,
// prints nothing and calls no library function.
#include "mixer/graph_fused.h"

#include "mixer/fx.h"
#include "mixer/fx_inline.h"
#include "mixer/mixer.h"
#include "mixer/mixer_state.h"
#include "mixer/standard_graph.h"

#include <cstddef>
#include <type_traits>

namespace {

// The loop below is written out for one shape of graph: these inputs in
// this slot order, and the short echo and the vowel filter on bus 3, the
// long echo on bus 4. The gains it takes from the tables.
constexpr int kFusedInputs[][2] = {{3, 2}, {4, 1}, {4, 3}, {7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}};
constexpr StandardUnitSlot kFusedUnits[] = {
    {3, StandardUnit::short_echo}, {3, StandardUnit::formant}, {4, StandardUnit::long_echo}};

constexpr bool tables_have_the_fused_shape() {
    if (sizeof kStandardInputs / sizeof kStandardInputs[0] !=
            sizeof kFusedInputs / sizeof kFusedInputs[0] ||
        sizeof kStandardUnits / sizeof kStandardUnits[0] !=
            sizeof kFusedUnits / sizeof kFusedUnits[0])
        return false;
    for (size_t k = 0; k < sizeof kFusedInputs / sizeof kFusedInputs[0]; ++k)
        if (kStandardInputs[k].bus != kFusedInputs[k][0] ||
            kStandardInputs[k].source != kFusedInputs[k][1])
            return false;
    for (size_t k = 0; k < sizeof kFusedUnits / sizeof kFusedUnits[0]; ++k)
        if (kStandardUnits[k].bus != kFusedUnits[k].bus ||
            kStandardUnits[k].unit != kFusedUnits[k].unit)
            return false;
    return true;
}
static_assert(tables_have_the_fused_shape(),
              "the standard graph changed shape: change the fused loop with it");

}  // namespace

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>

namespace {

// Per-frame helpers: calls here would put the lanes' state through memory.
#define FUSED_INLINE inline __attribute__((always_inline))

// Two floats (left, right) in the low lanes of a register.
FUSED_INLINE __m128 load_pair(const float* p) {
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
}

FUSED_INLINE void store_pair(float* p, __m128 v) {
    _mm_store_sd(reinterpret_cast<double*>(p), _mm_castps_pd(v));
}

// kFrames (1 or 2) frames of (left, right). A template rather than a pointer
// to one of two functions: below -O2 an always-inline function called
// through a pointer cannot be inlined, and the build fails.
template <int kFrames>
FUSED_INLINE __m128 load_frames(const float* p) {
    static_assert(kFrames == 1 || kFrames == 2, "one or two frames to a register");
    if constexpr (kFrames == 2)
        return _mm_loadu_ps(p);
    else
        return load_pair(p);
}

template <int kFrames>
FUSED_INLINE void store_frames(float* p, __m128 v) {
    static_assert(kFrames == 1 || kFrames == 2, "one or two frames to a register");
    if constexpr (kFrames == 2)
        _mm_storeu_ps(p, v);
    else
        store_pair(p, v);
}

// x times the gain of input kInput of the tables; a gain of exactly 1 takes
// no multiplication (which would change no value).
template <int kInput>
FUSED_INLINE __m128 times_gain(__m128 x) {
    constexpr float kGain = kStandardInputs[kInput].gain;
    if constexpr (kGain == 1.0f)
        return x;
    else
        return _mm_mul_ps(_mm_set1_ps(kGain), x);
}

// Two floats from anywhere in the low lanes of a register.
FUSED_INLINE __m128 load_pair_of(float left, float right) {
    return _mm_unpacklo_ps(_mm_load_ss(&left), _mm_load_ss(&right));
}

// The halving saturator and the clamp of fx_detail::saturate, all lanes:
// the input times 2^-(number of scaled thresholds its magnitude exceeds).
FUSED_INLINE __m128 saturate_any(__m128 x, __m128 a) {
    __m128i count = _mm_setzero_si128();  // minus the number of halvings
    count = _mm_add_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(0.1f))));
    count = _mm_add_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(2 * 0.2f))));
    count = _mm_add_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(4 * 0.4f))));
    count = _mm_add_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(8 * 0.6f))));
    count = _mm_add_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(16 * 0.9f))));
    // 2^-k as a float: exponent field 127 - k.
    const __m128 scale =
        _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(_mm_set1_epi32(127), count), 23));
    x = _mm_mul_ps(x, scale);
    // The same as "x > 0.999 ? 0.999 : x" for every number (only a NaN differs).
    x = _mm_min_ps(x, _mm_set1_ps(0.999f));
    x = _mm_max_ps(x, _mm_set1_ps(-0.999f));
    return x;
}

// The same for the usual signal, no lane beyond the third threshold: at
// most two halvings, after which every lane lies within +-0.4, so the clamp
// would change nothing. A halving of a lane beyond the first threshold is
// one off its exponent field (the result stays a normal number), so the
// counts go straight into the exponents, without a multiplication. Half the
// instructions of the full count, which the frame loop's ports feel; lanes
// beyond (and NaNs) take it.
FUSED_INLINE __m128 saturate(__m128 x) {
    const __m128 a = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    if (__builtin_expect(_mm_movemask_ps(_mm_cmpnle_ps(a, _mm_set1_ps(4 * 0.4f))) != 0, 0))
        return saturate_any(x, a);
    const __m128i halvings_1 = _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(0.1f)));
    const __m128i halvings_2 = _mm_castps_si128(_mm_cmpgt_ps(a, _mm_set1_ps(2 * 0.2f)));
    const __m128i minus_count = _mm_add_epi32(halvings_1, halvings_2);
    return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(x), _mm_slli_epi32(minus_count, 23)));
}

// fx_detail::add_tiny on all four lanes: the slow conversions only when a
// lane is near silence, and only for the echo (half of the register) that
// has such a lane: one echo often idles while the other sounds.
FUSED_INLINE __m128 add_tiny(__m128 s) {
    const __m128 a = _mm_and_ps(s, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 use_slow = _mm_cmplt_ps(a, _mm_set1_ps(0x1p-40f));
    const int lanes = _mm_movemask_ps(use_slow);
    if (__builtin_expect(lanes == 0, 1)) return s;
    const __m128d tiny = _mm_set1_pd(1e-21);
    __m128 slow = s;
    if (lanes & 3) {
        const __m128 low = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(s), tiny));
        slow = _mm_shuffle_ps(low, slow, _MM_SHUFFLE(3, 2, 1, 0));
    }
    if (lanes & 12) {
        const __m128 high = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), tiny));
        slow = _mm_movelh_ps(slow, high);
    }
    return _mm_or_ps(_mm_and_ps(use_slow, slow), _mm_andnot_ps(use_slow, s));
}

// One echo's delay lines and positions.
struct EchoLines {
    FxEcho* echo;
    float* line_a;
    float* line_b;
    int read_a, read_b, write_a, write_b, length_a, length_b;
};

EchoLines echo_lines(FxEcho* e) {
    return EchoLines{e,          e->line_a,  e->line_b,   e->read_a,  e->read_b,
                     e->write_a, e->write_b, e->length_a, e->length_b};
}

// Frames before any of the echo's four line positions wraps.
inline int room(const EchoLines& c) {
    int n = c.length_a - c.read_a;
    n = c.length_a - c.write_a < n ? c.length_a - c.write_a : n;
    n = c.length_b - c.read_b < n ? c.length_b - c.read_b : n;
    n = c.length_b - c.write_b < n ? c.length_b - c.write_b : n;
    return n;
}

// Moves the four line positions on by n frames (at most room()).
inline void advance(EchoLines& c, int n) {
    c.read_a += n;
    c.write_a += n;
    c.read_b += n;
    c.write_b += n;
    if (c.read_a >= c.length_a) c.read_a = 0;
    if (c.write_a >= c.length_a) c.write_a = 0;
    if (c.read_b >= c.length_b) c.read_b = 0;
    if (c.write_b >= c.length_b) c.write_b = 0;
}

// Both echoes in the four lanes of one register: the short echo's left and
// right in lanes 0 and 1, the long echo's in lanes 2 and 3, each lane with
// its own echo's settings (filter feedback factors 0, as
// mix_fused_graph_fits makes sure). The long echo's input
// needs the vowel filter's output of the same frame, so the pass feeds the
// pair the short echo's frame i and the long echo's frame i - 1 together.
struct EchoPair {
    EchoLines s, l;
    __m128 wet, dry, feedback;  // feedback: (into A, into B) per echo
    __m128 coef_1, coef_2;
    __m128 p1, p2, p3, p4;
};

EchoPair echo_pair(FxEcho* short_echo, FxEcho* long_echo) {
    const FxEcho& s = *short_echo;
    const FxEcho& l = *long_echo;
    const float(*ss)[4] = s.filter->state;
    const float(*ls)[4] = l.filter->state;
    EchoPair c;
    c.s = echo_lines(short_echo);
    c.l = echo_lines(long_echo);
    c.wet = _mm_setr_ps(s.wet_left, s.wet_right, l.wet_left, l.wet_right);
    c.dry = _mm_setr_ps(s.dry_left, s.dry_right, l.dry_left, l.dry_right);
    c.feedback = _mm_setr_ps(s.feedback_a, s.feedback_b, l.feedback_a, l.feedback_b);
    c.coef_1 = _mm_setr_ps(s.filter->coef_1, s.filter->coef_1, l.filter->coef_1, l.filter->coef_1);
    c.coef_2 = _mm_setr_ps(s.filter->coef_2, s.filter->coef_2, l.filter->coef_2, l.filter->coef_2);
    c.p1 = _mm_setr_ps(ss[0][0], ss[1][0], ls[0][0], ls[1][0]);
    c.p2 = _mm_setr_ps(ss[0][1], ss[1][1], ls[0][1], ls[1][1]);
    c.p3 = _mm_setr_ps(ss[0][2], ss[1][2], ls[0][2], ls[1][2]);
    c.p4 = _mm_setr_ps(ss[0][3], ss[1][3], ls[0][3], ls[1][3]);
    return c;
}

void store_echoes(const EchoPair& c) {
    const EchoLines* both[2] = {&c.s, &c.l};
    for (const EchoLines* lines : both) {
        FxEcho* e = lines->echo;
        e->read_a = lines->read_a;
        e->read_b = lines->read_b;
        e->write_a = lines->write_a;
        e->write_b = lines->write_b;
    }
    float lanes[4][4];
    _mm_storeu_ps(lanes[0], c.p1);
    _mm_storeu_ps(lanes[1], c.p2);
    _mm_storeu_ps(lanes[2], c.p3);
    _mm_storeu_ps(lanes[3], c.p4);
    for (int k = 0; k < 4; ++k) {
        c.s.echo->filter->state[0][k] = lanes[k][0];
        c.s.echo->filter->state[1][k] = lanes[k][1];
        c.l.echo->filter->state[0][k] = lanes[k][2];
        c.l.echo->filter->state[1][k] = lanes[k][3];
    }
}

// fx_detail::echo_frame<false> on both echoes, `in` their inputs (left,
// right, left, right), k frames into a stretch in which no line position of
// either wraps; the outputs in the same lanes. With kShort or kLong false
// that echo only idles: its state and lines stay as they were (the first
// and the last frame of a pass, where the two echoes are a frame apart).
template <bool kShort, bool kLong>
FUSED_INLINE __m128 echo_pair_frame(EchoPair& c, __m128 in, int k) {
    const __m128 sa_sb = load_pair_of(c.s.line_a[c.s.read_a + k], c.s.line_b[c.s.read_b + k]);
    const __m128 la_lb = load_pair_of(c.l.line_a[c.l.read_a + k], c.l.line_b[c.l.read_b + k]);
    const __m128 ab = _mm_movelh_ps(sa_sb, la_lb);
    const __m128 out = _mm_add_ps(_mm_mul_ps(ab, c.wet), _mm_mul_ps(in, c.dry));
    const __m128 ba = _mm_shuffle_ps(ab, ab, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 x = saturate(_mm_add_ps(in, _mm_mul_ps(ba, c.feedback)));
    const __m128 p1 = add_tiny(_mm_add_ps(c.p1, _mm_mul_ps(c.coef_1, _mm_sub_ps(x, c.p1))));
    const __m128 p2 = _mm_add_ps(c.p2, _mm_mul_ps(c.coef_1, _mm_sub_ps(p1, c.p2)));
    const __m128 p3 = add_tiny(_mm_add_ps(c.p3, _mm_mul_ps(c.coef_2, _mm_sub_ps(p2, c.p3))));
    const __m128 p4 = _mm_add_ps(c.p4, _mm_mul_ps(c.coef_2, _mm_sub_ps(p3, c.p4)));
    const __m128 y = _mm_sub_ps(x, p4);
    if (kShort && kLong) {
        c.p1 = p1;
        c.p2 = p2;
        c.p3 = p3;
        c.p4 = p4;
    } else {
        // Lanes of the working echo from the new state, the others kept.
        const __m128 work =
            _mm_castsi128_ps(kShort ? _mm_setr_epi32(-1, -1, 0, 0) : _mm_setr_epi32(0, 0, -1, -1));
        c.p1 = _mm_or_ps(_mm_and_ps(work, p1), _mm_andnot_ps(work, c.p1));
        c.p2 = _mm_or_ps(_mm_and_ps(work, p2), _mm_andnot_ps(work, c.p2));
        c.p3 = _mm_or_ps(_mm_and_ps(work, p3), _mm_andnot_ps(work, c.p3));
        c.p4 = _mm_or_ps(_mm_and_ps(work, p4), _mm_andnot_ps(work, c.p4));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, y);
    if (kShort) {
        c.s.line_a[c.s.write_a + k] = lanes[0];
        c.s.line_b[c.s.write_b + k] = lanes[1];
    }
    if (kLong) {
        c.l.line_a[c.l.write_a + k] = lanes[2];
        c.l.line_b[c.l.write_b + k] = lanes[3];
    }
    return out;
}

// Frames of vowel-filter outputs kept on the stack: the filter reads its
// history from there instead of shifting ten registers every frame.
constexpr int kVowelChunk = 256;

// Frames by which the long echo follows the short one in the pass.
constexpr int kLongEchoLag = 4;

// The vowel filter on (left, right) in double precision: fx_detail::
// formant_step per lane. `slot` receives the output; the ten before it hold
// the last outputs, the newest of which is also in `newest` (kept in a
// register: the next frame waits for it).
FUSED_INLINE __m128 formant_frame(__m128 in, const __m128d* tk, __m128d* slot, __m128d& newest) {
    const __m128d x = _mm_cvtps_pd(in);
    __m128d y = _mm_mul_pd(tk[0], x);
    y = _mm_add_pd(y, _mm_mul_pd(tk[1], newest));
    y = _mm_add_pd(y, _mm_mul_pd(tk[2], slot[-2]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[3], slot[-3]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[4], slot[-4]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[5], slot[-5]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[6], slot[-6]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[7], slot[-7]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[8], slot[-8]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[9], slot[-9]));
    y = _mm_add_pd(y, _mm_mul_pd(tk[10], slot[-10]));
    *slot = y;
    newest = y;
    return _mm_cvtpd_ps(y);
}

// The whole pass, compiled twice below from this one body.
FUSED_INLINE void render_fused(const FusedGraph& g, int frames, int32_t position) {
    EchoPair echoes = echo_pair(g.short_echo, g.long_echo);
    FxFormant* formant = g.formant;
    const double* t = fx_formant_coeffs[formant->set];
    __m128d tk[11];
    for (int k = 0; k < 11; ++k) tk[k] = _mm_set1_pd(t[k]);
    // Outputs (left, right) in time order: the ten before the pass, then
    // those of frames vowel_base, vowel_base + 1, ...
    __m128d vowel[10 + kVowelChunk];
    for (int k = 0; k < 10; ++k)
        vowel[9 - k] = _mm_setr_pd(formant->history[0][k], formant->history[1][k]);
    __m128d newest = vowel[9];
    int vowel_base = 0;

    const float* b0 = mix_buses[0].buffer;
    const float* b1 = mix_buses[1].buffer;
    const float* b2 = mix_buses[2].buffer;
    float* b3 = mix_buses[3].buffer;
    float* b4 = mix_buses[4].buffer;
    float* b7 = mix_buses[7].buffer;
    const __m128 zero = _mm_setzero_ps();
    const __m128 g70 = _mm_set1_ps(kStandardInputs[3].gain),
                 g71 = _mm_set1_ps(kStandardInputs[4].gain);
    const __m128 g72 = _mm_set1_ps(kStandardInputs[5].gain),
                 g73 = _mm_set1_ps(kStandardInputs[6].gain);
    const __m128 g74 = _mm_set1_ps(kStandardInputs[7].gain);
    // Bus 3 at frame i: bus 2, the short echo (the low lanes of `echoed`),
    // the vowel filter.
    auto bus_3 = [&](int i, __m128 echoed) {
        store_pair(b3 + 2 * i, formant_frame(echoed, tk, vowel + 10 + (i - vowel_base), newest));
    };
    auto input_3 = [&](int i) { return _mm_add_ps(zero, times_gain<0>(load_pair(b2 + 2 * i))); };
    // The long echo's input at frame i, in the high lanes: bus 1 and bus 3.
    auto input_4 = [&](int i) {
        const __m128 v = _mm_add_ps(_mm_add_ps(zero, times_gain<1>(load_pair(b1 + 2 * i))),
                                    times_gain<2>(load_pair(b3 + 2 * i)));
        return _mm_movelh_ps(zero, v);
    };
    // Both echoes' inputs in one register, as input_3(i) and input_4(j) give
    // them: bus 2 and bus 1 take their "0 +" together, then bus 3 goes to the
    // high lanes and 0 to the low ones. Adding 0 changes only a -0, and 0 + x
    // is never -0. One instruction fewer in the frame loop.
    auto inputs = [&](int i, int j) {
        static_assert(kStandardInputs[0].gain == 1.0f && kStandardInputs[1].gain == 1.0f &&
                          kStandardInputs[2].gain == 1.0f,
                      "the echoes' inputs are taken without gains");
        const __m128 v =
            _mm_loadh_pi(load_pair(b2 + 2 * i), reinterpret_cast<const __m64*>(b1 + 2 * j));
        const __m128 w = _mm_loadh_pi(zero, reinterpret_cast<const __m64*>(b3 + 2 * j));
        return _mm_add_ps(_mm_add_ps(zero, v), w);
    };
    // Bus 4 at frame i: the high lanes of `echoed`.
    auto bus_4 = [&](int i, __m128 echoed) {
        _mm_storeh_pi(reinterpret_cast<__m64*>(b4 + 2 * i), echoed);
    };
    // The long echo runs kLongEchoLag frames behind the short one: its input
    // waits for the vowel filter, whose own next frame must not wait for it.
    const int head = frames < kLongEchoLag ? frames : kLongEchoLag;
    for (int i = 0; i < head; ++i) {
        bus_3(i, echo_pair_frame<true, false>(echoes, input_3(i), 0));
        advance(echoes.s, 1);
    }
    // Then both, in stretches in which no delay-line position wraps, so that
    // the frame loop carries no wrap tests.
    for (int start = head; start < frames;) {
        if (start - vowel_base == kVowelChunk) {
            for (int k = 0; k < 10; ++k) vowel[k] = vowel[kVowelChunk + k];
            vowel_base = start;
        }
        int n = frames - start;
        n = room(echoes.s) < n ? room(echoes.s) : n;
        n = room(echoes.l) < n ? room(echoes.l) : n;
        n = vowel_base + kVowelChunk - start < n ? vowel_base + kVowelChunk - start : n;
        for (int k = 0; k < n; ++k) {
            const int i = start + k;
            const __m128 in = inputs(i, i - kLongEchoLag);
            const __m128 echoed = echo_pair_frame<true, true>(echoes, in, k);
            bus_4(i - kLongEchoLag, echoed);
            bus_3(i, echoed);
        }
        advance(echoes.s, n);
        advance(echoes.l, n);
        start += n;
    }
    for (int i = frames - head; i < frames; ++i) {
        bus_4(i, echo_pair_frame<false, true>(echoes, input_4(i), 0));
        advance(echoes.l, 1);
    }
    // Bus 7, the output, inputs in slot order: two frames to a register,
    // outside the frame loop, whose registers and ports are busy enough.
    auto bus_7 = [&](int i, auto frames_in_register) {
        constexpr int kFrames = decltype(frames_in_register)::value;
        __m128 v7 = _mm_add_ps(zero, _mm_mul_ps(g70, load_frames<kFrames>(b0 + 2 * i)));
        v7 = _mm_add_ps(v7, _mm_mul_ps(g71, load_frames<kFrames>(b1 + 2 * i)));
        v7 = _mm_add_ps(v7, _mm_mul_ps(g72, load_frames<kFrames>(b2 + 2 * i)));
        v7 = _mm_add_ps(v7, _mm_mul_ps(g73, load_frames<kFrames>(b3 + 2 * i)));
        v7 = _mm_add_ps(v7, _mm_mul_ps(g74, load_frames<kFrames>(b4 + 2 * i)));
        store_frames<kFrames>(b7 + 2 * i, v7);
    };
    int i = 0;
    for (; i + 2 <= frames; i += 2) bus_7(i, std::integral_constant<int, 2>{});
    if (i < frames) bus_7(i, std::integral_constant<int, 1>{});
    store_echoes(echoes);
    const __m128d* last_out = vowel + 9 + (frames - vowel_base);  // the newest output
    for (int k = 0; k < 10; ++k) {
        double lanes[2];
        _mm_storeu_pd(lanes, last_out[-k]);
        formant->history[0][k] = lanes[0];
        formant->history[1][k] = lanes[1];
    }
    formant->set = fx_formant_set_for(position);
}

void render_fused_sse2(const FusedGraph& g, int frames, int32_t position) {
    render_fused(g, frames, position);
}

// The same source with AVX-512's encodings: three-operand instructions and 32
// registers instead of 16 keep the units' state out of memory, which makes
// the pass about a tenth faster. The arithmetic is the same instruction for
// instruction, with each multiply and add rounded apart (the whole build
// has -ffp-contract=off, so no fused multiply-add appears).
#if defined(__x86_64__) && defined(__GNUC__)
#define FUSED_HAS_WIDE 1
__attribute__((target("avx512f,avx512vl"))) void render_fused_wide(const FusedGraph& g, int frames,
                                                                   int32_t position) {
    render_fused(g, frames, position);
    // The compiler copies blocks through 256- and 512-bit registers; left
    // dirty, their upper halves would slow down every SSE instruction that
    // runs after this (the voices', the caller's).
    _mm256_zeroupper();
}

// Reads the processor features libgcc recorded at start-up: no call, no lock.
bool processor_has_wide() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}
#else
#define FUSED_HAS_WIDE 0
#endif

}  // namespace

#undef FUSED_INLINE

bool mix_fused_graph_available() { return true; }

int mix_fused_graph_wide() {
#if FUSED_HAS_WIDE
    return processor_has_wide();
#else
    return 0;
#endif
}

void mix_render_fused_graph(const FusedGraph& g, int frames, int32_t position, int16_t* out,
                            bool wide) {
#if FUSED_HAS_WIDE
    if (wide && processor_has_wide())
        render_fused_wide(g, frames, position);
    else
        render_fused_sse2(g, frames, position);
#else
    (void)wide;
    render_fused_sse2(g, frames, position);
#endif
    if (out != nullptr) mix_to_int16(mix_buses[7].buffer, out, frames);
}

#else

bool mix_fused_graph_available() { return false; }

int mix_fused_graph_wide() { return 0; }

void mix_render_fused_graph(const FusedGraph&, int, int32_t, int16_t*, bool) {}

#endif

// The fused loop runs the echoes' high-passes without their resonance
// feedback; the records keep the resonance, and whether it is in use is read
// here, where the loop's own assumption is.
bool mix_fused_graph_fits(const FusedGraph& g) {
    return !fx_detail::resonant(*g.short_echo->filter) &&
           !fx_detail::resonant(*g.long_echo->filter);
}
