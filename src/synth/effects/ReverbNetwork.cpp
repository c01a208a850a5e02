/*
 * Computes and runs the reverb, and a karaoke echo that reuses the same registers. Parameter
 * updates write codes and addresses to a CUpCalc and push them; setCoefficient and setDelay store
 * values for the audio side. There, inputStage filters a mono mix into out.left, and network
 * carries it through a delay line with feedback, two lattice sections and four parallel damped
 * combs, with one more lattice section for each output. All delays share one ring, so each line
 * needs its own stretch. Register defaults come before parameter updates, which build on the write
 * addresses.
 */
#include "synth/effects/ReverbNetwork.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace tess::kvsyn::kveff::tavom1 {

const std::uint8_t kReverbCoefficients[kReverbCoefficientCount] = {
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 56, 57,
    58, 59, 69, 70, 71, 72, 81, 82, 83, 84, 89, 90, 91, 92, 93, 94, 98, 99, 100, 101, 102, 103};
const std::uint8_t kReverbAddresses[kReverbAddressCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                                            11, 12, 13, 16, 17, 18, 21, 23, 24,
                                                            28, 29, 30, 31, 32, 33, 34, 35, 63};

namespace {

// Tuning of one reverb row. Times in 10 us units; the comb and tap times are
// scaled by the row's size so every line stays inside its stretch of the ring.
struct ReverbRow {
    double size;      // comb length scale (<= 1.0)
    int sections[4];  // lattice section times
    int gains[4];     // lattice g codes
    int mixLeft;      // output mix value L (x -2^-10)
    int mixRight;
    int earlyGain;    // early reflection gain /256
    int hpfGainOffset;
};

// Rows by reverb algorithm 0..18 (0 unused, 13..18 share the rows of their
// relatives' sizes but keep their own defaults).
constexpr ReverbRow kRows[19] = {
    {0.5, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0},
    {1.00, {1100, 1500, 700, 900}, {200, 180, 160, 150}, 80, 96, 256, 0},  // Hall 1
    {0.92, {1000, 1400, 650, 850}, {210, 190, 160, 150}, 88, 100, 240, 0}, // Hall 2
    {0.55, {600, 900, 500, 600}, {190, 170, 150, 140}, 70, 84, 300, 0},    // Room 1
    {0.45, {500, 800, 450, 550}, {190, 170, 150, 140}, 70, 80, 320, 0},    // Room 2
    {0.65, {700, 1000, 550, 650}, {195, 175, 155, 145}, 76, 90, 280, 0},   // Room 3
    {0.80, {900, 1300, 600, 800}, {200, 180, 160, 150}, 84, 96, 260, 2},   // Stage 1
    {0.75, {850, 1200, 600, 750}, {200, 180, 160, 150}, 84, 94, 260, 2},   // Stage 2
    {0.60, {400, 700, 350, 450}, {230, 210, 180, 170}, 96, 110, 200, 0},   // Plate
    {0.50, {500, 800, 450, 550}, {200, 180, 160, 150}, 70, 80, 300, 0},    // White Room
    {0.95, {900, 1400, 650, 850}, {200, 180, 160, 150}, 70, 86, 220, 0},   // Tunnel
    {1.00, {1100, 1500, 700, 900}, {210, 190, 170, 160}, 80, 96, 200, 0},  // Canyon
    {0.40, {450, 700, 400, 500}, {190, 170, 150, 140}, 66, 78, 320, 0},    // Basement
    {0.45, {500, 800, 450, 550}, {190, 170, 150, 140}, 70, 80, 320, 0},    // GM2 Room 2
    {0.55, {600, 900, 500, 600}, {190, 170, 150, 140}, 70, 84, 300, 0},    // GM2 Room 1
    {0.65, {700, 1000, 550, 650}, {195, 175, 155, 145}, 76, 90, 280, 0},   // GM2 Room 3
    {1.00, {1100, 1500, 700, 900}, {200, 180, 160, 150}, 80, 96, 256, 0},  // GM2 Hall 1
    {0.92, {1000, 1400, 650, 850}, {210, 190, 160, 150}, 88, 100, 240, 0}, // GM2 Hall 2
    {0.60, {400, 700, 350, 450}, {230, 210, 180, 170}, 96, 110, 200, 0},   // GM2 Plate
};

// Comb and tap times at size 1.0 (10 us units) and the per-comb spread constants.
constexpr int kCombTimes[4] = {3500, 4100, 4700, 5300};
constexpr int kTapTimes[4] = {1900, 2300, 2600, 2900};
constexpr int kSpreadConstants[4] = {128, 112, 96, 80};

// Comb (write, read, left tap, right tap) address registers.
constexpr int kCombRegs[4][4] = {{31, 12, 0, 4}, {33, 28, 1, 5}, {34, 30, 2, 6}, {35, 32, 3, 7}};
// Comb (feedback, damping, input) coefficient registers.
constexpr int kCombCoefs[4][3] = {{90, 89, 91}, {93, 92, 94}, {99, 98, 100}, {102, 101, 103}};
// Lattice (write, read) and coefficients.
constexpr int kSectionRegs[4][2] = {{16, 11}, {21, 13}, {24, 18}, {29, 23}};
constexpr int kSectionCoefs[4][4] = {{41, 42, 43, 44}, {56, 57, 58, 59}, {69, 70, 71, 72}, {81, 82, 83, 84}};
// Bit j switches section j on, counted from 0. Sections 2 and 3 shape the outputs and come on
// first, at density 1; 14 adds section 1 and 15 adds section 0.
constexpr int kDensityMask[4] = {0, 12, 14, 15};

const ReverbRow& rowOf(int algorithm) { return kRows[algorithm >= 0 && algorithm <= 18 ? algorithm : 0]; }

bool roomFamily(int algorithm) { return algorithm >= 9 && algorithm <= 12; }

// The comb's size scale: the row's size, or for the room types the
// dimension that drives the comb (width, height, depth, and for comb 4 the
// deepest of them varied by wall vary).
double combSize(const CUpCalc& calc, int algorithm, int comb)
{
    if (!roomFamily(algorithm))
        return rowOf(algorithm).size;
    int dim = 0;
    switch (comb) {
    case 0: dim = calc.effective(5) * 100 / 37; break;
    case 1: dim = calc.effective(6) * 100 / 73; break;
    case 2: dim = calc.effective(7) * 100 / 104; break;
    default: dim = std::max({calc.effective(5) * 100 / 37, calc.effective(6) * 100 / 73, calc.effective(7) * 100 / 104}) -
                   calc.effective(8); break;
    }
    // Each dimension was turned into a percentage: a width of 37 gives 100 and size 1.0, 18 gives
    // 48 and size 0.636. The clamp stops a large wall vary from taking the comb below 0.3.
    return 0.3 + 0.7 * std::clamp(dim, 0, 100) / 100.0;
}

int combSamples(const CUpCalc& calc, int algorithm, int comb)
{
    return calc.samplesOf10us(static_cast<int>(kCombTimes[comb] * combSize(calc, algorithm, comb)));
}

void pushList(CUpCalc& calc, std::initializer_list<std::uint8_t> regs, bool coefficients)
{
    for (std::uint8_t r : regs) {
        if (coefficients)
            calc.pushCoefficient(r);
        else
            calc.pushAddress(r);
    }
}

// Splits the loop gain evenly between the newest and the previous comb output, a two-point average
// that makes high frequencies die away faster. The gains depend on the comb lengths, so new
// lengths need them computed again.
void updateCombGains(CUpCalc& calc, int algorithm)
{
    const double rt = reverbTimeSeconds(calc.effective(0));
    for (int j = 0; j < 4; ++j) {
        // Loop gain of the damped comb is 2 x first code / 512 at low
        // frequencies; chosen for a 60 dB decay over the reverb time.
        const double seconds = combSamples(calc, algorithm, j) / 44100.0;
        // Hall 1's first comb lasts 35 ms; for a 1 second decay that is 10^-0.105 = 0.785, so code
        // 201 in each register and 402 / 512 together.
        const double g = std::pow(10.0, -3.0 * seconds / rt);
        const int first = static_cast<int>(std::lround(256.0 * g));
        calc.setCode(kCombCoefs[j][0], first);
        calc.setCode(kCombCoefs[j][1], first);
        calc.setCode(kCombCoefs[j][2], 96);
    }
    pushList(calc, {91, 90, 89, 94, 93, 92, 100, 99, 98, 103, 102, 101}, true);
}

void updateDensity(CUpCalc& calc, int algorithm) { reverbDensity(calc, algorithm, calc.effective(11), calc.effective(1) == 0); }

} // namespace

