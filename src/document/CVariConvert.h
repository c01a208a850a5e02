#pragma once
// Turning a four-variation style's sections into a two-variation style's:
// the engine keeps a list of (target kind, source kind) pairs; CVariConvert is
// the choice behind it (intro, two mains, ending, with the mains' own fills).
#include "document/CFabricateSec.h"
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <vector>

namespace tess {

struct tVariPair {
    int32_t target = -1; // section kind of the two-variation style
    int32_t source = -1; // section kind it is made from
    bool operator==(const tVariPair&) const = default;
};

class CVariConvert {
public:
    std::vector<int32_t> intros;
    std::vector<int32_t> mains;
    std::vector<int32_t> fills;
    std::vector<int32_t> endings;
    int32_t intro = -1;
    int32_t firstMain = -1;
    int32_t secondMain = -1;
    int32_t ending = -1;

    // Fills a fresh record from the sections present.
    void collectFromSections(const CFabricateSec& sections);
    // Choices from the pairs, lists from the sections present.
    void loadFromPairs(const CFabricateSec& sections, const std::vector<tVariPair>& pairs);
    void toPairs(std::vector<tVariPair>& pairs) const;
    // 4 + kind when that fill is present; -1 otherwise.
    int32_t findFillOfMain(int32_t mainKind) const;
};

// Rebuilds the section list from the pairs: each pair appends a copy of its
// source section renamed to its target; sections no pair names are dropped.
void applyVariConvertInfo(const std::vector<tVariPair>& pairs, CFabricateSec& sections);
Result writeVariConvertInfo(const std::vector<tVariPair>& pairs, tXmlLines& out);
// 0x80000001 at the first line that is not "target, source"; the pairs read
// before it stay.
Result readVariConvertInfo(std::vector<tVariPair>& pairs, const CXmlNode& element);

} // namespace tess
