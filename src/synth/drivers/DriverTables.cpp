#include "synth/drivers/DriverTables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "synth/drivers/ElementDrivers.h"

namespace tess::kvsyn::pelmar {

DriverSet driversForVoiceKind(int voiceKind)
{
    using V = DriverVariant;
    if (voiceKind == 2)
        return {V::Ntrl, V::Plain, V::Plain, V::Plain, V::Plain, V::Ntrl, V::Ntrl};
    if (voiceKind == 6)
        return {V::Gs, V::Gs, V::Gs, V::Plain, V::Gs, V::Plain, V::Plain};
    return {V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain};
}

bool updateIndexActs(int index) { return index >= 0 && index <= 27 && index != 14 && index != 21 && index != 24; }

void keyFollowPitch(int mode, int centre, int note, int& outNote, int& hundredths)
{
    static constexpr int kPercent[8] = {100, 50, 20, 10, 5, 0, 0, 0};
    mode &= 7;
    if (mode == 0) {
        outNote = note;
        hundredths = 0;
        return;
    }
    const int scaled = centre * 100 + (note - centre) * kPercent[mode]; // hundredths of a semitone
    outNote = scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100);
    hundredths = scaled - outNote * 100;
}

void sampleRateParts(std::uint32_t rate, int& c, int& b)
{
    struct Row {
        std::uint32_t rate;
        int c, b;
    };
    static constexpr Row kRows[] = {{44100, 0, 0},   {32000, -6, 57},  {48000, 1, 59},   {24000, -11, 59},
                                    {12000, -23, 59}, {6000, -35, 59},  {22050, -12, 0},  {11025, -24, 0},
                                    {5513, -36, 0},   {5512, -36, -1},  {16000, -18, 57}, {8000, -30, 57},
                                    {4000, -42, 57}};
    for (const Row& r : kRows) {
        if (r.rate == rate) {
            c = r.c;
            b = r.b;
            return;
        }
    }
    if (rate == 0) {
        c = b = 0;
        return;
    }
    const double x = 12.0 * std::log2(static_cast<double>(rate) / 44100.0);
    int g = static_cast<int>(x); // integer part with the sign of x
    double f = x - g;
    if (f >= 0.5) {
        g += 1;
        f -= 1.0;
    } else if (f < -0.5) {
        g -= 1;
        f += 1.0;
    }
    c = g;
    b = static_cast<int>(f * 128.0);
}

std::int32_t sampleRateCorrection(std::uint32_t rate, int coarse, int fine)
{
    int c = 0;
    int b = 0;
    sampleRateParts(rate, c, b);
    b += fine;
    return static_cast<std::int16_t>((c + coarse) * 100 + b * 25 / 32);
}

namespace {

struct Anchor {
    int x;
    double y;
};

template <int N>
double linear(const Anchor (&a)[N], int x)
{
    if (x <= a[0].x)
        return a[0].y;
    for (int k = 1; k < N; ++k)
        if (x <= a[k].x)
            return a[k - 1].y + (a[k].y - a[k - 1].y) * (x - a[k - 1].x) / (a[k].x - a[k - 1].x);
    return a[N - 1].y;
}

std::array<std::uint8_t, 128> buildPan()
{
    // Flat to 17, then smooth between the fixed points.
    static constexpr Anchor kA[] = {{17, 0}, {64, 8}, {96, 23}, {120, 53}, {124, 76}, {125, 86}, {126, 102}};
    std::array<std::uint8_t, 128> t{};
    for (int x = 1; x < 127; ++x)
        t[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::lround(linear(kA, x)));
    t[127] = 255;
    t[0] = 255;
    return t;
}

std::array<std::uint8_t, 256> buildSend()
{
    static constexpr std::uint8_t kFirst[17] = {255, 128, 112, 103, 96, 91, 87, 83, 80,
                                                77,  75,  73,  71,  69, 67, 66, 64};
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 17; ++i)
        t[static_cast<std::size_t>(i)] = kFirst[i];
    // 32 per octave of level from entry 16 (64) to 64 (32) and 128 (16), then to 0 at 250.
    for (int i = 17; i < 256; ++i) {
        double v;
        if (i <= 128)
            v = 16.0 * std::log2(128.0 / i) + 16.0;
        else if (i < 240)
            v = 16.0 - 15.0 * (i - 128) / 112.0;
        else
            v = i < 250 ? 1.0 - (i - 240) / 10.0 : 0.0;
        t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(v < 0 ? 0 : v));
    }
    return t;
}

