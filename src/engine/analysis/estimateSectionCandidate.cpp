/*
 * Stores the analysis inputs and provides shared helpers that classify candidate kinds and turn
 * ticks into bars. A kind is read from its low byte, so higher bits don't affect the tests.
 */
#include "engine/analysis/estimateSectionCandidate.h"

#include <algorithm>

namespace tess {

// division is clamped before the cast so that it can't wrap: -1 becomes 0, not 65535.
estimateSectionCandidate::estimateSectionCandidate(const OrvathConfig* config_, const CInfoSmf& info_,
                                                   const std::vector<tBarChSuite>& chSuiteList_,
                                                   const CBarFlags& barFlags_, int32_t stepTicks_,
                                                   const StyleEnvPrm& env_,
                                                   const std::vector<uint8_t>& rhythmFillMarks_,
                                                   const std::vector<tRhythmRun>& chroma_)
    : config(config_), info(info_), barLines(info_.BarLine), chSuiteList(chSuiteList_),
      rhythmFillMarks(rhythmFillMarks_), barFlags(barFlags_), timeSigs(info_.TS),
      division(static_cast<uint16_t>(std::clamp(info_.division, 0, 0xFFFF))), stepTicks(stepTicks_), env(env_),
      chroma(chroma_)
{
}

std::string_view estimateSectionCandidate::kindLabel(uint32_t kind)
{
    static constexpr std::string_view kLabels[] = {"Inst",   "Main",   "Fill",   "Inst",   "Main",  "Fill",
                                                   "(Inst)", "(Main)", "(Fill)", "<Main>", "<Fill>"};
    const uint32_t k = kind & 0xFF;
    return k < std::size(kLabels) ? kLabels[k] : std::string_view();
}

bool estimateSectionCandidate::isInstrumental(uint32_t kind)
{
    const uint32_t k = kind & 0xFF;
    return k == kCandiInst || k == kCandiInstRange || k == kCandiInst6;
}

bool estimateSectionCandidate::isMainLike(uint32_t kind)
{
    const uint32_t k = kind & 0xFF;
    return k == kCandiMain || k == kCandiMainA || k == kCandiMain7 || k == kCandiMainRule;
}

int32_t estimateSectionCandidate::barOf(uint32_t tick) const
{
    const auto it = std::upper_bound(barLines.begin(), barLines.end(), tick);
    return it == barLines.begin() ? 0 : static_cast<int32_t>(it - barLines.begin() - 1);
}

// Over the same lines, ticks 0 to 3840 cover [0, 2). A bar that the end tick only partly reaches
// is left out.
void estimateSectionCandidate::coveredBars(const tSecCandi& c, int32_t& first, int32_t& end) const
{
    first = barOf(c.timeS);
    end = barOf(c.timeE);
}

} // namespace tess
