/*
 * Pins down what CXmlTree::parse accepts, which result each kind of broken input gives and what
 * tree is left behind. Most tests turn the nodes into a short string with describe and compare
 * that. The parser is lenient about the form of tags but strict about their balance, and it bounds
 * both depth and item count. Parsing adds to the nodes already there, while text is replaced by
 * the newest source.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/CXmlTree.h"

using tess::CXmlNode;
using tess::CXmlTree;
using tess::Result;

namespace {

using Lines = std::vector<std::string>;

// Compact picture of a tree: name[attr]{lines}(children...)
std::string describe(const std::vector<CXmlNode>& nodes)
{
    // Every node ends with a semicolon, so siblings stay apart: a root with two leaves reads
    // a(v{1};w{2};);. The function calls itself for children, so it suits only shallow trees.
    std::string out;
    for (const CXmlNode& n : nodes) {
        out += n.name;
        // Appended piece by piece: GCC 12 at -O3 reports a false overlap
        // (-Wrestrict) for a literal + string prepend.
        if (!n.attr.empty()) {
            out += '[';
            out += n.attr;
            out += ']';
        }
        if (!n.lines.empty()) {
            out += "{";
            for (size_t i = 0; i < n.lines.size(); ++i) {
                if (i)
                    out += '|';
                out += n.lines[i];
            }
            out += "}";
        }
        if (!n.children.empty()) {
            out += '(';
            out += describe(n.children);
            out += ')';
        }
        out += ";";
    }
    return out;
}

} // namespace

TEST(XmlTreeParse, DocumentForms)
{
    // Closing tags are not matched by name: </x> closes a just as well. A slash in <a/> is kept as
    // attribute text and leaves the element open until a later closing tag. A closing tag cut
    // before its > still counts, whereas a cut in an opening tag or in content is an error.
    const struct {
        const char* source;
        Result result;
        // This is the tree expected even after an error. Content lines lose their leading blanks
        // but keep trailing ones and a carriage return, lines of blanks alone are dropped, and
        // entities stay undecoded. Text on the same line as a child element is lost, as x and y
        // are around b.
        const char* tree;
    } cases[] = {
        {"", 0, ""},
        {"<a>1</a>", 0, "a{1};"},
        {"<a>1</a", 0, "a{1};"},
        {"<a>1", CXmlTree::kCutInContent, "a;"},
        {"<a", CXmlTree::kCutInName, ""},
        {"<", CXmlTree::kCutInName, ""},
        {"<a>1</a>\n<b", CXmlTree::kCutInName, "a{1};"},
        {"<a no=\"3", CXmlTree::kCutInContent, "a;"},
        {"<secInfo no=\"4\">\n</secInfo>\n", 0, "secInfo[ no=\"4\"];"},
        {"<a/>\n<b>1</b>\n</a>", 0, "a[/](b{1};);"},
        {"<a>\n<b>1</b>\n</x>", 0, "a(b{1};);"},
        {"<a>x<b>1</b>y</a>", 0, "a(b{1};);"},
        {"<a>\n  l1\n    l2  \n   \n</a>\n", 0, "a{l1|l2  };"},
        {"<a>\r\n  <b>1</b>\r\n</a>\r\n", 0, "a{\r}(b{1};);"},
        {"<a>\n  x\ty\r\n</a>", 0, "a{x\ty\r};"},
        {"<a>&lt;b&gt;</a>", 0, "a{&lt;b&gt;};"},
        {"<a>1</a>>", 0, "a{1};"},
        {"<a>\n  <v>1</v>\n  <w>2</w>\n</a>\n<c>3</c>\n", 0, "a(v{1};w{2};);c{3};"},
        {"<a>\ntrailing", CXmlTree::kCutInContent, "a;"},
    };
    for (const auto& c : cases) {
        // A fresh tree for each case, as nodes would otherwise pile up from one parse to the next.
        CXmlTree tree;
        EXPECT_EQ(tree.parse(std::string(c.source)), c.result) << c.source;
        EXPECT_EQ(describe(tree.nodes), c.tree) << c.source;
        EXPECT_EQ(tree.text, c.source);
    }
}

TEST(XmlTreeParse, UnbalancedDocumentsFail)
{
    // Here the text ends between tags, so nothing is cut and only the count of open elements is
    // wrong. What was read up to then stays in the tree, so a caller must go by the result and not
    // by the nodes.
    const struct {
        const char* source;
        const char* tree;
    } cases[] = {
        // Cut after a closing tag: the root is still open.
        {"<root>\n  <a>1</a>\n", "root(a{1};);"},
        {"<root>\n  <a>\n    <b>1</b>\n  </a>\n", "root(a(b{1};););"},
        // A declaration or an empty-element tag never closes.
        {"<?xml version=\"1.0\"?>\n<a>1</a>\n", "?xml[ version=\"1.0\"?](a{1};);"},
        {"<a/><b>1</b>\n", "a[/](b{1};);"},
        // More closing tags than open elements.
        {"<a>1</a>\n</a>\n", "a{1};"},
        {"</a>", ""},
    };
    for (const auto& c : cases) {
        CXmlTree tree;
        EXPECT_EQ(tree.parse(std::string(c.source)), CXmlTree::kUnbalanced) << c.source;
        EXPECT_EQ(describe(tree.nodes), c.tree) << c.source;
    }
}

TEST(XmlTreeParse, NestingAndSizeLimits)
{
    std::string deepOk, tooDeep;
    // Exactly kMaxDepth open elements still parse; the limit itself is allowed.
    for (size_t i = 0; i < CXmlTree::kMaxDepth; ++i)
        deepOk += "<a>\n";
    for (size_t i = 0; i < CXmlTree::kMaxDepth; ++i)
        deepOk += "</a>\n";
    CXmlTree ok;
    EXPECT_EQ(ok.parse(deepOk), tess::kOk);

    for (size_t i = 0; i < 100000; ++i)
        tooDeep += "<a>";
    CXmlTree deep;
    EXPECT_EQ(deep.parse(tooDeep), CXmlTree::kTooLarge);
    size_t depth = 0;
    // Counts the levels in a loop down the first children. The element that would go past the
    // limit is not added, so kMaxDepth levels remain after the failure.
    for (const std::vector<CXmlNode>* level = &deep.nodes; !level->empty(); level = &level->front().children)
        ++depth;
    EXPECT_EQ(depth, CXmlTree::kMaxDepth);

    std::string many = "<r>\n";
    // With <= this writes kMaxItems + 1 lines, and the element r counts as well. The missing
    // closing tag does not matter, because the limit is hit before the end of the text.
    for (size_t i = 0; i <= CXmlTree::kMaxItems; ++i)
        many += "x\n";
    CXmlTree wide;
    EXPECT_EQ(wide.parse(std::move(many)), CXmlTree::kTooLarge);

    // The bound itself is allowed: one element and its lines, kMaxItems in all.
    std::string full = "<r>\n";
    // Starting at 1 gives kMaxItems - 1 lines, which together with r make exactly kMaxItems.
    for (size_t i = 1; i < CXmlTree::kMaxItems; ++i)
        full += "x\n";
    full += "</r>\n";
    CXmlTree atBound;
    EXPECT_EQ(atBound.parse(std::move(full)), tess::kOk);
    ASSERT_EQ(atBound.nodes.size(), 1u);
    EXPECT_EQ(atBound.nodes[0].lines.size(), CXmlTree::kMaxItems - 1);
}

TEST(XmlTreeParse, AppendsToExistingNodes)
{
    CXmlTree tree;
    ASSERT_EQ(tree.parse(std::string("<a>1</a>\n")), tess::kOk);
    ASSERT_EQ(tree.parse(std::string("<b>2</b>\n")), tess::kOk);
    EXPECT_EQ(describe(tree.nodes), "a{1};b{2};");
    EXPECT_EQ(tree.text, "<b>2</b>\n");

    // Parsing the tree's own text again, by reference or by move.
    CXmlTree again;
    again.text = "<c>3</c>\n";
    // The argument is the very member that parse sets, so the source must survive its own
    // replacement. Both calls read the same text, hence c appears twice.
    EXPECT_EQ(again.parse(again.text), tess::kOk);
    EXPECT_EQ(again.parse(std::move(again.text)), tess::kOk);
    EXPECT_EQ(describe(again.nodes), "c{3};c{3};");
    EXPECT_EQ(again.text, "<c>3</c>\n");
}

TEST(XmlTreeParse, WriterStyleDocument)
{
    // The form the element writers produce: values on one line, lists as
    // indented entry lines, children indented by two more blanks.
    const std::string doc =
        "<VelbrookProject>\n"
        "  <Ver>V1_2_0_001</Ver>\n"
        "  <fabSec>\n"
        "    <secInfo no=\"0\">\n"
        "      <Start>0</Start>\n"
        "      <chord>\n"
        "        0,C,Maj,-,-\n"
        "        1920,G,7,-,-\n"
        "      </chord>\n"
        "    </secInfo>\n"
        "    <secInfo no=\"1\">\n"
        "      <Start>7680</Start>\n"
        "    </secInfo>\n"
        "  </fabSec>\n"
        "</VelbrookProject>\n";
    CXmlTree tree;
    ASSERT_EQ(tree.parse(doc), tess::kOk);
    // Line breaks and indentation between tags leave no lines behind, so secInfo shows only its
    // attribute and children. The chord entries lose their eight blanks and appear as two lines
    // parted by |.
    EXPECT_EQ(describe(tree.nodes),
              "VelbrookProject(Ver{V1_2_0_001};fabSec(secInfo[ no=\"0\"](Start{0};chord{0,C,Maj,-,-|1920,G,7,-,-};);"
              "secInfo[ no=\"1\"](Start{7680};);););");
}