// Sets the read addresses and codes of the four lattice sections from their write addresses, which
// must already be in place. Only the coefficients are pushed; pushing the read addresses 11, 13,
// 18 and 23 is left to the caller.
void reverbDensity(CUpCalc& calc, int algorithm, int densityValue, bool diffusionZero)
{
    const ReverbRow& row = rowOf(algorithm);
    const int density = std::clamp(densityValue, 0, 3);
    for (int j = 0; j < 4; ++j) {
        int time = row.sections[j];
        if (j == 3 && diffusionZero)
            time = row.sections[2];
        const int write = calc.addressReg(kSectionRegs[j][0]);
        calc.setAddress(kSectionRegs[j][1], write + std::max(1, calc.samplesOf10us(time)));
        const int factor = j >= 2 ? 2 : 1;
        const int* c = kSectionCoefs[j];
        if (kDensityMask[density] & (1 << j)) {
            const int g = row.gains[j];
            // Registers 43, 44, 58 and 59 count 128 as unity, so g / 512 becomes g / 4 there: g =
            // 200 gives the codes 200, 312, 178 and -50.
            const int q = static_cast<int>(std::floor(-g / 4.0));
            calc.setCode(c[0], g);
            calc.setCode(c[1], 512 - g);
            calc.setCode(c[2], (128 - q) * factor);
            calc.setCode(c[3], q * factor);
        } else {
            calc.setCode(c[0], 0);
            calc.setCode(c[1], 0);
            calc.setCode(c[2], 0);
            calc.setCode(c[3], 128 * factor);
        }
    }
    // Replaces the output codes 71, 72, 83 and 84 from the loop, so it has to come after it. Every
    // density above 0 has both output sections on, and the row sets their blend: a left mix of 80
    // gives tl = -0.078, so code 72 is -40 and code 71 is 296. At density 0 the signal passes with
    // 256, twice unity.
    if (density > 0) {
        const double tl = row.mixLeft * -(1.0 / 1024.0);
        const double tr = row.mixRight * -(1.0 / 1024.0);
        calc.setCode(72, static_cast<int>(512 * tl));
        calc.setCode(71, static_cast<int>(512 * (0.5 - tl)));
        calc.setCode(84, static_cast<int>(512 * tr));
        calc.setCode(83, static_cast<int>(512 * (0.5 - tr)));
    } else {
        calc.setCode(72, 256);
        calc.setCode(84, 256);
        calc.setCode(71, 0);
        calc.setCode(83, 0);
    }
    pushList(calc, {41, 42, 43, 44, 56, 57, 58, 59, 69, 70, 71, 72, 81, 82, 83, 84}, true);
}


