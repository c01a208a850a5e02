#include "synth/SvtgKernels.h"

#include <bit>
#include <cstring>

#include "synth/CSvtgCmn.h"
#include "synth/CSvtgCmnDcf.h"
#include "synth/SvtgVec.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESS_WIDE_KERNELS 1
#endif

namespace tess::kvsyn::pelmar::svtg {

namespace {

static_assert(std::endian::native == std::endian::little, "the pair fetch reads two words as one");

// Samples p and p + 1 of a 16-bit wave in one 32-bit read: p in the low half.
inline std::int32_t word32(const std::uint8_t* data, std::int32_t p)
{
    std::int32_t x;
    std::memcpy(&x, data + 2 * static_cast<std::ptrdiff_t>(p), sizeof x);
    return x;
}

// Frame k of a run reads at pos + (frac + k step) >> 15: one running
// fraction vector instead of a position and fraction carried per group, which
// lands exactly where the group-by-group carry would. Runs are at most a block
// (64 frames), so the running fraction stays far from overflow.
int fetchLoop16Plain(const std::uint8_t* data, std::int32_t& pos, std::int32_t& frac, std::int32_t step,
                     float* out, int frames)
{
    const std::int32_t p = pos;
    i4 fr = i4{frac, frac, frac, frac} + i4{0, step, 2 * step, 3 * step};
    const i4 step4 = {4 * step, 4 * step, 4 * step, 4 * step};
    int h = 0;
    for (; h + 4 <= frames; h += 4) {
        const i4 at = (fr >> 15) + p;
        // Each element holds word at (low half) and word at + 1 (high half).
        const i4 x = {word32(data, at[0]), word32(data, at[1]), word32(data, at[2]), word32(data, at[3])};
        const f4 w = __builtin_convertvector((fr & 0x7FFF) >> 5, f4) * (1.0f / 1024.0f);
        const f4 fa = __builtin_convertvector((x << 16) >> 16, f4);
        const f4 v = fa + (__builtin_convertvector(x >> 16, f4) - fa) * w;
        for (int k = 0; k < 4; ++k)
            out[4 * (h + k)] = v[k];
        fr += step4;
    }
    const std::int32_t sum = frac + h * step;
    pos = p + (sum >> 15);
    frac = sum & 0x7FFF;
    return h;
}

// ---- filter and meter ----

// N groups side by side, so their serial recurrences overlap.
template <int N, bool Metered>
void filterRunPlain(float* signal, const DcfLaneArea* lanes, const LevelVectors* levels, f4* rawPeaks, f4* bandOut,
                    f4* lowOut)
{
    const f4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const f4 two = one + one;
    const f4 three = two + one;
    f4 damping[N], gInc[N], fInc[N], inGain[N], g[N], f[N], band[N], low[N], ls[N], li[N], peak[N];
    for (int n = 0; n < N; ++n) {
        damping[n] = lanes[n].damping;
        gInc[n] = lanes[n].gIncrement;
        fInc[n] = lanes[n].fIncrement;
        inGain[n] = lanes[n].inputGain;
        g[n] = lanes[n].g;
        f[n] = lanes[n].f;
        band[n] = lanes[n].band;
        low[n] = lanes[n].low;
        ls[n] = Metered ? levels[n].start : f4{};
        li[n] = Metered ? levels[n].increment : f4{};
        peak[n] = f4{};
    }
    for (int h = 0; h < 64; ++h) {
        const auto hv = static_cast<float>(h);
        const f4 hf = {hv, hv, hv, hv};
        for (int n = 0; n < N; ++n) {
            float* row = signal + kGroupFloats * n + 4 * h;
            f4 x;
            std::memcpy(&x, row, sizeof x);
            if (Metered) {
                const f4 v = x * (ls[n] + hf * li[n]);
                peak[n] = vmax(peak[n], vmax(v, -v));
            }
            // The damping floor keeps the filter stable as F approaches 2.
            const f4 d = vmin(damping[n], vmax(three - two * f[n], two - f[n]));
            // band' = band + (x in - d band - low) g and low' = low + band' f,
            // expanded so both depend on the old state only: the coefficients are
            // off the loop-carried chain, which shortens it to one product and a sum.
            const f4 k = one - d * g[n];
            const f4 xg = x * inGain[n] * g[n];
            const f4 bandNext = k * band[n] - g[n] * low[n] + xg;
            const f4 lowNext = (one - f[n] * g[n]) * low[n] + f[n] * k * band[n] + f[n] * xg;
            band[n] = bandNext;
            low[n] = lowNext;
            g[n] = g[n] + gInc[n];
            f[n] = f[n] + fInc[n];
            std::memcpy(row, &low[n], sizeof x);
        }
    }
    for (int n = 0; n < N; ++n) {
        bandOut[n] = band[n];
        lowOut[n] = low[n];
        if (Metered)
            rawPeaks[n] = peak[n];
    }
}

template <bool Metered>
void filterGroupsPlain(float* signal, const DcfLaneArea* lanes, const LevelVectors* levels, f4* rawPeaks, f4* band,
                       f4* low, int groups)
{
    int g = 0;
    for (; g + 2 <= groups; g += 2)
        filterRunPlain<2, Metered>(signal + kGroupFloats * g, lanes + g, Metered ? levels + g : nullptr,
                                   Metered ? rawPeaks + g : nullptr, band + g, low + g);
    if (g < groups)
        filterRunPlain<1, Metered>(signal + kGroupFloats * g, lanes + g, Metered ? levels + g : nullptr,
                                   Metered ? rawPeaks + g : nullptr, band + g, low + g);
}

// ---- mixing ----

void mixGroupPlain(const float* sig, const BusRecord* pairs, float* const (*buses)[2])
{
    for (int k = 0; k < 4; ++k) {
        const BusRecord& r = pairs[k];
        if (hsum(r.active) == 0.0f)
            continue;
        float* left = buses[k][0];
        float* right = buses[k][1];
        // Gains of four consecutive frames, each growing by 4 x increment per step.
        f4 gl[4];
        f4 gr[4];
        for (int i = 0; i < 4; ++i) {
            gl[i] = r.gainLeft + r.incLeft * static_cast<float>(i);
            gr[i] = r.gainRight + r.incRight * static_cast<float>(i);
        }
        const f4 stepLeft = r.incLeft * 4.0f;
        const f4 stepRight = r.incRight * 4.0f;
        for (int h = 0; h < 64; h += 4) {
            f4 s[4];
            std::memcpy(s, sig + 4 * h, sizeof s);
            f4 l;
            f4 rr;
            std::memcpy(&l, left + h, sizeof l);
            std::memcpy(&rr, right + h, sizeof rr);
            l += hsum4(s[0] * gl[0], s[1] * gl[1], s[2] * gl[2], s[3] * gl[3]);
            rr += hsum4(s[0] * gr[0], s[1] * gr[1], s[2] * gr[2], s[3] * gr[3]);
            std::memcpy(left + h, &l, sizeof l);
            std::memcpy(right + h, &rr, sizeof rr);
            for (int i = 0; i < 4; ++i) {
                gl[i] += stepLeft;
                gr[i] += stepRight;
            }
        }
    }
}

#ifdef TESS_WIDE_KERNELS

__attribute__((target("avx2,fma"))) int fetchLoop16Wide(const std::uint8_t* data, std::int32_t& pos,
                                                        std::int32_t& frac, std::int32_t step, std::int32_t readable,
                                                        float* out, int frames)
{
    // Up to about two samples per frame, eight frames read inside 17 words:
    // two plain loads and two permutes then stand in for the gather, which
    // costs far more on many cores. Near the end of the readable words the
    // gather stays, so nothing past them is read.
    constexpr std::int32_t kNarrowStep = (16 * 32768 - 32768) / 7; // (32767 + 7 step) >> 15 stays at most 15
    const bool narrow = step <= kNarrowStep;
    std::int32_t first = frac; // running fraction of each group's first frame
    const __m256i offsets = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step));
    const __m256i fracMask = _mm256_set1_epi32(0x7FFF);
    const __m256 weightScale = _mm256_set1_ps(1.0f / 1024.0f);
    const __m256i step8 = _mm256_set1_epi32(8 * step);
    const __m256i pv = _mm256_set1_epi32(pos);
    __m256i fr = _mm256_add_epi32(_mm256_set1_epi32(frac), offsets); // as in the plain loop: a running fraction
    int h = 0;
    for (; h + 8 <= frames; h += 8) {
        // Word at and word at + 1 in one 32-bit element.
        __m256i x;
        const std::int32_t base = pos + (first >> 15);
        if (narrow && base + 17 <= readable) {
            // Frame k wants the pair at base + rel: the even-aligned pairs hold
            // it at rel / 2 when rel is even, the odd-aligned ones when it is odd.
            const __m256i rel = _mm256_sub_epi32(_mm256_srai_epi32(fr, 15), _mm256_set1_epi32(first >> 15));
            const __m256i idx = _mm256_srli_epi32(rel, 1);
            const std::uint8_t* w = data + 2 * static_cast<std::ptrdiff_t>(base);
            const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
            const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 2));
            const __m256i isOdd = _mm256_srai_epi32(_mm256_slli_epi32(rel, 31), 31);
            x = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(even, idx), _mm256_permutevar8x32_epi32(odd, idx),
                                   isOdd);
        } else {
            const __m256i at = _mm256_add_epi32(_mm256_srai_epi32(fr, 15), pv);
            x = _mm256_i32gather_epi32(reinterpret_cast<const int*>(data), at, 2); // byte scale 2: one word
        }
        const __m256 a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16));
        const __m256 w =
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_and_si256(fr, fracMask), 5)), weightScale);
        // Same operations as the plain loop, so both give the same words.
        const __m256 v = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), w));
        const __m128 lo = _mm256_castps256_ps128(v);
        const __m128 hi = _mm256_extractf128_ps(v, 1);
        float* o = out + 4 * h;
        _mm_store_ss(o, lo);
        _mm_store_ss(o + 16, hi);
        const int e1 = _mm_extract_ps(lo, 1), e2 = _mm_extract_ps(lo, 2), e3 = _mm_extract_ps(lo, 3);
        const int e5 = _mm_extract_ps(hi, 1), e6 = _mm_extract_ps(hi, 2), e7 = _mm_extract_ps(hi, 3);
        std::memcpy(o + 4, &e1, 4);
        std::memcpy(o + 8, &e2, 4);
        std::memcpy(o + 12, &e3, 4);
        std::memcpy(o + 20, &e5, 4);
        std::memcpy(o + 24, &e6, 4);
        std::memcpy(o + 28, &e7, 4);
        fr = _mm256_add_epi32(fr, step8);
        first += 8 * step;
    }
    const std::int32_t sum = frac + h * step;
    pos += sum >> 15;
    frac = sum & 0x7FFF;
    return h;
}

