/*
 * Turns one element's voice data, the part's parameters and its controllers into values for a
 * renderer channel record: level, three envelopes, an LFO and a filter. decodeSections unpacks the
 * wave entry first; the drivers then read the result through their element pointer, which must be
 * set before any other call. The start methods fill the record directly, while the update and
 * release methods send setter commands for a note that already sounds. Many rates are kept as a
 * pair, with slot 0 holding the base from voice, key and velocity and slot 1 the value after the
 * part's parameters. copyFrom repeats a driver for another element's record, and takeOver lets a
 * new element continue the envelope of a sounding one.
 */
#include "synth/drivers/ElementDrivers.h"

#include "synth/SvtgTimeTables.h"
#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/DriverTables.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

using namespace layout;

namespace {

int clampI(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Reads the low six bits as two's complement and ignores the rest: 0x1F gives 31, 0x20 gives -32
// and 0x3F gives -1.
int signed6(int b) { return (b & 0x20) ? (b & 0x3F) - 64 : b & 0x3F; }
// The same for seven bits: 0x3F gives 63, 0x40 gives -64 and 0x7F gives -1.
int signed7(int b) { return (b & 0x40) ? (b & 0x7F) - 128 : b & 0x7F; }

// Stage of an envelope for a take-over: 0 before the key
// phase starts, else the renderer's phase plus 1 (phase 6 and past read 0).
int envelopeStage(const RecordStatus& st, int phase)
{
    if (st.keyPhase == 0)
        return 0;
    // Phase 5 becomes stage 6, which the takeOver methods answer with a plain start because
    // nothing is left to continue. Phase 6 would become 7 and folds back to 0.
    const int s = phase + 1;
    return s >= 7 ? 0 : s;
}

// Takes a pitch or filter envelope over at stage s (0 to 5) of the other
// element: the levels already passed hold the other's current value and
// their rates jump. Answers the stage flags; stage 2 differs per kind.
std::uint8_t takeOverEnvelope(VtgEgBlock& eg, const VtgEgBlock& from, int s, int liveTime,
                              std::int16_t current, std::uint8_t stageTwoFlags)
{
    // The callers have already copied the old block into eg, so each case rewrites just the part
    // that has been passed. Rates and levels still ahead stay as the old note had them.
    switch (s) {
    case 0: return 0;
    case 1:
        // Only the rest of the delay is waited out: a delay of 300 with 120 already elapsed leaves
        // 180, and an overrun gives 0.
        eg.delay = static_cast<std::int16_t>(clampI(from.delay - liveTime, 0, 2000));
        return 0;
    case 2:
        // The first ramp is under way, so it restarts from the value reached and still heads for
        // the old level1 at the old rate1.
        eg.level0 = current;
        eg.delay = 0;
        return stageTwoFlags;
    case 3:
        eg.level0 = eg.level1 = current;
        eg.delay = 0;
        eg.rate1 = 127;
        // Bit 7 makes the attackUpdate methods return early. Without it a later change of the
        // Attack parameter would replace the jump rate of 127 with an ordinary one.
        return 0x80;
    case 4:
        eg.level0 = eg.level1 = eg.level2 = current;
        eg.delay = 0;
        eg.rate1 = eg.rate2 = 127;
        return 0x80;
    default:
        eg.level0 = eg.level1 = eg.level2 = eg.level3 = current;
        eg.delay = 0;
        eg.rate1 = eg.rate2 = eg.rate3 = 127;
        // Bit 5 is added because rate3 jumps here too; DRV_CEG::decay2Update tests it before it
        // sends a new rate3.
        return 0xA0;
    }
}
std::int16_t i16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }

// Rate limits by k = p - 64 (k 1 to 63 used; entry 0 never reached).
constexpr std::uint8_t kAttackLimit[64] = {
    127, 88, 81, 76, 72, 69, 66, 63, 60, 58, 56, 53, 51, 49, 47, 45, 43, 42, 40, 39, 37, 36,
    34,  33, 32, 31, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 20, 19, 18, 17, 16, 16, 15, 14,
    13,  13, 12, 11, 11, 10, 9,  9,  9,  9,  8,  7,  7,  6,  5,  5,  4,  4,  3,  3};
constexpr std::uint8_t kReleaseLimit[64] = {
    127, 90, 89, 87, 85, 83, 82, 80, 79, 77, 76, 75, 74, 73, 72, 72, 71, 69, 67, 66, 65, 64,
    63,  61, 60, 59, 57, 57, 56, 54, 53, 52, 51, 50, 49, 48, 48, 46, 45, 44, 43, 42, 41, 41,
    40,  39, 38, 37, 36, 36, 35, 34, 33, 33, 32, 32, 31, 30, 29, 28, 27, 27, 26, 26};
constexpr std::uint8_t kGsAttackLimit[64] = {
    127, 84, 77, 72, 68, 66, 62, 58, 56, 54, 52, 50, 48, 46, 46, 44, 44, 42, 42, 40, 40, 38,
    36,  34, 34, 34, 32, 30, 30, 28, 28, 26, 26, 26, 24, 24, 24, 22, 22, 20, 20, 18, 18, 18,
    16,  16, 16, 14, 14, 12, 12, 12, 10, 10, 8,  8,  6,  6,  6,  4,  4,  4,  2,  2};
// Falling release curve; 2 from entry 88 on, 0 at entry 111.
constexpr std::uint8_t kGsReleaseHead[88] = {
    92, 92, 90, 88, 88, 85, 83, 82, 82, 82, 80, 75, 74, 73, 72, 70, 68, 68, 66, 66, 66, 64,
    64, 62, 62, 60, 60, 58, 58, 56, 56, 54, 54, 52, 52, 50, 50, 50, 48, 48, 46, 46, 44, 44,
    42, 42, 40, 40, 40, 38, 36, 36, 34, 34, 34, 32, 32, 30, 28, 28, 28, 26, 26, 24, 24, 22,
    22, 20, 20, 18, 18, 18, 16, 16, 14, 14, 12, 12, 10, 10, 8,  8,  6,  6,  4,  4,  2,  2};
// First entries of the release-curve row by program; the rest start mid-curve.
constexpr std::uint8_t kGsReleaseRowHead[16] = {21, 20, 23, 24, 18, 15, 14, 10, 34, 47, 36, 30, 29, 39, 46, 32};
constexpr int kGsReleaseRowDefault = 24;
constexpr std::uint8_t kPegRateLimit[65] = {
    127, 49, 43, 41, 38, 36, 35, 33, 33, 32, 31, 30, 29, 28, 28, 27, 27, 26, 26, 25, 25, 25,
    24,  24, 24, 24, 24, 24, 24, 23, 23, 23, 23, 22, 22, 22, 22, 21, 21, 21, 21, 20, 20, 19,
    19,  18, 18, 17, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  6,  5,  4,  2,  1,  0,  0};

// Entry 0 belongs to parameter 25 and the last entry to 63. fegRateLimit handles the values below
// and at 64 itself.
constexpr std::uint8_t kFegLow[39] = {96, 90, 86, 83, 81, 79, 77, 75, 74, 73, 72, 72, 70, 69, 67, 66, 65, 64, 62, 61,
                                      60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 49, 48, 47, 46, 46, 45, 44};
constexpr std::uint8_t kFegHigh[63] = {110, 103, 98, 93, 90, 87, 84, 82, 80, 78, 76, 75, 73, 73, 72, 70, 68, 67, 65, 64, 63,
                                       61,  60,  59, 58, 57, 56, 55, 54, 52, 51, 51, 51, 51, 51, 51, 50, 50, 49, 49, 48, 48,
                                       47,  46,  45, 44, 43, 43, 42, 41, 40, 40, 39, 37, 36, 34, 32, 30, 27, 24, 20, 15, 9};
constexpr std::uint8_t kGsFegLow[39] = {91, 88, 83, 82, 81, 80, 79, 77, 75, 74, 73, 72, 72, 70, 68, 67, 66, 64, 63, 61,
                                        59, 57, 55, 53, 50, 49, 48, 46, 45, 44, 43, 43, 43, 42, 42, 41, 41, 40, 40};
constexpr std::uint8_t kGsFegHigh[63] = {91, 88, 83, 82, 81, 80, 79, 78, 77, 76, 75, 74, 74, 73, 72, 72, 70, 68, 67, 66, 64,
                                         63, 61, 60, 59, 57, 56, 55, 53, 51, 50, 49, 48, 46, 45, 44, 43, 43, 43, 42, 42, 41,
                                         41, 40, 40, 39, 38, 38, 37, 36, 35, 34, 33, 32, 31, 30, 28, 26, 24, 22, 18, 14, 6};

// Scans upward from rate 0 and answers the first rate whose attack time fits into the given number
// of samples. When none fits the answer is 127; takeOver caps the result at 112 afterwards.
int firstAttackRateAtMost(double samples)
{
    for (int i = 0; i < 128; ++i)
        if (svtg::attackTimeSamples(i) <= samples)
            return i;
    return 127;
}

} // namespace

// Bytes up to 126 stand for themselves, 127 is raised to 128 so that a full curve reaches full
// scale, and 128 to 255 become -128 to -1. For example, 200 gives -56.
int signedCurve(std::uint8_t b) { return b <= 126 ? b : (b == 127 ? 128 : b - 256); }
int centredParameter(int p) { return centred(p); }
// A missing curve counts as 0, so callers can add the result without testing the pointer. The
// index is clamped because callers pass velocity - 1, which is -1 for velocity 0.
int curveAt(const std::uint8_t* curve, int index) { return curve ? signedCurve(curve[clampI(index, 0, 127)]) : 0; }
std::uint16_t levelAttenuationEntry(int scaled) { return static_cast<std::uint16_t>(levelAttenuation(scaled)); }
int attackLimit(int k) { return kAttackLimit[clampI(k, 0, 63)]; }
int releaseLimit(int k) { return kReleaseLimit[clampI(k, 0, 63)]; }
int gsAttackLimit(int k) { return kGsAttackLimit[clampI(k, 0, 63)]; }
int gsReleaseCurve(int i)
{
    // The index is a row start plus the parameter's distance above 64. The largest row start is
    // 47, so a parameter of 127 reaches 47 + 63 = 110 and stays just short of the closing 0.
    i = clampI(i, 0, 111);
    return i < 88 ? kGsReleaseHead[i] : (i < 111 ? 2 : 0);
}
// A larger row start enters the falling curve further along, so the same Release parameter gives a
// lower limit. Programs outside 0 to 15 share the default start.
int gsReleaseRow(int program) { return program >= 0 && program < 16 ? kGsReleaseRowHead[program] : kGsReleaseRowDefault; }
int pegRateLimit(int index) { return kPegRateLimit[clampI(index, 0, 64)]; }
namespace {
constexpr std::uint8_t kDelayTail[66] = {
    7,   7,   7,   8,   8,   9,   9,   10,  10,  11,  11,  12,  12,  13,  14,  14,  15,  16,  17,
    18,  18,  20,  21,  22,  23,  24,  25,  27,  28,  30,  32,  33,  35,  37,  39,  42,  44,  47,
    49,  52,  55,  59,  62,  66,  69,  74,  78,  83,  88,  93,  98,  104, 111, 117, 124, 132, 140,
    149, 158, 168, 178, 189, 201, 213, 227, 241};
// Limits for parameters 118 to 127, kept apart from the tail because they no longer fit into a
// byte.
constexpr std::uint16_t kDelayTop[10] = {256, 272, 290, 308, 327, 348, 371, 394, 420, 447};
} // namespace

