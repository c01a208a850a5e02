#include "synth/CSvtgUnitOsc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "synth/CSvtgCmn.h"
#include "synth/CSvtgCmnOsc.h"
#include "synth/SvtgConstants.h"
#include "synth/SvtgKernels.h"
#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

namespace {

constexpr std::uint32_t kMaxLength = 0xFFFFFF;

std::int32_t load8(const std::uint8_t* p) { return static_cast<std::int8_t>(p[0]); }

std::int32_t load16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// 24-bit little-endian, left-aligned into 32 bits.
std::int32_t load24(const std::uint8_t* p)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[2]) << 24) |
                                     (static_cast<std::uint32_t>(p[1]) << 16) |
                                     (static_cast<std::uint32_t>(p[0]) << 8));
}

std::int32_t load32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Second weight of interpolation record (fraction >> 5), i/1024, computed
// exactly instead of loaded: the 16 KB table would crowd the voices out of L1.
inline float weightOf(std::int32_t fraction)
{
    return static_cast<float>(fraction >> 5) * (1.0f / 1024.0f);
}

// Formats without a bulk loop leave every frame to the four-frame loop.
int noBulk(const std::uint8_t*, std::int32_t&, std::int32_t&, std::int32_t, std::int32_t, float*, int) { return 0; }

static_assert(kInterpolationTable[1023].w1 == 1023.0f / 1024.0f);

} // namespace

void CSvtgUnitOsc::init(CSvtgCmn& common)
{
    m_laneParams = static_cast<OscLaneParams*>(common.tableAddress(6, 0));
    m_signal = common.work();
    m_pitchTable = common.pitchTable();
    m_blockSize = common.blockSize();
    m_mode = 0;
    m_pitchMax = kPitchLimit;
    m_pitchMin = -kPitchLimit;
}

void CSvtgUnitOsc::setup(const VtgOscBlock& block)
{
    m_attackLength = std::min(block.attackLength, kMaxLength);
    m_loopLength = std::min(block.loopLength, kMaxLength);
    m_loopTune = block.loopTune * 32;
    m_mode = 0;
    m_data = nullptr;
}

void CSvtgUnitOsc::setPitch(std::int32_t code)
{
    if (m_position >= 0)
        code += m_loopTune;
    code = std::clamp(code, m_pitchMin, m_pitchMax);
    // 2^((code >> 16) + 15) lies in 2^7 .. 2^23: an exact float product.
    const float t = m_pitchTable[(code >> 6) & 1023];
    m_step = static_cast<std::int32_t>(t * static_cast<float>(1 << ((code >> 16) + 15)));
}

bool CSvtgUnitOsc::renderLane(int lane)
{
    const bool ended = renderSamples(lane);
    m_laneParams[lane >> 2].scale[lane & 3] = m_scale;
    m_laneParams[lane >> 2].transform[lane & 3] = m_sampleTransform;
    return ended;
}

CSvtgUnitOsc00::CSvtgUnitOsc00(int bytesPerSample, float scale)
    : m_bytesPerSample(bytesPerSample), m_formatScale(scale)
{
}

void CSvtgUnitOsc00::setup(const VtgOscBlock& block)
{
    CSvtgUnitOsc::setup(block);
    m_scale = m_formatScale;
    m_sampleTransform = 0; // plainly stored samples: the identity, so the frame loop skips it
    if (block.oscDisabled != 0 || block.waveInvalid != 0)
        return;
    std::int32_t mode = 0;
    if (block.loopMode == 0 && m_loopLength != 0)
        mode = 1;
    else if (block.loopMode == 1)
        mode = 2;
    if (mode == 0)
        return;

    // The wave fields come from a file: keep every read inside
    // [waveBase, waveBase + waveBytes), shortening the wave or silencing it.
    if (block.waveBase == nullptr || block.waveOffset > block.waveBytes)
        return;
    const std::int64_t bps = m_bytesPerSample;
    const std::int64_t before = block.waveOffset / bps;
    const std::int64_t after = (static_cast<std::int64_t>(block.waveBytes) - block.waveOffset) / bps;
    std::int64_t attack = std::min<std::int64_t>(m_attackLength, before);
    std::int64_t loop = m_loopLength;
    if (mode == 1) {
        // Loop positions 0 .. loop - 1 read one guard sample after the loop end.
        loop = std::min(loop, after - 1);
        if (loop <= 0)
            return;
    } else {
        // One-shot reads at most index max(1 - attack, loop - 1).
        loop = std::min(loop, after);
        if (1 - attack >= after)
            return;
    }
    m_attackLength = static_cast<std::uint32_t>(attack);
    m_loopLength = static_cast<std::uint32_t>(loop);
    m_data = block.waveBase + block.waveOffset;
    m_mode = mode;
    m_position = -static_cast<std::int32_t>(m_attackLength);
    m_fraction = 0;
}

