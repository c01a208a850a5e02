// A document whose part cannot be read: the restore reports the step of the
// part that failed, so the message the user sees tells which part it was.
#include "document/CXmlTree.h"
#include "engine/orvath.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

std::string documentWith(const std::string& pairs)
{
    return "<VelbrookProject>\n  <variConvertInfo>\n    " + pairs + "\n  </variConvertInfo>\n</VelbrookProject>\n";
}

TEST(SnapshotReadFailure, TheCodeNamesThePartThatFailed)
{
    const struct {
        const char* name;
        std::string text;
        Result result;
    } cases[] = {
        {"sound pairs", documentWith("0, 0"), kOk},
        {"a pair that is no pair", documentWith("x"), nest(fail(1), 4)},
    };
    for (const auto& c : cases) {
        orvath engine;
        CXmlTree tree;
        ASSERT_EQ(tree.parse(c.text), kOk) << c.name;
        EXPECT_EQ(engine.restoreSnapshot(tree, true), c.result) << c.name;
    }
}

} // namespace
} // namespace tess
