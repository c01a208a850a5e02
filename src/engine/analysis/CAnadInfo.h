#pragma once
// The engine's analysis information: the section list the style is built
// from, plus the intermediate results of the section analysis that later
// stages and the developer views read. The engine holds exactly one; only the
// section list travels in the project document ("anadInfo"). Used from the
// engine's thread only.
#include "document/CFabricateSec.h"
#include "document/CNoteAlncLabel.h"
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "engine/analysis/tChSuite.h"
#include "engine/analysis/tRhythmRun.h"
#include "model/CBarFlags.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

// Values only the binary project file carries: read in and written out again
// unchanged, never interpreted.
struct tAnadValues {
    std::vector<uint16_t> values16;
    std::vector<std::vector<uint64_t>> valueLists64;
    std::vector<uint64_t> values64;
    uint32_t value32 = 0;
    std::vector<uint64_t> values64b;
    uint64_t value64 = 0;
    bool operator==(const tAnadValues&) const = default;
};

// Five numbers per record, as the developer label view shows them.
using tLabelRecord = std::array<int32_t, 5>;

class CAnadInfo {
public:
    tAnadValues anadValues;
    std::vector<std::pair<uint32_t, uint32_t>> valuePairs;
    CFabricateSec fabriSec;
    CBarFlags barFlags;
    std::vector<CNoteAlncLabel> drumBarLabels; // one per bar
    std::vector<tBarChSuite> chSuiteList;      // one per bar
    std::vector<tChSuite> chSuiteOrder;        // one per distinct suite
    std::vector<uint8_t> rhythmFillMarks;      // one per bar, 4 = fill bar
    std::vector<tLabelRecord> labelRecords;
    std::vector<tRhythmRun> rhythmRuns;

    CAnadInfo() = default;
    CAnadInfo(const CAnadInfo&) = default;
    CAnadInfo& operator=(const CAnadInfo&) = default;
    virtual ~CAnadInfo();

    void clear();
    // Snapshot restore replaces only the sections.
    void clearSections() { fabriSec.clear(); }

    // The "anadInfo" element: the "fabSec" element two blanks in.
    Result writeXml(tXmlLines& out) const;
    // Children of an "anadInfo" element: every "fabSec" with children is read
    // into the section list, in turn.
    Result readFabSecXml(const std::vector<CXmlNode>& children);
};

} // namespace tess
