#pragma once
// Line-list building blocks of the project-document element writers. A writer
// appends whole lines, each ending in "\n"; a parent lets a child write into a
// fresh list and then takes the child's lines two blanks further in.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tess {

using tXmlLines = std::vector<std::string>;

namespace xmllines {

// Blanks a line may still take in place: a line nests a few levels deep,
// and widening it in place saves a copy per level.
inline constexpr std::size_t kIndentSlack = 8;

// "<name>\n"
inline std::string open(std::string_view name)
{
    std::string s;
    s.reserve(name.size() + 3);
    s += '<';
    s += name;
    s += ">\n";
    return s;
}

// "<name attr=\"value\">\n"
inline std::string openIndexed(std::string_view name, std::string_view attr, int32_t value)
{
    std::string s;
    s += '<';
    s += name;
    s += ' ';
    s += attr;
    s += "=\"";
    s += std::to_string(value);
    s += "\">\n";
    return s;
}

// "</name>\n"
inline std::string close(std::string_view name)
{
    std::string s;
    s += "</";
    s += name;
    s += ">\n";
    return s;
}

// "<name>text</name>\n" after what `s` already holds.
inline void appendLeaf(std::string& s, std::string_view name, std::string_view text)
{
    s.reserve(s.size() + 2 * name.size() + text.size() + 6 + kIndentSlack);
    s += '<';
    s += name;
    s += '>';
    s += text;
    s += "</";
    s += name;
    s += ">\n";
}

// "  <name>text</name>\n"
inline std::string leaf(std::string_view name, std::string_view text)
{
    std::string s = "  ";
    appendLeaf(s, name, text);
    return s;
}

inline std::string leaf(std::string_view name, int32_t value)
{
    return leaf(name, std::to_string(value));
}

// "<name>text</name>\n" at the element's own column, for writers whose caller
// nests their lines.
inline std::string bareLeaf(std::string_view name, std::string_view text)
{
    std::string s;
    appendLeaf(s, name, text);
    return s;
}

inline std::string bareLeaf(std::string_view name, int32_t value)
{
    return bareLeaf(name, std::to_string(value));
}

// Appends a child's lines two blanks further in.
inline void appendIndented(tXmlLines& out, const tXmlLines& child)
{
    for (const std::string& line : child)
        out.push_back("  " + line);
}

// The same, taking the child's lines over: each is widened in place.
inline void appendIndented(tXmlLines& out, tXmlLines&& child)
{
    for (std::string& line : child) {
        line.insert(0, 2, ' ');
        out.push_back(std::move(line));
    }
    child.clear();
}

} // namespace xmllines
} // namespace tess
