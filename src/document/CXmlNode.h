#pragma once
// One element of a parsed project document. Owns its children by value; the
// tree has no parent links. Copy and destruction walk the subtree with an
// explicit work list, so a deep tree cannot overflow the call stack.
#include <string>
#include <vector>

namespace tess {

class CXmlNode {
public:
    std::string name;               // bytes after "<" up to a blank, ">" or "/"
    std::string attr;               // raw text after the name up to ">", e.g. ` no="3"`
    std::vector<std::string> lines; // non-empty content lines, leading blanks removed
    std::vector<CXmlNode> children; // child elements in document order

    CXmlNode() = default;
    CXmlNode(const CXmlNode& other);
    CXmlNode(CXmlNode&& other) noexcept = default;
    CXmlNode& operator=(const CXmlNode& other);
    CXmlNode& operator=(CXmlNode&& other) noexcept;
    ~CXmlNode();

private:
    struct ShallowTag {};
    CXmlNode(const CXmlNode& other, ShallowTag);
    static void destroyChildren(std::vector<CXmlNode>& children) noexcept;
};

} // namespace tess
