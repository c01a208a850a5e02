// The writers' line list against the list of strings it replaced: the same
// entries, indents and joined text after any mix of appends, child lists
// taken over at any depth (small ones copied, large ones giving their
// buffers over), removals of the last entry and clears; and the
// lines it writes in place equal the xmllines functions of the same name.
#include "document/XmlLines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tess {
namespace {

using Model = std::vector<std::string>;

// The list of strings as the writers used it.
void modelIndented(Model& out, const Model& child)
{
    for (const std::string& line : child)
        out.push_back("  " + line);
}

std::string joinedModel(const Model& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l;
    return s;
}

void expectSame(const tXmlLines& lines, const Model& model)
{
    ASSERT_EQ(lines.size(), model.size());
    EXPECT_EQ(lines.empty(), model.empty());
    for (std::size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(lines[i], model[i]) << i;
    EXPECT_EQ(Model(lines.begin(), lines.end()), model);
    std::string joined = "head ";
    lines.appendTo(joined);
    EXPECT_EQ(joined, "head " + joinedModel(model));
    EXPECT_EQ(lines.joinedSize(), joinedModel(model).size());
    if (!model.empty()) {
        EXPECT_EQ(lines.front(), model.front());
        EXPECT_EQ(lines.back(), model.back());
    }
}

// Random writers: each level pushes lines (some empty, some without a line
// feed, some with one inside), nests children taken over or copied, drops
// its last line now and then; the model does the same with strings.
void build(std::mt19937& rng, int depth, tXmlLines& lines, Model& model)
{
    const int steps = static_cast<int>(rng() % 6);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 7) {
        case 0:
        case 1: {
            // The long one makes a child large enough to give its buffers
            // over instead of being copied.
            static const std::string kLines[] = {"<a>\n", "", "x", "  <b>1</b>\n", "two\nlines\n", " \n",
                                                 std::string(5000, 'L') + "\n"};
            const std::string line = kLines[rng() % 7];
            lines.push_back(line);
            model.push_back(line);
            break;
        }
        case 2:
        case 3:
            if (depth < 5) {
                tXmlLines child;
                Model childModel;
                build(rng, depth + 1, child, childModel);
                if (rng() % 2) {
                    xmllines::appendIndented(lines, std::move(child));
                    EXPECT_TRUE(child.empty());
                } else {
                    xmllines::appendIndented(lines, child);
                }
                modelIndented(model, childModel);
            }
            break;
        case 4:
            if (depth < 5) {
                tXmlLines other;
                Model otherModel;
                build(rng, depth + 1, other, otherModel);
                lines.append(other);
                model.insert(model.end(), otherModel.begin(), otherModel.end());
            }
            break;
        case 5:
            if (!model.empty()) {
                lines.pop_back();
                model.pop_back();
            }
            break;
        default:
            if (rng() % 4 == 0) {
                lines.clear();
                model.clear();
            }
            break;
        }
    }
}

TEST(XmlLines, ReadsAndJoinsAsTheListOfStrings)
{
    std::mt19937 rng(53);
    for (int round = 0; round < 400; ++round) {
        tXmlLines lines;
        Model model;
        build(rng, 0, lines, model);
        // Taken over into a parent at a random depth, as the writers nest.
        for (int level = static_cast<int>(rng() % 4); level > 0; --level) {
            tXmlLines parent{"<p>\n"};
            Model parentModel{"<p>\n"};
            xmllines::appendIndented(parent, std::move(lines));
            modelIndented(parentModel, model);
            lines = std::move(parent);
            model = std::move(parentModel);
        }
        expectSame(lines, model);
        if (HasFailure())
            return;
    }
}

TEST(XmlLines, EqualWhenTheyReadAlike)
{
    tXmlLines nested;
    xmllines::appendIndented(nested, tXmlLines{"<a>\n"});
    EXPECT_TRUE(nested == (tXmlLines{"  <a>\n"})); // blanks held as depth or as text
    EXPECT_FALSE(nested == (tXmlLines{"<a>\n"}));
    EXPECT_FALSE(nested == (tXmlLines{"  <a>\n", ""}));
    EXPECT_FALSE((tXmlLines{"a", "b"}) == (tXmlLines{"ab", ""}));
}

TEST(XmlLines, LinesWrittenInPlaceAreTheFunctionsLines)
{
    tXmlLines lines;
    lines.open("fabSec");
    lines.openIndexed("secInfo", "no", -12);
    lines.openIndexed("note", "no", 2147483647);
    lines.leaf("Start", "7680");
    lines.leaf("Vol", 0);
    lines.leaf("Min", -2147483647 - 1);
    lines.leaf("Empty", "");
    lines.bareLeaf("rev", "3");
    lines.close("fabSec");
    const Model want = {xmllines::open("fabSec"),
                        xmllines::openIndexed("secInfo", "no", -12),
                        xmllines::openIndexed("note", "no", 2147483647),
                        xmllines::leaf("Start", "7680"),
                        xmllines::leaf("Vol", 0),
                        xmllines::leaf("Min", -2147483647 - 1),
                        xmllines::leaf("Empty", ""),
                        xmllines::bareLeaf("rev", "3"),
                        xmllines::close("fabSec")};
    expectSame(lines, want);
    EXPECT_EQ(want[1], "<secInfo no=\"-12\">\n");
    EXPECT_EQ(want[4], "  <Vol>0</Vol>\n");
    EXPECT_EQ(want[5], "  <Min>-2147483648</Min>\n");
}

} // namespace
} // namespace tess
