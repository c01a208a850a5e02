// The project document: its exact text for an analysed song, the read-back
// of every root element, and snapshots.
#include "ProjectFixtures.h"

#include "model/CSmfUtilPacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tess {
namespace {

using test::documentText;
using test::loadAnalysed;

// A newline ends a line and does not start another, so "a\nb\n" gives two lines and no empty
// third. Empty lines in the middle are kept. A last line without a newline is kept too, since
// substr cuts the oversized count down to what is left.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t nl = text.find('\n', from);
        lines.push_back(text.substr(from, nl - from));
        if (nl == std::string::npos)
            break;
        from = nl + 1;
    }
    return lines;
}

std::vector<std::string> topLevelNames(const CXmlTree& tree)
{
    std::vector<std::string> names;
    for (const CXmlNode& root : tree.nodes)
        for (const CXmlNode& child : root.children)
            names.push_back(child.name);
    return names;
}

// An ASSERT cannot be used in a function that returns a value, so a parse failure is recorded and
// the caller still goes on with whatever the tree holds.
CXmlTree parsed(const std::string& text)
{
    CXmlTree tree;
    EXPECT_EQ(tree.parse(text), kOk);
    return tree;
}

std::string base64(const std::vector<uint8_t>& bytes)
{
    std::string s;
    CSmfUtilPacking::encodeBase64(bytes, s);
    return s;
}

