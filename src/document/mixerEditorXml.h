#pragma once
// What the song and style mixers share: the edited flag and the six flag
// groups (copied, cleared, one element line per part), and the elements of
// rows of full mixer records.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChSetting.h"
#include "model/CSmfUtil.h"
#include "model/ResultCode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tess::mixerxml {

template <class Editor, std::size_t N>
struct FlagGroup {
    const char* name;
    std::array<uint8_t, N> Editor::*flags;
};

// Groups in this order: voice, volume, pan, reverb, chorus, variation.
template <class Editor, std::size_t N>
using tFlagGroups = std::array<FlagGroup<Editor, N>, 6>;

template <class Editor, std::size_t N>
constexpr tFlagGroups<Editor, N> flagGroups()
{
    return {{
        {"editedPro", &Editor::editedPro},
        {"editedVolume", &Editor::editedVolume},
        {"editedPan", &Editor::editedPan},
        {"editedRevSend", &Editor::editedRevSend},
        {"editedChoSend", &Editor::editedChoSend},
        {"editedVarSend", &Editor::editedVarSend},
    }};
}

// Takes edited, every flag and mixEdit from `other`; mixOrg stays.
template <class Editor, std::size_t N>
void copyEdits(Editor& e, const Editor& other, const tFlagGroups<Editor, N>& groups)
{
    e.edited = other.edited;
    for (const FlagGroup<Editor, N>& g : groups)
        e.*g.flags = other.*g.flags;
    e.mixEdit = other.mixEdit;
}

// "  <name part=\"i\">flag</name>\n"
std::string flagLine(std::string_view name, uint32_t index, uint8_t flag);

// The "edited" leaf, then every group's flag lines.
template <class Editor, std::size_t N>
void writeFlags(const Editor& e, const tFlagGroups<Editor, N>& groups, tXmlLines& out)
{
    out.leaf("edited", e.edited != 0 ? 1 : 0);
    for (const FlagGroup<Editor, N>& g : groups) {
        for (uint32_t i = 0; i < N; ++i)
            out.push_back(flagLine(g.name, i, (e.*g.flags)[i] != 0 ? 1 : 0));
    }
}

// Takes an "edited" or flag child; `handled` says whether the child was one.
// Values other than 0 and 1 and parts out of range are ignored; a flag
// without its part attribute fails at the group's number (1..6).
template <class Editor, std::size_t N>
Result readFlag(Editor& e, const tFlagGroups<Editor, N>& groups, const CXmlNode& child, bool& handled)
{
    handled = true;
    if (child.name == "edited") {
        if (!child.lines.empty()) {
            const int32_t v = CSmfUtil::readInt(child.lines.front());
            if (v == 0 || v == 1)
                e.edited = static_cast<uint8_t>(v);
        }
        return kOk;
    }
    for (uint32_t g = 0; g < groups.size(); ++g) {
        if (child.name != groups[g].name)
            continue;
        int32_t part = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "part", part))
            return fail(g + 1);
        if (part < 0 || part >= static_cast<int32_t>(N) || child.lines.empty())
            return kOk;
        const int32_t v = CSmfUtil::readInt(child.lines.front());
        if (v == 0 || v == 1)
            (e.*groups[g].flags)[static_cast<uint32_t>(part)] = static_cast<uint8_t>(v);
        return kOk;
    }
    handled = false;
    return kOk;
}

// `firstLine`, one full record element per entry named `childName` with its
// index as "no", then the close line of `name`.
Result writeRecordRow(std::span<const mixerChSetting> row, std::string firstLine, std::string_view name,
                      std::string_view childName, tXmlLines& out);

// Fills the entries that `childName` children name by their "no"; those out
// of range are skipped.
Result readRecordRow(std::span<mixerChSetting> row, std::string_view childName,
                     const std::vector<CXmlNode>& children);

} // namespace tess::mixerxml
