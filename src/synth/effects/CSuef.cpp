/*
 * Controls the three effect blocks (reverb, chorus, variation) and keeps the gains that mix them.
 * setParameter takes control messages, sends types and parameters to a block, and stores return,
 * pan and send values here. Levels are looked up as logarithms, cached, added, and turned into
 * linear targets for six smoothers. The variation block works either as an insertion or as a
 * system effect, and smoothers 3 to 5 serve whichever is active. The constructor loads the level
 * curves first, since init calls reset, which reads them.
 */
#include "synth/effects/CSuef.h"

#include <algorithm>
#include <new>

#include "synth/KvlibBlockOps.h"
#include "synth/effects/CCho.h"
#include "synth/effects/CRev.h"
#include "synth/effects/CVar.h"

namespace tess::kvsyn::pelmar {

// Returns an object the caller owns, or null when the allocation fails or init refuses the buses.
CSuefIF* createEffectUnit(float* buses)
{
    auto* unit = new (std::nothrow) suef::CSuef;
    if (unit && !unit->init(buses)) {
        delete unit;
        return nullptr;
    }
    return unit;
}

namespace suef {

namespace {

struct Anchor {
    int index;
    int value;
};

// Interpolates linearly between anchors, rounding to nearest with halves away from zero. Anchor
// indices must start at 0 and rise strictly, since a zero span would divide by zero. Reverb time
// 90 lies between {80, 27} and {96, 41}: num is 140, (280 + 16) / 32 is 9, and the result is 36.
template <int N>
int alongAnchors(const Anchor (&a)[N], int i)
{
    i = std::clamp(i, 0, 127);
    for (int k = 1; k < N; ++k) {
        if (i <= a[k].index) {
            const int span = a[k].index - a[k - 1].index;
            const int num = (a[k].value - a[k - 1].value) * (i - a[k - 1].index);
            // Nearest value along the segment.
            return a[k - 1].value + (2 * num + (num >= 0 ? span : -span)) / (2 * span);
        }
    }
    return a[N - 1].value;
}

std::uint8_t clamp7(std::uint8_t v) { return v > 127 ? std::uint8_t{127} : v; }

} // namespace

// Values 5 to 7 repeat the entry for 4, and numbers outside 0..8 use it too. Value 0 becomes 2/5,
// which reverbAlgorithmOfType maps to algorithm 13.
void CSuef::gm2ReverbType(int value, std::uint8_t& msb, std::uint8_t& lsb)
{
    static constexpr std::uint8_t kTable[9][2] = {{2, 5}, {2, 6}, {2, 7}, {1, 6}, {1, 7},
                                                  {1, 7}, {1, 7}, {1, 7}, {4, 7}};
    const int e = value >= 0 && value <= 8 ? value : 4;
    msb = kTable[e][0];
    lsb = kTable[e][1];
}

void CSuef::gm2ChorusType(int value, std::uint8_t& msb, std::uint8_t& lsb)
{
    static constexpr std::uint8_t kTable[6][2] = {{65, 3}, {65, 4}, {65, 5}, {65, 6}, {65, 7}, {67, 7}};
    const int e = value >= 0 && value <= 5 ? value : 2;
    msb = kTable[e][0];
    lsb = kTable[e][1];
}

int CSuef::gm2ReverbTime(int v)
{
    static constexpr Anchor kA[] = {{0, 3},   {1, 4},   {7, 4},   {8, 5},   {15, 5},  {16, 6},  {32, 8},
                                    {48, 12}, {64, 18}, {80, 27}, {96, 41}, {104, 50}, {127, 58}};
    return alongAnchors(kA, v);
}

// Input 48 is halfway from 77 to 94, at 85.5, and rounds up to 86.
int CSuef::gm2ChorusRate(int v)
{
    static constexpr Anchor kA[] = {{0, 0}, {22, 64}, {32, 77}, {64, 94}, {96, 103}, {127, 109}};
    return alongAnchors(kA, v);
}

int CSuef::gm2DepthChorus(int v)
{
    static constexpr Anchor kA[] = {{0, 2}, {64, 111}, {74, 127}, {127, 127}};
    return alongAnchors(kA, v);
}

int CSuef::gm2DepthFlanger(int v)
{
    static constexpr Anchor kA[] = {{0, 3}, {37, 127}, {127, 127}};
    return alongAnchors(kA, v);
}

int CSuef::gm2FeedbackChorus(int v)
{
    static constexpr Anchor kA[] = {{0, 64}, {48, 96}, {64, 107}, {94, 127}, {127, 127}};
    return alongAnchors(kA, v);
}

// Covers the upper half of the parameter: 0 gives 64 and 127 gives 64 + 63 = 127.
int CSuef::gm2FeedbackFlanger(int v) { return std::min(127, 64 + std::clamp(v, 0, 127) / 2); }

CSuef::CSuef() { selectLevelCurves(); }

CSuef::~CSuef() = default;

// The buses must hold eight runs of m_blockLength floats and stay valid as long as the unit uses
// them. The blocks move into m_blocks once all three exist, so a failed allocation leaves the unit
// unchanged.
bool CSuef::init(float* buses)
{
    if (!buses)
        return false;
    std::unique_ptr<CKveffIF> reverb(new (std::nothrow) kveff::tavom1::CRev);
    if (!reverb)
        return false;
    std::unique_ptr<CKveffIF> chorus(new (std::nothrow) kveff::tavom1::CCho);
    if (!chorus)
        return false;
    std::unique_ptr<CKveffIF> variation(new (std::nothrow) kveff::tavom1::CVar);
    if (!variation)
        return false;
    m_blocks[kReverb] = std::move(reverb);
    m_blocks[kChorus] = std::move(chorus);
    m_blocks[kVariation] = std::move(variation);
    for (int k = 0; k < 8; ++k)
        m_busPointers[k] = buses + k * m_blockLength;
    reset();
    setSampleRate(44100.0f);
    return true;
}

// Null for an index outside 0..2 or an empty slot; the block setters and getter then do nothing
// and report kKveffOk.
CKveffIF* CSuef::block(int index) const { return index >= 0 && index < 3 ? m_blocks[index].get() : nullptr; }

std::uint32_t CSuef::blockValue(int b, int kind, int index, int value)
{
    CKveffIF* blk = block(b);
    return blk ? blk->setValue(kind, index, static_cast<std::int16_t>(value)) : kKveffOk;
}

// Restores levels, pans and connection, then recomputes the gains before the types are sent. The
// curve mode and the two remembered GM2 type MSBs are not touched.
void CSuef::reset()
{
    m_reverbReturn = m_reverbPan = 64;
    m_chorusReturn = m_chorusPan = 64;
    m_chorusToReverb = 0;
    m_variationReturn = m_variationPan = 64;
    m_variationToReverb = m_variationToChorus = 0;
    m_insertionLevel = 0;
    m_insertionPan = 64;
    m_insertionReverbSend = m_insertionChorusSend = 127;
    // Set ahead of the gain updates: 0 selects insertion, so updateSystemVariationGains returns at
    // once and updateInsertionGains fills smoothers 3 to 5.
    m_variationConnection = 0;
    updateReverbGains();
    updateChorusGains();
    lookUpVariationLevels();
    (void)blockValue(kVariation, CKveffIF::kConnection, 0, 0); // always accepted
    updateSystemVariationGains();
    updateInsertionGains();
    const std::uint16_t* types[3] = {m_reverbDefaultType, m_chorusDefaultType, m_variationDefaultType};
    for (int b = 0; b < 3; ++b) {
        (void)blockValue(b, CKveffIF::kTypeMsb, 0, types[b][0]); // always accepted
        (void)blockValue(b, CKveffIF::kTypeLsb, 0, types[b][1]); // always accepted
    }
    for (auto& bytes : m_variationParamBytes)
        bytes[0] = bytes[1] = 0;
    // Byte 0 names the part, bytes 1 to 5 are controller depths with 64 as no effect, and bytes 6
    // and 7 belong to findControlParameter.
    static constexpr std::uint8_t kControl[8] = {127, 64, 64, 64, 64, 64, 0, 0};
    std::copy(std::begin(kControl), std::end(kControl), m_variationControl);
    findControlParameter();
}

void CSuef::setSampleRate(float rate)
{
    if (rate <= 0.0f)
        return;
    for (auto& b : m_blocks)
        if (b)
            (void)b->setSampleRate(rate); // unsupported rates leave the block as it was
    for (KvlibItpLvl& s : m_smoothers)
        s.setSampleRate(rate);
}

std::uint32_t CSuef::setBlockFloat(std::int32_t b, std::int32_t, std::int32_t a, std::int32_t c, float value)
{
    CKveffIF* blk = block(b);
    return blk ? blk->setFloat(a, c, value) : kKveffOk;
}

std::uint32_t CSuef::setBlockData(std::int32_t b, std::int32_t, std::int32_t a, std::int32_t c, const void* data)
{
    CKveffIF* blk = block(b);
    return blk && data ? blk->setData(a, c, data) : kKveffOk;
}

std::uint32_t CSuef::setBlockValue(std::int32_t b, std::int32_t, std::int32_t kind, std::int32_t index,
                                   std::int16_t value)
{
    CKveffIF* blk = block(b);
    return blk ? blk->setValue(kind, index, value) : kKveffOk;
}

std::uint32_t CSuef::getBlockValue(std::int32_t b, std::int32_t, std::int32_t kind, std::int32_t index,
                                   std::int16_t* out)
{
    CKveffIF* blk = block(b);
    return blk && out ? blk->getValue(kind, index, out) : kKveffOk;
}

void CSuef::setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value)
{
    const int kind = code & 0xFF;
    switch (kind) {
    case Reset: reset(); break;
    case CurveMode:
        m_curveMode = value;
        selectLevelCurves();
        // The cached logs belong to the old curves, so the levels must be looked up again after
        // the switch.
        updateAllLevels();
        break;
    case ReverbTypeMsb:
    case ReverbTypeLsb:
        (void)blockValue(kReverb, kind == ReverbTypeMsb ? CKveffIF::kTypeMsb : CKveffIF::kTypeLsb, 0, value); // always 0
        break;
    case ReverbParam: (void)blockValue(kReverb, CKveffIF::kParameter, index, value); break; // bad index: ignored
    case ChorusTypeMsb:
    case ChorusTypeLsb:
        (void)blockValue(kChorus, kind == ChorusTypeMsb ? CKveffIF::kTypeMsb : CKveffIF::kTypeLsb, 0, value); // always 0
        break;
    case ChorusParam: (void)blockValue(kChorus, CKveffIF::kParameter, index, value); break; // bad index: ignored
    case VariationTypeMsb:
    case VariationTypeLsb:
        (void)blockValue(kVariation, kind == VariationTypeMsb ? CKveffIF::kTypeMsb : CKveffIF::kTypeLsb, 0,
                         value); // always 0
        // Halves written for the old type must not be combined with halves written for the new
        // one.
        for (auto& bytes : m_variationParamBytes)
            bytes[0] = bytes[1] = 0;
        findControlParameter();
        updateVariationControl();
        break;
    case VariationParam: {
        // Bit 7 of index picks the half being written: set means the high seven bits, clear the
        // low.
        const int i = index & 0x7F;
        if (i > 15)
            break;
        m_variationParamBytes[i][(index & 0x80) ? 0 : 1] = value;
        // The other half comes from its last write, so each message sends a complete value: high 1
        // and low 72 give 200. The largest result, 16383, fits the 16-bit argument.
        const int v = (m_variationParamBytes[i][0] & 127) * 128 + (m_variationParamBytes[i][1] & 127);
        (void)blockValue(kVariation, CKveffIF::kParameter, i, v); // index checked above
        break;
    }
    case VariationControl:
        // Bytes 6 and 7 are worked out by findControlParameter and cannot be written through this
        // message.
        if (index > 5)
            break;
        m_variationControl[index] = value;
        updateVariationControl();
        break;
    case ReverbReturn: m_reverbReturn = value; updateReverbGains(); break;
    case ReverbPan: m_reverbPan = value; updateReverbGains(); break;
    case ChorusReturn: m_chorusReturn = value; updateChorusGains(); break;
    case ChorusPan: m_chorusPan = value; updateChorusGains(); break;
    case ChorusToReverb: m_chorusToReverb = value; updateChorusGains(); break;
    // The nested conditional is assignable because the four fields share one type; changing one
    // field's type would break it.
    case VariationReturn:
    case VariationPan:
    case VariationToReverb:
    case VariationToChorus:
        (kind == VariationReturn ? m_variationReturn
         : kind == VariationPan  ? m_variationPan
         : kind == VariationToReverb ? m_variationToReverb
                                     : m_variationToChorus) = value;
        lookUpVariationLevels();
        updateSystemVariationGains();
        break;
    case VariationConnection:
        // Values above 1 are stored but leave the block's connection and the gains as they were.
        m_variationConnection = value;
        setVariationConnection();
        findControlParameter();
        updateVariationControl();
        break;
    case Gm2ReverbType: {
        std::uint8_t msb = 0, lsb = 0;
        gm2ReverbType(value, msb, lsb);
        m_gm2ReverbTypeMsb = msb;
        setParameter(ReverbTypeMsb, 0, msb);
        setParameter(ReverbTypeLsb, 0, lsb);
        break;
    }
    case Gm2ReverbTime:
        if (m_gm2ReverbTypeMsb <= 4)
            setParameter(ReverbParam, 0, static_cast<std::uint8_t>(gm2ReverbTime(clamp7(value))));
        break;
    case Gm2ChorusType: {
        std::uint8_t msb = 0, lsb = 0;
        gm2ChorusType(value, msb, lsb);
        m_gm2ChorusTypeMsb = msb;
        setParameter(ChorusTypeMsb, 0, msb);
        setParameter(ChorusTypeLsb, 0, lsb);
        // Choosing a GM2 chorus type also sets the chorus-to-reverb send to 0, so a send value has
        // to follow the type.
        setParameter(ChorusToReverb, 0, 0);
        break;
    }
    // The mapped rate goes to parameter 0, depth to 1 and feedback to 2. The curves for depth and
    // feedback differ between MSB 65 and 67.
    case Gm2ChorusRate:
        if (m_gm2ChorusTypeMsb == 65 || m_gm2ChorusTypeMsb == 67)
            setParameter(ChorusParam, 0, static_cast<std::uint8_t>(gm2ChorusRate(clamp7(value))));
        break;
    case Gm2ChorusDepth:
        if (m_gm2ChorusTypeMsb == 65)
            setParameter(ChorusParam, 1, static_cast<std::uint8_t>(gm2DepthChorus(clamp7(value))));
        else if (m_gm2ChorusTypeMsb == 67)
            setParameter(ChorusParam, 1, static_cast<std::uint8_t>(gm2DepthFlanger(clamp7(value))));
        break;
    case Gm2ChorusFeedback:
        if (m_gm2ChorusTypeMsb == 65)
            setParameter(ChorusParam, 2, static_cast<std::uint8_t>(gm2FeedbackChorus(clamp7(value))));
        else if (m_gm2ChorusTypeMsb == 67)
            setParameter(ChorusParam, 2, static_cast<std::uint8_t>(gm2FeedbackFlanger(clamp7(value))));
        break;
    case Gm2ChorusToReverb: setParameter(ChorusToReverb, 0, clamp7(value)); break;
    default: break;
    }
}

// Pan 0 is read as 1. The left index mirrors the right: pan 64 gives 64 on both sides, 127 gives 1
// left and 127 right.
std::int32_t CSuef::panLeftOf(int pan) const { return m_curves->pan[128 - std::clamp(pan, 1, 127)]; }

std::int32_t CSuef::panRightOf(int pan) const { return m_curves->pan[std::clamp(pan, 1, 127)]; }

// Adding logs multiplies the gains, so level and pan combine before one conversion to linear. The
// result is a target for the smoother.
void CSuef::setGains(int smoother, std::int32_t level, std::int32_t panLeft, std::int32_t panRight, float scale)
{
    m_smoothers[smoother].leftTarget = scale * m_curves->lin(level + panLeft);
    m_smoothers[smoother].rightTarget = scale * m_curves->lin(level + panRight);
}

void CSuef::updateReverbGains()
{
    m_reverbReturnLog = m_curves->level[std::min<int>(m_reverbReturn, 127)];
    m_reverbPanL = panLeftOf(m_reverbPan);
    m_reverbPanR = panRightOf(m_reverbPan);
    setGains(0, m_reverbReturnLog + m_reverbOffset, m_reverbPanL, m_reverbPanR, m_reverbScale);
}

void CSuef::updateChorusGains()
{
    m_chorusReturnLog = m_curves->level[std::min<int>(m_chorusReturn, 127)];
    m_chorusToReverbLog = m_curves->level[std::min<int>(m_chorusToReverb, 127)];
    m_chorusPanL = panLeftOf(m_chorusPan);
    m_chorusPanR = panRightOf(m_chorusPan);
    setGains(1, m_chorusReturnLog + m_chorusReturnOffset, m_chorusPanL, m_chorusPanR, m_chorusScale);
    setGains(2, m_chorusToReverbLog + m_chorusSendOffset, m_chorusPanL, m_chorusPanR, m_chorusScale);
}

// Caches logs for both system and insertion use whatever the connection is, so switching between
// them needs no new lookup.
void CSuef::lookUpVariationLevels()
{
    m_variationReturnLog = m_curves->level[std::min<int>(m_variationReturn, 127)];
    m_variationToReverbLog = m_curves->level[std::min<int>(m_variationToReverb, 127)];
    m_variationToChorusLog = m_curves->level[std::min<int>(m_variationToChorus, 127)];
    m_variationPanL = panLeftOf(m_variationPan);
    m_variationPanR = panRightOf(m_variationPan);
    m_insertionLevelLog = m_curves->attenuation[std::min<int>(m_insertionLevel, 255)];
    m_insertionReverbLog = m_curves->attenuation[std::min<int>(m_insertionReverbSend, 255)];
    m_insertionChorusLog = m_curves->attenuation[std::min<int>(m_insertionChorusSend, 255)];
    m_insertionPanL = panLeftOf(m_insertionPan);
    m_insertionPanR = panRightOf(m_insertionPan);
}

void CSuef::updateSystemVariationGains()
{
    // Smoothers 3 to 5 are shared with updateInsertionGains; the opposite tests in the two methods
    // stop the inactive mode from overwriting the active one.
    if (m_variationConnection != 1)
        return;
    setGains(3, m_variationReturnLog + m_variationReturnOffset, m_variationPanL, m_variationPanR, m_variationScale);
    setGains(4, m_variationToReverbLog + m_variationReverbOffset, m_variationPanL, m_variationPanR,
             m_variationScale);
    setGains(5, m_variationToChorusLog + m_variationChorusOffset, m_variationPanL, m_variationPanR,
             m_variationScale);
}

void CSuef::updateInsertionGains()
{
    if (m_variationConnection != 0)
        return;
    setGains(3, m_insertionReturnOffset + m_insertionLevelLog, m_insertionPanL, m_insertionPanR, m_insertionScale);
    // The sends add the insertion level to their own, so turning the insertion down turns its
    // sends down too.
    setGains(4, m_insertionReverbOffset + m_insertionReverbLog + m_insertionLevelLog, m_insertionPanL,
             m_insertionPanR, m_insertionScale);
    setGains(5, m_insertionChorusOffset + m_insertionChorusLog + m_insertionLevelLog, m_insertionPanL,
             m_insertionPanR, m_insertionScale);
}

void CSuef::setVariationConnection()
{
    if (m_variationConnection > 1)
        return;
    (void)blockValue(kVariation, CKveffIF::kConnection, 0, m_variationConnection); // always 0
    updateSystemVariationGains();
    updateInsertionGains();
}

void CSuef::selectLevelCurves()
{
    m_curves = &EffectLevelCurves::forMode(m_curveMode);
    const float m0 = m_curves->mantissa[0];
    m_busGain = m0;
    // Pair 0 gets m_busGain and then this, 4 * m0 * m0 together, which is 1 if m0 is 0.5.
    m_dryMakeUp = m0 * 4.0f;
    m_reverbScale = m_chorusScale = m_variationScale = m_insertionScale = m0 * 2.0f;
    m_reverbOffset = m_chorusReturnOffset = m_chorusSendOffset = 0;
    m_variationReturnOffset = m_variationReverbOffset = m_variationChorusOffset = 0;
    m_insertionReturnOffset = -96;
    m_insertionReverbOffset = -64;
    m_insertionChorusOffset = -64;
}

void CSuef::updateAllLevels()
{
    updateReverbGains();
    updateChorusGains();
    lookUpVariationLevels();
    if (m_variationConnection <= 1) {
        (void)blockValue(kVariation, CKveffIF::kConnection, 0, m_variationConnection); // always 0
        updateSystemVariationGains();
        updateInsertionGains();
    }
}

// Stores the first of 16 parameters that the variation block flags as controllable. When none is
// flagged, byte 6 stays 0 and byte 7 keeps its old index.
void CSuef::findControlParameter()
{
    m_variationControl[6] = 0;
    CKveffIF* var = block(kVariation);
    if (!var)
        return;
    for (int i = 0; i < 16; ++i) {
        std::int16_t flag = 0;
        if (var->getValue(CKveffIF::kIsControl, i, &flag) == kKveffOk && flag != 0) {
            m_variationControl[6] = 1;
            m_variationControl[7] = static_cast<std::uint8_t>(i);
            return;
        }
    }
}

// Sums five controller contributions into one offset. Without a control parameter or a callback it
// sends 0, which also replaces an earlier offset.
void CSuef::updateVariationControl()
{
    int offset = 0;
    if (m_variationControl[6] && m_controllerCallback) {
        std::int16_t v[5] = {};
        (void)m_controllerCallback(m_controllerContext, m_variationControl[0], v); // missing part leaves zeros
        // The second controller has a range of 8192 and the others 64. Each term is truncated:
        // depth 96 with value 127 adds 32 * 127 / 64 = 63, and depth 0 with 127 subtracts 127.
        static constexpr int kRange[5] = {64, 8192, 64, 64, 64};
        for (int s = 0; s < 5; ++s) {
            const int d = m_variationControl[1 + s];
            if (d != 64)
                offset += (d - 64) * v[s] / kRange[s];
        }
        offset = std::clamp(offset, -127, 127);
    }
    (void)blockValue(kVariation, CKveffIF::kOffset, m_variationControl[7], offset); // index 0..15
}

// Insertion 0 with sub 0 is the one slot served; other calls are ignored. The logs are cached even
// in system mode, ready for a switch to insertion.
void CSuef::setInsertionPan(std::int32_t insertion, std::int32_t sub, std::int32_t pan)
{
    if (insertion != 0 || sub != 0)
        return;
    m_insertionPan = static_cast<std::uint16_t>(std::clamp(pan, 1, 127));
    m_insertionPanL = panLeftOf(m_insertionPan);
    m_insertionPanR = panRightOf(m_insertionPan);
    updateInsertionGains();
}

void CSuef::setInsertionLevel(std::int32_t insertion, std::int32_t sub, std::int32_t attenuationIndex)
{
    if (insertion != 0 || sub != 0)
        return;
    // An index into the attenuation table, limited to 0..255, unlike the 0..127 levels of the
    // system effect.
    m_insertionLevel = static_cast<std::uint16_t>(std::clamp(attenuationIndex, 0, 255));
    m_insertionLevelLog = m_curves->attenuation[m_insertionLevel];
    updateInsertionGains();
}

void CSuef::setInsertionSend(std::int32_t insertion, std::int32_t sub, std::int32_t send,
                             std::int32_t attenuationIndex)
{
    if (insertion != 0 || sub != 0)
        return;
    const auto a = static_cast<std::uint16_t>(std::clamp(attenuationIndex, 0, 255));
    // Send 1 goes to reverb and 2 to chorus; another number returns before any state changes.
    if (send == 1) {
        m_insertionReverbSend = a;
        m_insertionReverbLog = m_curves->attenuation[a];
    } else if (send == 2) {
        m_insertionChorusSend = a;
        m_insertionChorusLog = m_curves->attenuation[a];
    } else {
        return;
    }
    updateInsertionGains();
}

// The context is handed back on each callback, so it must stay valid while it is set here. The new
// source is first read at the next updateVariationControl.
void CSuef::setPartControllerSource(void* context, PartControllerCallback callback)
{
    m_controllerContext = context;
    m_controllerCallback = callback;
}

void CSuef::processBlock()
{
    const int n = m_blockLength;
    // Pair 0 uses pointers 0 and 1, pair 3 uses 6 and 7, so the eight buses are scaled in place as
    // four stereo pairs.
    for (int pair = 0; pair < 4; ++pair)
        scalePair(m_busPointers[2 * pair], m_busGain, m_busPointers[2 * pair + 1], m_busGain,
                  m_busPointers[2 * pair], m_busPointers[2 * pair + 1], n);
    scalePair(m_busPointers[0], m_dryMakeUp, m_busPointers[1], m_dryMakeUp, m_busPointers[0], m_busPointers[1], n);
}

} // namespace suef
} // namespace tess::kvsyn::pelmar
