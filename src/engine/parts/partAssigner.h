#pragma once
// Decides which song channel becomes which style part in every section,
// from the channel attributes, the recommendations it keeps in the mixer's
// channel conversion, the song's part markers or the user's edits, and then
// chooses each part's channel-table parameters. Created on the caller's
// stack for one operation; GUI thread.
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/chConv.h"
#include "document/mixerMngr.h"
#include "engine/OrvathConfig.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

// Style part codes.
inline constexpr uint8_t kPartR1 = 8, kPartR2 = 9, kPartBass = 10, kPartC1 = 11, kPartC2 = 12, kPartPad = 13,
                         kPartP1 = 14, kPartP2 = 15, kPartNone = 16;

class partAssigner {
public:
    static constexpr uint8_t kIndependent = 2; // mark of a channel that moves apart from the melody
    // Per section, per channel 0..15, the marks of the melody-doubling test.
    using tVecCondSec = std::vector<std::array<std::vector<uint8_t>, 16>>;

    // Reasons of the user edits.
    static constexpr uint8_t kReasonNone = 0;
    static constexpr uint8_t kReasonFillConflict = 1;
    static constexpr uint8_t kReasonOther = 2;

    // `config` is the engine's and must outlive the assigner.
    partAssigner(const OrvathConfig* config, bool olderFormat, bool fillAcmp);
    virtual ~partAssigner();

    Result assignStyleParts(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const;
    Result assignStylePartsByMarker(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const;
    Result assignSectionParts(const CInfoSmf& info, CFabricateSec& list, mixerMngr& mixer) const;
    Result assignPart(uint32_t slot, uint8_t channel, uint8_t part, bool withCtab, CFabricateSec& list,
                      uint8_t& reason) const;
    Result swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, CFabricateSec& list, uint8_t& reason) const;

    // Channel-table parameters.
    Result assignCtabParams(int32_t section, uint8_t channel, uint8_t part, uint8_t mode, bool introTest,
                            uint8_t splitMode, CFabricateSec& list) const;
    Result applySectionKey(uint8_t flags, uint8_t splitMode, CSecInfo& section) const;
    Result setLowLimits(uint8_t flags, uint8_t splitMode, CSecInfo& section) const;

    // Melody-doubling detection.
    Result buildVecCondSec(const CInfoSmf& info, const CFabricateSec& list, tVecCondSec& out) const;

    struct tStepRecord {
        bool hasOnset = false;
        int32_t onTime = 0;
        int32_t offTime = 0;
        uint8_t contour = 0; // 1 up, 2 down, 0 same
    };
    struct tNoteRecord {
        bool hasOnset = false;
        int32_t time = 0;
        int32_t duration = 0;
        uint8_t contour = 0;
    };
    void buildStepRecords(const CInfoSmf& info, uint8_t channel, int32_t start, int32_t end,
                          std::vector<tStepRecord>& out) const;
    static void buildNoteRecords(const std::vector<tStepRecord>& steps, std::vector<tNoteRecord>& out);
    static double contourSimilarity(const std::vector<tNoteRecord>& melody, const std::vector<tNoteRecord>& channel);
    struct tDeviation {
        uint8_t channel = 0;
        double similarity = 0;
        double z = 0;
    };
    static void scoreDeviations(std::vector<tDeviation>& entries);

private:
    friend struct PartAssignerSteps; // the tests drive the steps one at a time

    bool inCondition(const CInfoSmf& info, const CFabricateSec& list, int32_t sec, uint8_t ch, bool forceEnable,
                     bool allowMonoMelo) const;
    bool inConditionAnywhere(const CInfoSmf& info, const CFabricateSec& list, uint8_t ch) const;
    static bool isSongMelody(const CInfoSmf& info, uint8_t ch);
    void recommendRhythm2(const CInfoSmf& info, CFabricateSec& list, chConv& conv) const;
    void recommendRhythm1(const CInfoSmf& info, const CFabricateSec& list, chConv& conv) const;
    Result assignByRecommendation(const CInfoSmf& info, CFabricateSec& list, chConv& conv,
                                  const tVecCondSec& cond) const;
    void recommendParts(const CInfoSmf& info, const CFabricateSec& list, chConv& conv, bool hard,
                        const std::array<std::vector<std::pair<uint8_t, int32_t>>, 16>& atri) const;
    void assignStylePartByChConv(const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                                 const tVecCondSec& cond, bool unison) const;
    Result chooseAssignStylePartRemain(const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                                       const tVecCondSec& cond, int32_t sec) const;
    Result assignAllCtabParams(CFabricateSec& list) const;
    Result assignPartInSlot(uint32_t slot, uint8_t channel, uint8_t part, bool withCtab, CFabricateSec& list) const;
    void markIndependentChannelsOfSection(const CInfoSmf& info, const CFabricateSec& list, int32_t sec,
                                          std::array<std::vector<uint8_t>, 16>& entry) const;

    const OrvathConfig* m_config; // not owned
    bool m_olderFormat;
    bool m_fillAcmp;
};

} // namespace tess