int lfoSpeedRate(int speed)
{
    const int v = clampI(speed, 2, 93);
    // 3.125 v and 200 + 28.125 (v - 64), halves going up: in 1/8 steps.
    const int eighths = v <= 64 ? 25 * v : 1600 + 225 * (v - 64);
    // Adding 4 before the division rounds to the nearest whole rate. Speed 2 gives (50 + 4) / 8 =
    // 6 and speed 93 gives (8125 + 4) / 8 = 1016, the same ends that computeRate clamps to.
    return (eighths + 4) / 8;
}

int lfoDelayLimit(int p)
{
    p = clampI(p, 0, 127);
    if (p < 16) return 1;
    if (p < 30) return 2;
    if (p < 38) return 3;
    if (p < 44) return 4;
    if (p < 48) return 5;
    if (p < 52) return 6;
    // The 66 tail entries serve parameters 52 to 117, so the bounds in these tests and the table
    // sizes must change together.
    if (p < 118) return kDelayTail[p - 52];
    return kDelayTop[p - 118];
}

int lfoRateLimit(int p)
{
    // Fixed points of the table; straight lines between them.
    static constexpr int kAt[][2] = {{0, 15},  {1, 20},  {2, 25},  {3, 30},   {4, 35},  {5, 40},  {6, 46},
                                     {7, 51},  {8, 57},  {9, 63},  {64, 455}, {95, 715}, {127, 1000}};
    p = clampI(p, 0, 127);
    // Finds the first fixed point at or above p and interpolates from the one before it, with the
    // division truncating. For p = 80 that is 455 + 260 * 16 / 31 = 589.
    for (std::size_t i = 1; i < std::size(kAt); ++i)
        if (p <= kAt[i][0])
            return kAt[i - 1][1] + (kAt[i][1] - kAt[i - 1][1]) * (p - kAt[i - 1][0]) / (kAt[i][0] - kAt[i - 1][0]);
    return 1000;
}

int fegRateLimit(int p)
{
    p = clampI(p, 0, 127);
    // The tables leave out 64, where limitStep changes nothing. Parameter 25 reads kFegLow[0], 63
    // reads kFegLow[38], 65 reads kFegHigh[0] and 127 reads kFegHigh[62].
    return p <= 24 ? 119 : (p < 64 ? kFegLow[p - 25] : (p == 64 ? 64 : kFegHigh[p - 65]));
}
int gsFegRateLimit(int p)
{
    p = clampI(p, 0, 127);
    // Up to parameter 24 the limit is 127, the top of the rate range. gsLimit uses it as a floor
    // there, so such a parameter forces the fastest rate.
    return p <= 24 ? 127 : (p < 64 ? kGsFegLow[p - 25] : (p == 64 ? 64 : kGsFegHigh[p - 65]));
}

void decodeSections(const PVD_C& bank, const ElementChoice& choice, ElementSections& s)
{
    // Everything is reset first, so fields that a shorter entry does not carry keep the struct's
    // defaults and nothing of a previous wave survives.
    s = ElementSections{};
    // The choice must already name a wave entry, since w is read below without a test.
    const std::uint8_t* w = choice.waveEntry;
    // The stride tells how long an entry is and so how much of it may be read. Reading a section
    // that the stride does not cover would run into the bytes of the next entry.
    if (choice.groupStride >= kWaveEntryWithSections) {
        s.present = true;
        const std::uint8_t* r = w + kSAmpRates;
        s.attack = r[0] & 0x7F;
        s.decay1 = r[1] & 0x7F;
        s.decay2 = r[2] & 0x7F;
        s.rate4 = r[3] & 0x7F;
        s.releaseUp = r[4] & 0x7F;
        s.releaseDown = r[5] & 0x7F;
        s.initialLevel = w[kSAmpLevels];
        s.level1 = w[kSAmpLevels + 1];
        s.level2 = w[kSAmpLevels + 2];
        s.level3 = w[kSAmpLevels + 3];
        for (int c = 0; c < AmpCurveCount; ++c) {
            const std::uint16_t n = u16(w + kSAmpCurves + 2 * c);
            // Curve number 0xFFFF means no curve. The null pointer it leaves makes curveAt answer
            // 0, so the matching term drops out of the sums.
            s.ampCurve[c] = n == 0xFFFF ? nullptr : bank.curve(n);
        }
        s.depthA = w[kSAmpDepths];
        s.depthB = w[kSAmpDepths + 1];
        s.depthC = w[kSAmpDepths + 2];
        s.depthD = w[kSAmpDepths + 3];
        s.depthE = w[kSAmpDepths + 4];
        s.envelopeMode = w[kSEnvelopeMode] & 0x0F;
        s.pegCentre = w[kSPegCentre] & 0x7F;
        s.pegScale = w[kSPegScale];
        // Eleven bits allow times up to 2047, but DRV_PEG::start uses at most 1000.
        s.pegTime = u16(w + kSPegTime) & 0x7FF;
        s.pegAttack = w[kSPegRates] & 0x7F;
        s.pegDecay1 = w[kSPegRates + 1] & 0x7F;
        s.pegDecay2 = w[kSPegRates + 2] & 0x7F;
        s.pegRelease = w[kSPegRates + 3] & 0x7F;
        s.pegInitial = i16(w + kSPegDepths);
        for (int k = 0; k < 3; ++k)
            s.pegLevel[k] = i16(w + kSPegDepths + 2 + 2 * k);
        s.pegReleaseDepth = i16(w + kSPegDepths + 8);
        const std::uint16_t vc = u16(w + kSPegVelocityCurve);
        s.pegVelocityCurve = vc == 0xFFFF ? nullptr : bank.curve(vc);
        // Depth nibbles are stored one too low: the drivers use (n + 1) / 16 or a similar
        // fraction, so 0 still has a small effect and 15 is full depth.
        s.pegDepthNibble = w[kSPegDepthNibble] & 0x0F;
        s.pegKeyFactor = signed6(w[kSPegKeyFactor]);
        s.pegVelocityFactor = signed6(w[kSPegVelocityFactor]);
        s.coarse = signed7(w[kSPitchCoarse]);
        s.fine = signed7(w[kSPitchFine]);
        const std::uint16_t kc = u16(w + kSKeyPitchCurve);
        s.keyPitchCurve = kc == 0xFFFF ? nullptr : bank.curve(kc);
        s.elementFine = signed7(w[kSElementFine]);
        s.voiceLevel = w[kSVoiceLevel];
        if (choice.groupStride >= kWaveEntryWithFilterSection) {
            s.fegScale = w[kSFegScale];
            s.fegTime = u16(w + kSFegTime) & 0x7FF;
            s.fegAttack = w[kSFegRates] & 0x7F;
            s.fegDecay1 = w[kSFegRates + 1] & 0x7F;
            s.fegDecay2 = w[kSFegRates + 2] & 0x7F;
            s.fegReleaseUp = w[kSFegRates + 3] & 0x7F;
            s.fegReleaseDown = w[kSFegRates + 4] & 0x7F;
            s.fegInitial = i16(w + kSFegDepths);
            for (int k = 0; k < 3; ++k)
                s.fegLevel[k] = i16(w + kSFegDepths + 2 + 2 * k);
            s.fegReleaseDepthUp = i16(w + kSFegDepths + 8);
            s.fegReleaseDepthDown = i16(w + kSFegDepths + 10);
            // The pointers stand in the order of the five curve numbers in the entry. Reordering
            // this list would attach curves to the wrong fields.
            const std::uint8_t** curves[5] = {&s.fegKeyCurve, &s.fegDepthVelocityCurve, &s.fegTimeVelocityCurve,
                                              &s.fegAttackVelocityCurve, &s.fegRateVelocityCurve};
            for (int c = 0; c < 5; ++c) {
                const std::uint16_t n = u16(w + kSFegCurves + 2 * c);
                *curves[c] = n == 0xFFFF ? nullptr : bank.curve(n);
            }
            const std::uint8_t* d = w + kSFegDepthBytes;
            // Two depths share a byte: 0x3F gives a key depth of 3, applied as 4/16, and a
            // velocity depth of 15, applied as 16/16.
            s.fegKeyDepth = d[0] >> 4;
            s.fegDepthVelocityDepth = d[0] & 15;
            s.fegTimeVelocityDepth = d[1] >> 4;
            s.fegAttackVelocityDepth = d[1] & 15;
            s.fegRateVelocityDepth = d[2] >> 4;
            s.lfoPresent = true;
            s.lfoWave = w[kSLfoWave] & 0x0F;
            s.lfoKeySync = (w[kSLfoWave] >> 6) & 1;
            s.lfoSpeed = w[kSLfoSpeed];
            s.lfoPhase = w[kSLfoPhase];
            s.lfoAmpDepth = w[kSLfoAmpDepth] > 128 ? 128 : w[kSLfoAmpDepth];
            const int pitch = static_cast<std::int8_t>(w[kSLfoPitchDepth]);
            s.lfoPitchDepth = pitch < 0 ? 0 : pitch; // negative counts as none
            const int filter = u16(w + kSLfoFilterDepth);
            s.lfoFilterDepth = filter > 4800 ? 4800 : filter;
            // Kept whole, because DRV_LFO::start takes the delay from the low 11 bits and three
            // fade switches from bits 13 to 15.
            s.lfoDelayField = u16(w + kSLfoDelay);
            s.lfoFade = u16(w + kSLfoFade) & 0x7FF;
            s.lfoFlags = w[kSLfoFlags];
        }
        if (choice.groupStride >= kWaveEntryWithFilter) {
            s.filterPresent = true;
            s.filterSetup = w[kSFltSetup] & 1;
            const auto curveOf = [&bank, w](int at) {
                const std::uint16_t n = u16(w + at);
                return n == 0xFFFF ? nullptr : bank.curve(n);
            };
            s.keyFollowCurve = curveOf(kSFltKeyFollowCurve);
            s.keyFollowDepth = w[kSFltKeyFollowDepth] >> 4;
            s.filterType = w[kSFltType];
            s.filterCutoff = u16(w + kSFltCutoff);
            s.filterResonance = w[kSFltResonance];
            s.filterGain = w[kSFltGain];
            const int slope = w[kSFltSlope] & 7;
            // Three-bit two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
            s.filterSlope = slope >= 4 ? slope - 8 : slope;
            const int shaping = u16(w + kSFltShaping) & 0x1FF;
            // Nine-bit two's complement: 255 stays 255, 256 becomes -256 and 511 becomes -1.
            // DRV_FILTER::start narrows it further, to -255 to 48.
            s.filterShaping = shaping >= 256 ? shaping - 512 : shaping;
            s.cutoffKeyCurve = curveOf(kSFltCurves);
            s.cutoffVelocityCurve = curveOf(kSFltCurves + 2);
            s.secondCutoffVelocityCurve = curveOf(kSFltCurves + 4);
            s.resonanceVelocityCurve = curveOf(kSFltCurves + 6);
            s.cutoffKeyDepth = w[kSFltDepths] >> 4;
            s.cutoffVelocityDepth = w[kSFltDepths] & 15;
            s.secondVelocityDepth = w[kSFltDepths + 1] >> 4;
            s.resonanceVelocityDepth = w[kSFltDepths + 1] & 15;
        }
        return;
    }
    // Entries without sections: the entry's own envelope, attack 127 skipping
    // the attack, the modulation envelope as pitch-envelope levels.
    s.attack = w[kWAttack] >= 127 ? 128 : w[kWAttack];
    s.decay1 = w[kWDecay1];
    s.decay2 = w[kWDecay2];
    // With both rates equal, interpolatedRelease gives the same rate at every pedal position.
    s.releaseUp = s.releaseDown = w[kWRelease];
    s.initialLevel = 255;
    s.level1 = 0;
    s.level2 = w[kWLevel1];
    s.level3 = w[kWLevel2];
    // Bit 0 of the flags enables the filter half of the modulation envelope and bit 1 the pitch
    // half below. A half that is off leaves its levels at the defaults set by the reset.
    if (choice.groupStride >= kWaveEntryWithEnvelopes && (w[kWModFlags] & 1)) {
        const int depth = i16(w + kWModFilterDepth);
        s.fegLevel[0] = depth;
        // The sustain is a percentage of the depth: 1200 at 50 gives 600. Levels 1 and 2 of the
        // array are equal, so the second decay covers no distance and its rate of 127 changes
        // nothing audible.
        s.fegLevel[1] = s.fegLevel[2] = depth * w[kWModSustain] / 100;
        s.fegAttack = w[kWModFilterRates];
        s.fegDecay1 = w[kWModFilterRates + 1];
        s.fegDecay2 = 127;
        s.fegReleaseUp = s.fegReleaseDown = w[kWModFilterRates + 2];
    }
    if (choice.groupStride >= kWaveEntryWithEnvelopes && (w[kWModFlags] & 2)) {
        const int depth = i16(w + kWModPitchDepth);
        s.pegLevel[0] = depth;
        s.pegLevel[1] = s.pegLevel[2] = depth * w[kWModSustain] / 100;
        s.pegAttack = w[kWModPitchRates];
        s.pegDecay1 = w[kWModPitchRates + 1];
        s.pegDecay2 = 127;
        s.pegRelease = w[kWModPitchRates + 2];
    }
}

