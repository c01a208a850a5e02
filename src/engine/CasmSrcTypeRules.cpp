/*
 * Decides a table's source chord type in two steps that callers chain, conv code first and ctab
 * code second, each returning the incoming type when it has no say. The key and the channel bound
 * they need come from the section list; nothing is stored here.
 */
#include "engine/CasmSrcTypeRules.h"

#include <algorithm>

namespace tess::casmrules {

uint8_t srcTypeByConv(uint8_t srcType, uint8_t conv, bool lowNote)
{
    switch (conv) {
    case 2: // snapMin
    case 6: // convMin
        return kTypeMin;
    case 3: // Root only
    case 7: // Active root only
        return kTypeMaj;
    case 9: // Stable min11
        return kTypeMin11;
    case 15: // Stable min11 Low cut
        return lowNote ? kTypeMin11 : kTypeMaj7;
    case 1:
    case 5:
    case 8:
    case 10:
    case 11:
    case 13:
    case 14:
        return kTypeMaj7;
    default: // 0, 4, 12 and none keep the preset's type
        return srcType;
    }
}

uint8_t srcTypeByCtab(uint8_t srcType, uint8_t ctab, uint8_t conv, uint8_t key)
{
    if (ctab == 1 || ctab == 4)
        return (conv == 12 || key >= 12) ? kTypeMin : kTypeMaj;
    // Wins over whatever the conv rule chose, as it runs second.
    if (ctab == 9)
        return kTypeMin11;
    return srcType;
}

uint8_t sectionKey(const CFabricateSec& sections, int32_t index)
{
    switch (sections.getSecKeySigMode(index)) {
    case 1:
        return sections.getSecKeySigEst(index);
    case 2:
        return sections.getSecKeySigMan(index);
    default:
        return sections.getSecKeySigSmf(index);
    }
}

int32_t tableChannelCount(const CFabricateSec& sections, int32_t index)
{
    // The cap keeps the callers' cast to one byte exact: the highest index is 255. A count of 0
    // just gives them no channels.
    return std::min(sections.getTrkInfoCount(index), 256);
}

} // namespace tess::casmrules
