#include "document/CXmlTree.h"

#include <cstring>
#include <utility>

namespace tess {

CXmlTree& CXmlTree::operator=(const CXmlTree& other)
{
    if (this != &other) {
        std::vector<CXmlNode> copy = other.nodes;
        nodes = std::move(copy);
        text = other.text;
    }
    return *this;
}

void CXmlTree::clear()
{
    nodes.clear();
}

Result CXmlTree::parse(const std::string& source) try {
    text = source;
    return parseText(0);
} catch (const std::bad_alloc&) {
    return kNoMemory;
}

Result CXmlTree::parse(std::string&& source) try {
    if (&source != &text)
        text = std::move(source);
    return parseText(0);
} catch (const std::bad_alloc&) {
    return kNoMemory;
}

Result CXmlTree::parseText(size_t from)
{
    const char* const s = text.data();
    const size_t n = text.size();

    // Open elements, innermost last. Only the innermost element's children grow
    // while it is open, so the elements referred to here never move.
    std::vector<CXmlNode*> open;
    // The content line being collected: a line holds one run of text at
    // most (a run ends at a tag bracket or a line end, and each of these
    // ends collecting or takes the line), so it is kept as a place in the text.
    size_t pendingAt = 0;
    size_t pendingSize = 0;
    bool collecting = false;
    bool unbalanced = false;
    size_t items = 0;

    size_t i = from;
    while (i < n) {
        const char c = s[i];
        if (c == '<') {
            if (i + 1 < n && s[i + 1] == '/') {
                // Closing tag: closes the innermost element whatever its name;
                // the rest of the tag is passed over while not collecting.
                if (pendingSize != 0 && !open.empty()) {
                    if (++items > kMaxItems)
                        return kTooLarge;
                    open.back()->lines.emplace_back(s + pendingAt, pendingSize);
                }
                pendingSize = 0;
                if (open.empty())
                    unbalanced = true;
                else
                    open.pop_back();
                collecting = false;
                ++i;
                continue;
            }
            // Opening tag. Text on the same line before it is dropped.
            pendingSize = 0;
            collecting = true;
            const size_t nameBegin = i + 1;
            size_t j = nameBegin;
            while (j < n && s[j] != ' ' && s[j] != '>' && s[j] != '/')
                ++j;
            if (j >= n)
                return kCutInName;
            if (open.size() >= kMaxDepth || ++items > kMaxItems)
                return kTooLarge;
            const void* gt = std::memchr(s + j, '>', n - j);
            std::vector<CXmlNode>& siblings = open.empty() ? nodes : open.back()->children;
            CXmlNode& node = siblings.emplace_back();
            node.name.assign(s + nameBegin, j - nameBegin);
            if (gt != nullptr) {
                const size_t end = static_cast<size_t>(static_cast<const char*>(gt) - s);
                node.attr.assign(s + j, end - j);
                i = end + 1; // the ">" belongs to the tag and leaves collecting on
            } else {
                i = n; // cut inside the attribute text: no attribute kept
            }
            open.push_back(&node);
            continue;
        }
        if (c == '>') {
            collecting = false;
            ++i;
            continue;
        }
        if (c == '\n') {
            if (pendingSize != 0 && !open.empty()) {
                if (++items > kMaxItems)
                    return kTooLarge;
                open.back()->lines.emplace_back(s + pendingAt, pendingSize);
            }
            pendingSize = 0;
            ++i;
            continue;
        }
        // A run of ordinary characters up to the next tag bracket or line end.
        size_t j = i;
        while (j < n && s[j] != '<' && s[j] != '>' && s[j] != '\n')
            ++j;
        if (collecting) {
            size_t k = i;
            while (k < j && s[k] == ' ') // leading blanks only; tabs and CR stay
                ++k;
            pendingAt = k;
            pendingSize = j - k;
        }
        i = j;
    }

    if (collecting)
        return kCutInContent;
    if (unbalanced || !open.empty())
        return kUnbalanced;
    return kOk;
}

} // namespace tess
