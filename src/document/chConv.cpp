/*
 * Reads effect assignments from a setup and part codes from the sections, and turns them into
 * per-channel tables that the lookup methods search. InsAssgn keeps the song's own block numbers,
 * while ins maps those blocks to new ones. The uniqueness checks join both with partAssgn, so they
 * are meaningful only once updatePartAssgn or readXml has filled it. Two markers are in use:
 * kNoPart (16) for an absent part, and kNone (255) for an absent channel or block. writeXml leaves
 * out unset entries, and readXml adds to what the object already holds, so a full reload has to
 * start from clear().
 */
#include "document/chConv.h"

#include "document/CFabricateSec.h"
#include "model/CSetupData.h"
#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <algorithm>
#include <string>

namespace tess {

namespace {

// Equals the size of the per-channel arrays in the class, so a loop up to it stays in bounds for
// each of them.
constexpr uint32_t kChannels = 16;

// Part code of a part name, 0..15; -1 for "-" and unknown names.
int32_t partOfName(const std::string& name)
{
    for (uint32_t i = 0; i < 16; ++i) {
        if (kStylePartNames[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The part code a section gives a channel; kNoPart when it has none.
uint8_t sectionPart(const CSecInfo& sec, uint32_t channel)
{
    // A section may carry fewer track entries than there are channels; the missing ones count as
    // having no part.
    if (channel >= sec.trkInfo.size())
        return chConv::kNoPart;
    const uint8_t p = sec.trkInfo[channel].asgn.part;
    // Folds every value from 16 up into kNoPart, so callers need one comparison and any other
    // result is a valid part code, 0..15.
    return p < chConv::kNoPart ? p : chConv::kNoPart;
}

// Builds one indented line with its line break; name "ins", attr "ch", attrValue 3 and value 0
// give <ins ch="3">0</ins>. Nothing is escaped, so name and attr must be plain XML names.
std::string leafWithAttr(std::string_view name, std::string_view attr, int32_t attrValue,
                         int32_t value)
{
    std::string s = "  <";
    s += name;
    s += ' ';
    s += attr;
    s += "=\"";
    s += std::to_string(attrValue);
    s += "\">";
    s += std::to_string(value);
    s += "</";
    s += name;
    s += ">\n";
    return s;
}

} // namespace

chConv::chConv()
{
    clear();
}

chConv::~chConv() = default;

void chConv::clear()
{
    recommendPartHard.fill(kNoPart);
    recommendPartSoft.fill(kNoPart);
    enable.fill(0);
    varPart = kNone;
    InsAssgn.clear();
    multi.fill(0);
    ins.clear();
    for (auto& list : partAssgn)
        list.clear();
}

// Replaces varPart, InsAssgn and multi only; recommendations, enable, ins and partAssgn stay as
// they are.
void chConv::copyEffectPart(const CSetupData& setup)
{
    const tEffectPart& fx = setup.effectPart();
    varPart = fx.varPart;
    InsAssgn.clear();
    InsAssgn.reserve(fx.ins.size());
    // Each entry packs the block in the low byte and the channel in the high byte: 0x0502 becomes
    // block 2, channel 5. The channel is not limited to 0..15 here, which is why
    // isInsPartUniquelyAssigned checks it before indexing.
    for (const uint16_t entry : fx.ins)
        InsAssgn.push_back({static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>(entry >> 8)});
    multi = fx.multi;
}

Result chConv::initFromSetup(const CSetupData& setup)
{
    clear();
    copyEffectPart(setup);
    return kOk;
}

// Takes the effect record first, because the numbering below searches the fresh InsAssgn. With
// channels 2 and 5 in use, holding blocks 3 and 0, ins receives (3, 0) and then (0, 1).
Result chConv::buildEnableAndIns(const CSetupData& setup, const CFabricateSec& sections)
{
    copyEffectPart(setup);
    uint8_t n = 0;
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (recommendPartHard[c] == kNone)
            continue;
        // A channel counts as used as soon as one section gives it a part.
        const bool used = std::any_of(sections.sections.begin(), sections.sections.end(),
                                      [c](const CSecInfo& s) { return sectionPart(s, c) != kNoPart; });
        if (!used)
            continue;
        enable[c] = 1;
        // Only the first block set for the channel is numbered. A channel without a block is still
        // enabled but uses up no number, so the new numbers have no gaps.
        const auto it = std::find_if(InsAssgn.begin(), InsAssgn.end(),
                                     [c](const tInsPair& p) { return p.second == c; });
        if (it != InsAssgn.end())
            ins.push_back({it->first, n++});
    }
    return kOk;
}

// Rebuilds each list from scratch: a part is added once however many sections repeat it, and a
// channel with no part anywhere ends with an empty list.
Result chConv::updatePartAssgn(const CFabricateSec& sections)
{
    for (uint32_t c = 0; c < kChannels; ++c) {
        std::vector<uint8_t>& list = partAssgn[c];
        list.clear();
        for (const CSecInfo& s : sections.sections) {
            const uint8_t p = sectionPart(s, c);
            if (p != kNoPart && std::find(list.begin(), list.end(), p) == list.end())
                list.push_back(p);
        }
        // Section order must not show in the result: parts met as 4, 1, 4 are stored as 1, 4.
        std::stable_sort(list.begin(), list.end());
    }
    return kOk;
}

void chConv::setRecommendPart(uint32_t channel, uint8_t part, bool hard)
{
    // A hard recommendation takes the part away from all soft ones, even when the channel is out
    // of range and nothing is stored.
    if (hard) {
        if (channel < kChannels)
            recommendPartHard[channel] = part;
        // A part is never hard for one channel and soft for another.
        for (uint8_t& soft : recommendPartSoft) {
            if (soft == part)
                soft = kNoPart;
        }
        return;
    }
    // A part that is already hard on some channel cannot become soft: with part 3 hard on channel
    // 9, a soft request for 3 on channel 2 is dropped silently.
    if (std::find(recommendPartHard.begin(), recommendPartHard.end(), part) != recommendPartHard.end())
        return;
    if (channel < kChannels)
        recommendPartSoft[channel] = part;
}

uint8_t chConv::getRecommendPart(uint32_t channel, bool hardOnly) const
{
    if (channel >= kChannels)
        return kNoPart;
    // Hard wins over soft. With hardOnly the result may be kNoPart even though a soft
    // recommendation exists.
    if (hardOnly || recommendPartHard[channel] != kNoPart)
        return recommendPartHard[channel];
    return recommendPartSoft[channel];
}

uint8_t chConv::getRecommendPartSoftFirst(uint32_t channel) const
{
    if (channel >= kChannels)
        return kNoPart;
    const uint8_t soft = recommendPartSoft[channel];
    // Soft parts 8 and 9 give way to the hard value, just as an unset one does. Soft 10 with hard
    // 2 returns 10, but soft 8 with hard 2 returns 2, and soft 8 with no hard part returns
    // kNoPart.
    if (soft == 8 || soft == 9 || soft == kNoPart)
        return recommendPartHard[channel];
    return soft;
}

// The lowest matching channel wins, whether it matches by its hard or its soft value; kNone means
// that no channel matches.
uint8_t chConv::findChByRecommendPart(uint8_t part, bool hardOnly) const
{
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (recommendPartHard[c] == part || (!hardOnly && recommendPartSoft[c] == part))
            return static_cast<uint8_t>(c);
    }
    return kNone;
}

bool chConv::isInsertionPart(uint32_t channel) const
{
    // Must come before the varPart test: an unset varPart is 255, and channel 255 would otherwise
    // match it.
    if (channel >= kChannels)
        return false;
    if (channel == varPart)
        return true;
    return std::any_of(InsAssgn.begin(), InsAssgn.end(),
                       [channel](const tInsPair& p) { return p.second == channel; });
}

void chConv::getPartAssgn(uint32_t channel, std::vector<uint8_t>& out) const
{
    out.clear();
    if (channel < kChannels)
        out = partAssgn[channel];
}

// Tells whether a channel other than the given one has the part in its list; the given channel's
// own entry never counts.
bool chConv::partHeldByOther(uint32_t channel, uint8_t part) const
{
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (c != channel && std::find(partAssgn[c].begin(), partAssgn[c].end(), part) != partAssgn[c].end())
            return true;
    }
    return false;
}

bool chConv::getUniquePartAssgn(uint32_t channel, uint8_t& part) const
{
    // Set before any test, so a false return always leaves kNoPart in the caller's variable.
    part = kNoPart;
    if (channel >= kChannels || partAssgn[channel].size() != 1)
        return false;
    // The sole part must also be exclusive. If channel 3 holds only part 2 and channel 7 holds 2
    // and 4, channel 3 gets false.
    const uint8_t p = partAssgn[channel].front();
    if (p >= kNoPart || partHeldByOther(channel, p))
        return false;
    part = p;
    return true;
}

// Goes from the song's block to the new number; getInsSource goes the other way. Both return the
// first match, or kNone.
uint8_t chConv::getInsTarget(uint32_t source) const
{
    for (const tInsPair& p : ins) {
        if (p.first == source)
            return p.second;
    }
    return kNone;
}

uint8_t chConv::getInsSource(uint32_t target) const
{
    for (const tInsPair& p : ins) {
        if (p.second == target)
            return p.first;
    }
    return kNone;
}

// Gives the song's own block numbers in InsAssgn order, not the new numbers held in ins.
void chConv::getInsBlocksOfCh(uint32_t channel, std::vector<int32_t>& out) const
{
    out.clear();
    for (const tInsPair& p : InsAssgn) {
        if (p.second == channel)
            out.push_back(p.first);
    }
}

// The source is the key: an existing pair gets the new target instead of a second entry. Targets
// are not compared, so two sources may share one, and getInsSource then returns the earlier.
void chConv::setIns(uint8_t source, uint8_t target)
{
    const auto it = std::find_if(ins.begin(), ins.end(), [source](const tInsPair& p) { return p.first == source; });
    if (it == ins.end())
        ins.push_back({source, target});
    else
        it->second = target;
}

// Both bytes must match; a pair with the same source but another target stays, and a missing pair
// is no error.
void chConv::removeIns(uint8_t source, uint8_t target)
{
    const auto it = std::find(ins.begin(), ins.end(), tInsPair{source, target});
    if (it != ins.end())
        ins.erase(it);
}

// Follows the target back to its source block through ins, then to channels through InsAssgn, then
// to their part lists. One channel with a single part that no other channel holds is enough for
// true.
bool chConv::isInsPartUniquelyAssigned(uint32_t target) const
{
    if (InsAssgn.empty())
        return false;
    const uint8_t s = getInsSource(target);
    if (s == kNone)
        return false;
    for (const tInsPair& p : InsAssgn) {
        if (p.first != s)
            continue;
        const uint8_t c = p.second;
        if (c < kChannels && partAssgn[c].size() == 1 && partAssgn[c].front() < kNoPart &&
            !partHeldByOther(c, partAssgn[c].front()))
            return true;
    }
    return false;
}

Result chConv::writeXml(tXmlLines& out) const
{
    out.open("chConv");
    for (uint32_t c = 0; c < kChannels; ++c) {
        // The bound keeps kNoPart from being used as an index into the 16 names; an unset
        // recommendation produces no line.
        if (recommendPartHard[c] < kNoPart)
            out.leaf("recommendPartHard",
                                         std::to_string(c) + "-" + std::string(kStylePartNames[recommendPartHard[c]]));
    }
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (recommendPartSoft[c] < kNoPart)
            out.leaf("recommendPartSoft",
                                         std::to_string(c) + "-" + std::string(kStylePartNames[recommendPartSoft[c]]));
    }
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (enable[c] != 0)
            out.leaf("enable", std::to_string(c) + "-OK");
    }
    if (varPart != kNone)
        out.leaf("varPart", varPart);
    for (const tInsPair& p : InsAssgn)
        out.leaf("InsAssgn", std::to_string(p.first) + "-" + std::to_string(p.second));
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (multi[c] != 0)
            out.leaf("multi", static_cast<int32_t>(c));
    }
    for (const tInsPair& p : ins)
        out.push_back(leafWithAttr("ins", "ch", p.first, p.second));
    for (uint32_t c = 0; c < kChannels; ++c) {
        for (const uint8_t part : partAssgn[c])
            out.push_back(leafWithAttr("partAssgn", "ch", static_cast<int32_t>(c), part));
    }
    out.close("chConv");
    return kOk;
}

