/*
 * Checks that copying a parsed tree or node gives independent data, that assignment copes with a
 * source inside its own target, and that extreme depth does no harm. The trees come from the
 * parser or, for depths beyond its limit, from a chain built by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "document/CXmlTree.h"

using tess::CXmlNode;
using tess::CXmlTree;

namespace {

const std::string kDoc =
    "<root>\n"
    "  <a no=\"1\">\n"
    "    <v>1</v>\n"
    "    <list>\n"
    "      x\n"
    "      y\n"
    "    </list>\n"
    "  </a>\n"
    "  <b>2</b>\n"
    "</root>\n";

// A chain of single children, built without the parser's depth limit.
// Names are move-assigned: GCC 12 at -O3 reports a false overlap
// (-Wrestrict) for std::string assignment from a literal.
CXmlNode chain(size_t depth)
{
    CXmlNode root;
    root.name = "n";
    CXmlNode* at = &root;
    for (size_t i = 1; i < depth; ++i) {
        // Each node gets just one child, so its vector does not grow again and the pointer to that
        // child stays valid.
        at->children.emplace_back();
        at = &at->children.back();
        at->name = std::string("n");
        // Each level holds its own index as text and the root holds none, so a test can tell which
        // level it reached.
        at->lines.push_back(std::to_string(i));
    }
    return root;
}

// Follows first children in a loop, since a recursive count would itself exhaust the stack on the
// deep chain.
size_t depthOf(const CXmlNode& node)
{
    size_t d = 1;
    for (const CXmlNode* at = &node; !at->children.empty(); at = &at->children.front())
        ++d;
    return d;
}

} // namespace

TEST(XmlTreeCopy, AssignmentIsDeepAndReplaces)
{
    CXmlTree source;
    ASSERT_EQ(source.parse(kDoc), tess::kOk);
    CXmlTree dest;
    ASSERT_EQ(dest.parse(std::string("<old>1</old>\n")), tess::kOk);

    dest = source;
    ASSERT_EQ(dest.nodes.size(), 1u);
    EXPECT_EQ(dest.text, kDoc);
    const CXmlNode& a = dest.nodes[0].children[0];
    EXPECT_EQ(a.attr, " no=\"1\"");
    EXPECT_EQ(a.children[1].lines, (std::vector<std::string>{"x", "y"}));

    // Independent of the source.
    source.nodes[0].children[0].children[0].lines[0] = "changed";
    EXPECT_EQ(dest.nodes[0].children[0].children[0].lines[0], "1");

    // Self-assignment must not empty the tree before it is copied.
    const CXmlTree& self = dest;
    dest = self;
    EXPECT_EQ(dest.nodes[0].children.size(), 2u);
    EXPECT_EQ(dest.text, kDoc);
}

TEST(XmlTreeCopy, ClearKeepsText)
{
    CXmlTree tree;
    ASSERT_EQ(tree.parse(kDoc), tess::kOk);
    tree.clear();
    EXPECT_TRUE(tree.nodes.empty());
    EXPECT_EQ(tree.text, kDoc);
}

TEST(XmlTreeCopy, NodeAssignedFromItsOwnDescendant)
{
    CXmlTree tree;
    ASSERT_EQ(tree.parse(kDoc), tess::kOk);
    CXmlNode& root = tree.nodes[0];
    // The source is part of what gets overwritten, so it has to be secured before the old children
    // go. After this step the root is a, whose second child is list.
    root = root.children[0];
    EXPECT_EQ(root.name, "a");
    EXPECT_EQ(root.children.size(), 2u);
    root = std::move(root.children[1]);
    EXPECT_EQ(root.name, "list");
    EXPECT_EQ(root.lines.size(), 2u);
}

TEST(XmlTreeCopy, VeryDeepTreesCopyAndDestroyWithoutRecursion)
{
    // Deep enough that a recursive copy or destructor would overflow the stack.
    constexpr size_t kDepth = 400'000;
    CXmlNode deep = chain(kDepth);
    CXmlNode copy(deep);
    EXPECT_EQ(depthOf(copy), kDepth);
    copy.children.front().children.front().lines.front() = std::string("x");
    EXPECT_EQ(deep.children.front().children.front().lines.front(), "2");

    CXmlNode assigned;
    assigned = copy;
    EXPECT_EQ(depthOf(assigned), kDepth);
    // Replacing the node releases all 400,000 levels within the assignment, so that path must do
    // without recursion too.
    assigned = CXmlNode{};
    EXPECT_TRUE(assigned.children.empty());
}