// Two groups in one 256-bit vector: group a in the low half, b in the high.
struct WideChain {
    __m256 damping, gInc, fInc, inGain, g, f, band, low, ls, li, peak;
    float* a;
    float* b;
};

__attribute__((target("avx2,fma"))) inline __m256 joined(f4 lo, f4 hi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(reinterpret_cast<__m128>(lo)), reinterpret_cast<__m128>(hi), 1);
}

template <int C, bool Metered>
__attribute__((target("avx2,fma"))) void filterRunWide(float* const* rows, const DcfLaneArea* const* lanes,
                                                      const LevelVectors* const* levels, f4* const* rawPeaks,
                                                      f4* const* bandOut, f4* const* lowOut)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    WideChain c[C];
    for (int n = 0; n < C; ++n) {
        const DcfLaneArea& la = *lanes[2 * n];
        const DcfLaneArea& lb = *lanes[2 * n + 1];
        c[n].damping = joined(la.damping, lb.damping);
        c[n].gInc = joined(la.gIncrement, lb.gIncrement);
        c[n].fInc = joined(la.fIncrement, lb.fIncrement);
        c[n].inGain = joined(la.inputGain, lb.inputGain);
        c[n].g = joined(la.g, lb.g);
        c[n].f = joined(la.f, lb.f);
        c[n].band = joined(la.band, lb.band);
        c[n].low = joined(la.low, lb.low);
        c[n].ls = Metered ? joined(levels[2 * n]->start, levels[2 * n + 1]->start) : _mm256_setzero_ps();
        c[n].li = Metered ? joined(levels[2 * n]->increment, levels[2 * n + 1]->increment) : _mm256_setzero_ps();
        c[n].peak = _mm256_setzero_ps();
        c[n].a = rows[2 * n];
        c[n].b = rows[2 * n + 1];
    }
    __m256 hf = _mm256_setzero_ps();
    for (int h = 0; h < 64; ++h) {
        for (int n = 0; n < C; ++n) {
            WideChain& w = c[n];
            const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(w.a + 4 * h)),
                                                  _mm_loadu_ps(w.b + 4 * h), 1);
            if (Metered) {
                const __m256 v = _mm256_mul_ps(x, _mm256_fmadd_ps(hf, w.li, w.ls));
                w.peak = _mm256_max_ps(w.peak, _mm256_andnot_ps(signMask, v));
            }
            // The plain loop's operations fused where a product meets a sum:
            // both paths agree far below the audible (the tests hold them to
            // 110 dB), with a third fewer instructions per frame.
            const __m256 d =
                _mm256_min_ps(w.damping, _mm256_max_ps(_mm256_fnmadd_ps(two, w.f, three), _mm256_sub_ps(two, w.f)));
            const __m256 k = _mm256_fnmadd_ps(d, w.g, one);
            const __m256 xg = _mm256_mul_ps(_mm256_mul_ps(x, w.inGain), w.g);
            const __m256 bandNext = _mm256_fmadd_ps(k, w.band, _mm256_fnmadd_ps(w.g, w.low, xg));
            const __m256 lowNext = _mm256_fmadd_ps(_mm256_fnmadd_ps(w.f, w.g, one), w.low,
                                                   _mm256_fmadd_ps(_mm256_mul_ps(w.f, k), w.band, _mm256_mul_ps(w.f, xg)));
            w.band = bandNext;
            w.low = lowNext;
            w.g = _mm256_add_ps(w.g, w.gInc);
            w.f = _mm256_add_ps(w.f, w.fInc);
            _mm_storeu_ps(w.a + 4 * h, _mm256_castps256_ps128(lowNext));
            _mm_storeu_ps(w.b + 4 * h, _mm256_extractf128_ps(lowNext, 1));
        }
        hf = _mm256_add_ps(hf, one);
    }
    for (int n = 0; n < C; ++n) {
        float out[8];
        _mm256_storeu_ps(out, c[n].band);
        std::memcpy(bandOut[2 * n], out, 16);
        std::memcpy(bandOut[2 * n + 1], out + 4, 16);
        _mm256_storeu_ps(out, c[n].low);
        std::memcpy(lowOut[2 * n], out, 16);
        std::memcpy(lowOut[2 * n + 1], out + 4, 16);
        if (Metered) {
            _mm256_storeu_ps(out, c[n].peak);
            std::memcpy(rawPeaks[2 * n], out, 16);
            std::memcpy(rawPeaks[2 * n + 1], out + 4, 16);
        }
    }
}