double reverbTimeSeconds(int v)
{
    v = std::clamp(v, 0, 69);
    if (v <= 47)
        return 0.3 + 0.1 * v;
    if (v <= 57)
        return 5.5 + 0.5 * (v - 48);
    if (v <= 67)
        return 11.0 + (v - 58);
    return v == 68 ? 25.0 : 30.0;
}

int reverbDelayTenths(int index)
{
    // Two straight pieces meet at 63: index 0 is 1 (0.1 ms), 63 is 993, 64 is 1008 and 127 is 2000
    // (200 ms).
    index = std::clamp(index, 0, 127);
    if (index <= 63)
        return static_cast<int>(1.0 + index * (992.0 / 63.0) + 0.5);
    return 993 + (index - 63) * (2000 - 993) / 64;
}

// In the X4 format 128 stands for 1.0 instead of 512, which leaves room for values four times
// larger. It covers the feedforward filter coefficients and the lattice output pairs; the filter
// feedback in 47 and 50 stays in the plain format.
std::uint8_t reverbCoefficientFormat(int reg)
{
    switch (reg) {
    case 43: case 44: case 45: case 46: case 48: case 49:
    case 58: case 59: case 71: case 72: case 83: case 84: return kFormatFixedX4;
    default: return kFormatFixed;
    }
}