// ---- DRV_AMP ---------------------------------------------------------------

void DRV_AMP::init(ElementDriverSet* element)
{
    m_element = element;
    m_priorityWeight = 0;
}

std::int32_t DRV_AMP::computeBase()
{
    const ElementSections& s = m_element->sections();
    const int key = m_element->scalingKey();
    const int vel = m_element->velocity() - 1;
    std::int32_t level = m_element->waveLevel() + s.voiceLevel;
    std::int32_t v = 0;
    if (s.present) {
        // Level counts attenuation, so a positive curve value is subtracted and makes the note
        // louder: 32 with a depth nibble of 3 takes off 32 * 4 / 8 = 16 steps.
        if (const int b = curveAt(s.ampCurve[LevelByKey], key))
            level -= b * ((s.depthA >> 4) + 1) / 8;
        if (const int b = curveAt(s.ampCurve[LevelByVelocity], vel))
            v = -((s.depthB >> 4) + 1) * b / 8;
    } else {
        // Our converter's voices: the 40 log10 velocity law.
        v = levelAttenuation(m_element->velocity() >= 127 ? 255 : 2 * m_element->velocity());
    }
    level += v;
    if (m_element->part()->get(138) >= 64) {
        const int g = -((s.depthD >> 4) + 1) * curveAt(s.ampCurve[SecondKey], key) / 8;
        const int h = -((s.depthB & 15) + 1) * curveAt(s.ampCurve[SecondVelocity], vel) / 8;
        const int c = centred(m_element->part()->get(173));
        // The second pair of curves is scaled by 1 + c / 64. With g + h = 20 and c = 32 the level
        // grows by 20 + 10 = 30 steps, while a c of -64 would cancel the pair.
        level += g + h + (g + h) * c / 64;
        // Only h is added here, since g depends on the key and not on the velocity.
        v += h + h * c / 64;
    }
    // Held time: the start value through the held-time table picks the byte.
    if (const int b = curveAt(s.ampCurve[HeldTime], heldTimeIndex(m_element->startValue())))
        level += -((s.depthE >> 4) + 1) * b / 8;
    m_velocityPart = v;
    return level;
}

std::int32_t DRV_AMP::levelFromBase(int mixerMode) const
{
    const std::uint8_t* voice = m_element->voiceRecord();
    const std::uint8_t* el = m_element->choice().element;
    // The key and velocity share was fixed in m_baseLevel at the start. The remaining terms are
    // read again on each call, which is how update follows a new volume offset or drum level. A
    // missing voice or element record counts as 0.
    std::int32_t level = m_baseLevel + (voice ? voice[kVLevel] : 0) + (el ? el[kELevel] : 0) + m_element->volumeOffset();
    if (m_element->drum()) {
        const int d = m_element->drumParam(2);
        level += levelAttenuation(d >= 127 ? 255 : 2 * d);
    }
    if ((mixerMode == 2 || mixerMode == 3) && voice)
        level += static_cast<std::int8_t>(voice[kVModeLevel]);
    return static_cast<std::int16_t>(level);
}

std::int32_t DRV_AMP::controllerOffset(std::int32_t level, int, bool atStart) const
{
    // The unnamed argument is the mixer mode, which the override in DRV_AMP_NTRL needs. The query
    // is made for the received key, not for the note that sets the pitch.
    return level + m_element->part()->modulation().query(atStart ? 255 : 0, m_element->receivedKey());
}

void DRV_AMP::start(int mixerMode)
{
    m_baseLevel = computeBase();
    // The level is clamped once before the controllers are added and once after. A sum of 270
    // therefore counts as 255 first, and an offset of -20 brings it to 235.
    m_level = clampI(controllerOffset(clampI(levelFromBase(mixerMode), 0, 255), mixerMode, true), 0, 255);
    _VTG_CHNL& r = m_element->record();
    r.level = static_cast<std::int16_t>(m_level);
    r.levelRampRate = 80;
}

void DRV_AMP::copyFrom(const DRV_AMP& other)
{
    m_baseLevel = other.m_baseLevel;
    m_level = other.m_level;
    m_velocityPart = other.m_velocityPart;
    // The copy goes into this element's own record, so the element must be bound to its channel
    // before the call.
    m_element->record().level = static_cast<std::int16_t>(m_level);
    m_element->record().levelRampRate = 80;
}

void DRV_AMP::update(int mixerMode)
{
    const std::int32_t level = clampI(controllerOffset(levelFromBase(mixerMode), mixerMode, false), 0, 255);
    // An unchanged level sends no command, so repeated controller messages that end at the same
    // clamped value do not load the render link.
    if (level == m_level)
        return;
    m_level = level;
    m_element->write(RenderOp::Level, level);
}

void DRV_AMP_NTRL::start(int mixerMode)
{
    DRV_AMP::start(mixerMode);
    const std::uint8_t* el = m_element->choice().element;
    // The base class has just set m_velocityPart afresh, so the element level is added once per
    // start and does not pile up.
    m_velocityPart += el ? el[kELevel] : 0;
    // Priority weight for the pool's scores: the voice's two weight curves,
    // by velocity and by key, each only when present; 8 bits, capped.
    int weight = 0;
    if (const std::uint8_t* voice = m_element->voiceRecord()) {
        const PVD_C& bank = m_element->bank();
        // The voice stores the curve number plus one, so 0 can mean none. The curve bytes are
        // added unsigned, without signedCurve; two of them can reach 510, hence the cap below.
        if (voice[kVWeightVelocityCurve] != 0)
            if (const std::uint8_t* c = bank.curve(voice[kVWeightVelocityCurve] - 1))
                weight += c[clampI(m_element->velocity(), 0, 127)];
        if (voice[kVWeightKeyCurve] != 0)
            if (const std::uint8_t* c = bank.curve(voice[kVWeightKeyCurve] - 1))
                weight += c[clampI(m_element->scalingKey(), 0, 127)];
    }
    m_priorityWeight = weight > 255 ? 255 : weight;
}

void DRV_AMP_NTRL::copyFrom(const DRV_AMP& other)
{
    DRV_AMP::copyFrom(other);
    // Read through the accessor, so copying from a plain DRV_AMP works as well and passes on the
    // weight that init set.
    m_priorityWeight = other.priorityWeight();
}

std::int32_t DRV_AMP_NTRL::controllerOffset(std::int32_t level, int mixerMode, bool atStart) const
{
    // In this case the start and the updates both ask query 252. The choice between 255 and 0 in
    // the base class is bypassed.
    if (mixerMode == 5 && m_element->mixerFlags() >= 0xF0)
        return level + m_element->part()->modulation().query(252, m_element->receivedKey());
    return DRV_AMP::controllerOffset(level, mixerMode, atStart);
}

// ---- DRV_AEG ---------------------------------------------------------------

void DRV_AEG::init(ElementDriverSet* element, std::uint32_t quietTime)
{
    m_element = element;
    m_quietTime = quietTime;
}

int DRV_AEG::attackStep(int x) const
{
    const int p = m_element->part()->get(PART_C::Attack);
    // Values below 64 add without a cap, so the result can pass 127: a rate of 100 at p = 20 gives
    // 144. start reads anything above 127 as a skipped attack.
    if (p < 64)
        return x + (64 - p);
    // Values above 64 set a ceiling and never speed an attack up. A rate that already lies under
    // the limit stays as it is.
    return p > 64 ? (x < attackLimit(p - 64) ? x : attackLimit(p - 64)) : x;
}

int DRV_AEG::decay1Step(int x) const
{
    const int p = m_element->part()->get(PART_C::Attack);
    if (p <= 64 || m_element->drum())
        return x;
    // A long attack also slows the first decay. The ceiling falls from 63 / 2 + 4 = 35 at p = 65
    // to 4 at p = 127.
    const int limit = (128 - p) / 2 + 4;
    return x < limit ? x : limit;
}

int DRV_AEG::decay2Step(int x) const
{
    const int p = m_element->part()->get(PART_C::Decay);
    // Below 64 the rate rises by up to 32; above 64 it falls by up to 63 * 112 / 128 = 55. The
    // result is not clamped here, so callers must do it.
    if (p < 64)
        return x + (64 - p) / 2;
    return p > 64 ? x - (p - 64) * 112 / 128 : x;
}

// A rate of 0 holds the level, and the Decay parameter must not turn that into a decay.
int DRV_AEG::rate4Step(int x) const { return x == 0 ? 0 : decay2Step(x); }

