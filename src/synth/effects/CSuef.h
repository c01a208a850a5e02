/*
 * Takes XG and GM2 effect settings and keeps them in two layers, the raw values as received and
 * the figures derived from them for the gain smoothers. The parameter and insertion setters feed
 * the raw layer, and the private update methods stand between it and the smoothers. The block
 * calls address one of the three blocks directly by index instead. The buses, the controller
 * context and the level curves are held by bare pointer, so they must outlive their use here. The
 * buses arrive through init, which therefore has to come before the first processBlock.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "synth/KvlibItpLvl.h"
#include "synth/effects/CKveffIF.h"
#include "synth/effects/CSuefIF.h"
#include "synth/effects/EffectLevelCurves.h"

namespace tess::kvsyn::pelmar::suef {

// The effect unit: owns the reverb, chorus and variation blocks, takes every
// XG system-effect parameter and keeps the blocks' types, parameters and the
// return, pan and send gains current. Its per-block step applies only the
// fixed bus gains: the dry pair, made up by 4.0, is what leaves the unit;
// the send pairs and the blocks' outputs never reach it. Synthesizer thread
// only; nothing here allocates after init.
class CSuef : public CSuefIF {
public:
    // Matches the 64 floats of each bus in the 8 x 64 array given to createEffectUnit, so bus 3
    // covers floats 192 to 255. The value can only change together with that layout.
    static constexpr int kBlockLength = 64;
    static constexpr int kReverb = 0;
    static constexpr int kChorus = 1;
    static constexpr int kVariation = 2;

    // setParameter kinds.
    enum Kind : int {
        // Callers pass these as plain integers in setParameter's code, so the numbers are part of
        // the interface and must keep their meaning. They all fit in the low byte, the only part
        // of the code that counts: 0x10C selects ReverbReturn just as 12 does.
        Reset = 0,
        CurveMode = 1,
        ReverbTypeMsb = 2,
        ReverbTypeLsb = 3,
        ReverbParam = 4,
        ChorusTypeMsb = 5,
        ChorusTypeLsb = 6,
        ChorusParam = 7,
        VariationTypeMsb = 8,
        VariationTypeLsb = 9,
        VariationParam = 10,
        VariationControl = 11,
        ReverbReturn = 12,
        ReverbPan = 13,
        ChorusReturn = 14,
        ChorusPan = 15,
        ChorusToReverb = 16,
        VariationReturn = 17,
        VariationPan = 18,
        VariationToReverb = 19,
        VariationToChorus = 20,
        VariationConnection = 21,
        // From here on the values are GM2's, not XG's; the static gm2 functions below hold the
        // translation.
        Gm2ReverbType = 22,
        Gm2ReverbTime = 23,
        Gm2ChorusType = 24,
        Gm2ChorusRate = 25,
        Gm2ChorusDepth = 26,
        Gm2ChorusFeedback = 27,
        Gm2ChorusToReverb = 28,
    };

    CSuef();
    // createEffectUnit hands the unit out as a CSuefIF pointer, so deletion comes in through that
    // base's virtual destructor. The blocks go with their unique_ptrs.
    ~CSuef() override;
    // A copy would alias the same buses and controller context, while each block can have just one
    // owner.
    CSuef(const CSuef&) = delete;
    CSuef& operator=(const CSuef&) = delete;

    bool init(float* buses);

    void reset() override;
    void setSampleRate(float rate) override;
    std::uint32_t setBlockFloat(std::int32_t block, std::int32_t unused, std::int32_t a, std::int32_t b,
                                float value) override;
    std::uint32_t setBlockData(std::int32_t block, std::int32_t unused, std::int32_t a, std::int32_t b,
                               const void* data) override;
    // kind follows the block's own numbering, such as CUpCalc's kTypeMsb or kParameter, and not
    // the Kind enumeration that setParameter uses.
    std::uint32_t setBlockValue(std::int32_t block, std::int32_t unused, std::int32_t kind, std::int32_t index,
                                std::int16_t value) override;
    std::uint32_t getBlockValue(std::int32_t block, std::int32_t unused, std::int32_t kind, std::int32_t index,
                                std::int16_t* out) override;
    void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) override;
    void setInsertionPan(std::int32_t insertion, std::int32_t sub, std::int32_t pan) override;
    void setInsertionLevel(std::int32_t insertion, std::int32_t sub, std::int32_t attenuationIndex) override;
    void setInsertionSend(std::int32_t insertion, std::int32_t sub, std::int32_t send,
                          std::int32_t attenuationIndex) override;
    void updateVariationControl() override;
    void setPartControllerSource(void* context, PartControllerCallback callback) override;
    void processBlock() override;

    // Read access for tests and tools.
    CKveffIF* block(int index) const;
    // The index is not checked in these readers: 0 to 7 is valid here, 0 to 15 for
    // variationParamByte and 0 to 5 for smoother.
    std::uint8_t variationControl(int i) const { return m_variationControl[i]; }
    // The MSB sits in column 0 and the LSB in column 1, so variationParamByte(3, false) reads
    // m_variationParamBytes[3][1].
    std::uint16_t variationParamByte(int index, bool msb) const { return m_variationParamBytes[index][msb ? 0 : 1]; }
    std::uint8_t gm2ReverbTypeMsb() const { return m_gm2ReverbTypeMsb; }
    std::uint8_t gm2ChorusTypeMsb() const { return m_gm2ChorusTypeMsb; }
    std::uint16_t variationConnection() const { return m_variationConnection; }
    std::uint16_t chorusToReverb() const { return m_chorusToReverb; }
    std::int32_t insertionPan() const { return m_insertionPan; }
    const KvlibItpLvl& smoother(int i) const { return m_smoothers[i]; }
    // Dereferences m_curves, which starts out null, so a curve set must have been chosen before
    // this is called.
    const EffectLevelCurves& curves() const { return *m_curves; }
    float busGain() const { return m_busGain; }
    float dryMakeUp() const { return m_dryMakeUp; }

    // GM2 type and value tables (for tests): XG type of a GM2 type value.
    static void gm2ReverbType(int value, std::uint8_t& msb, std::uint8_t& lsb);
    static void gm2ChorusType(int value, std::uint8_t& msb, std::uint8_t& lsb);
    static int gm2ReverbTime(int value);
    static int gm2ChorusRate(int value);
    static int gm2DepthChorus(int value);
    static int gm2DepthFlanger(int value);
    static int gm2FeedbackChorus(int value);
    static int gm2FeedbackFlanger(int value);

private:
    void selectLevelCurves();
    void updateAllLevels();
    void updateReverbGains();
    void updateChorusGains();
    void lookUpVariationLevels();
    void updateSystemVariationGains();
    void updateInsertionGains();
    void setVariationConnection();
    void findControlParameter();
    void setGains(int smoother, std::int32_t level, std::int32_t panLeft, std::int32_t panRight, float scale);
    std::int32_t panLeftOf(int pan) const;
    std::int32_t panRightOf(int pan) const;
    std::uint32_t blockValue(int block, int kind, int index, int value);

    std::int32_t m_blockLength = kBlockLength;
    // Type pairs with the MSB first. The 1 and 65 of reverb and chorus are also the starting
    // values of the two GM2 type fields below, so the two places have to change together.
    std::uint16_t m_reverbDefaultType[2] = {1, 0};
    std::uint16_t m_chorusDefaultType[2] = {65, 0};
    std::uint16_t m_variationDefaultType[2] = {5, 0};
    std::unique_ptr<CKveffIF> m_blocks[3];
    std::uint16_t m_variationParamBytes[16][2] = {}; // MSB, LSB
    std::uint8_t m_gm2ReverbTypeMsb = 1;
    std::uint8_t m_gm2ChorusTypeMsb = 65;
    std::uint16_t m_curveMode = 0;
    const EffectLevelCurves* m_curves = nullptr;
    std::uint16_t m_reverbReturn = 64, m_reverbPan = 64;
    std::uint16_t m_chorusReturn = 64, m_chorusPan = 64, m_chorusToReverb = 0;
    std::uint16_t m_variationReturn = 64, m_variationPan = 64, m_variationToReverb = 0, m_variationToChorus = 0;
    std::uint16_t m_insertionLevel = 0;
    std::uint16_t m_insertionPan = 64;
    std::uint16_t m_insertionReverbSend = 127, m_insertionChorusSend = 127;
    std::uint16_t m_variationConnection = 0;
    float* m_busPointers[8] = {};
    float m_busGain = 1.0f;
    float m_dryMakeUp = 4.0f;
    // Derived figures start at 0 although the raw return and pan start at 64, so they describe the
    // defaults only after the gains have been updated once.
    std::int32_t m_reverbPanL = 0, m_reverbPanR = 0, m_reverbReturnLog = 0;
    float m_reverbScale = 2.0f;
    std::int32_t m_reverbOffset = 0;
    std::int32_t m_chorusPanL = 0, m_chorusPanR = 0, m_chorusReturnLog = 0, m_chorusToReverbLog = 0;
    float m_chorusScale = 2.0f;
    std::int32_t m_chorusReturnOffset = 0, m_chorusSendOffset = 0;
    std::int32_t m_variationPanL = 0, m_variationPanR = 0, m_variationReturnLog = 0;
    std::int32_t m_variationToReverbLog = 0, m_variationToChorusLog = 0;
    float m_variationScale = 2.0f;
    std::int32_t m_variationReturnOffset = 0, m_variationReverbOffset = 0, m_variationChorusOffset = 0;
    std::int32_t m_insertionPanL = 0, m_insertionPanR = 0, m_insertionLevelLog = 0;
    std::int32_t m_insertionReverbLog = 0, m_insertionChorusLog = 0;
    float m_insertionScale = 2.0f;
    std::int32_t m_insertionReturnOffset = -96, m_insertionReverbOffset = -64, m_insertionChorusOffset = -64;
    // The 0.043 is the same figure that CUpCalc uses as the length in seconds of its own fade.
    KvlibItpLvl m_smoothers[6] = {{0.043f, 1.0f}, {0.043f, 1.0f}, {0.043f, 1.0f},
                                  {0.043f, 1.0f}, {0.043f, 1.0f}, {0.043f, 1.0f}};
    // The context is handed back to the callback as it came. The callback writes five values, so
    // its output array needs room for at least five.
    void* m_controllerContext = nullptr;
    PartControllerCallback m_controllerCallback = nullptr;
    std::uint8_t m_variationControl[8] = {};
};

} // namespace tess::kvsyn::pelmar::suef