// Zeroes the listed registers first, so nothing remains from the algorithm before. Address 16 gets
// no write position below and stays 0, the start of the first section's line.
void reverbRegisterDefaults(CUpCalc& calc, int algorithm)
{
    for (std::uint8_t r : kReverbCoefficients)
        calc.setCode(r, 0);
    for (std::uint8_t r : kReverbAddresses)
        calc.setAddress(r, 0);
    const bool none = algorithm <= 0 || algorithm > 18;
    if (!none) {
        for (int r : {28, 29, 30, 31, 33, 34, 35, 36})
            calc.setCode(r, 512);
    }
    // Write positions A17, A21, A24, A29, A31, A33, A34, A35, A63.
    static constexpr int kNone[9] = {0, 0, 0, 0, 0, 0, 0, 0, 256};
    // The gaps must hold the longest line: the fourth comb at size 1.0 is 2337 samples, so it ends
    // at 15532 + 2337 = 17869, below the delay line at 18427.
    static constexpr int kMain[9] = {18427, 1256, 2233, 2914, 3744, 8315, 12236, 15532, 0};
    static constexpr int kStage[9] = {18427, 1467, 2725, 3983, 5303, 8912, 12305, 15527, 0};
    static constexpr int kRoom[9] = {18427, 1256, 2233, 2914, 3744, 5472, 8480, 12784, 0};
    const int* v = none ? kNone : (algorithm == 6 || algorithm == 7) ? kStage : roomFamily(algorithm) ? kRoom : kMain;
    static constexpr int kRegs[9] = {17, 21, 24, 29, 31, 33, 34, 35, 63};
    for (int i = 0; i < 9; ++i)
        calc.setAddress(kRegs[i], v[i]);
}

void reverbUpdateParameter(CUpCalc& calc, int algorithm, int index)
{
    if (algorithm <= 0 || algorithm > 18)
        return;
    const ReverbRow& row = rowOf(algorithm);
    switch (index) {
    case 0: updateCombGains(calc, algorithm); break;
    case 1: {
        const int diffusion = std::clamp<int>(calc.effective(1), 0, 10);
        for (int j = 0; j < 4; ++j) {
            const int write = calc.addressReg(kCombRegs[j][0]);
            const int length = combSamples(calc, algorithm, j);
            calc.setAddress(kCombRegs[j][1], write + length);
            const int tap = write + std::min(length - 1, calc.samplesOf10us(static_cast<int>(kTapTimes[j] * combSize(calc, algorithm, j))));
            // Full diffusion shifts the tap by 200 samples in the first comb and 125 in the
            // fourth, cut so that the shifted tap still lies inside its comb.
            const int spread = std::min(length - 1 - (tap - write), diffusion * 20 * kSpreadConstants[j] / 128);
            const bool rightSpread = j == 0 || j == 2;
            calc.setAddress(kCombRegs[j][2], rightSpread ? tap : tap + spread);
            calc.setAddress(kCombRegs[j][3], rightSpread ? tap + spread : tap);
        }
        pushList(calc, {0, 4, 1, 5, 2, 6, 3, 7}, false);
        updateDensity(calc, algorithm);
        // Diffusion alters only the fourth section's time, so only its read address goes out.
        calc.pushAddress(23);
        break;
    }
    case 2:
    case 10: {
        // The second delay counts from the end of the first: address 63 feeds the early signal and
        // 8 the lattices and combs, so 8 has to move along whenever 63 does.
        const int a63 = calc.addressReg(17) + calc.samplesOf100us(reverbDelayTenths(calc.effective(2)));
        calc.setAddress(63, a63);
        calc.setAddress(8, a63 + calc.samplesOf100us(reverbDelayTenths(calc.effective(10))));
        pushList(calc, {8, 63}, false);
        break;
    }
    case 3: {
        static constexpr std::uint8_t regs[3] = {46, 45, 47};
        calc.designFilter(1, 1, calc.effective(3), 64 + row.hpfGainOffset, 0, regs);
        break;
    }
    case 4: {
        static constexpr std::uint8_t regs[3] = {49, 48, 50};
        calc.designFilter(1, 0, calc.effective(4), 64, 0, regs);
        break;
    }
    case 11: updateDensity(calc, algorithm); break;
    case 12: {
        // Balance index 0..40 from the 1..127 parameter; equal-power split.
        const int b = std::clamp(calc.effective(12) * 40 / 127, 0, 40);
        // Parameter 64 gives b = 20 and 512 x sqrt(0.5) = 362 for both parts; Room 1 then lifts
        // early to 362 x 300 / 256 = 424. Rows with a gain above 256 can pass 512, hence the cap
        // below.
        const int early = static_cast<int>(std::lround(512.0 * std::sqrt((40 - b) / 40.0))) * row.earlyGain / 256;
        const int late = static_cast<int>(std::lround(512.0 * std::sqrt(b / 40.0)));
        calc.setCode(27, std::min(early, 512));
        calc.setCode(32, std::min(early, 512));
        for (int r : {28, 29, 30, 31, 33, 34, 35, 36})
            calc.setCode(r, late);
        pushList(calc, {27, 32, 28, 29, 30, 31, 33, 34, 35, 36}, true);
        break;
    }
    case 14:
        calc.setCode(51, (calc.effective(14) * 125 / 16) - 500);
        calc.pushCoefficient(51);
        break;
    case CUpCalc::kAll:
        calc.setPushSuspended(true);
        // Index 10 is left out because case 2 sets both delays.
        for (int i : {0, 1, 2, 3, 4, 11, 12, 14})
            reverbUpdateParameter(calc, algorithm, i);
        calc.setPushSuspended(false);
        break;
    default: break;
    }
}