const std::array<std::uint8_t, 128> kPan = buildPan();
const std::array<std::uint8_t, 256> kSend = buildSend();

} // namespace

std::uint8_t panLaw(int x) { return kPan[static_cast<std::size_t>(x < 0 ? 0 : (x > 127 ? 127 : x))]; }
std::uint8_t sendTable(int scaled) { return kSend[static_cast<std::size_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled))]; }
std::uint8_t sendOf(int x) { return sendTable(x >= 127 ? 255 : 2 * (x < 0 ? 0 : x)); }

int nextRandomPan(std::uint8_t& seed)
{
    seed = static_cast<std::uint8_t>(17 - seed * 77);
    const int pan = seed & 0x7F;
    return pan == 0 ? 1 : pan;
}

namespace {

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Start value to held-time curve index: 127 ln(1 + s / 40) / ln(1 + 1999 / 40),
// rounded; most of the curve's range goes to the first second.
std::array<std::uint8_t, 2000> buildHeldTime()
{
    std::array<std::uint8_t, 2000> t{};
    const double full = std::log(1.0 + 1999.0 / 40.0);
    for (std::size_t s = 0; s < t.size(); ++s)
        t[s] = static_cast<std::uint8_t>(std::lround(127.0 * std::log(1.0 + static_cast<double>(s) / 40.0) / full));
    return t;
}

// The GS detune is a constant frequency offset, so its cents fall with the
// note; the ratio per note makes the raising table reach 65535 at note 10.
std::array<std::uint16_t, 256> buildGsDetune()
{
    std::array<std::uint16_t, 256> t{};
    const double ratio = std::pow(65535.0 / 1625.0, 1.0 / 59.0);
    for (int n = 0; n < 128; ++n) {
        const double f = std::pow(ratio, 69 - n);
        t[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(std::min(65535.0, std::round(1594.0 * f)));
        t[static_cast<std::size_t>(128 + n)] = static_cast<std::uint16_t>(std::min(65535.0, std::round(1625.0 * f)));
    }
    return t;
}

// Portamento rates between the fixed rows and columns: straight lines along
// each fixed row, then straight lines between the rows.
std::array<std::uint8_t, 128 * 128> buildPortamento()
{
    static constexpr int kCols[8] = {0, 1, 16, 32, 64, 96, 126, 127};
    static constexpr int kRows[5] = {0, 1, 12, 24, 127};
    static constexpr int kAt[5][8] = {{127, 127, 127, 127, 127, 127, 127, 127},
                                      {127, 120, 59, 32, 12, 3, 0, 0},
                                      {127, 127, 112, 96, 64, 32, 2, 1},
                                      {127, 127, 119, 107, 83, 48, 6, 4},
                                      {127, 127, 126, 123, 112, 93, 26, 21}};
    double rows[5][128];
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 128; ++c) {
            int k = 1;
            while (kCols[k] < c)
                ++k;
            const double a = (c - kCols[k - 1]) / static_cast<double>(kCols[k] - kCols[k - 1]);
            rows[r][c] = kAt[r][k - 1] + (kAt[r][k] - kAt[r][k - 1]) * a;
        }
    std::array<std::uint8_t, 128 * 128> t{};
    for (int d = 0; d < 128; ++d) {
        int k = 1;
        while (kRows[k] < d)
            ++k;
        const double a = (d - kRows[k - 1]) / static_cast<double>(kRows[k] - kRows[k - 1]);
        for (int c = 0; c < 128; ++c)
            t[static_cast<std::size_t>(d * 128 + c)] =
                static_cast<std::uint8_t>(std::lround(rows[k - 1][c] + (rows[k][c] - rows[k - 1][c]) * a));
    }
    return t;
}

// GS LFO delay rows: row 0 zero below 16, then straight to 412 at 127; row 1
// straight from 0 to 510; row 2 a slower start (x^1.5) to 510.
std::array<std::uint16_t, 3 * 128> buildGsDelay()
{
    std::array<std::uint16_t, 3 * 128> t{};
    for (int p = 0; p < 128; ++p) {
        t[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(p < 16 ? 0 : std::lround(412.0 * (p - 15) / 112.0));
        t[static_cast<std::size_t>(128 + p)] = static_cast<std::uint16_t>(std::lround(510.0 * p / 127.0));
        t[static_cast<std::size_t>(256 + p)] = static_cast<std::uint16_t>(std::lround(510.0 * std::pow(p / 127.0, 1.5)));
    }
    return t;
}

// GS LFO rate rows, the plain rate limits reshaped for the GS rule (up to 64
// caps, so 64 caps at the top rate 1016): row 0 at speed, rows 1 and 2 at
// 0.8 and 1.25 times it.
std::array<std::uint16_t, 3 * 128> buildGsRate()
{
    static constexpr double kScale[3] = {1.0, 0.8, 1.25};
    std::array<std::uint16_t, 3 * 128> t{};
    for (int r = 0; r < 3; ++r)
        for (int p = 0; p < 128; ++p) {
            const double v = (p <= 64 ? lfoRateLimit(p) * 1016.0 / lfoRateLimit(64) : lfoRateLimit(p)) * kScale[r];
            t[static_cast<std::size_t>(r * 128 + p)] =
                static_cast<std::uint16_t>(clampInt(static_cast<int>(std::lround(v)), 6, 1016));
        }
    return t;
}

const std::array<std::uint8_t, 2000> kHeldTime = buildHeldTime();
const std::array<std::uint16_t, 256> kGsDetune = buildGsDetune();
const std::array<std::uint8_t, 128 * 128> kPortamento = buildPortamento();
const std::array<std::uint16_t, 3 * 128> kGsDelay = buildGsDelay();
const std::array<std::uint16_t, 3 * 128> kGsRate = buildGsRate();

} // namespace

WaveFormat waveFormat(int f)
{
    static constexpr WaveFormat kFormats[13] = {{1, 0, 2, 1}, {1, 1, 2, 1}, {1, 3, 1, 1}, {1, 4, 2, 3}, {1, 5, 1, 2},
                                                {1, 6, 0, 0}, {1, 6, 0, 0}, {0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 4, 3},
                                                {0, 3, 1, 1}, {1, 1, 0, 0}, {1, 3, 0, 0}};
    if (f == 13)
        f = 6;
    return f >= 0 && f < 13 ? kFormats[f] : WaveFormat{1, 6, 0, 0};
}

int heldTimeIndex(std::uint32_t startValue) { return kHeldTime[startValue > 1999 ? 1999 : startValue]; }

int detuneCents(int v)
{
    v = clampInt(v, 0, 255);
    if (v < 126)
        return static_cast<int>(std::lround(-50.0 * (126 - v) / 126.0));
    return v <= 130 ? 0 : static_cast<int>(std::lround(49.0 * (v - 130) / 125.0));
}

int gsDetuneScale(bool raising, int note) { return kGsDetune[static_cast<std::size_t>((raising ? 128 : 0) + clampInt(note, 0, 127))]; }

int portamentoModeOneRate(int semitones, int column)
{
    return kPortamento[static_cast<std::size_t>(clampInt(semitones, 0, 127) * 128 + clampInt(column, 0, 127))];
}

int gsLfoRow(int program)
{
    // Sustained families (strings to pipes) and synth leads and pads get the
    // slower rows; the rest, and drum voices, row 0.
    program = clampInt(program, 0, 127);
    return program >= 40 && program < 80 ? 1 : (program >= 80 && program < 96 ? 2 : 0);
}

int gsLfoDelayLimit(int row, int p) { return kGsDelay[static_cast<std::size_t>(clampInt(row, 0, 2) * 128 + clampInt(p, 0, 127))]; }

// Pitch-depth limits (cents): B caps from 0 at p 0 up to 400 at 63 and
// raises from 0 at 64 to 400 at 127; A is half of B, for the waves whose
// steps sound deeper than a sine.
int gsLfoPitchLimitB(int p)
{
    p = clampInt(p, 0, 127);
    return p < 64 ? static_cast<int>(std::lround(400.0 * p / 63.0)) : static_cast<int>(std::lround(400.0 * (p - 64) / 63.0));
}
int gsLfoPitchLimitA(int p) { return gsLfoPitchLimitB(p) / 2; }

int gsLfoRateRowStart(int program) { return gsLfoRow(program) * 128; }
int gsLfoRateLimit(int index) { return kGsRate[static_cast<std::size_t>(clampInt(index, 0, 3 * 128 - 1))]; }

} // namespace tess::kvsyn::pelmar