int DRV_AEG::releaseStep(int x) const
{
    const int p = m_element->part()->get(PART_C::Release);
    if (m_element->drum() || p == 64)
        return x;
    // The parameter can raise a rate only as far as 110: a rate of 100 at p = 40 gives 110, not
    // 124. A voice rate already above 110 is left alone.
    if (p < 64)
        return x <= 110 ? (x + (64 - p) > 110 ? 110 : x + (64 - p)) : x;
    return x < releaseLimit(p - 64) ? x : releaseLimit(p - 64);
}

int DRV_AEG::interpolatedRelease(int c) const
{
    const ElementSections& s = m_element->sections();
    const int u = clampI(s.releaseUp, 1, 127);
    const int d = clampI(s.releaseDown, 1, 127);
    if (c <= 0)
        return u;
    if (c >= 127)
        return d;
    // Moves linearly from the pedal-up to the pedal-down rate. With u = 60, d = 20 and c = 64 the
    // result is 60 - 2560 / 127 = 40.
    return u + (d - u) * c / 127;
}

int DRV_AEG::releaseBase() const
{
    const ElementSections& s = m_element->sections();
    const int c = m_element->part()->get(PART_C::Sustain);
    // Envelope mode 3 switches between the two rates at 64, while the other modes blend them over
    // the pedal's travel. The sum below can leave the rate range; computeRelease clamps it.
    const int rate = m_mode == 3 ? clampI(c < 64 ? s.releaseUp : s.releaseDown, 1, 127) : interpolatedRelease(c);
    return rate + m_keyScaling + m_velocity;
}

void DRV_AEG_NTRL::start()
{
    DRV_AEG::start();
    // Tone flag bit 1: attack and decay 1 run to their end after key-off.
    const std::uint8_t* tone = m_element->choice().waveEntry;
    // This has to follow the base class start, whose hold(false) writes aegMode too and would
    // overwrite the 2.
    if (tone && (tone[kWFlags] & 0x02))
        m_element->record().aegMode = 2;
}

int DRV_AEG_NTRL::releaseBase() const
{
    const ElementSections& s = m_element->sections();
    const std::uint8_t* tone = m_element->choice().waveEntry;
    // With bit 1 or bit 3 set, the damper and the pedal have no influence and the pedal-up rate
    // applies.
    if (tone && (tone[kWFlags] & 0x0A))
        return clampI(s.releaseUp, 1, 127) + m_keyScaling + m_velocity;
    // The string's damper as the piano manager keeps it for the received key.
    const VKPC_C& piano = m_element->part()->piano();
    const int d = piano.damper(m_element->receivedKey()).effective;
    // A damper value of 127 takes the pedal-down rate, values between 1 and 126 blend as a pedal
    // position does, and 0 falls through to the pedal recorded in the key.
    if (d >= 127)
        return clampI(s.releaseDown, 1, 127) + m_keyScaling + m_velocity;
    if (d > 0)
        return interpolatedRelease(d) + m_keyScaling + m_velocity;
    // The pedal as the piano key recorded it at its start (0 below 64): the
    // part's value is 0 whenever the string's level is.
    const int v = m_element->key() ? m_element->key()->pianoPedal : 0;
    // A recorded pedal makes the release slightly faster: 64 adds 3 and 127 adds 4. An element
    // without a key counts as pedal up.
    return clampI(s.releaseUp, 1, 127) + m_keyScaling + m_velocity + (v != 0 ? v / 32 + 1 : 0);
}

int DRV_AEG_GS::attackStep(int x) const
{
    const int p = m_element->part()->get(PART_C::Attack);
    if (p < 64)
        return x + (64 - p);
    return p > 64 ? (x < gsAttackLimit(p - 64) ? x : gsAttackLimit(p - 64)) : x;
}

int DRV_AEG_GS::decay1Step(int x) const
{
    const int p = m_element->part()->get(PART_C::Attack);
    if (p <= 64 || m_element->drum())
        return x;
    const int limit = (127 - p) / 2 + 4;
    return x < limit ? x : limit;
}

int DRV_AEG_GS::decay2Step(int x) const
{
    const int p = m_element->part()->get(PART_C::Decay);
    // Rounds differently from the base class for odd parameters: p = 63 adds 32 - 31 = 1 here,
    // where (64 - p) / 2 would add 0.
    if (p < 64)
        return x - p / 2 + 32;
    // 7168 is 64 * 112, so this is the base class's reduction written with a shift: p = 100 takes
    // off 4032 >> 7 = 31.
    return p > 64 ? x - ((p * 112 - 7168) >> 7) : x;
}

int DRV_AEG_GS::releaseStep(int x) const
{
    const int p = m_element->part()->get(PART_C::Release);
    if (p <= 64)
        return DRV_AEG::releaseStep(x);
    if (m_element->drum())
        return x;
    // The program selects where the curve is entered. Program 0 starts at 21, so p = 84 reads
    // entry 41 and caps the rate at 46.
    const int limit = gsReleaseCurve(gsReleaseRow(m_element->part()->get(PART_C::Program)) + p - 64);
    return x < limit ? x : limit;
}

void DRV_AEG::hold(bool live)
{
    const bool pedal = m_element->part()->get(PART_C::Sustain) >= pedalThreshold();
    // Mode 1 sets aegMode regardless of the pedal but never the sustain flag. Mode 2 sets both
    // while the pedal is down, and the other modes leave both at 0.
    const int aegMode = (m_mode == 1 || (m_mode == 2 && pedal)) ? 1 : 0;
    const int sustain = (m_mode == 2 && pedal) ? 1 : 0;
    // A sounding channel is changed through commands; before the start the values go straight into
    // the record.
    if (live) {
        m_element->write(RenderOp::AegMode, aegMode);
        m_element->write(RenderOp::AegSustainFlag, sustain);
        return;
    }
    _VTG_CHNL& r = m_element->record();
    r.aegMode = aegMode;
    r.aegSustainFlag = static_cast<std::uint8_t>(sustain);
}

int DRV_AEG::computeAttack() const
{
    int base = m_attackOffset + m_element->sections().attack;
    if (m_element->drum())
        base += centred(m_element->drumParam(13));
    // The ceiling is 128 and not 127, because start must still recognise a skipped attack. The
    // drum parameter is read on each call, so updates follow it.
    return clampI(base, 0, 128);
}

int DRV_AEG::computeDecay1() const
{
    int base = m_decay1Offset + m_element->sections().decay1;
    if (m_element->drum())
        base += centred(m_element->drumParam(14));
    // The floor is 1 here, unlike the sustain rate, where 0 is a valid value that holds the level.
    return clampI(base, 1, 127);
}

int DRV_AEG::computeDecay2() const
{
    int base = m_decay2Offset + m_element->sections().decay2;
    if (m_element->drum())
        base += centred(m_element->drumParam(15));
    return clampI(base, 1, 127);
}

int DRV_AEG::computeRate4() const
{
    const int r4 = m_element->sections().rate4;
    // A stored 0 stays 0, so key scaling cannot make a held level decay. A nonzero rate can still
    // be scaled down to 0.
    return r4 == 0 ? 0 : clampI(r4 + m_keyScaling + m_velocity, 0, 127);
}

int DRV_AEG::computeRelease() const { return clampI(releaseBase(), 1, 127); }

void DRV_AEG::start()
{
    const ElementSections& s = m_element->sections();
    const int key = m_element->scalingKey();
    const int vel = m_element->velocity() - 1;
    m_stageFlags = 0;
    m_released = false;
    m_mode = s.envelopeMode;
    // hold reads m_mode, so the mode has to be set first.
    hold(false);
    // Curve value times (nibble + 1) / 16: -20 with a nibble of 7 gives -10. These offsets are
    // fixed for the life of the note and reused by the updates.
    m_keyScaling = curveAt(s.ampCurve[EgKeyScaling], key) * ((s.depthA & 15) + 1) / 16;
    m_velocity = curveAt(s.ampCurve[EgVelocity], vel) * ((s.depthC & 15) + 1) / 16;
    m_attackOffset = curveAt(s.ampCurve[AttackByVelocity], vel) * ((s.depthB & 15) + 1) / 16;
    // The first decay has a velocity curve of its own, while the second decay, the sustain rate
    // and the release share m_velocity.
    m_decay1Offset = m_keyScaling + curveAt(s.ampCurve[Decay1ByVelocity], vel) * ((s.depthC >> 4) + 1) / 16;
    m_decay2Offset = m_keyScaling + m_velocity;

    _VTG_CHNL& r = m_element->record();
    m_attack[0] = computeAttack();
    m_attack[1] = attackStep(m_attack[0]);
    // The record gets at most 126. The unclamped value stays in m_attack[1], where the choice of
    // the initial level below needs it.
    r.aegAttackRate = static_cast<std::int16_t>(clampI(m_attack[1], 0, 126));
    m_decay1[0] = computeDecay1();
    m_decay1[1] = clampI(decay1Step(m_decay1[0]), 1, 127);
    r.aegDecay1Rate = static_cast<std::int16_t>(m_decay1[1]);
    m_decay2[0] = computeDecay2();
    m_decay2[1] = clampI(decay2Step(m_decay2[0]), 1, 127);
    r.aegDecay2Rate = static_cast<std::int16_t>(m_decay2[1]);
    m_rate4[0] = computeRate4();
    m_rate4[1] = clampI(rate4Step(m_rate4[0]), 0, 127);
    r.aegSustainRate = static_cast<std::int16_t>(m_rate4[1]);
    m_release[0] = m_release[1] = 0;
    // Written without releaseStep. The Release parameter enters when release() computes the rate
    // again and sends it.
    r.aegReleaseRate = static_cast<std::int16_t>(computeRelease());
    // A skipped attack starts directly at the level the attack would have reached.
    r.aegInitialLevel = static_cast<std::int16_t>(m_attack[1] > 127 ? s.level1 : s.initialLevel);
    r.aegAttackLevel = static_cast<std::int16_t>(s.level1);
    r.aegLevel1 = static_cast<std::int16_t>(s.level2);
    r.aegLevel2 = static_cast<std::int16_t>(s.level3);
    m_rising = s.level1 <= s.level2 && s.level2 <= s.level3;
}

void DRV_AEG::copyFrom(const DRV_AEG& o)
{
    // m_element and m_quietTime are not copied: they belong to this driver's own element and
    // setup.
    m_released = o.m_released;
    m_keyScaling = o.m_keyScaling;
    m_velocity = o.m_velocity;
    m_attackOffset = o.m_attackOffset;
    m_decay1Offset = o.m_decay1Offset;
    m_decay2Offset = o.m_decay2Offset;
    for (int i = 0; i < 2; ++i) {
        m_attack[i] = o.m_attack[i];
        m_decay1[i] = o.m_decay1[i];
        m_decay2[i] = o.m_decay2[i];
        m_rate4[i] = o.m_rate4[i];
        m_release[i] = o.m_release[i];
    }
    m_stageFlags = o.m_stageFlags;
    m_mode = o.m_mode;
    m_rising = o.m_rising;
    // The record values are copied as written, not derived again, so both elements run the same
    // envelope even if a parameter has changed since the other one started.
    const _VTG_CHNL& from = o.m_element->record();
    _VTG_CHNL& r = m_element->record();
    r.aegMode = from.aegMode;
    r.aegSustainFlag = from.aegSustainFlag;
    r.aegAttackRate = from.aegAttackRate;
    r.aegDecay1Rate = from.aegDecay1Rate;
    r.aegDecay2Rate = from.aegDecay2Rate;
    r.aegSustainRate = from.aegSustainRate;
    r.aegReleaseRate = from.aegReleaseRate;
    r.aegInitialLevel = from.aegInitialLevel;
    r.aegAttackLevel = from.aegAttackLevel;
    r.aegLevel1 = from.aegLevel1;
    r.aegLevel2 = from.aegLevel2;
}