namespace {

// Karaoke's place in the ring: the delay line of the reverb families
// (18427 on, up to 200 ms long), then the two echo lines, each clear of the
// one before (still inside the ring at 96000 Hz, addresses x 2.18).
constexpr int kKaraokeRow = 3; // section times of Room 1
// The longest delay is 200 ms or 8820 samples, so the delay line ends at 27247, before this start,
// and the left echo ends at 36820, before the right one begins.
constexpr int kKaraokeEchoLeft = 28000;
constexpr int kKaraokeEchoRight = 37000;

} // namespace

// Turns the reverb into an echo: combs 1 and 2 become the left and right echo lines with input at
// full level, while combs 3 and 4 keep zero codes and so write only zeros, which the unused taps
// read. Damping codes 89 and 92 stay 0 from the defaults, so repeats keep their high frequencies.
void karaokeRegisterDefaults(CUpCalc& calc)
{
    reverbRegisterDefaults(calc, kKaraokeRow);
    calc.setAddress(31, kKaraokeEchoLeft);
    calc.setAddress(33, kKaraokeEchoRight);
    calc.setAddress(8, calc.addressReg(17) + 1);
    calc.setAddress(63, calc.addressReg(17) + 1);
    // The left and right outputs read the echo lines just after their
    // writes; the other six taps and combs 3 and 4 stay on silent lines.
    calc.setAddress(0, kKaraokeEchoLeft + 1);
    calc.setAddress(5, kKaraokeEchoRight + 1);
    const int silent = calc.addressReg(34) + 1;
    for (int r : {1, 2, 3, 4, 6, 7, 30})
        calc.setAddress(r, silent);
    calc.setAddress(32, calc.addressReg(35) + 1);
    calc.setCode(91, 512);
    calc.setCode(94, 512);
    calc.setCode(27, 0);
    calc.setCode(32, 0);
}

void karaokeUpdateParameter(CUpCalc& calc, int index)
{
    switch (index) {
    case 0: {
        // Three taps at the same delay: the delay line and both echo lines.
        const int d = std::max(1, calc.samplesOf100us(reverbDelayTenths(calc.effective(0))));
        // With delay d the first echo comes out of the delay line, and the echo loops add the
        // repeats at about 2d, 3d and so on. The minimum of one sample keeps a read off its own
        // write position.
        calc.setAddress(8, calc.addressReg(17) + d);
        calc.setAddress(12, calc.addressReg(31) + d);
        calc.setAddress(28, calc.addressReg(33) + d);
        pushList(calc, {8, 12, 28}, false);
        break;
    }
    case 1: {
        // 64 gives 0 and 127 gives 7875 / 32 = 246, about 0.48 of unity, so each repeat loses at
        // least half its level.
        const int code = (calc.effective(1) * 125 - 8000) / 32;
        calc.setCode(90, code);
        calc.setCode(93, code);
        pushList(calc, {90, 93}, true);
        break;
    }
    case 2: {
        static constexpr std::uint8_t regs[3] = {46, 45, 47};
        calc.designFilter(1, 1, calc.effective(2), 64, 0, regs);
        break;
    }
    case 3: {
        static constexpr std::uint8_t regs[3] = {49, 48, 50};
        calc.designFilter(1, 0, calc.effective(3), 64, 0, regs);
        break;
    }
    case 10:
        reverbDensity(calc, kKaraokeRow, calc.effective(10), false);
        // reverbDensity pushes coefficients only, so the four read addresses it has set go out
        // here.
        pushList(calc, {11, 13, 18, 23}, false);
        break;
    case CUpCalc::kAll:
        for (int i : {0, 1, 2, 3, 10})
            karaokeUpdateParameter(calc, i);
        break;
    default: break;
    }
}

void ReverbNetwork::setCoefficient(int reg, float value)
{
    if (reg >= 27 && reg < 104)
        m_c[reg] = value;
}

