#include "synth/drivers/DriverTables.h"

#include <array>
#include <cmath>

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

} // namespace tess::kvsyn::pelmar