// Malformed or out-of-range values are skipped and reading goes on. Only a missing or unreadable
// "ch" attribute stops it, with code 1 for ins or 2 for partAssgn, and entries read before that
// point stay.
Result chConv::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        const std::string& name = child.name;
        // The attribute of these two is required even without a value.
        if (name == "ins" || name == "partAssgn") {
            const bool isIns = name == "ins";
            int32_t key = 0;
            if (!CSmfUtil::getAttrInt(child.attr, "ch", key))
                return fail(isIns ? 1 : 2);
            if (child.lines.empty())
                continue;
            const int32_t value = CSmfUtil::readInt(child.lines.front());
            if (isIns) {
                // The range test precedes the casts, which would otherwise wrap a key of 256 to
                // block 0.
                if (key < 0 || key > 255 || value < 0 || value > 255)
                    continue;
                const tInsPair pair{static_cast<uint8_t>(key), static_cast<uint8_t>(value)};
                if (std::find(ins.begin(), ins.end(), pair) == ins.end())
                    ins.push_back(pair);
            } else if (key >= 0 && key < 16 && value >= 0 && value < 16) {
                // Parts are appended in document order, without the sorting and duplicate check
                // that updatePartAssgn applies.
                partAssgn[static_cast<uint32_t>(key)].push_back(static_cast<uint8_t>(value));
            }
            continue;
        }
        if (child.lines.empty())
            continue;
        const std::string& text = child.lines.front();
        if (name == "recommendPartHard" || name == "recommendPartSoft" || name == "enable") {
            int32_t ch = 0;
            std::string rest;
            if (!CSmfUtil::parseIntAndText(text, '-', ch, rest) || ch < 0 || ch >= 16 || rest.empty())
                continue;
            const auto c = static_cast<uint32_t>(ch);
            if (name == "enable") {
                // The text "3-OK" switches channel 3 on; any other text after the dash switches it
                // off.
                enable[c] = rest == "OK" ? 1 : 0;
                continue;
            }
            const int32_t part = partOfName(rest);
            if (part < 0)
                continue;
            (name == "recommendPartHard" ? recommendPartHard : recommendPartSoft)[c] = static_cast<uint8_t>(part);
        } else if (name == "varPart") {
            const int32_t v = CSmfUtil::readInt(text);
            if (v >= 0 && v < 16)
                varPart = static_cast<uint8_t>(v);
        } else if (name == "InsAssgn") {
            int32_t block = 0, ch = 0;
            if (CSmfUtil::parseIntPair(text, '-', block, ch) && block >= 0 && block <= 255 && ch >= 0 && ch < 16)
                InsAssgn.push_back({static_cast<uint8_t>(block), static_cast<uint8_t>(ch)});
        } else if (name == "multi") {
            const int32_t v = CSmfUtil::readInt(text);
            if (v >= 0 && v < 16)
                multi[static_cast<uint32_t>(v)] = 1;
        }
    }
    return kOk;
}

} // namespace tess