int DRV_AEG::stage() const
{
    const RecordStatus& st = m_element->status();
    return envelopeStage(st, st.envelopePhase);
}

bool DRV_AEG::remainingLevelsRise() const
{
    const _VTG_CHNL& r = m_element->record();
    const int levels[3] = {r.aegAttackLevel, r.aegLevel1, r.aegLevel2};
    const int s = stage();
    if (s < 1 || s > 3)
        return false;
    // Checks only the level steps that still lie ahead. With levels 0, 40 and 30 stages 1 and 2
    // answer false, while stage 3 has nothing left to compare and answers true.
    for (int k = s - 1; k < 2; ++k)
        if (levels[k] > levels[k + 1])
            return false;
    return true;
}

std::int32_t DRV_AEG::levelQueryA(bool& out) const
{
    out = m_rising || remainingLevelsRise();
    return m_element->status().envelopeLevel;
}

std::int32_t DRV_AEG::levelQueryB(bool& out) const
{
    // The block status carries neither the time in the phase nor the output level.
    const RecordStatus live = m_element->liveStatus();
    // A voice whose levels never fall qualifies at once. Otherwise the remaining levels must not
    // fall and the current phase must have lasted longer than m_quietTime.
    out = m_rising || (remainingLevelsRise() && m_quietTime < live.envelopeTime);
    return live.outputLevel;
}

void DRV_AEG::takeOver(const ElementDriverSet& other)
{
    const DRV_AEG& o = other.aeg();
    const int s = o.stage();
    if (s >= 6) {
        start();
        return;
    }
    start(); // mode, hold flags and this note's own values first
    const _VTG_CHNL& from = other.record();
    const int current = other.status().envelopeLevel;
    _VTG_CHNL& r = m_element->record();
    // The old note's scaling replaces the one start() just computed, so later decay and release
    // updates continue with the values the sounding envelope was built from.
    m_keyScaling = o.m_keyScaling;
    m_velocity = o.m_velocity;
    m_decay2Offset = o.m_decay2Offset;
    if (s == 0) {
        copyFrom(o);
        m_released = false;
        m_stageFlags = 0;
        // copyFrom brought the hold flags as the old note's start wrote them, so they are derived
        // again from the pedal as it stands now.
        hold(false);
    } else {
        // The new channel fades in from 255 with an attack that leads to the point the old
        // envelope had reached. The phases after that carry on with the old values.
        r.aegInitialLevel = 255;
        // The sustain rate lies ahead or is running in each of the stages handled here, so it is
        // taken over in all of them.
        for (int i = 0; i < 2; ++i)
            m_rate4[i] = o.m_rate4[i];
        r.aegSustainRate = from.aegSustainRate;
        if (s <= 2) {
            // Bit 7 blocks attackUpdate alone; both decays are still to come and remain open to
            // parameter changes.
            m_stageFlags = 0x80;
            m_decay1Offset = o.m_decay1Offset;
            for (int i = 0; i < 2; ++i) {
                m_decay1[i] = o.m_decay1[i];
                m_decay2[i] = o.m_decay2[i];
            }
            r.aegDecay1Rate = from.aegDecay1Rate;
            r.aegDecay2Rate = from.aegDecay2Rate;
            r.aegLevel1 = from.aegLevel1;
            r.aegLevel2 = from.aegLevel2;
            if (s == 1) {
                r.aegAttackLevel = from.aegAttackLevel;
                int h = 112;
                if (from.aegAttackLevel != from.aegInitialLevel) {
                    const int distance = from.aegAttackLevel > current ? from.aegAttackLevel - current
                                                                       : current - from.aegAttackLevel;
                    // Scales the old rate's full attack time by the distance left. From level 128
                    // to 0 that is 128 / 256, half the time, and the first rate that fits into it
                    // finishes the attack roughly on schedule.
                    const double t = svtg::attackTimeSamples(clampI(from.aegAttackRate, 0, 127)) * distance / 256.0;
                    h = clampI(firstAttackRateAtMost(t), 0, 112);
                }
                r.aegAttackRate = static_cast<std::int16_t>(h);
            } else {
                r.aegAttackRate = 112;
                // If the first decay has a distance to cover, it goes on from the current level.
                // If its two ends are equal the level has not moved, and the exact stored value is
                // used.
                r.aegAttackLevel = static_cast<std::int16_t>(
                    from.aegAttackLevel != from.aegLevel1 ? current : from.aegAttackLevel);
            }
        } else if (s == 3) {
            // Bit 6 is added because the first decay is over. It gets rate 127 and equal end
            // levels, so it passes without moving the level.
            m_stageFlags = 0xC0;
            for (int i = 0; i < 2; ++i)
                m_decay2[i] = o.m_decay2[i];
            r.aegDecay2Rate = from.aegDecay2Rate;
            r.aegLevel2 = from.aegLevel2;
            r.aegAttackRate = 112;
            r.aegDecay1Rate = 127;
            const int level = from.aegLevel1 != from.aegLevel2 ? current : from.aegLevel1;
            r.aegAttackLevel = r.aegLevel1 = static_cast<std::int16_t>(level);
        } else {
            m_stageFlags = 0xE0;
            r.aegAttackRate = 112;
            r.aegDecay1Rate = r.aegDecay2Rate = 127;
            // A sustain rate of 0 means the level rests exactly at the end of the second decay.
            // Otherwise it has been drifting and the reported level is used.
            const int level = from.aegSustainRate != 0 ? current : from.aegLevel2;
            r.aegAttackLevel = r.aegLevel1 = r.aegLevel2 = static_cast<std::int16_t>(level);
        }
    }
    // Derived again from the record, because start() set the flag from this note's own voice
    // levels, which may since have been replaced.
    m_rising = r.aegAttackLevel <= r.aegLevel1 && r.aegLevel1 <= r.aegLevel2;
}

void DRV_AEG::release()
{
    // From here on releaseUpdate may send rates. Until then a change of the Release parameter
    // needs no action, because this method reads it when the key goes up.
    m_released = true;
    m_release[0] = computeRelease();
    m_release[1] = clampI(releaseStep(m_release[0]), 1, 127);
    m_element->write(RenderOp::AegReleaseRate, m_release[1]);
}

void DRV_AEG::holdModeUpdate() { hold(true); }

void DRV_AEG_NTRL::holdModeUpdate() { hold(true); }

void DRV_AEG::attackUpdate()
{
    if (m_stageFlags & 0x80)
        return;
    m_attack[0] = computeAttack();
    m_attack[1] = attackStep(m_attack[0]);
    m_element->write(RenderOp::AegAttackRate, clampI(m_attack[1], 0, 126));
}

void DRV_AEG::decayUpdate()
{
    // Bits 6 and 5 mark decays that a take-over has already passed; rewriting their jump rates
    // would make the envelope crawl through them again.
    if (!(m_stageFlags & 0x40)) {
        m_decay1[0] = computeDecay1();
        m_decay1[1] = clampI(decay1Step(m_decay1[0]), 1, 127);
        m_element->write(RenderOp::AegDecay1Rate, m_decay1[1]);
    }
    if (!(m_stageFlags & 0x20)) {
        m_decay2[0] = computeDecay2();
        m_decay2[1] = clampI(decay2Step(m_decay2[0]), 1, 127);
        m_element->write(RenderOp::AegDecay2Rate, m_decay2[1]);
    }
    // Sent whatever the stage flags say, since a take-over leaves the sustain rate in use.
    m_rate4[0] = computeRate4();
    m_rate4[1] = clampI(rate4Step(m_rate4[0]), 0, 127);
    m_element->write(RenderOp::AegSustainRate, m_rate4[1]);
}

void DRV_AEG::releaseUpdate()
{
    if (!m_released)
        return;
    m_release[0] = computeRelease();
    m_release[1] = clampI(releaseStep(m_release[0]), 1, 127);
    m_element->write(RenderOp::AegReleaseRate, m_release[1]);
}

// ---- DRV_PEG ---------------------------------------------------------------

void DRV_PEG::init(ElementDriverSet* element) { m_element = element; }

void DRV_PEG::computeScaling()
{
    const ElementSections& s = m_element->sections();
    // 2032 / 128 is just under 16, so a factor of 16 gives about one rate step per key: key 84
    // with centre 60 yields 49152 / 2032 = 24.
    m_keyScaling = s.pegKeyFactor == 0 ? 0 : (m_element->scalingKey() - s.pegCentre) * s.pegKeyFactor * 128 / 2032;
    const int g = s.pegVelocityFactor;
    const int vel = m_element->velocity();
    // Both signs give a result that is not negative; the sign chooses which end of the velocity
    // range is faster. A factor of -16 gives 128 at velocity 1 and 2 at 127, while +16 gives 1 and
    // 127.
    m_velocity = g < 0 ? g * (vel - 129) / 16 : (g > 0 ? g * vel / 16 : 0);
    if (!s.pegVelocityCurve) {
        m_depthScale = 128;
    } else {
        const std::uint8_t b = s.pegVelocityCurve[clampI(vel - 1, 0, 127)];
        int t = signedCurve(b);
        // Negative curve values are folded to 1 to 128, so velocity changes the depth of the
        // envelope but never turns it upside down. A byte of 255 gives -1 + 129 = 128.
        if (t < 0)
            t += 129;
        m_depthScale = b == 0 ? 0 : t * (s.pegDepthNibble + 1) / 16;
    }
}

int DRV_PEG::scaled(int x) const
{
    const int c = m_element->sections().pegScale;
    if (x == 0 || c == 0 || m_depthScale == 0)
        return 0;
    // A scale of 64 with a depth scale of 128 leaves x unchanged: 1200 * 128 * 2 / 256 = 1200. The
    // general formula below gives half of that, 600, for a scale of 32.
    if (c == 64)
        return x * m_depthScale * 2 / 256;
    return x * c * m_depthScale / 8192;
}

int DRV_PEG::rateStep(int x, int limitParameter, int halfParameter) const
{
    const PART_C* part = m_element->part();
    const int p = part->get(limitParameter);
    // The first parameter adds below 64, so p = 54 turns 70 into 80, and sets a ceiling above it.
    // Drums skip this step but still take the half step below. Callers clamp the result.
    if (!m_element->drum() && p != 64)
        x = p < 64 ? x + 64 - p : (x < pegRateLimit(p - 64) ? x : pegRateLimit(p - 64));
    const int h = part->get(halfParameter);
    if (h != 64)
        x -= centred(h) / 2;
    return x;
}

int DRV_PEG::attackStep(int x) const { return rateStep(x, 109, PART_C::Attack); }
int DRV_PEG::releaseStep(int x) const { return rateStep(x, 111, PART_C::Release); }