template <bool Metered>
__attribute__((target("avx2,fma"))) void filterGroupsWide(float* signal, const DcfLaneArea* lanes,
                                                         const LevelVectors* levels, f4* rawPeaks, f4* band,
                                                         f4* low, int groups)
{
    // An odd last group runs beside a silent stand-in.
    alignas(32) float spareRows[kGroupFloats] = {};
    const DcfLaneArea spareLanes{};
    const LevelVectors spareLevels{};
    f4 spareOut[3];
    float* rows[4];
    const DcfLaneArea* la[4];
    const LevelVectors* lv[4];
    f4* rp[4];
    f4* bo[4];
    f4* lo[4];
    for (int g = 0; g < groups; g += 4) {
        const int count = groups - g < 4 ? groups - g : 4;
        for (int n = 0; n < 4; ++n) {
            const bool real = n < count;
            rows[n] = real ? signal + kGroupFloats * (g + n) : spareRows;
            la[n] = real ? lanes + g + n : &spareLanes;
            lv[n] = real ? (Metered ? levels + g + n : nullptr) : &spareLevels;
            rp[n] = real && Metered ? rawPeaks + g + n : &spareOut[0];
            bo[n] = real ? band + g + n : &spareOut[1];
            lo[n] = real ? low + g + n : &spareOut[2];
        }
        if (count > 2)
            filterRunWide<2, Metered>(rows, la, lv, rp, bo, lo);
        else
            filterRunWide<1, Metered>(rows, la, lv, rp, bo, lo);
    }
}

