#pragma once
// Line-list building blocks of the project-document element writers. A writer
// appends whole lines, each ending in "\n"; a parent lets a child write into a
// fresh list and then takes the child's lines two blanks further in.
//
// The list keeps its lines in text buffers, each line with the number of
// two-blank steps its parents have added: a large child list taken over
// moves its buffers in whole (a step more for all of them) instead of
// copying its text at every level, and joining writes each line once. An
// entry is what one push_back took; its blanks go in front of it when the
// list is read or joined.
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
    struct Entry {
        std::size_t end;   // one past the entry's last byte in its buffer
        std::size_t depth; // two-blank steps in front of it
    };
    // A buffer taken over from a child: whole entries only, every one
    // `shift` steps further in than its depth says.
    struct Chunk {
        std::string text;
        std::vector<Entry> entries;
        std::size_t shift;
    };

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
        const_iterator(const tXmlLines* lines, std::size_t chunk, std::size_t index)
            : m_lines(lines), m_chunk(chunk), m_index(index)
        {
            settle();
        }
        std::string operator*() const { return m_lines->entryAt(m_chunk, m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            settle();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_chunk == other.m_chunk && m_index == other.m_index;
        }

    private:
        // Past a buffer's last entry: the next buffer's first.
        void settle()
        {
            while (m_lines && m_chunk < m_lines->m_chunks.size() &&
                   m_index >= m_lines->m_chunks[m_chunk].entries.size()) {
                ++m_chunk;
                m_index = 0;
            }
        }
        const tXmlLines* m_lines = nullptr;
        std::size_t m_chunk = 0; // m_chunks.size(): the buffer being written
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

    std::size_t size() const { return m_chunkEntries + m_entries.size(); }
    bool empty() const { return size() == 0; }
    void clear()
    {
        m_text.clear();
        m_entries.clear();
        m_chunks.clear();
        m_chunkEntries = 0;
    }

    // One entry with its blanks.
    std::string operator[](std::size_t i) const
    {
        std::size_t c = 0;
        for (; c < m_chunks.size() && i >= m_chunks[c].entries.size(); ++c)
            i -= m_chunks[c].entries.size();
        return entryAt(c, i);
    }
    std::string front() const { return *begin(); }
    std::string back() const { return (*this)[size() - 1]; }
    void pop_back()
    {
        if (!m_entries.empty()) {
            m_entries.pop_back();
            m_text.resize(m_entries.empty() ? 0 : m_entries.back().end);
            return;
        }
        // What follows the last whole entry goes with it, as in one buffer.
        m_text.clear();
        Chunk& last = m_chunks.back();
        last.entries.pop_back();
        --m_chunkEntries;
        if (last.entries.empty())
            m_chunks.pop_back();
        else
            last.text.resize(last.entries.back().end);
    }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_chunks.size(), m_entries.size()}; }

    // The bytes appendTo writes.
    std::size_t joinedSize() const
    {
        std::size_t n = 0;
        for (const Chunk& c : m_chunks)
            n += joinedSizeOf(c.entries, c.shift);
        return n + joinedSizeOf(m_entries, 0);
    }
    // Every entry with its blanks, in order, after what `out` holds.
    void appendTo(std::string& out) const
    {
        out.reserve(out.size() + joinedSize());
        for (const Chunk& c : m_chunks)
            appendJoined(out, c.text, c.entries, c.shift);
        appendJoined(out, m_text, m_entries, 0);
    }

    // Another list's entries after these, as they are.
    void append(const tXmlLines& other) { copyShifted(other, 0); }
    // A child's entries, two blanks further in.
    void appendIndented(const tXmlLines& child) { copyShifted(child, 1); }
    // The same, emptying the child: a large one gives its buffers over.
    void appendIndented(tXmlLines&& child)
    {
        if (&child == this) { // taken over and emptied
            clear();
            return;
        }
        if ((child.m_chunks.empty() && child.m_text.size() < kTakeOverAtLeast) || !child.wholeEntries() ||
            !wholeEntries()) {
            copyShifted(child, 1);
        } else {
            closeBuffer();
            m_chunks.reserve(m_chunks.size() + child.m_chunks.size() + 1);
            for (Chunk& c : child.m_chunks) {
                c.shift += 1;
                m_chunks.push_back(std::move(c));
            }
            m_chunkEntries += child.m_chunkEntries;
            child.m_chunks.clear();
            child.m_chunkEntries = 0;
            child.closeBuffer();
            for (Chunk& c : child.m_chunks) {
                c.shift += 1;
                m_chunkEntries += c.entries.size();
                m_chunks.push_back(std::move(c));
            }
        }
        child.clear();
    }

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
        for (const_iterator i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (*i != *j)
                return false;
        return true;
    }

private:
    // Below this many bytes a child's text is copied: fewer, larger buffers.
    static constexpr std::size_t kTakeOverAtLeast = 4096;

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

    static std::size_t joinedSizeOf(const std::vector<Entry>& entries, std::size_t shift)
    {
        std::size_t n = entries.empty() ? 0 : entries.back().end;
        for (const Entry& e : entries)
            n += 2 * (e.depth + shift);
        return n;
    }
    static void appendJoined(std::string& out, const std::string& text, const std::vector<Entry>& entries,
                             std::size_t shift)
    {
        std::size_t from = 0;
        for (const Entry& e : entries) {
            out.append(2 * (e.depth + shift), ' ');
            out.append(text, from, e.end - from);
            from = e.end;
        }
    }
    // Entry `index` of buffer `chunk` (m_chunks.size(): the one being written).
    std::string entryAt(std::size_t chunk, std::size_t index) const
    {
        const bool open = chunk == m_chunks.size();
        const std::string& text = open ? m_text : m_chunks[chunk].text;
        const std::vector<Entry>& entries = open ? m_entries : m_chunks[chunk].entries;
        const std::size_t shift = open ? 0 : m_chunks[chunk].shift;
        const std::size_t from = index == 0 ? 0 : entries[index - 1].end;
        std::string s(2 * (entries[index].depth + shift), ' ');
        s.append(text, from, entries[index].end - from);
        return s;
    }
    // No bytes after the last entry of the buffer being written.
    bool wholeEntries() const { return m_text.size() == (m_entries.empty() ? 0 : m_entries.back().end); }
    // The buffer being written joins the taken-over ones; a fresh one starts.
    void closeBuffer()
    {
        if (m_entries.empty())
            return;
        m_chunkEntries += m_entries.size();
        m_chunks.push_back({std::move(m_text), std::move(m_entries), 0});
        m_text.clear();
        m_entries.clear();
    }
    void endEntry() { endLine(0); }
    void copyShifted(const tXmlLines& other, std::size_t steps)
    {
        for (const Chunk& c : other.m_chunks)
            copyBuffer(c.text, c.entries, c.shift + steps);
        copyBuffer(other.m_text, other.m_entries, steps);
    }
    void copyBuffer(const std::string& text, const std::vector<Entry>& entries, std::size_t steps)
    {
        const std::size_t base = m_text.size();
        m_text += text;
        m_entries.reserve(m_entries.size() + entries.size());
        for (const Entry& e : entries)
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

    std::vector<Chunk> m_chunks; // taken over, in order before the buffer being written
    std::size_t m_chunkEntries = 0;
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
    out.appendIndented(std::move(child));
}

} // namespace xmllines
} // namespace tess
