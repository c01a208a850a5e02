// Project opens through the mode list: the XML forms switch to the mode their
// environment matches, and a failed open keeps the mode the user had.
#include "ProjectFixtures.h"
#include "engine/ModelModeList.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tess::test {
namespace {

// A song of one main and one fill, built the same way at each call, so documents made from it can
// be compared as text.
SongComposer smallSong()
{
    SongComposer song;
    song.tempo(120).timeSignature(4, 4).keySignature(0, false);
    song.repeat("Main A", {"C", "F", "G7", "C"}, 2).section("Fill In AA", {"G7"}, Groove::Fill);
    return song;
}

// Saves a project in one mode and opens it in a core that starts in the other, so the right mode
// afterwards can only come from the file. Both the plain and the packed form must restore the same
// document.
TEST(ModelModeListProjects, XmlProjectsOpenInTheModeTheirEnvironmentMatches)
{
    TempFolder folder;
    VelbrookCore saver;
    ModelModeList saverModes(&saver);
    // The mode is chosen before the song is analysed, so the saved document carries this mode's
    // environment.
    ASSERT_EQ(saverModes.select(ModelModeList::kLidwen), kOk);
    loadAnalysed(saver.engine, smallSong());
    const std::u16string plain = folder.file("p.xml"), packed = folder.file("p.zqp");
    ASSERT_EQ(saver.saveXmlProject(plain), kOk);
    ASSERT_EQ(saver.saveXmlZlibProject(packed), kOk);

    using Open = Result (ModelModeList::*)(const std::u16string&, int32_t&);
    const std::pair<std::u16string, Open> forms[] = {{plain, &ModelModeList::openXmlProject},
                                                     {packed, &ModelModeList::openXmlZlibProject}};
    for (const auto& [path, open] : forms) {
        VelbrookCore core;
        ModelModeList list(&core);
        ASSERT_TRUE(list.isHoxleyMode());
        // Starts at a number that is no expected answer, so the open call has to write the index
        // itself.
        int32_t index = 7;
        ASSERT_EQ((list.*open)(path, index), kOk) << core.engine.errorString;
        EXPECT_EQ(index, ModelModeList::kLidwen);
        EXPECT_TRUE(list.isLidwenMode());
        EXPECT_EQ(core.engine.StyleEnvPrm, list.modes[0]->getStyleEnvPrm());
        EXPECT_EQ(documentText(core.engine, true), documentText(saver.engine, true));
    }
}

TEST(ModelModeListProjects, FailedOpensKeepTheModeAndNestTheirCodes)
{
    TempFolder folder;
    VelbrookCore core;
    ModelModeList list(&core);
    const StyleEnvPrm before = core.engine.StyleEnvPrm;

    int32_t index = 7;
    const Result missing = list.openXmlProject(folder.file("missing.xml"), index);
    ASSERT_TRUE(failed(missing));
    // The low two hex digits are two nested steps, the outer one last. The index becomes -1 since
    // no mode could be determined.
    EXPECT_EQ(missing.code & 0xFFu, 0x11u); // the environment could not be read
    EXPECT_EQ(index, -1);

    // The environment reads, the whole project does not: the mode goes back.
    TempFolder other("tess-other");
    VelbrookCore saver;
    ModelModeList saverModes(&saver);
    ASSERT_EQ(saverModes.select(ModelModeList::kLidwen), kOk);
    loadAnalysed(saver.engine, smallSong());
    tXmlLines lines;
    ASSERT_EQ(saver.engine.writeProjectXml(false, lines), kOk);
    std::string text;
    // Drops the line with the song data and keeps the environment, so the file fails only in the
    // second step, after the mode has already been switched.
    for (const std::string& l : lines)
        if (l.find("<SmfBuf>") == std::string::npos)
            text += l;
    const std::u16string broken = other.file("broken.xml");
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the open below reads it.
    std::ofstream(std::filesystem::path(broken), std::ios::binary) << text;
    const Result opened = list.openXmlProject(broken, index);
    ASSERT_TRUE(failed(opened));
    // The last hex digit is the outermost step: 2 is opening the project, where the missing file
    // above stopped at 1.
    EXPECT_EQ(opened.code & 0xFu, 0x2u);
    EXPECT_TRUE(list.isHoxleyMode());
    EXPECT_EQ(core.engine.StyleEnvPrm, before);

    const Result binary = list.openProject(folder.file("missing.prj"));
    ASSERT_TRUE(failed(binary));
    EXPECT_EQ(binary.code & 0xFu, 0x2u);
    EXPECT_TRUE(list.isHoxleyMode());
}

// A snapshot is restored in two calls: the first picks the mode from the tree, the second fills
// the engine. The order matters, as the document must land in the environment it was made in.
TEST(ModelModeListProjects, SnapshotsSelectTheirModeAndRestore)
{
    VelbrookCore saver;
    ModelModeList saverModes(&saver);
    ASSERT_EQ(saverModes.select(ModelModeList::kLidwen), kOk);
    loadAnalysed(saver.engine, smallSong());
    CXmlTree tree;
    ASSERT_EQ(saver.saveSnapshot(tree), kOk);

    VelbrookCore core;
    ModelModeList list(&core);
    int32_t index = 7;
    ASSERT_EQ(list.selectFromSnapshot(tree, index), kOk);
    EXPECT_EQ(index, ModelModeList::kLidwen);
    EXPECT_TRUE(list.isLidwenMode());
    ASSERT_EQ(list.restoreSnapshot(tree), kOk) << core.engine.errorString;
    EXPECT_EQ(documentText(core.engine, true), documentText(saver.engine, true));
}

} // namespace
} // namespace tess::test