void DRV_PEG::start()
{
    const ElementSections& s = m_element->sections();
    const PART_C* part = m_element->part();
    m_released = false;
    m_stageFlags = 0;
    const bool p108 = !m_element->drum() && part->get(108) != 64;
    // A part parameter 108 away from its centre switches the envelope on even when the voice's
    // levels are all 0, because it shifts the starting pitch.
    m_running = s.pegInitial != 0 || s.pegLevel[0] != 0 || s.pegLevel[1] != 0 || s.pegLevel[2] != 0 || p108;
    VtgEgBlock& eg = m_element->record().peg;
    eg = VtgEgBlock{};
    eg.enabled = m_running ? 1 : 0;
    // computeScaling has not run at this point, so release() has to call it for an envelope that
    // is off.
    if (!m_running)
        return;
    computeScaling();
    m_initial[0] = clampI(scaled(s.pegInitial), -2400, 2400);
    // A centred value of 32 shifts the start by 32 * 75 / 8 = 300. The sum is clamped again
    // because the base may already sit at an end of the range.
    m_initial[1] = p108 ? clampI(m_initial[0] + centred(part->get(108)) * 75 / 8, -2400, 2400) : m_initial[0];
    eg.level0 = static_cast<std::int16_t>(m_initial[1]);
    eg.level1 = static_cast<std::int16_t>(clampI(scaled(s.pegLevel[0]), -2400, 2400));
    eg.level2 = static_cast<std::int16_t>(clampI(scaled(s.pegLevel[1]), -2400, 2400));
    eg.level3 = static_cast<std::int16_t>(clampI(scaled(s.pegLevel[2]), -2400, 2400));
    m_time[0] = m_time[1] = s.pegTime > 1000 ? 1000 : s.pegTime;
    eg.delay = static_cast<std::int16_t>(m_time[1]);
    const int ksvs = m_keyScaling + m_velocity;
    m_attack[0] = clampI(s.pegAttack + ksvs, 0, 127);
    m_attack[1] = clampI(attackStep(m_attack[0]), 0, 127);
    eg.rate1 = static_cast<std::int16_t>(m_attack[1]);
    m_decay1[0] = m_decay1[1] = clampI(s.pegDecay1 + ksvs, 0, 127);
    eg.rate2 = static_cast<std::int16_t>(m_decay1[1]);
    m_decay2[0] = clampI(s.pegDecay2 + ksvs, 0, 127);
    const int p37 = part->get(PART_C::Decay);
    // The Decay parameter moves this rate by half its distance from the centre, in contrast to
    // rate2, which takes no part parameter.
    m_decay2[1] = p37 != 64 ? clampI(m_decay2[0] - centred(p37) / 2, 0, 127) : m_decay2[0];
    eg.rate3 = static_cast<std::int16_t>(m_decay2[1]);
    // The release values are the release's; until then the envelope keeps its end level.
    m_releaseDepth[0] = m_releaseDepth[1] = 0;
    eg.releaseLevel = 0;
    m_releaseRate[0] = m_releaseRate[1] = clampI(s.pegRelease + ksvs, 0, 127);
    eg.releaseRate = static_cast<std::int16_t>(m_releaseRate[1]);
}

void DRV_PEG::copyFrom(const DRV_PEG& o)
{
    m_released = o.m_released;
    m_running = o.m_running;
    m_keyScaling = o.m_keyScaling;
    m_velocity = o.m_velocity;
    m_depthScale = o.m_depthScale;
    for (int i = 0; i < 2; ++i) {
        m_initial[i] = o.m_initial[i];
        m_releaseDepth[i] = o.m_releaseDepth[i];
        m_time[i] = o.m_time[i];
        m_attack[i] = o.m_attack[i];
        m_decay1[i] = o.m_decay1[i];
        m_decay2[i] = o.m_decay2[i];
        m_releaseRate[i] = o.m_releaseRate[i];
    }
    m_stageFlags = o.m_stageFlags;
    m_element->record().peg = o.m_element->record().peg;
}

int DRV_PEG::stage() const
{
    // The take-over needs the phase as it is now, together with the value and time read from the
    // live status, rather than the state after the last block.
    const RecordStatus st = m_element->liveStatus();
    return envelopeStage(st, st.pitchEnvelopePhase);
}

void DRV_PEG::takeOver(const ElementDriverSet& other)
{
    const DRV_PEG& o = other.peg();
    const int s = o.stage();
    if (s >= 6) {
        start();
        return;
    }
    const VtgEgBlock& from = other.record().peg;
    const RecordStatus live = other.liveStatus();
    const auto current = static_cast<std::int16_t>(clampI(live.pitchEnvelopeValue, -32768, 32767));
    // The old note's scaling, base rates and release values all come along, so later updates fit
    // the running curve. from still refers to the other record and is not touched by the copy.
    copyFrom(o);
    VtgEgBlock& eg = m_element->record().peg;
    m_stageFlags = takeOverEnvelope(eg, from, s, static_cast<int>(live.pitchEnvelopeTime), current, 0);
    m_time[1] = eg.delay;
    // Set even when the old envelope was off, because release() and the updates return without
    // writing while this is false.
    m_running = true;
    m_released = false;
    eg.enabled = 1;
}

void DRV_PEG::release()
{
    const ElementSections& s = m_element->sections();
    const PART_C* part = m_element->part();
    m_released = true;
    if (!m_running)
        computeScaling();
    m_releaseDepth[0] = clampI(scaled(s.pegReleaseDepth), -2400, 2400);
    const int p110 = part->get(110);
    m_releaseDepth[1] = !m_element->drum() && p110 != 64
                            ? clampI(m_releaseDepth[0] + centred(p110) * 75 / 8, -2400, 2400)
                            : m_releaseDepth[0];
    m_releaseRate[0] = clampI(s.pegRelease + m_velocity + m_keyScaling, 0, 127);
    m_releaseRate[1] = clampI(releaseStep(m_releaseRate[0]), 0, 127);
    if (!m_running)
        return; // a disabled envelope keeps the pitch where it is
    m_element->write(RenderOp::PegReleaseLevel, m_releaseDepth[1]);
    m_element->write(RenderOp::PegReleaseRate, m_releaseRate[1]);
}

void DRV_PEG::attackUpdate()
{
    if (!m_running || (m_stageFlags & 0x80))
        return;
    // Each update starts from the base in slot 0, so repeated parameter changes do not add up.
    m_attack[1] = clampI(attackStep(clampI(m_attack[0], 0, 127)), 0, 127);
    m_element->write(RenderOp::PegRate1, m_attack[1]);
}

void DRV_PEG::releaseUpdate()
{
    if (!m_released || !m_running)
        return;
    m_releaseRate[1] = clampI(releaseStep(clampI(m_releaseRate[0], 0, 127)), 0, 127);
    m_element->write(RenderOp::PegReleaseRate, m_releaseRate[1]);
}

// ---- DRV_CEG ---------------------------------------------------------------

void DRV_CEG::computeScaling()
{
    const ElementSections& s = m_element->sections();
    const int vel = m_element->velocity() - 1;
    m_keyScaling = curveAt(s.fegKeyCurve, m_element->scalingKey()) * (s.fegKeyDepth + 1) / 16;
    m_velocity = curveAt(s.fegRateVelocityCurve, vel) * (s.fegRateVelocityDepth + 1) / 16;
    if (!s.fegDepthVelocityCurve) {
        m_depthScale = 128;
    } else {
        const std::uint8_t b = s.fegDepthVelocityCurve[clampI(vel, 0, 127)];
        int t = signedCurve(b);
        // Folds negative bytes as DRV_PEG::computeScaling does, so the depth keeps its direction.
        // Without a curve the scale is 128, which is full depth.
        if (t < 0)
            t += 129;
        m_depthScale = b == 0 ? 0 : t * (s.fegDepthVelocityDepth + 1) / 16;
    }
}

int DRV_CEG::scaled(int x) const
{
    const int c = m_element->sections().fegScale;
    if (x == 0 || c == 0 || m_depthScale == 0)
        return 0;
    if (c == 64)
        return x * m_depthScale * 2 / 256;
    return x * c * m_depthScale / 8192;
}

int DRV_CEG::limitStep(int x, int p) const
{
    // Below 64 the table value is a floor that speeds the rate up, above 64 a ceiling that slows
    // it down. At p = 30 a rate of 60 becomes 79; at p = 74 a rate of 90 becomes 78.
    if (p < 64)
        return x < fegRateLimit(p) ? fegRateLimit(p) : x;
    if (p > 64)
        return x > fegRateLimit(p) ? fegRateLimit(p) : x;
    return x;
}

int DRV_CEG::attackStep(int x) const
{
    const int p = m_element->part()->get(PART_C::Attack);
    // When the first ramp runs downward, a low Attack value does not speed it up; values above 64
    // still slow it.
    if (p < 64 && m_depthOrder)
        return x;
    return limitStep(x, p);
}

int DRV_CEG::decay2Step(int x) const { return limitStep(x, m_element->part()->get(PART_C::Decay)); }

int DRV_CEG::releaseStep(int x) const
{
    // While the pedal is down the voice's own pedal-down rate applies and the Release parameter is
    // ignored.
    if (m_element->part()->get(PART_C::Sustain) >= 64)
        return x;
    return limitStep(x, m_element->part()->get(PART_C::Release));
}

namespace {
int gsLimit(int x, int p)
{
    if (p < 64)
        return x < gsFegRateLimit(p) ? gsFegRateLimit(p) : x;
    if (p > 64)
        return x > gsFegRateLimit(p) ? gsFegRateLimit(p) : x;
    return x;
}
} // namespace

int DRV_CEG_GS::attackStep(int x) const
{
    if (m_element->drum())
        return x;
    const ElementSections& s = m_element->sections();
    const int p = m_element->part()->get(PART_C::Attack);
    // Compares the depths as the voice stores them, where the base class compares the scaled
    // levels through m_depthOrder.
    if (p < 64 && s.fegLevel[0] < s.fegInitial)
        return x;
    return gsLimit(x, p);
}

int DRV_CEG_GS::decay2Step(int x) const { return gsLimit(x, m_element->part()->get(PART_C::Decay)); }

int DRV_CEG_GS::releaseStep(int x) const
{
    // This variant applies the Release parameter with the pedal down as well, and exempts drums
    // instead.
    return m_element->drum() ? x : gsLimit(x, m_element->part()->get(PART_C::Release));
}

int DRV_CEG::releaseBase() const
{
    const ElementSections& s = m_element->sections();
    const bool pedal = m_element->part()->get(PART_C::Sustain) >= 64;
    return clampI((pedal ? s.fegReleaseDown : s.fegReleaseUp) + m_velocity + m_keyScaling, 0, 127);
}