TEST(ProjectDocument, AnalysedSongHasTheGoldenText)
{
    orvath engine;
    // The folder and the extension are there to be dropped: the FileName line checked below holds
    // just "Small Song".
    loadAnalysed(engine, test::smallSong(), u"folder/Small Song.mid");
    ASSERT_EQ(engine.anadInfo.fabriSec.sections.size(), 3u);
    const std::string text = documentText(engine, false);

    const std::string golden = std::string(TESS_TEST_DATA_DIR) + "/small_song_project.xml";
    // With the variable set, the stored text is replaced before it is compared, so such a run
    // passes whatever the engine wrote. Look through the difference in the data file before
    // keeping it.
    if (std::getenv("TESS_WRITE_GOLDEN")) {
        // Binary mode for writing and reading keeps line ends as they are on every platform.
        std::ofstream(golden, std::ios::binary) << text;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << golden;
    std::stringstream stored;
    stored << in.rdbuf();
    const std::vector<std::string> want = splitLines(stored.str());
    const std::vector<std::string> got = splitLines(text);
    // The loop indexes both lists by the same counter, so unequal lengths must stop the test
    // first.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;

    // The root's own lines, as the format lays them down.
    std::vector<uint8_t> nameBytes;
    // The name is stored as 16-bit units, high byte first, and then as base64. "S" becomes 00 53,
    // and the ten characters become twenty bytes.
    for (char16_t u : std::u16string(u"Small Song")) {
        nameBytes.push_back(static_cast<uint8_t>(u >> 8));
        nameBytes.push_back(static_cast<uint8_t>(u));
    }
    EXPECT_EQ(got[0], "<VelbrookProject>");
    EXPECT_EQ(got[1], "  <Ver>V1_2_0_001</Ver>");
    EXPECT_EQ(got[2], "  <FileName>" + base64(nameBytes) + "</FileName>");
    EXPECT_EQ(got[3], "  <SmfBuf>" + base64(engine.SmfBuf) + "</SmfBuf>");
    const std::vector<std::string> env = {"  <StyleEnvPrm>", "    <SffVersion>SFF2.0</SffVersion>",
                                          "    <VariCount>4vari</VariCount>", "    <FillAcmp>normal</FillAcmp>",
                                          "    <indivTS>IndivTS_true</indivTS>", "  </StyleEnvPrm>"};
    for (std::size_t i = 0; i < env.size(); ++i)
        EXPECT_EQ(got[4 + i], env[i]);
    EXPECT_EQ(got[10], "  <variConvertInfo>");
    const std::size_t n = got.size();
    EXPECT_EQ(got[n - 4], "  <editTempo>100</editTempo>");
    EXPECT_EQ(got[n - 3], "  <fixTempo>0</fixTempo>");
    EXPECT_EQ(got[n - 2], "  <tempoMainA>100</tempoMainA>");
    EXPECT_EQ(got[n - 1], "</VelbrookProject>");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Indentation: two blanks per level, nothing at an odd column.
    for (const std::string& line : got) {
        // A line that is empty or all blanks gives npos, which is odd, so it fails this check as
        // well.
        const std::size_t blanks = line.find_first_not_of(' ');
        EXPECT_EQ(blanks % 2, 0u) << line;
    }
    EXPECT_EQ(topLevelNames(parsed(text)),
              (std::vector<std::string>{"Ver", "FileName", "SmfBuf", "StyleEnvPrm", "variConvertInfo", "smfInfo",
                                        "anadInfo", "Mixer", "editTempo", "fixTempo", "tempoMainA"}));
}

TEST(ProjectDocument, WriteReadWriteGivesTheSameText)
{
    orvath engine;
    loadAnalysed(engine, test::smallSong());
    // None of these three is at the value the analysed song gives it, so a tempo element that was
    // not read back would show in the second text.
    engine.editTempo = 93;
    engine.fixTempo = true;
    engine.tempoMainA = 88;
    const std::string first = documentText(engine, false);

    orvath other;
    // The second engine starts empty, so whatever it writes afterwards came out of the document.
    ASSERT_EQ(other.restoreSnapshot(parsed(first), false), kOk);
    EXPECT_EQ(test::firstDifference(documentText(other, false), first), "");
    EXPECT_EQ(other.SmfBuf, engine.SmfBuf);
    EXPECT_EQ(other.FileName, engine.FileName);
}

TEST(ProjectDocument, EmptyNameAndSongWriteNoLines)
{
    // A fresh engine has neither name nor song. Both elements are then left out altogether rather
    // than written empty, while the other nine still appear in their usual order.
    orvath engine;
    const std::string text = documentText(engine, false);
    EXPECT_EQ(text.find("<FileName>"), std::string::npos);
    EXPECT_EQ(text.find("<SmfBuf>"), std::string::npos);
    EXPECT_EQ(topLevelNames(parsed(text)),
              (std::vector<std::string>{"Ver", "StyleEnvPrm", "variConvertInfo", "smfInfo", "anadInfo", "Mixer",
                                        "editTempo", "fixTempo", "tempoMainA"}));
}

TEST(ProjectDocument, FileNameOutsideTheBasicPlaneRoundTripsUnitByUnit)
{
    orvath engine;
    // U+1D11E MUSICAL SYMBOL G CLEF as a surrogate pair, and an unpaired surrogate.
    engine.FileName = u"Song \xD834\xDD1E \xD800 end";
    const std::string text = documentText(engine, false);
    orvath other;
    ASSERT_EQ(other.restoreSnapshot(parsed(text), false), kOk);
    EXPECT_EQ(other.FileName, engine.FileName);
}

TEST(ProjectDocument, StyleEnvironmentTexts)
{
    struct Case {
        StyleEnvPrm env;
        std::vector<std::string> children;
    };
    // A byte has a text only for 0 and 1. In the last row 2 and 7 have none, so their children are
    // missing and two remain. Note that indivTS runs the other way round: 0 is written as
    // IndivTS_true.
    const std::vector<Case> cases = {
        {{1, 1, 0, 0}, {"SFF2.0", "4vari", "normal", "IndivTS_true"}},
        {{0, 0, 1, 1}, {"SFF1.0", "2vari", "smallSff", "IndivTS_false"}},
        {{2, 1, 7, 0}, {"4vari", "IndivTS_true"}},
    };
    for (const Case& c : cases) {
        orvath engine;
        engine.StyleEnvPrm = c.env;
        tXmlLines lines;
        ASSERT_EQ(engine.writeStyleEnvPrmXml(lines), kOk);
        // The two extra lines are the opening and closing tags, which is also why the children are
        // looked up from index 1.
        ASSERT_EQ(lines.size(), c.children.size() + 2);
        for (std::size_t i = 0; i < c.children.size(); ++i)
            EXPECT_NE(lines[i + 1].find(">" + c.children[i] + "<"), std::string::npos) << lines[i + 1];

        // Read back over other bytes: a byte without a child stays as it was.
        orvath other;
        other.StyleEnvPrm = {5, 5, 5, 5};
        ASSERT_EQ(other.restoreSnapshot(parsed(documentText(engine, true)), false), kOk);
        // The expected bytes are the written ones, with 5 wherever no child was written: {2, 1, 7,
        // 0} becomes {5, 1, 5, 0}.
        StyleEnvPrm want = c.env;
        for (uint8_t StyleEnvPrm::*m :
             {&StyleEnvPrm::SffVersion, &StyleEnvPrm::VariCount, &StyleEnvPrm::FillAcmp, &StyleEnvPrm::indivTS})
            if (want.*m >= 2)
                want.*m = 5;
        EXPECT_EQ(other.StyleEnvPrm, want);
    }
}

TEST(ProjectDocument, RootElementTextsAreReadAsStated)
{
    struct Case {
        std::string children;
        uint16_t editTempo;
        bool fixTempo;
        uint16_t tempoMainA;
        StyleEnvPrm env;
    };
    const StyleEnvPrm start{0, 0, 1, 1};
    // Tempos are taken from 1 to 32766, and anything outside leaves the 77 or 66 set beforehand.
    // As fixTempo starts true, its rows show that 0 clears it and that empty, 2 and -1 do not. The
    // version test230508 first sets the environment to {1, 1, 0, 0}, and a StyleEnvPrm element
    // after it then changes just the bytes it names, giving {1, 1, 1, 0}.
    const std::vector<Case> cases = {
        {"<editTempo>0</editTempo><tempoMainA>0</tempoMainA>", 77, true, 66, start},
        {"<editTempo>32767</editTempo><tempoMainA>32767</tempoMainA>", 77, true, 66, start},
        {"<editTempo>-5</editTempo><tempoMainA>-5</tempoMainA>", 77, true, 66, start},
        {"<editTempo>1</editTempo><tempoMainA>1</tempoMainA>", 1, true, 1, start},
        {"<editTempo>32766</editTempo><tempoMainA>32766</tempoMainA>", 32766, true, 32766, start},
        {"<editTempo></editTempo><fixTempo></fixTempo>", 77, true, 66, start},
        {"<fixTempo>2</fixTempo>", 77, true, 66, start},
        {"<fixTempo>-1</fixTempo>", 77, true, 66, start},
        {"<fixTempo>0</fixTempo>", 77, false, 66, start},
        {"<Ver>test230508</Ver>", 77, true, 66, {1, 1, 0, 0}},
        {"<Ver>test230508</Ver><StyleEnvPrm><FillAcmp>smallSff</FillAcmp></StyleEnvPrm>", 77, true, 66,
         {1, 1, 1, 0}},
        {"<Ver>V1_2_0_001</Ver>", 77, true, 66, start},
    };
    for (const Case& c : cases) {
        orvath engine;
        engine.editTempo = 77;
        engine.fixTempo = true;
        engine.tempoMainA = 66;
        engine.StyleEnvPrm = start;
        std::string text = "<VelbrookProject>\n";
        // Puts each tag on a line of its own by cutting between ">" and "<". The ">" stays with
        // the left piece, and the next search starts at the "<". An empty element is cut as well,
        // so its opening and closing tags land on separate lines.
        for (std::size_t at = 0; at < c.children.size();) {
            const std::size_t next = c.children.find("><", at);
            const std::size_t end = next == std::string::npos ? c.children.size() : next + 1;
            const std::string piece = c.children.substr(at, end - at);
            text += "  " + piece + "\n";
            at = end;
        }
        text += "</VelbrookProject>\n";
        ASSERT_EQ(engine.restoreSnapshot(parsed(text), false), kOk) << c.children;
        EXPECT_EQ(engine.editTempo, c.editTempo) << c.children;
        EXPECT_EQ(engine.fixTempo, c.fixTempo) << c.children;
        EXPECT_EQ(engine.tempoMainA, c.tempoMainA) << c.children;
        EXPECT_EQ(engine.StyleEnvPrm, c.env) << c.children;
    }
}

TEST(ProjectDocument, OtherRootNamesRestoreNothingAndChildOrderDoesNotMatter)
{
    orvath engine;
    loadAnalysed(engine, test::smallSong());
    const std::string text = documentText(engine, true);

    for (const char* name : {"velbrookproject", "Project"}) {
        std::string renamed = text;
        // The root name is 15 characters long and starts after the "<". At the end it is followed
        // by ">" and a newline, so it starts 17 before the end. The size is asked again because
        // the first replacement may have shortened the text.
        renamed.replace(1, 15, name);
        renamed.replace(renamed.size() - 17, 15, name);
        orvath other;
        // A foreign root is not an error: the read succeeds and changes nothing. The lower-case
        // name shows that case counts.
        ASSERT_EQ(other.restoreSnapshot(parsed(renamed), false), kOk);
        EXPECT_TRUE(other.anadInfo.fabriSec.sections.empty());
        EXPECT_TRUE(other.smfInfo.trkInfo.empty());
    }

    // "Mixer" moved before "smfInfo".
    CXmlTree tree = parsed(text);
    auto& kids = tree.nodes.front().children;
    auto mixer = std::find_if(kids.begin(), kids.end(), [](const CXmlNode& n) { return n.name == "Mixer"; });
    ASSERT_NE(mixer, kids.end());
    // The node is copied before the erase, which destroys it. The erase also invalidates
    // iterators, so smfInfo is searched for only afterwards.
    CXmlNode moved = *mixer;
    kids.erase(mixer);
    auto smfInfo = std::find_if(kids.begin(), kids.end(), [](const CXmlNode& n) { return n.name == "smfInfo"; });
    kids.insert(smfInfo, moved);
    orvath other;
    ASSERT_EQ(other.restoreSnapshot(tree, false), kOk);
    // The writer uses its own fixed order, so the text matches the original even though the tree
    // was read in another one.
    EXPECT_EQ(test::firstDifference(documentText(other, true), text), "");
}

TEST(ProjectDocument, SnapshotLeavesOutTheFileAndRestoresTheSameState)
{
    orvath engine;
    loadAnalysed(engine, test::typicalSong(), u"Song");
    CXmlTree snap;
    ASSERT_EQ(engine.saveSnapshot(snap), kOk);
    ASSERT_EQ(snap.nodes.size(), 1u);
    const auto names = topLevelNames(snap);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "StyleEnvPrm");
    for (const char* absent : {"Ver", "FileName", "SmfBuf"})
        EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;
    EXPECT_EQ(snap.text, documentText(engine, true));

    // Edits after the snapshot, then the restore brings the state back.
    const std::string before = documentText(engine, false);
    // The edits reach the sections, a track within one, the mixer, the tempo and the song's track
    // list, so a part that the restore skipped would show.
    engine.anadInfo.fabriSec.sections.pop_back();
    engine.anadInfo.fabriSec.sections.front().trkInfo[1].asgn.part = 16;
    engine.mixer.setStyleVolume(10, 3);
    engine.editTempo = 140;
    engine.smfInfo.trkInfo[2].setEnable(false);
    // Without a visible change here, the final comparison would prove nothing about the restore.
    ASSERT_NE(test::firstDifference(documentText(engine, false), before), "");
    ASSERT_EQ(engine.restoreSnapshot(snap, true), kOk);
    EXPECT_EQ(test::firstDifference(documentText(engine, false), before), "");
}

