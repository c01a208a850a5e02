/*
 * Turns the text of a tagged voice list into entries and looks entries up by bank and program.
 * parse() cuts the text at each "[", so that a piece starts with its tag. Group tags set the names
 * that the patch tags after them take over, so the order of the text matters. The lookups scan
 * from the front and give list indices: of several equal entries the first one wins.
 */
#include "editing/VoiceListReader.h"

#include <cstdio>
#include <limits>

namespace tess {

namespace {

constexpr int32_t kChannels = 16;

bool startsWith(std::string_view text, std::string_view key)
{
    // substr stops at the end of the text, so a text shorter than the key just compares unequal.
    return text.substr(0, key.size()) == key;
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string withoutChars(std::string_view text, bool dropCr)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n' && !(dropCr && c == '\r'))
            out.push_back(c);
    return out;
}

} // namespace

// Drops empty pieces: "a,,b" gives "a" and "b", so an empty field moves the later ones forward.
// The pieces are views and must not outlive the text.
std::vector<std::string_view> VoiceListReader::split(std::string_view text, char delimiter)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(delimiter, start);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

// Stops at the first character that is no digit: " 12]x" gives 12, and a text without digits gives
// 0. Only a value outside the int32_t range gives nullopt.
std::optional<int32_t> VoiceListReader::toInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, which reaches INT32_MIN.
    int64_t value = 0;
    // 2147483648, the magnitude of INT32_MIN. Testing after each digit also keeps the 64-bit value
    // from overflowing, however long the number; the positive side is tested after the loop.
    constexpr int64_t kLimit = -static_cast<int64_t>(std::numeric_limits<int32_t>::min());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            return std::nullopt;
    }
    if (!negative && value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

// "g1]Piano" gives "Piano"; a piece with nothing after its "]" gives an empty name.
std::string VoiceListReader::readGroupName(std::string_view piece)
{
    const std::vector<std::string_view> parts = split(piece, ']');
    if (parts.size() < 2)
        return {};
    return withoutChars(parts[1], false);
}

// "p2,5,0,112]1 Grand Piano" gives program 5, MSB 0, LSB 112 and the name "Grand Piano". With
// fewer than four fields the entry keeps its defaults and still counts; a number out of range
// gives nullopt, and parse() skips the tag.
std::optional<VoiceListEntry> VoiceListReader::readPatch(std::string_view piece)
{
    VoiceListEntry entry;
    const std::vector<std::string_view> fields = split(piece, ',');
    if (fields.size() < 4)
        return entry;
    const std::optional<int32_t> program = toInt(fields[1]);
    const std::optional<int32_t> msb = toInt(fields[2]);
    if (!program || !msb)
        return std::nullopt;
    entry.program = *program;
    entry.bankMsb = *msb;
    const std::string_view last = fields[3];
    const size_t close = last.find(']');
    // With "]" in front there is no number, and bankLsb keeps its default. Without any "]", toInt
    // gets the whole field and stops by itself after the digits.
    if (close != 0) {
        const std::optional<int32_t> lsb = toInt(last.substr(0, close));
        if (!lsb)
            return std::nullopt;
        entry.bankLsb = *lsb;
    }
    const std::string_view voiceText = close == std::string_view::npos ? last : last.substr(close + 1);
    const std::vector<std::string_view> words = split(voiceText, ' ');
    if (words.size() < 2)
        return entry;
    std::string name;
    // Starts at the second word, as the first is not part of the name. Runs of spaces shrink to
    // one.
    for (size_t w = 1; w < words.size(); ++w) {
        if (w > 1)
            name.push_back(' ');
        name.append(words[w]);
    }
    entry.name = withoutChars(name, true);
    return entry;
}

VoiceList VoiceListReader::parse(std::string_view text)
{
    VoiceList result;
    std::string group1;
    std::string group2;
    std::vector<std::string_view> pieces = split(text, '[');
    // Text before the first "[" is no tag (and a text without one holds none).
    if (!pieces.empty() && !text.starts_with('['))
        pieces.erase(pieces.begin());
    for (const std::string_view piece : pieces) {
        if (startsWith(piece, "parser version")) {
            // Another version is only reported; parsing goes on.
            if (piece.find("0001") == std::string_view::npos)
                std::fputs("version error\n", stdout);
        } else if (startsWith(piece, "g1")) {
            group1 = readGroupName(piece);
            // A new first-level group must not inherit the second-level name of the one before.
            group2.clear();
        } else if (startsWith(piece, "g2")) {
            group2 = readGroupName(piece);
        } else if (startsWith(piece, "p2") || startsWith(piece, "p3")) {
            std::optional<VoiceListEntry> entry = readPatch(piece);
            if (!entry)
                continue;
            entry->group1 = group1;
            entry->group2 = group2;
            result.push_back(std::move(*entry));
        }
    }
    return result;
}

int32_t VoiceListReader::findVoice(const VoiceList& list, int32_t msb, int32_t lsb, int32_t program)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const VoiceListEntry& e = list[i];
        if (e.bankMsb == msb && e.bankLsb == lsb && e.program == program)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<int32_t> VoiceListReader::findVoices(const VoiceList& list, const std::vector<int32_t>& msbs,
                                                 const std::vector<int32_t>& lsbs,
                                                 const std::vector<int32_t>& programs)
{
    std::vector<int32_t> found(kChannels, -1);
    // Each list needs one value per channel; with any other size no channel is looked up.
    if (msbs.size() != kChannels || lsbs.size() != kChannels || programs.size() != kChannels)
        return found;
    // Counts the channels still without a voice, so the scan ends as soon as all 16 have one.
    int32_t missing = kChannels;
    for (size_t i = 0; i < list.size() && missing > 0; ++i) {
        const VoiceListEntry& e = list[i];
        for (size_t ch = 0; ch < kChannels; ++ch) {
            if (found[ch] == -1 && e.bankMsb == msbs[ch] && e.bankLsb == lsbs[ch] && e.program == programs[ch]) {
                found[ch] = static_cast<int32_t>(i);
                --missing;
            }
        }
    }
    return found;
}

} // namespace tess
