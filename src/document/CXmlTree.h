#pragma once
// The in-house element tree of the project document. It reads exactly the
// line-oriented text that the element writers produce (one element or value
// per line, children indented) and validates nothing beyond balance and size.
#include <cstddef>
#include <string>
#include <vector>

#include "document/CXmlNode.h"
#include "model/ResultCode.h"

namespace tess {

class CXmlTree {
public:
    // Limits that keep a crafted document from exhausting the stack or memory.
    // The program's own documents nest about ten levels and hold well under
    // a hundred thousand elements and lines.
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxItems = size_t{2} << 20; // elements plus content lines

    // parse() results.
    static constexpr Result kCutInName = fail(1);     // text ends inside a tag name
    static constexpr Result kUnbalanced = fail(2);    // element left open, or a close with none open
    static constexpr Result kCutInContent = fail(3);  // text ends inside an opening tag or its content
    static constexpr Result kTooLarge = fail(4);      // nesting or element count above the limits
    static constexpr Result kNoMemory = fail(5);      // out of memory; the elements read so far stay

    std::vector<CXmlNode> nodes; // top-level elements
    std::string text;            // the text most recently given to parse()

    CXmlTree() = default;
    CXmlTree(const CXmlTree&) = default;
    CXmlTree(CXmlTree&&) noexcept = default;
    CXmlTree& operator=(const CXmlTree& other);
    CXmlTree& operator=(CXmlTree&&) noexcept = default;
    ~CXmlTree() = default;

    // Drops all elements; `text` stays.
    void clear();

    // Keeps a copy of `source` in `text` and appends the elements found in it
    // to `nodes` (the tree is not emptied first). On failure the elements read
    // before the fault stay in the tree.
    Result parse(const std::string& source);
    Result parse(std::string&& source);

private:
    Result parseText(size_t from);
};

} // namespace tess
