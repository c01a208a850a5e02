#include "document/CXmlTree.h"

#include <cstdint>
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

Result CXmlTree::parse(const std::string& source)
try {
    text = source;
    return parseText(0);
} catch (const std::bad_alloc&) {
    return kNoMemory;
}

Result CXmlTree::parse(std::string&& source)
try {
    if (&source != &text)
        text = std::move(source);
    return parseText(0);
} catch (const std::bad_alloc&) {
    return kNoMemory;
}

namespace {

// What the scan found, in document order, kept as places in the text: the
// tree is built from it afterwards with every vector sized once, so no
// element is moved while its siblings grow.
struct ScannedElement {
    size_t nameAt;
    size_t nameSize;
    size_t attrAt;
    size_t attrSize;
    uint32_t parent; // index of the enclosing element, or kTopLevel
    uint32_t children;
    uint32_t lines;
};

struct ScannedLine {
    size_t at;
    size_t size;
    uint32_t owner;
};

constexpr uint32_t kTopLevel = UINT32_MAX;

// The bytes that end a run of content or a tag name.
struct StopTable {
    bool content[256] = {};
    bool name[256] = {};
    constexpr StopTable()
    {
        content[static_cast<unsigned char>('<')] = true;
        content[static_cast<unsigned char>('>')] = true;
        content[static_cast<unsigned char>('\n')] = true;
        name[static_cast<unsigned char>(' ')] = true;
        name[static_cast<unsigned char>('>')] = true;
        name[static_cast<unsigned char>('/')] = true;
    }
};
constexpr StopTable kStops;
constexpr uint64_t kEightBlanks = 0x2020202020202020;

} // namespace

Result CXmlTree::parseText(size_t from)
{
    const char* const s = text.data();
    const size_t n = text.size();

    std::vector<ScannedElement> elements;
    std::vector<ScannedLine> lines;
    // Appends what was scanned to the tree, also after a fault: the
    // elements read before it stay.
    const auto build = [&] {
        uint32_t topLevel = 0;
        for (const ScannedElement& e : elements)
            topLevel += e.parent == kTopLevel ? 1 : 0;
        nodes.reserve(nodes.size() + topLevel);
        std::vector<CXmlNode*> made(elements.size());
        for (size_t k = 0; k < elements.size(); ++k) {
            const ScannedElement& e = elements[k];
            std::vector<CXmlNode>& siblings = e.parent == kTopLevel ? nodes : made[e.parent]->children;
            CXmlNode& node = siblings.emplace_back();
            node.name.assign(s + e.nameAt, e.nameSize);
            node.attr.assign(s + e.attrAt, e.attrSize);
            node.children.reserve(e.children);
            node.lines.reserve(e.lines);
            made[k] = &node;
        }
        for (const ScannedLine& l : lines)
            made[l.owner]->lines.emplace_back(s + l.at, l.size);
    };

    // Open elements, innermost last, as indices into `elements`.
    std::vector<uint32_t> open;
    // The content line being collected: a line holds one run of text at
    // most (a run ends at a tag bracket or a line end, and each of these
    // ends collecting or takes the line), so it is kept as a place in the text.
    size_t pendingAt = 0;
    size_t pendingSize = 0;
    bool collecting = false;
    bool unbalanced = false;
    size_t items = 0;
    const auto takeLine = [&]() -> bool {
        if (pendingSize != 0 && !open.empty()) {
            if (++items > kMaxItems)
                return false;
            lines.push_back({pendingAt, pendingSize, open.back()});
            ++elements[open.back()].lines;
        }
        pendingSize = 0;
        return true;
    };

    const auto scan = [&]() -> Result {
        size_t i = from;
        while (i < n) {
            const char c = s[i];
            if (c == '<') {
                if (i + 1 < n && s[i + 1] == '/') {
                    // Closing tag: closes the innermost element whatever its name;
                    // the rest of the tag is passed over while not collecting.
                    if (!takeLine()) {
                        return kTooLarge;
                    }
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
                while (j < n && !kStops.name[static_cast<unsigned char>(s[j])])
                    ++j;
                if (j >= n) {
                    return kCutInName;
                }
                if (open.size() >= kMaxDepth || ++items > kMaxItems) {
                    return kTooLarge;
                }
                const void* gt = std::memchr(s + j, '>', n - j);
                const uint32_t parent = open.empty() ? kTopLevel : open.back();
                if (parent != kTopLevel)
                    ++elements[parent].children;
                ScannedElement& e =
                    elements.emplace_back(ScannedElement{nameBegin, j - nameBegin, j, 0, parent, 0, 0});
                if (gt != nullptr) {
                    const size_t end = static_cast<size_t>(static_cast<const char*>(gt) - s);
                    e.attrSize = end - j;
                    i = end + 1; // the ">" belongs to the tag and leaves collecting on
                } else {
                    i = n; // cut inside the attribute text: no attribute kept
                }
                open.push_back(static_cast<uint32_t>(elements.size() - 1));
                continue;
            }
            if (c == '>') {
                collecting = false;
                ++i;
                continue;
            }
            if (c == '\n') {
                if (!takeLine()) {
                    return kTooLarge;
                }
                ++i;
                continue;
            }
            // A run of ordinary characters up to the next tag bracket or line
            // end. Its leading blanks (only blanks; tabs and CR stay) are the
            // indentation, much of the text: passed over a word at a time.
            size_t k = i;
            for (uint64_t word = 0; k + sizeof word <= n; k += sizeof word) {
                std::memcpy(&word, s + k, sizeof word);
                if (word != kEightBlanks)
                    break;
            }
            while (k < n && s[k] == ' ')
                ++k;
            size_t j = k;
            while (j < n && !kStops.content[static_cast<unsigned char>(s[j])])
                ++j;
            if (collecting) {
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
    };

    Result result = kOk;
    try {
        result = scan();
    } catch (const std::bad_alloc&) {
        result = kNoMemory;
    }
    build();
    return result;
}

} // namespace tess
