#pragma once
// Reads a voice list: a text of bracket tags ("[g1]Piano", "[g2]Grand",
// "[p3,0,121,1]GM2 GrandPiano Wide") that names an instrument's voices by
// bank select and program, filed under one or two groups. The reader keeps no
// state; the list it returns belongs to the caller. GUI thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

struct VoiceListEntry {
    std::string group1; // last "g1" before the voice; empty when none
    std::string group2; // last "g2" after that "g1"; empty when none
    std::string name;   // the voice text without its first word
    int32_t bankMsb = 0;
    int32_t bankLsb = 0;
    int32_t program = 0; // from 0, as written in the file
    bool operator==(const VoiceListEntry&) const = default;
};

using VoiceList = std::vector<VoiceListEntry>;

class VoiceListReader {
public:
    // Every voice of the text, in file order; empty when it holds no patch tag.
    // A patch line with a number too large for 32 bits is skipped.
    static VoiceList parse(std::string_view text);

    // Index of the first entry with these three numbers (program from 0), or -1.
    static int32_t findVoice(const VoiceList& list, int32_t msb, int32_t lsb, int32_t program);
    // One index per MIDI channel in one pass over the list; all 16 are -1
    // unless each input holds exactly 16 values.
    static std::vector<int32_t> findVoices(const VoiceList& list, const std::vector<int32_t>& msbs,
                                           const std::vector<int32_t>& lsbs, const std::vector<int32_t>& programs);

    // The steps of parse.
    // Every non-empty run between delimiters, in order.
    static std::vector<std::string_view> split(std::string_view text, char delimiter);
    // The text after the tag's "]", line feeds removed (carriage returns stay).
    static std::string readGroupName(std::string_view piece);
    // One patch without its groups; nullopt when a number overflows.
    static std::optional<VoiceListEntry> readPatch(std::string_view piece);
    // A decimal as the C library reads it (blanks, a sign, digits up to the
    // first other character; none gives 0); nullopt when it does not fit.
    static std::optional<int32_t> toInt(std::string_view text);
};

} // namespace tess