template <typename Fetch, typename Bulk>
bool CSvtgUnitOsc00::renderWith(int lane, Fetch fetch, Bulk bulk)
{
    const int n = m_blockSize;
    float* out = m_signal + kGroupFloats * (lane >> 2) + (lane & 3);
    std::int32_t pos = m_position;
    std::int32_t frac = m_fraction;
    const std::int32_t step = m_step;
    const auto loop = static_cast<std::int32_t>(m_loopLength);
    const std::uint8_t* data = m_data;
    bool ended = false;

    // a x w0 + b x w1 with w0 = 1 - w1: one product per frame. The difference
    // is taken in float: two 32-bit words may be 2^32 apart.
    auto frame = [&](int h) {
        const auto a = static_cast<float>(fetch(data, pos));
        out[4 * h] = a + (static_cast<float>(fetch(data, pos + 1)) - a) * weightOf(frac);
    };
    if (m_mode == 1) {
        for (int h = 0; h < n;) {
            // Frames whose advance cannot reach the loop end run without the wrap test.
            const std::int64_t room = ((static_cast<std::int64_t>(loop) - pos) << 15) - frac - 1;
            const std::int64_t free = step > 0 ? room / step : n;
            const int end = h + static_cast<int>(std::clamp<std::int64_t>(free, 0, n - h));
            h += bulk(data, pos, frac, step, loop + 1, out + 4 * h, end - h); // the guard word is readable
            // Four frames at a time: positions and weights as vectors, the
            // fetches themselves scalar. Advancing by four steps at once lands
            // exactly where four single steps would.
            for (; h + 4 <= end; h += 4) {
                const i4 fr = i4{frac, frac, frac, frac} + i4{0, step, 2 * step, 3 * step};
                const i4 at = (fr >> 15) + pos;
                i4 a;
                i4 b;
                for (int k = 0; k < 4; ++k) {
                    a[k] = fetch(data, at[k]);
                    b[k] = fetch(data, at[k] + 1);
                }
                const f4 w = __builtin_convertvector((fr & 0x7FFF) >> 5, f4) * (1.0f / 1024.0f);
                const f4 fa = __builtin_convertvector(a, f4);
                const f4 v = fa + (__builtin_convertvector(b, f4) - fa) * w;
                for (int k = 0; k < 4; ++k)
                    out[4 * (h + k)] = v[k];
                const std::int32_t sum = frac + 4 * step;
                pos += sum >> 15;
                frac = sum & 0x7FFF;
            }
            for (; h < end; ++h) {
                frame(h);
                const std::int32_t sum = frac + step;
                pos += sum >> 15;
                frac = sum & 0x7FFF;
            }
            if (h < n) {
                frame(h++);
                const std::int32_t sum = frac + step;
                pos += sum >> 15;
                frac = sum & 0x7FFF;
                if (pos >= loop)
                    pos %= loop;
            }
        }
    } else if (m_mode == 2) {
        const std::int32_t last = loop - 1;
        // Frames whose advance stays below the last position run as in a loop;
        // from the first frame that would reach it, the pair stays put.
        const std::int64_t room = ((static_cast<std::int64_t>(last) - pos) << 15) - frac - 1;
        const std::int64_t free = step > 0 ? room / step : n;
        const int end = static_cast<int>(std::clamp<std::int64_t>(free, 0, n));
        int h = bulk(data, pos, frac, step, loop, out, end);
        for (; h < end; ++h) {
            frame(h);
            const std::int32_t sum = frac + step;
            pos += sum >> 15;
            frac = sum & 0x7FFF;
        }
        for (; h < n; ++h) {
            frame(h);
            const std::int32_t sum = frac + step;
            const std::int32_t next = pos + (sum >> 15);
            if (next < last) {
                pos = next;
                frac = sum & 0x7FFF;
            } else {
                ended = true; // the last pair keeps sounding
            }
        }
    } else {
        for (int h = 0; h < n; ++h)
            out[4 * h] = 0.0f; // no wave: a silent lane, not whatever the rows held
    }
    m_position = pos;
    m_fraction = frac;
    return ended;
}

