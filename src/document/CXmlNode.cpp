#include "document/CXmlNode.h"

#include <utility>

namespace tess {

CXmlNode::CXmlNode(const CXmlNode& other, ShallowTag)
    : name(other.name), attr(other.attr), lines(other.lines)
{
}

CXmlNode::CXmlNode(const CXmlNode& other) : CXmlNode(other, ShallowTag{})
{
    // Pairs of (source, destination) whose children still have to be copied.
    // A destination's children are reserved before any is pushed here, so the
    // pointers stay valid while the list is worked off.
    std::vector<std::pair<const CXmlNode*, CXmlNode*>> work;
    work.emplace_back(&other, this);
    while (!work.empty()) {
        auto [src, dst] = work.back();
        work.pop_back();
        dst->children.reserve(src->children.size());
        for (const CXmlNode& child : src->children)
            dst->children.push_back(CXmlNode(child, ShallowTag{}));
        for (size_t i = 0; i < src->children.size(); ++i)
            if (!src->children[i].children.empty())
                work.emplace_back(&src->children[i], &dst->children[i]);
    }
}

CXmlNode& CXmlNode::operator=(const CXmlNode& other)
{
    if (this != &other) {
        CXmlNode copy(other); // may be a descendant of this: copy before dropping
        *this = std::move(copy);
    }
    return *this;
}

CXmlNode& CXmlNode::operator=(CXmlNode&& other) noexcept
{
    if (this != &other) {
        std::vector<CXmlNode> old = std::move(children);
        name = std::move(other.name);
        attr = std::move(other.attr);
        lines = std::move(other.lines);
        children = std::move(other.children);
        // `old` dies here, after `other` (which may live inside it) was taken.
    }
    return *this;
}

namespace {
// Plain recursion is fastest for the shallow trees the program writes; past
// this depth the work list takes over so no tree can exhaust the stack.
constexpr unsigned kRecursionLimit = 256;
thread_local unsigned g_destroyDepth = 0;
} // namespace

CXmlNode::~CXmlNode()
{
    if (children.empty())
        return;
    if (g_destroyDepth < kRecursionLimit) {
        ++g_destroyDepth;
        children.clear();
        --g_destroyDepth;
    } else {
        destroyChildren(children);
    }
}

void CXmlNode::destroyChildren(std::vector<CXmlNode>& children) noexcept
{
    if (children.empty())
        return;
    // Flatten: every node is emptied of its children before it is destroyed,
    // so each destructor call returns at once instead of recursing.
    std::vector<CXmlNode> work = std::move(children);
    children.clear();
    while (!work.empty()) {
        std::vector<CXmlNode> grand = std::move(work.back().children);
        work.pop_back();
        for (CXmlNode& g : grand)
            work.push_back(std::move(g));
    }
}

} // namespace tess