void DRV_CEG::start()
{
    const ElementSections& s = m_element->sections();
    m_released = false;
    m_stageFlags = 0;
    m_running = s.fegInitial != 0 || s.fegLevel[0] != 0 || s.fegLevel[1] != 0 || s.fegLevel[2] != 0;
    VtgEgBlock& eg = m_element->record().feg;
    eg = VtgEgBlock{};
    eg.enabled = m_running ? 1 : 0;
    if (!m_running)
        return;
    computeScaling();
    const int vel = m_element->velocity() - 1;
    eg.level0 = static_cast<std::int16_t>(scaled(s.fegInitial));
    eg.level1 = static_cast<std::int16_t>(scaled(s.fegLevel[0]));
    eg.level2 = static_cast<std::int16_t>(scaled(s.fegLevel[1]));
    eg.level3 = static_cast<std::int16_t>(scaled(s.fegLevel[2]));
    // Has to be set before the attackStep call below, which reads it.
    m_depthOrder = eg.level1 < eg.level0;
    // A positive curve value shortens the delay with velocity. A value of 128 at depth nibble 15
    // takes off 128 * 16 * 125 / 256 = 1000, the whole range.
    const int time = (s.fegTime > 1000 ? 1000 : s.fegTime) -
                     curveAt(s.fegTimeVelocityCurve, vel) * (s.fegTimeVelocityDepth + 1) * 125 / 256;
    m_time[0] = m_time[1] = clampI(clampI(time, 0, 1000), 0, 2000);
    eg.delay = static_cast<std::int16_t>(m_time[1]);
    m_attack[0] = clampI(s.fegAttack + m_keyScaling +
                             curveAt(s.fegAttackVelocityCurve, vel) * (s.fegAttackVelocityDepth + 1) / 16,
                         0, 127);
    m_attack[1] = clampI(attackStep(m_attack[0]), 0, 127);
    eg.rate1 = static_cast<std::int16_t>(m_attack[1]);
    m_decay1[0] = m_decay1[1] = clampI(s.fegDecay1 + m_keyScaling + m_velocity, 0, 127);
    eg.rate2 = static_cast<std::int16_t>(m_decay1[1]);
    m_decay2[0] = clampI(s.fegDecay2 + m_keyScaling + m_velocity, 0, 127);
    m_decay2[1] = clampI(decay2Step(m_decay2[0]), 0, 127);
    eg.rate3 = static_cast<std::int16_t>(m_decay2[1]);
    // The release values as the pedal stands now; the release writes them again.
    const bool pedal = m_element->part()->get(PART_C::Sustain) >= 64;
    eg.releaseLevel = static_cast<std::int16_t>(scaled(pedal ? s.fegReleaseDepthDown : s.fegReleaseDepthUp));
    m_release[0] = releaseBase();
    m_release[1] = clampI(releaseStep(m_release[0]), 0, 127);
    eg.releaseRate = static_cast<std::int16_t>(m_release[1]);
}

void DRV_CEG::disable()
{
    m_running = false;
    // The empty block also clears its enabled field, and with m_running false the later updates
    // return before they write.
    m_element->record().feg = VtgEgBlock{};
}

void DRV_CEG::copyFrom(const DRV_CEG& o)
{
    m_released = o.m_released;
    m_running = o.m_running;
    m_keyScaling = o.m_keyScaling;
    m_velocity = o.m_velocity;
    m_depthScale = o.m_depthScale;
    m_depthOrder = o.m_depthOrder;
    for (int i = 0; i < 2; ++i) {
        m_time[i] = o.m_time[i];
        m_attack[i] = o.m_attack[i];
        m_decay1[i] = o.m_decay1[i];
        m_decay2[i] = o.m_decay2[i];
        m_release[i] = o.m_release[i];
    }
    m_stageFlags = o.m_stageFlags;
    m_element->record().feg = o.m_element->record().feg;
}

int DRV_CEG::stage() const
{
    const RecordStatus st = m_element->liveStatus();
    return envelopeStage(st, st.filterEnvelopePhase);
}

void DRV_CEG::takeOver(const ElementDriverSet& other)
{
    const DRV_CEG& o = other.ceg();
    const int s = o.stage();
    if (s >= 6) {
        start();
        return;
    }
    const VtgEgBlock& from = other.record().feg;
    const RecordStatus live = other.liveStatus();
    const auto current = static_cast<std::int16_t>(clampI(live.filterEnvelopeValue, -32768, 32767));
    copyFrom(o);
    VtgEgBlock& eg = m_element->record().feg;
    // Stage 2 passes 0x80 here where the pitch envelope passes 0: once the filter's first ramp is
    // under way, the Attack parameter no longer changes its rate.
    m_stageFlags = takeOverEnvelope(eg, from, s, static_cast<int>(live.filterEnvelopeTime), current, 0x80);
    m_time[1] = eg.delay;
    m_running = true;
    m_released = false;
    eg.enabled = 1;
}

void DRV_CEG::release()
{
    const ElementSections& s = m_element->sections();
    m_released = true;
    if (!m_running) {
        computeScaling();
        return; // no envelope sounds: nothing to write
    }
    // The pedal is read again, since it may have moved after start() filled in the release values.
    const bool pedal = m_element->part()->get(PART_C::Sustain) >= 64;
    m_element->write(RenderOp::FegReleaseLevel, scaled(pedal ? s.fegReleaseDepthDown : s.fegReleaseDepthUp));
    m_release[0] = releaseBase();
    m_release[1] = clampI(releaseStep(m_release[0]), 0, 127);
    m_element->write(RenderOp::FegReleaseRate, m_release[1]);
}

void DRV_CEG::attackUpdate()
{
    if (!m_running || (m_stageFlags & 0x80))
        return;
    m_attack[1] = clampI(attackStep(m_attack[0]), 0, 127);
    m_element->write(RenderOp::FegRate1, m_attack[1]);
}

void DRV_CEG::decay2Update()
{
    if (!m_running || (m_stageFlags & 0x20))
        return;
    m_decay2[1] = clampI(decay2Step(m_decay2[0]), 0, 127);
    m_element->write(RenderOp::FegRate3, m_decay2[1]);
}

void DRV_CEG::releaseUpdate()
{
    if (!m_released || !m_running)
        return;
    m_release[1] = clampI(releaseStep(m_release[0]), 0, 127);
    m_element->write(RenderOp::FegReleaseRate, m_release[1]);
}

// ---- DRV_LFO ---------------------------------------------------------------

int DRV_LFO::delayStep(int x) const
{
    const int p = m_element->part()->get(33);
    // Below 64 the table value caps the delay, above 64 it is the least delay allowed. A delay of
    // 10 becomes 4 at p = 40 and 88 at p = 100.
    if (p < 64)
        return x < lfoDelayLimit(p) ? x : lfoDelayLimit(p);
    return p > 64 ? (x > lfoDelayLimit(p) ? x : lfoDelayLimit(p)) : x;
}

// A centred value of 16 adds 16 * 25 / 4 = 100 to the depth. computePitch clamps the sum, so a
// large negative value ends at no vibrato.
int DRV_LFO::pitchStep(int x) const { return x + centred(m_element->part()->get(32)) * 25 / 4; }

int DRV_LFO::rateStep(int x) const
{
    const int p = m_element->part()->get(31);
    // Values below 64 can only slow the LFO and values above 64 can only speed it up. At p = 32
    // the limit is 63 + 392 * 23 / 55 = 226, so a rate of 400 drops to 226.
    if (p < 64)
        return x < lfoRateLimit(p) ? x : lfoRateLimit(p);
    return p > 64 ? (x > lfoRateLimit(p) ? x : lfoRateLimit(p)) : x;
}

int DRV_LFO::query(int destination) const
{
    return m_element->part()->modulation().query(destination, m_element->receivedKey());
}

int DRV_LFO::controllerPitchStep(int x) const { return x + query(3); }
int DRV_LFO::controllerAmpStep(int x) const { return x + query(5); }
int DRV_LFO::controllerFilterStep(int x) const { return x + query(4); }

int DRV_LFO_GS::programRow() const
{
    return m_element->drum() ? 0 : gsLfoRow(m_element->part()->get(PART_C::Program));
}

int DRV_LFO_GS::delayStep(int x) const
{
    const int p = m_element->part()->get(33);
    const int limit = gsLfoDelayLimit(programRow(), p);
    // Here 64 takes part as a cap too, while the base class leaves the delay alone at 64.
    return p <= 64 ? (x < limit ? x : limit) : (x > limit ? x : limit);
}

int DRV_LFO_GS::pitchStep(int x) const
{
    const int p = m_element->part()->get(32);
    const int wave = m_element->sections().lfoWave;
    const int a = gsLfoPitchLimitA(p);
    // The first table counts only for waves 3 and 8, and only where it lies below x. From 64 up
    // that choice leaves x unchanged, since the larger value wins; below 64 it pulls x down to the
    // table value.
    const int limit = (wave == 3 || wave == 8) && a < x ? a : gsLfoPitchLimitB(p);
    return p >= 64 ? (x > limit ? x : limit) : (x < limit ? x : limit);
}

int DRV_LFO_GS::rateStep(int x) const
{
    const int p = m_element->part()->get(31);
    const int program = m_element->drum() ? 0 : m_element->part()->get(PART_C::Program);
    const int limit = gsLfoRateLimit(gsLfoRateRowStart(program) + p);
    return p <= 64 ? (x < limit ? x : limit) : (x > limit ? x : limit);
}

int DRV_LFO_GS::controllerPitchStep(int x) const
{
    // Only the part of the controller depth above x counts, and it never goes negative. The base
    // class adds the full amount.
    const int v = query(3) - x;
    return v > 0 ? v : 0;
}
int DRV_LFO_GS::controllerAmpStep(int x) const
{
    // The voice's own depth is taken off, so a controller deepens the effect only once it exceeds
    // that depth: 40 against a depth of 30 adds 10, and 20 adds nothing.
    const int v = query(5) - x - m_element->sections().lfoAmpDepth;
    return v > 0 ? v : 0;
}
int DRV_LFO_GS::controllerFilterStep(int x) const
{
    const int v = query(4) - x - m_element->sections().lfoFilterDepth;
    return v > 0 ? v : 0;
}

int DRV_LFO::computePitch() const { return clampI(pitchStep(clampI(m_element->sections().lfoPitchDepth, 0, 400)), 0, 400); }
int DRV_LFO::computeRate() const { return clampI(rateStep(lfoSpeedRate(m_element->sections().lfoSpeed)), 6, 1016); }