// Eight frames at a time: the group's rows turned into one vector per lane,
// then each lane's gain ramp applied with FMA.
__attribute__((target("avx2,fma"))) void mixGroupWide(const float* sig, const BusRecord* pairs,
                                                     float* const (*buses)[2])
{
    int active[4];
    int count = 0;
    for (int k = 0; k < 4; ++k)
        if (hsum(pairs[k].active) != 0.0f)
            active[count++] = k;
    if (count == 0)
        return;
    __m256 hv = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 eight = _mm256_set1_ps(8.0f);
    for (int h = 0; h < 64; h += 8) {
        // r[i]: frame h + i in the low half, h + 4 + i in the high half.
        __m256 r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(sig + 4 * (h + i))),
                                        _mm_loadu_ps(sig + 4 * (h + 4 + i)), 1);
        const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
        const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
        const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
        __m256 q[4];
        q[0] = _mm256_shuffle_ps(t0, t2, 0x44); // lane 0, frames h .. h + 7
        q[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
        q[2] = _mm256_shuffle_ps(t1, t3, 0x44);
        q[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
        for (int a = 0; a < count; ++a) {
            const BusRecord& rec = pairs[active[a]];
            float* left = buses[active[a]][0] + h;
            float* right = buses[active[a]][1] + h;
            __m256 accL = _mm256_loadu_ps(left);
            __m256 accR = _mm256_loadu_ps(right);
            for (int j = 0; j < 4; ++j) {
                const __m256 gl = _mm256_fmadd_ps(hv, _mm256_set1_ps(rec.incLeft[j]), _mm256_set1_ps(rec.gainLeft[j]));
                const __m256 gr =
                    _mm256_fmadd_ps(hv, _mm256_set1_ps(rec.incRight[j]), _mm256_set1_ps(rec.gainRight[j]));
                accL = _mm256_fmadd_ps(q[j], gl, accL);
                accR = _mm256_fmadd_ps(q[j], gr, accR);
            }
            _mm256_storeu_ps(left, accL);
            _mm256_storeu_ps(right, accR);
        }
        hv = _mm256_add_ps(hv, eight);
    }
}

