/*
 * Chooses which sections of a style feed a smaller one, and carries the choice out. The choice
 * comes from the sections present or from stored pairs, and toPairs turns it into a list of target
 * and source kinds. applyVariConvertInfo rebuilds the sections from such a list, and the last two
 * functions store it as XML and read it back. In the choices, -1 means none.
 */
#include "document/CVariConvert.h"

#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <algorithm>
#include <string>

namespace tess {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The lists are filled in order of preference and end up ascending: intros found as 9, 10, 8
// become 8, 9, 10. The loop goes over pointers so that the members themselves are sorted, not
// copies.
void sortAll(CVariConvert& v)
{
    for (auto* list : {&v.intros, &v.mains, &v.fills, &v.endings})
        std::stable_sort(list->begin(), list->end());
}

} // namespace

void CVariConvert::collectFromSections(const CFabricateSec& sections)
{
    *this = CVariConvert{};
    const auto present = [&](int32_t kind) { return sections.findSecIndex(static_cast<uint32_t>(kind)) >= 0; };
    // The order is the preference: the first kind present becomes the choice. With just 8 and 10
    // present, intro is 10.
    for (int32_t k : {9, 10, 8}) {
        if (!present(k))
            continue;
        intros.push_back(k);
        if (intro < 0)
            intro = k;
    }
    // With all four mains present, the choice is 0 and 3; with just 1 and 2, it is 2 and then 1. A
    // single main leaves secondMain at -1.
    for (int32_t k : {0, 3, 2, 1}) {
        if (!present(k))
            continue;
        mains.push_back(k);
        if (firstMain < 0)
            firstMain = k;
        else if (secondMain < 0)
            secondMain = k;
    }
    for (int32_t k = 4; k <= 7; ++k)
        if (present(k))
            fills.push_back(k);
    for (int32_t k : {13, 14, 12}) {
        if (!present(k))
            continue;
        endings.push_back(k);
        if (ending < 0)
            ending = k;
    }
    sortAll(*this);
}

void CVariConvert::loadFromPairs(const CFabricateSec& sections, const std::vector<tVariPair>& pairs)
{
    intro = firstMain = secondMain = ending = -1;
    // If a target occurs twice, the later pair wins. Fill targets 4 and 5 are passed over, because
    // toPairs derives them from the chosen mains. Sources are not checked against the sections.
    for (const tVariPair& p : pairs) {
        switch (p.target) {
        case 0: firstMain = p.source; break;
        case 1: secondMain = p.source; break;
        case 9: intro = p.source; break;
        case 13: ending = p.source; break;
        default: break;
        }
    }
    intros.clear();
    mains.clear();
    fills.clear();
    endings.clear();
    // Kinds 11 and 15 to 19 belong to none of the four lists.
    for (int32_t k = 0; k < 20; ++k) {
        if (sections.findSecInfo(static_cast<uint32_t>(k)) == nullptr)
            continue;
        if (k <= 3)
            mains.push_back(k);
        else if (k <= 7)
            fills.push_back(k);
        else if (k <= 10)
            intros.push_back(k);
        else if (k >= 12 && k <= 14)
            endings.push_back(k);
    }
    sortAll(*this);
}

int32_t CVariConvert::findFillOfMain(int32_t mainKind) const
{
    if (mainKind < 0 || mainKind > 3)
        return -1;
    return contains(fills, mainKind + 4) ? mainKind + 4 : -1;
}

// Each fill follows its main: with mains 0 and 3 and all fills present, the middle of the list is
// {0,0}, {4,4}, {1,3}, {5,7}. The order matters, as applyVariConvertInfo adds sections in it.
void CVariConvert::toPairs(std::vector<tVariPair>& pairs) const
{
    pairs.clear();
    if (intro != -1)
        pairs.push_back({9, intro});
    if (firstMain != -1) {
        pairs.push_back({0, firstMain});
        const int32_t fill = findFillOfMain(firstMain);
        if (fill != -1)
            pairs.push_back({4, fill});
    }
    if (secondMain != -1) {
        pairs.push_back({1, secondMain});
        const int32_t fill = findFillOfMain(secondMain);
        if (fill != -1)
            pairs.push_back({5, fill});
    }
    if (ending != -1)
        pairs.push_back({13, ending});
}

void applyVariConvertInfo(const std::vector<tVariPair>& pairs, CFabricateSec& sections)
{
    // The sources are looked up in this copy, since the list itself is emptied before it is
    // refilled.
    const CFabricateSec old = sections;
    sections.clear();
    for (const tVariPair& p : pairs) {
        // Checked before the cast to unsigned, which would turn -1 into a huge kind.
        if (p.source < 0 || p.source >= 20)
            continue;
        const CSecInfo* src = old.findSecInfo(static_cast<uint32_t>(p.source));
        if (src == nullptr)
            continue;
        // Copied rather than moved out, because several pairs may name the same source. A target
        // outside 0 to 19 keeps the source's name.
        CSecInfo copy = *src;
        if (p.target >= 0 && p.target < 20)
            copy.name = kSecKindNames[static_cast<std::size_t>(p.target)];
        sections.addSecInfo(std::move(copy));
    }
}

Result writeVariConvertInfo(const std::vector<tVariPair>& pairs, tXmlLines& out)
{
    out.open("variConvertInfo");
    if (!pairs.empty()) {
        // One item for all pairs: the project writer indents items, not lines.
        std::string item;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // The item's indentation is put in front once, so later lines bring two more blanks
            // themselves: {0,0}, {1,3} gives "  0, 0" and then "    1, 3".
            if (i > 0)
                item += "  ";
            item += "  " + std::to_string(pairs[i].target) + ", " + std::to_string(pairs[i].source) + '\n';
        }
        out.push_back(std::move(item));
    }
    out.close("variConvertInfo");
    return kOk;
}

Result readVariConvertInfo(std::vector<tVariPair>& pairs, const CXmlNode& element)
{
    // Old pairs are dropped even if the first line fails. An element without lines gives an empty
    // list and succeeds.
    pairs.clear();
    for (const std::string& line : element.lines) {
        tVariPair p;
        if (!CSmfUtil::parseIntPair(line, ',', p.target, p.source))
            return fail(1);
        pairs.push_back(p);
    }
    return kOk;
}

} // namespace tess
