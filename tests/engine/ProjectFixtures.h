#pragma once
// Test helpers of the project tests: the document text of an engine, an
// analysed song loaded into one, and a scratch folder.
#include "engine/orvath.h"
#include "support/ProjectState.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tess::test {

inline std::string documentText(const orvath& engine, bool snapshotForm)
{
    tXmlLines lines;
    EXPECT_EQ(engine.writeProjectXml(snapshotForm, lines), kOk);
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

inline void loadAnalysed(orvath& engine, const SongComposer& song, const std::u16string& name = u"song")
{
    ASSERT_EQ(engine.loadSmfBytes(song.smf(), name), kOk) << engine.errorString;
    ASSERT_EQ(fillAnalysis(engine, song), kOk);
}

// The first line where two documents differ, or "" when they are the same.
inline std::string firstDifference(const std::string& a, const std::string& b)
{
    std::size_t line = 1, from = 0;
    while (true) {
        const std::size_t ea = a.find('\n', from), eb = b.find('\n', from);
        const std::string la = a.substr(from, ea == std::string::npos ? std::string::npos : ea - from);
        const std::string lb = b.substr(from, eb == std::string::npos ? std::string::npos : eb - from);
        if (la != lb || ea != eb)
            return "line " + std::to_string(line) + ": [" + la.substr(0, 200) + "] vs [" + lb.substr(0, 200) + "]";
        if (ea == std::string::npos)
            return "";
        from = ea + 1;
        ++line;
    }
}

} // namespace tess::test
