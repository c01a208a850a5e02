#pragma once
// A list of spellings of one name with a tolerant membership test; the marker
// reader keeps one per section or part name.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class tNameList {
public:
    // One entry per given string, in order; null pointers are skipped.
    tNameList(std::initializer_list<const char*> variants);
    tNameList(const char* const* variants, std::size_t count);

    // True when some entry equals `text`; unless caseSensitive, ASCII letters
    // compare without case; unless keepSpaces, blanks (0x20 only) are ignored.
    bool contains(std::string_view text, bool caseSensitive, bool keepSpaces) const;

    const std::vector<std::string>& entries() const noexcept { return m_entries; }

private:
    std::vector<std::string> m_entries;
};

} // namespace tess