TEST(ProjectDocument, EnvironmentOnlyReadLeavesTheEngineAlone)
{
    orvath engine;
    engine.StyleEnvPrm = {0, 0, 1, 1};
    const std::string text = documentText(engine, true);
    // The 7s match no value that is written, so the first read must replace all four bytes, and
    // the second, with a foreign root, must replace none while still reporting success.
    StyleEnvPrm out{7, 7, 7, 7};
    ASSERT_EQ(orvath::readSnapshotStyleEnvPrm(parsed(text), out), kOk);
    EXPECT_EQ(out, (StyleEnvPrm{0, 0, 1, 1}));
    StyleEnvPrm untouched{7, 7, 7, 7};
    ASSERT_EQ(orvath::readSnapshotStyleEnvPrm(parsed("<Other>\n</Other>\n"), untouched), kOk);
    EXPECT_EQ(untouched, (StyleEnvPrm{7, 7, 7, 7}));
}

TEST(ProjectDocument, ChildReaderFailureStopsTheWalk)
{
    // A section index beyond the list bound makes the section reader fail.
    const std::string text = "<VelbrookProject>\n  <editTempo>90</editTempo>\n  <anadInfo>\n    <fabSec>\n"
                             "      <secInfo no=\"999\">\n      </secInfo>\n    </fabSec>\n  </anadInfo>\n"
                             "  <tempoMainA>91</tempoMainA>\n</VelbrookProject>\n";
    orvath engine;
    const Result r = engine.restoreSnapshot(parsed(text), false);
    // Just the low four bits and the failure flag are checked, so this test does not depend on the
    // codes of the readers further inside.
    EXPECT_EQ(r & 0xF, 6u);
    EXPECT_TRUE(failed(r));
    // Children are applied as they are met and nothing is rolled back: the 90 before the failing
    // element stays, and the 91 after it is never reached.
    EXPECT_EQ(engine.editTempo, 90);
    EXPECT_EQ(engine.tempoMainA, orvath::kDefaultTempo);
}

} // namespace
} // namespace tess