bool detectWide()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// Set at load; tests may switch it between blocks, never during one.
bool g_wide = detectWide();

#else

bool detectWide() { return false; }
bool g_wide = false;

#endif

} // namespace

bool wideKernels() { return g_wide; }

bool useWideKernels(bool on)
{
    g_wide = on && detectWide();
    return g_wide;
}

int fetchLoop16(const std::uint8_t* data, std::int32_t& pos, std::int32_t& frac, std::int32_t step,
                std::int32_t readable, float* out, int frames)
{
#ifdef TESS_WIDE_KERNELS
    if (g_wide) {
        const int done = fetchLoop16Wide(data, pos, frac, step, readable, out, frames);
        if (frames - done < 4)
            return done; // the usual case: whole blocks of eight
        return done + fetchLoop16Plain(data, pos, frac, step, out + 4 * done, frames - done);
    }
#endif
    return fetchLoop16Plain(data, pos, frac, step, out, frames);
}

void filterGroups(float* signal, const DcfLaneArea* lanes, const LevelVectors* levels, f4* rawPeaks, f4* band,
                  f4* low, int groups)
{
#ifdef TESS_WIDE_KERNELS
    if (g_wide) {
        if (levels)
            filterGroupsWide<true>(signal, lanes, levels, rawPeaks, band, low, groups);
        else
            filterGroupsWide<false>(signal, lanes, levels, rawPeaks, band, low, groups);
        return;
    }
#endif
    if (levels)
        filterGroupsPlain<true>(signal, lanes, levels, rawPeaks, band, low, groups);
    else
        filterGroupsPlain<false>(signal, lanes, levels, rawPeaks, band, low, groups);
}

void meterGroups(const float* signal, const LevelVectors* levels, f4* rawPeaks, int groups)
{
    for (int g = 0; g < groups; ++g) {
        const float* sig = signal + kGroupFloats * g;
        f4 peak = {};
        for (int h = 0; h < 64; ++h) {
            f4 s;
            std::memcpy(&s, sig + 4 * h, sizeof s);
            const auto hv = static_cast<float>(h);
            const f4 v = s * (levels[g].start + f4{hv, hv, hv, hv} * levels[g].increment);
            peak = vmax(peak, vmax(v, -v));
        }
        rawPeaks[g] = peak;
    }
}

void mixGroup(const float* signal, const BusRecord* pairs, float* const (*buses)[2])
{
#ifdef TESS_WIDE_KERNELS
    if (g_wide) {
        mixGroupWide(signal, pairs, buses);
        return;
    }
#endif
    mixGroupPlain(signal, pairs, buses);
}

} // namespace tess::kvsyn::pelmar::svtg
