/*
 * Keeps spellings as they were given and tests a text against them by bringing both sides to one
 * form with normalise and comparing for exact equality.
 */
#include "model/tNameList.h"

namespace tess {

namespace {

// With both flags false "Intro A" becomes "introa"; bytes outside A-Z and the blank, UTF-8
// included, pass unchanged.
std::string normalise(std::string_view s, bool caseSensitive, bool keepSpaces)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (!keepSpaces && c == ' ')
            continue;
        if (!caseSensitive && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        out += c;
    }
    return out;
}

} // namespace

tNameList::tNameList(std::initializer_list<const char*> variants)
    : tNameList(variants.begin(), variants.size())
{
}

tNameList::tNameList(const char* const* variants, std::size_t count)
{
    m_entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (variants[i] != nullptr)
            m_entries.emplace_back(variants[i]);
    }
}

bool tNameList::contains(std::string_view text, bool caseSensitive, bool keepSpaces) const
{
    // The flags may differ per call, so entries are normalised here rather than stored folded.
    const std::string wanted = normalise(text, caseSensitive, keepSpaces);
    for (const std::string& entry : m_entries) {
        if (normalise(entry, caseSensitive, keepSpaces) == wanted)
            return true;
    }
    return false;
}

} // namespace tess