CSvtgUnitOsc00_08::CSvtgUnitOsc00_08() : CSvtgUnitOsc00(1, 1.0f / 128.0f) {}
CSvtgUnitOsc00_16::CSvtgUnitOsc00_16() : CSvtgUnitOsc00(2, 1.0f / 32768.0f) {}
CSvtgUnitOsc00_24::CSvtgUnitOsc00_24() : CSvtgUnitOsc00(3, 1.0f / 2147483648.0f) {}
CSvtgUnitOsc00_32::CSvtgUnitOsc00_32() : CSvtgUnitOsc00(4, 1.0f / 2147483648.0f) {}

bool CSvtgUnitOsc00_08::renderSamples(int lane)
{
    return renderWith(lane, [](const std::uint8_t* d, std::int32_t p) { return load8(d + p); },
                      noBulk);
}

bool CSvtgUnitOsc00_16::renderSamples(int lane)
{
    return renderWith(
        lane, [](const std::uint8_t* d, std::int32_t p) { return load16(d + 2 * static_cast<std::ptrdiff_t>(p)); },
        fetchLoop16);
}

bool CSvtgUnitOsc00_24::renderSamples(int lane)
{
    return renderWith(lane, [](const std::uint8_t* d, std::int32_t p) { return load24(d + 3 * static_cast<std::ptrdiff_t>(p)); },
                      noBulk);
}

bool CSvtgUnitOsc00_32::renderSamples(int lane)
{
    return renderWith(lane, [](const std::uint8_t* d, std::int32_t p) { return load32(d + 4 * static_cast<std::ptrdiff_t>(p)); },
                      noBulk);
}

void CSvtgUnitOsc00_08::fetchPair(std::int32_t p, std::int32_t* a, std::int32_t* b) const
{
    if (!m_data) {
        *a = *b = 0;
        return;
    }
    *a = load8(m_data + p);
    *b = load8(m_data + p + 1);
}

void CSvtgUnitOsc00_16::fetchPair(std::int32_t p, std::int32_t* a, std::int32_t* b) const
{
    if (!m_data) {
        *a = *b = 0;
        return;
    }
    *a = load16(m_data + 2 * static_cast<std::ptrdiff_t>(p));
    *b = load16(m_data + 2 * static_cast<std::ptrdiff_t>(p + 1));
}

void CSvtgUnitOsc00_24::fetchPair(std::int32_t p, std::int32_t* a, std::int32_t* b) const
{
    if (!m_data) {
        *a = *b = 0;
        return;
    }
    *a = load24(m_data + 3 * static_cast<std::ptrdiff_t>(p));
    *b = load24(m_data + 3 * static_cast<std::ptrdiff_t>(p + 1));
}

void CSvtgUnitOsc00_32::fetchPair(std::int32_t p, std::int32_t* a, std::int32_t* b) const
{
    if (!m_data) {
        *a = *b = 0;
        return;
    }
    *a = load32(m_data + 4 * static_cast<std::ptrdiff_t>(p));
    *b = load32(m_data + 4 * static_cast<std::ptrdiff_t>(p + 1));
}

} // namespace tess::kvsyn::pelmar::svtg