void DRV_LFO::start()
{
    const ElementSections& s = m_element->sections();
    _VTG_CHNL& r = m_element->record();
    // At most the first LFO block is driven from the voice. With a count of 2 the loop below sets
    // the second to a neutral state with all depths 0.
    const int driven = m_count < 1 ? m_count : 1;
    for (int i = driven; i < m_count && i < 2; ++i) {
        r.lfo[i] = VtgLfoBlock{};
        r.lfo[i].rate = 6;
        r.lfo[i].ampOffsetRate = 80;
        r.lfo[i].pitchDepthMax = 400;
        r.lfo[i].ampDepthMax = 128;
        r.lfo[i].filterDepthMax = 4800;
        r.lfoDelay = r.lfoFade = 0;
    }
    // Without an LFO the members still get defined values, because copyFrom hands them on.
    if (driven == 0) {
        m_delay = m_fade = m_pitch = m_amp = m_filter = m_cPitch = m_cAmp = m_cFilter = 0;
        m_rate = 6;
        return;
    }
    VtgLfoBlock& b = r.lfo[0];
    b = VtgLfoBlock{};
    // Waveform numbers above 8 fall back to 0.
    b.waveform = s.lfoWave <= 8 ? s.lfoWave : 0;
    b.syncPhase = static_cast<std::uint8_t>(s.lfoPhase);
    b.phaseRestart = static_cast<std::uint8_t>(s.lfoKeySync);
    b.pitchPolarity = static_cast<std::uint8_t>((s.lfoFlags >> 7) & 1);
    b.ampPolarity = static_cast<std::uint8_t>((s.lfoFlags >> 6) & 1);
    b.filterPolarity = static_cast<std::uint8_t>((s.lfoFlags >> 5) & 1);
    b.fadePitch = static_cast<std::uint8_t>((s.lfoDelayField >> 15) & 1);
    b.fadeAmp = static_cast<std::uint8_t>((s.lfoDelayField >> 14) & 1);
    b.fadeFilter = static_cast<std::uint8_t>((s.lfoDelayField >> 13) & 1);
    m_delay = clampI(delayStep(clampI(s.lfoDelayField & 0x7FF, 0, 500)), 0, 500);
    r.lfoDelay = static_cast<std::int16_t>(m_delay);
    m_fade = clampI(s.lfoFade, 0, 500);
    r.lfoFade = static_cast<std::int16_t>(m_fade);
    m_pitch = computePitch();
    b.pitchDepth = static_cast<std::int16_t>(m_pitch);
    m_amp = clampI(s.lfoAmpDepth, 0, 128);
    b.ampDepth = static_cast<std::int16_t>(m_amp);
    m_filter = clampI(s.lfoFilterDepth, 0, 4800);
    b.filterDepth = static_cast<std::int16_t>(m_filter);
    m_rate = computeRate();
    b.rate = static_cast<std::uint32_t>(m_rate);
    // The controller steps are called with 0, so the result is the offset alone and can be sent
    // apart from the voice's depth.
    m_cPitch = clampI(controllerPitchStep(0), 0, 1280);
    b.pitchOffset = static_cast<std::int16_t>(m_cPitch);
    m_cAmp = clampI(controllerAmpStep(0), 0, 64);
    b.ampOffset = static_cast<std::int16_t>(m_cAmp);
    m_cFilter = clampI(controllerFilterStep(0), 0, 4800);
    b.filterOffset = static_cast<std::int16_t>(m_cFilter);
    b.ampOffsetRate = 80;
    b.pitchDepthMax = 144;
    b.ampDepthMax = 128;
    b.filterDepthMax = 4800;
}

void DRV_LFO::copyFrom(const DRV_LFO& o)
{
    m_count = o.m_count;
    m_delay = o.m_delay;
    m_fade = o.m_fade;
    m_pitch = o.m_pitch;
    m_amp = o.m_amp;
    m_filter = o.m_filter;
    m_rate = o.m_rate;
    m_cPitch = o.m_cPitch;
    m_cAmp = o.m_cAmp;
    m_cFilter = o.m_cFilter;
    _VTG_CHNL& r = m_element->record();
    const _VTG_CHNL& from = o.m_element->record();
    // Both blocks are copied, including the neutral one, so that the two records match.
    r.lfo[0] = from.lfo[0];
    r.lfo[1] = from.lfo[1];
    r.lfoDelay = from.lfoDelay;
    r.lfoFade = from.lfoFade;
}

void DRV_LFO::pitchDepthUpdate()
{
    // Computed again from the voice depth and the current parameter, not from the previous
    // m_pitch, so updates do not accumulate.
    m_pitch = computePitch();
    m_element->write(RenderOp::LfoPitchDepth, m_pitch, 0);
}

void DRV_LFO::ampDepthUpdate()
{
    m_amp = clampI(m_element->sections().lfoAmpDepth, 0, 128);
    m_element->write(RenderOp::LfoAmpDepth, m_amp, 0);
}

void DRV_LFO::filterDepthUpdate()
{
    m_filter = clampI(m_element->sections().lfoFilterDepth, 0, 4800);
    m_element->write(RenderOp::LfoFilterDepth, m_filter, 0);
}

void DRV_LFO::rateUpdate()
{
    m_rate = computeRate();
    m_element->write(RenderOp::LfoRate, m_rate, 0);
}

void DRV_LFO::controllerPitchUpdate()
{
    m_cPitch = clampI(controllerPitchStep(0), 0, 1280);
    m_element->write(RenderOp::LfoPitchOffset, m_cPitch, 0);
}

void DRV_LFO::controllerAmpUpdate()
{
    m_cAmp = clampI(controllerAmpStep(0), 0, 64);
    m_element->write(RenderOp::LfoAmpOffset, m_cAmp, 0);
}

void DRV_LFO::controllerFilterUpdate()
{
    m_cFilter = clampI(controllerFilterStep(0), 0, 4800);
    m_element->write(RenderOp::LfoFilterOffset, m_cFilter, 0);
}

// ---- DRV_FILTER ------------------------------------------------------------

namespace {
// Type 10 uses the renderer's type 2, but the methods below give it its own cutoff range and fixed
// resonance. Types 11 to 15 fall back to 0.
constexpr std::uint8_t kFilterTypeMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0, 0, 0, 0, 0};
}

int DRV_FILTER::computeBase() const
{
    const ElementSections& s = m_element->sections();
    // m_offset must already hold the key and velocity share, so start() sets it before this is
    // called. The voice's cutoff is clamped before the offset is added, the sum again at the end.
    int b = clampI(s.filterCutoff, 9600, 19200) + m_offset;
    const int t = s.filterType & 15;
    if (m_element->drum()) {
        if (t == 0)
            b += centred(m_element->drumParam(11)) * 75;
        else if (t == 2 || t == 10)
            b += centred(m_element->drumParam(21)) * 150;
        if (t == 0)
            b += centred(m_element->drumParam(23)) * (m_element->velocity() - 100) * b / 1792;
    }
    return clampI(b, 4800, 19200);
}

int DRV_FILTER::computeCutoff() const
{
    const int t = m_element->sections().filterType & 15;
    int c = m_base;
    if (t == 0)
        c += m_element->part()->modulation().query(1, m_element->receivedKey());
    else if ((t == 2 || t == 10) && m_element->part()->get(121) != 64)
        c += centred(m_element->part()->get(121)) * 150;
    // Type 10 has its own lower end: at 9600 or below it answers -1 in place of a cutoff, instead
    // of being clamped to 4800.
    if (t == 10)
        return c > 19200 ? 19200 : (c <= 9600 ? -1 : c);
    return clampI(c, 4800, 19200);
}

int DRV_FILTER::computeResonance() const
{
    const ElementSections& s = m_element->sections();
    const int t = s.filterType & 15;
    // start writes 32 minus this value, so type 10 always ends up with 0 in the record.
    if (t == 10)
        return 32;
    // The velocity share can span the whole range: a curve value of 128 at depth nibble 15 adds
    // 128 * 16 * 124 / 2048 = 124, the distance from 16 to 140.
    int r = clampI(s.filterResonance, 16, 140) +
            curveAt(s.resonanceVelocityCurve, m_element->velocity() - 1) * (s.resonanceVelocityDepth + 1) * 124 / 2048;
    if (m_element->drum() && t == 0)
        r += centred(m_element->drumParam(12)) * 124 / 128;
    r = clampI(r, 16, 140);
    const int p = m_element->part()->get(PART_C::Resonance);
    if (t == 0 && p != 64) {
        // A negative step is subtracted, while a positive one only sets a minimum. A centred value
        // of 32 gives 62 and a floor of 78, so 40 rises to 78 and 100 stays.
        const int step = centred(p) * 124 / 64;
        if (step < 0)
            r += step;
        else if (r < step + 16)
            r = step + 16;
    }
    return clampI(r, 16, 140);
}

void DRV_FILTER::start()
{
    const ElementSections& s = m_element->sections();
    const int key = m_element->scalingKey();
    const int vel = m_element->velocity() - 1;
    _VTG_CHNL& r = m_element->record();
    r.filterWideRange = 0;
    r.filterSpare = s.filterSetup;
    const int follow = curveAt(s.keyFollowCurve, key) * (s.keyFollowDepth + 1) * 75 / 16;
    const int t = s.filterType & 15;
    m_type = kFilterTypeMap[t];
    // A curve value of 16 at depth nibble 15 shifts the cutoff by 16 * 16 * 75 / 16 = 1200. The
    // key and velocity shares simply add up.
    m_offset = curveAt(s.cutoffKeyCurve, key) * (s.cutoffKeyDepth + 1) * 75 / 16 +
               curveAt(s.cutoffVelocityCurve, vel) * (s.cutoffVelocityDepth + 1) * 75 / 16;
    // The same switch and scaling parameter as the second layer in DRV_AMP::computeBase, so level
    // and cutoff change together. Key follow takes effect only in this branch.
    if (m_element->part()->get(138) >= 64) {
        const int second = follow + curveAt(s.secondCutoffVelocityCurve, vel) * (s.secondVelocityDepth + 1) * 75 / 16;
        m_offset += second + second * centred(m_element->part()->get(173)) / 64;
    }
    // The order matters: the base needs m_offset, and the cutoff needs the base.
    m_base = computeBase();
    m_cutoff = computeCutoff();
    m_resonance = computeResonance();
    VtgFilterBlock& f = r.filter[0];
    f = VtgFilterBlock{};
    f.type = m_type;
    f.cutoff = static_cast<std::int16_t>(m_cutoff);
    f.cutoffRate = 68;
    // The record counts resonance the other way round: 16 is stored as 16 and 140 as -108.
    f.resonance = static_cast<std::int16_t>(32 - m_resonance);
    f.gainStep = static_cast<std::int8_t>(s.filterSlope);
    f.level = static_cast<std::int16_t>(clampI(s.filterShaping, -255, 48));
    // Bits 6 and 7 of the type byte let the filter envelope and the LFO move the cutoff. Type 10
    // ignores both and keeps a fixed cutoff.
    f.addEnvelope = static_cast<std::uint8_t>(t == 10 ? 0 : (s.filterType >> 6) & 1);
    f.addLfo = static_cast<std::uint8_t>(t == 10 ? 0 : (s.filterType >> 7) & 1);
    // The renderer has one filter per channel: the second block is cleared.
    r.filter[1] = VtgFilterBlock{};
    r.filter[1].cutoff = 19200;
    r.filter[1].cutoffRate = 68;
}

void DRV_FILTER::cutoffUpdate()
{
    // m_offset is not recomputed, because key and velocity stay as they were at the start. The
    // drum parameters and the controllers are read afresh.
    m_base = computeBase();
    m_cutoff = computeCutoff();
    m_element->write(RenderOp::FilterCutoff, m_cutoff, 0);
}

void DRV_FILTER::resonanceUpdate()
{
    m_resonance = computeResonance();
    // Uses the same inversion as start; the two must stay alike or the filter would jump on the
    // first update.
    m_element->write(RenderOp::FilterResonance, 32 - m_resonance, 0);
}

} // namespace tess::kvsyn::pelmar
