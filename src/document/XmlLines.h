#pragma once
// Line-list building blocks of the project-document element writers. A writer
// appends whole lines, each ending in "\n"; a parent lets a child write into a
// fresh list and then takes the child's lines two blanks further in.
//
// The list keeps its lines in one text buffer, each with the number of
// two-blank steps its parents have added: taking a child's lines over copies
// one block instead of widening every line at every level, and joining them
// writes each line once. An entry is what one push_back took; its blanks go
// in front of it when the list is read or joined.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tess {

class tXmlLines {
public:
    using value_type = std::string;

    // Reads the entries as strings, their blanks in front.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        const_iterator(const tXmlLines* lines, std::size_t index) : m_lines(lines), m_index(index) {}
        std::string operator*() const { return (*m_lines)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const tXmlLines* m_lines = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;

    tXmlLines() = default;
    tXmlLines(std::initializer_list<std::string_view> lines)
    {
        for (const std::string_view line : lines)
            push_back(line);
    }

    void push_back(std::string_view line)
    {
        m_text += line;
        endEntry();
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear()
    {
        m_text.clear();
        m_entries.clear();
    }

    // One entry with its blanks.
    std::string operator[](std::size_t i) const
    {
        std::string s(2 * m_entries[i].depth, ' ');
        s += bodyOf(i);
        return s;
    }
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[m_entries.size() - 1]; }
    void pop_back()
    {
        m_entries.pop_back();
        m_text.resize(m_entries.empty() ? 0 : m_entries.back().end);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_entries.size()}; }

    // The bytes appendTo writes.
    std::size_t joinedSize() const
    {
        std::size_t n = m_text.size();
        for (const Entry& e : m_entries)
            n += 2 * e.depth;
        return n;
    }
    // Every entry with its blanks, in order, after what `out` holds.
    void appendTo(std::string& out) const
    {
        out.reserve(out.size() + joinedSize());
        std::size_t from = 0;
        for (const Entry& e : m_entries) {
            out.append(2 * e.depth, ' ');
            out.append(m_text, from, e.end - from);
            from = e.end;
        }
    }

    // Another list's entries after these, as they are.
    void append(const tXmlLines& other) { appendShifted(other, 0); }
    // A child's entries, two blanks further in.
    void appendIndented(const tXmlLines& child) { appendShifted(child, 1); }

    // An entry written in place, piece by piece: text, characters and
    // decimal numbers, then endLine with the two-blank steps it takes in
    // front (the writer's own lines are at 0).
    tXmlLines& add(std::string_view s)
    {
        m_text += s;
        return *this;
    }
    tXmlLines& add(char c)
    {
        m_text += c;
        return *this;
    }
    tXmlLines& add(int32_t value)
    {
        appendInt(value);
        return *this;
    }
    void endLine(std::size_t depth = 0) { m_entries.push_back({m_text.size(), depth}); }

    // Lines written in place, for the writers that make many of them: each
    // is the line its xmllines function of the same name returns.
    void open(std::string_view name)
    {
        m_text += '<';
        m_text += name;
        m_text += ">\n";
        endEntry();
    }
    void openIndexed(std::string_view name, std::string_view attr, int32_t value)
    {
        m_text += '<';
        m_text += name;
        m_text += ' ';
        m_text += attr;
        m_text += "=\"";
        appendInt(value);
        m_text += "\">\n";
        endEntry();
    }
    void close(std::string_view name)
    {
        appendCloseTag(name);
        endEntry();
    }
    // One step in: the bare leaf after two blanks.
    void leaf(std::string_view name, std::string_view text)
    {
        m_text += "  ";
        bareLeaf(name, text);
    }
    void leaf(std::string_view name, int32_t value) { appendIntLeaf("  <", name, value); }
    void bareLeaf(std::string_view name, std::string_view text)
    {
        appendLeafText(name, text);
        endEntry();
    }
    void bareLeaf(std::string_view name, int32_t value) { appendIntLeaf("<", name, value); }

    // Equal when they read as the same entries.
    friend bool operator==(const tXmlLines& a, const tXmlLines& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

private:
    // One append for the blanks and the '<' together: the writer makes
    // these by the million.
    void appendIntLeaf(std::string_view lead, std::string_view name, int32_t value)
    {
        m_text += lead;
        m_text += name;
        m_text += '>';
        appendInt(value);
        appendCloseTag(name);
        endEntry();
    }

    struct Entry {
        std::size_t end;   // one past the entry's last byte in m_text
        std::size_t depth; // two-blank steps in front of it
    };

    std::string_view bodyOf(std::size_t i) const
    {
        const std::size_t from = i == 0 ? 0 : m_entries[i - 1].end;
        return std::string_view(m_text).substr(from, m_entries[i].end - from);
    }
    void endEntry() { endLine(0); }
    void appendShifted(const tXmlLines& other, std::size_t steps)
    {
        const std::size_t base = m_text.size();
        m_text += other.m_text;
        m_entries.reserve(m_entries.size() + other.m_entries.size());
        for (const Entry& e : other.m_entries)
            m_entries.push_back({base + e.end, e.depth + steps});
    }
    void appendInt(int32_t value)
    {
        char digits[12];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        m_text.append(digits, static_cast<std::size_t>(r.ptr - digits));
    }
    void appendCloseTag(std::string_view name)
    {
        m_text += "</";
        m_text += name;
        m_text += ">\n";
    }
    void appendLeafText(std::string_view name, std::string_view text)
    {
        m_text += '<';
        m_text += name;
        m_text += '>';
        m_text += text;
        appendCloseTag(name);
    }

    std::string m_text;
    std::vector<Entry> m_entries;
};

namespace xmllines {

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
    s.reserve(s.size() + 2 * name.size() + text.size() + 6);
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
    out.appendIndented(child);
}

// The same, emptying the child.
inline void appendIndented(tXmlLines& out, tXmlLines&& child)
{
    out.appendIndented(child);
    child.clear();
}

} // namespace xmllines
} // namespace tess