void ReverbNetwork::setDelay(int reg, int samples, float rateFactor)
{
    switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 11: case 12: case 13: case 16: case 17: case 18: case 21: case 23: case 24:
    case 28: case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 63:
        m_a[reg] = static_cast<int>(static_cast<float>(samples) * rateFactor);
        break;
    default: break;
    }
}

// Wipes the sound but keeps codes, addresses and write position, so the network can go on with the
// same settings.
void ReverbNetwork::clear()
{
    if (m_ring)
        std::fill(m_ring, m_ring + kRingMask + 1, 0.0f);
    m_filter1.clear();
    m_filter2.clear();
    std::fill(std::begin(m_s), std::end(m_s), 0.0f);
}

// Must run before network, which takes its mono input from out.left. Scaling by zero clears the
// right channel. The filter registers run b1, b0, a1 from 45 and again from 48.
void ReverbNetwork::inputStage(EffectPair in, EffectPair out, int frames)
{
    mixScaled(in.left, 0.5f, in.right, 0.5f, out.left, frames);
    scaleBuffer(in.right, 0.0f, out.right, frames);
    m_filter1.b0 = m_c[46];
    m_filter1.b1 = m_c[45];
    m_filter1.a1 = m_c[47];
    m_filter2.b0 = m_c[49];
    m_filter2.b1 = m_c[48];
    m_filter2.a1 = m_c[50];
    m_filter1.process(out.left, out.left, frames);
    m_filter2.process(out.left, out.left, frames);
}

void ReverbNetwork::network(EffectPair out, int frames)
{
    float* const ring = m_ring;
    const int* a = m_a;
    const float* c = m_c;
    int w = m_w;
    // w is captured by reference, so the same offsets follow the write position as it steps down
    // each frame.
    const auto at = [ring, &w](int k) -> float& { return ring[(w + k) & kRingMask]; };
    for (int i = 0; i < frames; ++i) {
        const float x = out.left[i];
        const float b = at(a[8]);
        // The feedback comes from the later read at 8, so the repeat time is both delays together.
        at(a[17]) = b * c[51] + x;
        const float d = at(a[11]);
        at(a[16]) = d * c[41] + b * c[42];
        const float d2 = d * c[43] + b * c[44];
        const float f = at(a[13]);
        at(a[21]) = f * c[56] + d2 * c[57];
        const float f2 = f * c[58] + d2 * c[59];
        float h = at(a[12]);
        // m_s holds the comb output of the frame before; adding both with equal codes forms the
        // low-pass that damps the loop.
        at(a[31]) = h * c[90] + f2 * c[91] + m_s[0] * c[89];
        m_s[0] = h;
        h = at(a[28]);
        at(a[33]) = h * c[93] + f2 * c[94] + m_s[1] * c[92];
        m_s[1] = h;
        h = at(a[30]);
        at(a[34]) = h * c[99] + f2 * c[100] + m_s[2] * c[98];
        m_s[2] = h;
        h = at(a[32]);
        at(a[35]) = h * c[102] + f2 * c[103] + m_s[3] * c[101];
        m_s[3] = h;
        // The early signal comes straight from the delay line, past lattices and combs, with its
        // own gains in 27 and 32.
        const float e = at(a[63]);
        const float l = (at(a[0]) + at(a[1]) + at(a[2]) + at(a[3])) * c[28] + e * c[27];
        const float u = at(a[18]);
        at(a[24]) = u * c[69] + l * c[70];
        out.left[i] = u * c[71] + l * c[72];
        const float r = (at(a[4]) + at(a[5]) + at(a[6]) + at(a[7])) * c[33] + e * c[32];
        const float y = at(a[23]);
        at(a[29]) = y * c[81] + r * c[82];
        out.right[i] = y * c[83] + r * c[84];
        w = (w - 1) & kRingMask;
    }
    m_w = w;
}

// Tells whether the network still has sound to deliver. Input or output at the threshold restarts
// the count; after that both must stay quiet for at least as many frames as the ring holds, so
// that the longest delay has had time to come out.
bool ReverbNetwork::stillSounding(EffectPair in, EffectPair out, int frames)
{
    if (peakReaches(in, kSignalThreshold, frames) || peakReaches(out, kSignalThreshold, frames)) {
        m_silence = 0;
        return true;
    }
    if (m_silence > kRingMask)
        return false;
    m_silence += frames;
    return true;
}

} // namespace tess::kvsyn::kveff::tavom1
