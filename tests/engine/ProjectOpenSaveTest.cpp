// Opening and saving projects through the engine and the facade: each file
// form round-trips, the saved files are what the formats say, a failed open
// or save changes nothing, and project song bytes take the song checks.
#include "ProjectFixtures.h"

#include "engine/VelbrookCore.h"
#include "engine/prjMngr.h"
#include "model/CSmfUtilPacking.h"
#include "support/SaveTargets.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace tess {
namespace {

using Bytes = std::vector<uint8_t>;
using test::documentText;
using test::TempFolder;

// A file that cannot be opened reads as an empty vector, the same as a file of no bytes, so
// callers that index the result check its size first. Binary mode keeps line ends and zero bytes
// as they are on disk.
Bytes readFile(const std::u16string& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates whatever stood at the path, so a shorter text never keeps the tail of a longer one. No
// failure is reported; a test notices one only through what it does with the file next.
void writeFile(const std::u16string& path, const Bytes& bytes)
{
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before the function returns, so the engine can open it straight away.
    std::ofstream(std::filesystem::path(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::u16string& path, const std::string& text)
{
    // Copying by iterators keeps zero bytes inside the text, which the binary header in the
    // failed-open test depends on. The Bytes argument selects the other overload, so this does not
    // call itself.
    writeFile(path, Bytes(text.begin(), text.end()));
}

// Turns an image into text that can be joined and compared. A written image gives its exact bytes;
// one that cannot be written gives its error code and track count, so two such images are equal
// when both numbers agree.
std::string imageText(const CSmf& image)
{
    Bytes b;
    // An image that cannot be written (an empty one) still has a state to compare.
    if (const Result e = image.writeToBytes(b))
        return "unwritable " + std::to_string(e.code) + " tracks " + std::to_string(image.getTrackCount());
    return std::string(b.begin(), b.end());
}

// What an open must leave unchanged when it fails: the document and the images.
std::string wholeState(const orvath& e)
{
    // The images go in byte for byte, but prjBlock and secCandidates add only their counts here.
    // errorString is not added, because a failed open or save is expected to change it while the
    // rest stays equal.
    return documentText(e, false) + imageText(e.smf) + imageText(e.smfQnt) + imageText(e.SmfForPlay) +
           imageText(e.srcImage) + std::to_string(e.prjBlock.size()) + std::to_string(e.secCandidates.size());
}

// GoogleTest builds a new fixture for each test, so every test starts with its own analysed engine
// and its own folder. Changes to the engine in one test cannot reach the next, and directory
// counts start from an empty folder.
class ProjectOpenSave : public ::testing::Test {
protected:
    void SetUp() override { test::loadAnalysed(engine, test::smallSong(), u"Small"); }
    orvath engine;
    TempFolder folder;
};

TEST_F(ProjectOpenSave, XmlFormsRoundTripThroughFiles)
{
    // These must be set before documentText is called, or the reference text would lack them. The
    // binary test shows that the same song gives editTempo 100 by itself, so 97 can only come back
    // by being stored.
    engine.editTempo = 97;
    engine.fixTempo = true;
    engine.tempoMainA = 95;
    const std::string doc = documentText(engine, false);
    const std::u16string plain = folder.file("p.xml"), packed = folder.file("p.xpz");
    ASSERT_EQ(engine.saveXmlProject(plain), kOk);
    ASSERT_EQ(engine.saveXmlZlibProject(packed), kOk);

    const Bytes plainBytes = readFile(plain);
    EXPECT_EQ(std::string(plainBytes.begin(), plainBytes.end()), doc);
    // The compressed file is one zlib stream from its first byte.
    const Bytes packedBytes = readFile(packed);
    // Stops the test here if the file is missing or too short, before the first byte is indexed.
    ASSERT_GE(packedBytes.size(), 2u);
    // In the zlib header the low half of this byte, 8, means deflate, and the high half, 7, gives
    // a window of 2^(7+8) = 32768 bytes.
    EXPECT_EQ(packedBytes[0], 0x78);
    std::string inflated;
    EXPECT_EQ(CSmfUtilPacking::inflateString(packedBytes, inflated), 0);
    EXPECT_EQ(inflated, doc);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);

    // Pairs each file with the member function that opens it, so both forms go through the same
    // checks. Each pass opens into a new engine, so nothing found there can be left over from the
    // form opened before.
    for (const auto& [path, open] :
         std::vector<std::pair<std::u16string, Result (orvath::*)(const std::u16string&)>>{
             {plain, &orvath::openXmlProject}, {packed, &orvath::openXmlZlibProject}}) {
        orvath other;
        ASSERT_EQ((other.*open)(path), kOk) << other.errorString;
        EXPECT_EQ(test::firstDifference(documentText(other, false), doc), "");
        // Equal documents do not by themselves show that the song was rebuilt, so the image is
        // compared as bytes too, and the playback image must have tracks.
        EXPECT_EQ(imageText(other.smf), imageText(engine.smf));
        EXPECT_GT(other.SmfForPlay.getTrackCount(), 0u);
        EXPECT_TRUE(other.errorString.empty());
    }
}

TEST_F(ProjectOpenSave, BinaryProjectRoundTripsAndDerivesTheRest)
{
    // Emptied before saving, so the pairs found after reopening cannot have been copied from this
    // engine and must have been derived while opening.
    engine.variConvertInfo.clear();
    const std::u16string path = folder.file("p.prj");
    // Recognisable values, so the comparison after reopening shows that the block travels through
    // the file.
    engine.prjBlock = {4, 5};
    ASSERT_EQ(engine.saveProject(path), kOk);
    Bytes saved = readFile(path);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "QVRT");

    orvath other;
    ASSERT_EQ(other.openProject(path), kOk) << other.errorString;
    EXPECT_EQ(other.SmfBuf, engine.SmfBuf);
    EXPECT_EQ(other.prjBlock, engine.prjBlock);
    EXPECT_EQ(other.anadInfo.fabriSec.sections.size(), engine.anadInfo.fabriSec.sections.size());
    // Not in the file: the pairs come from the sections, the tempo from the song.
    EXPECT_FALSE(other.variConvertInfo.empty());
    EXPECT_EQ(other.editTempo, 100);
    EXPECT_EQ(other.tempoMainA, 120);
    EXPECT_FALSE(other.fixTempo);
    EXPECT_TRUE(other.FileName.empty());
    EXPECT_EQ(imageText(other.smf), imageText(engine.smf));
    EXPECT_GT(other.SmfForPlay.getTrackCount(), 0u);
    // Saved again, the same file.
    ASSERT_EQ(other.saveProject(path), kOk);
    // The variable saved was read before this second save overwrote the same path, so this
    // compares the first file with one written from reopened data. Anything lost or reordered on
    // the way in would show as different bytes.
    EXPECT_EQ(readFile(path), saved);
}

TEST_F(ProjectOpenSave, FailedOpenLeavesTheEngineAsItWas)
{
    // Taken before the saves below that prepare the input files, so a save that altered the engine
    // would also show up in the comparisons at the end.
    const std::string before = wholeState(engine);
    const std::u16string missing = folder.file("missing.xml");
    const std::u16string empty = folder.file("empty.xml");
    writeFile(empty, Bytes{});
    const std::u16string plainAsPacked = folder.file("plain.xml");
    ASSERT_EQ(engine.saveXmlProject(plainAsPacked), kOk);
    const std::u16string cut = folder.file("cut.xpz");
    ASSERT_EQ(engine.saveXmlZlibProject(cut), kOk);
    Bytes cutBytes = readFile(cut);
    // Half a zlib stream has neither its final block nor its closing checksum, so reading must
    // fail even though the start inflates normally.
    cutBytes.resize(cutBytes.size() / 2);
    writeFile(cut, cutBytes);
    const std::u16string damaged = folder.file("damaged.xpz");
    ASSERT_EQ(engine.saveXmlZlibProject(damaged), kOk);
    Bytes damagedBytes = readFile(damaged);
    // XOR with a nonzero value changes a byte whatever it held, so both bytes are sure to differ.
    // The middle of the file is compressed data, where damage shows either as a decoding error or
    // as a checksum mismatch at the end.
    damagedBytes[damagedBytes.size() / 2] ^= 0x55;
    damagedBytes[damagedBytes.size() / 2 + 1] ^= 0x55;
    writeFile(damaged, damagedBytes);
    const std::u16string badBinary = folder.file("bad.prj");
    // The explicit length 12 is needed because the literal holds zero bytes: built from the
    // pointer alone, the string would stop after the 8 characters QVRTT006 and lose the last four
    // bytes, 0 0 0 32.
    writeFile(badBinary, std::string("QVRTT006\0\0\0\x20", 12));
    const std::u16string noSong = folder.file("nosong.xml");
    // Well-formed XML with a root and one setting, so it gets past reading the file and fails only
    // when the engine is rebuilt. That is why its case expects code 3 and not 2.
    writeFile(noSong, "<VelbrookProject>\n  <editTempo>90</editTempo>\n</VelbrookProject>\n");

    // One bad input with the exact answer it must give. Code 2 goes with a file that could not be
    // read as a project, code 3 with one that was read but could not be turned into an engine
    // state.
    struct Case {
        const char* what;
        std::function<Result(orvath&)> open;
        Result code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing file", [&](orvath& e) { return e.openXmlProject(missing); }, fail(2), "open project file failed!"},
        {"empty file", [&](orvath& e) { return e.openXmlProject(empty); }, fail(2), "open project file failed!"},
        {"plain file as compressed", [&](orvath& e) { return e.openXmlZlibProject(plainAsPacked); }, fail(2),
         "open project file failed!"},
        {"truncated stream", [&](orvath& e) { return e.openXmlZlibProject(cut); }, fail(2),
         "open project file failed!"},
        {"damaged stream", [&](orvath& e) { return e.openXmlZlibProject(damaged); }, fail(2),
         "open project file failed!"},
        {"binary header 32", [&](orvath& e) { return e.openProject(badBinary); }, fail(2),
         "open project file failed!"},
        {"missing binary", [&](orvath& e) { return e.openProject(missing); }, fail(2), "open project file failed!"},
        {"document without a song", [&](orvath& e) { return e.openXmlProject(noSong); }, fail(3),
         "remake by project file failed!"},
    };
    // All cases run on the same engine and are compared with the same starting state, so a failed
    // open that leaves something behind is reported under its own name at once, and again by the
    // cases after it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.open(engine), c.code) << c.what;
        EXPECT_EQ(engine.errorString, c.message) << c.what;
        EXPECT_EQ(test::firstDifference(wholeState(engine), before), "") << c.what;
    }
}

TEST_F(ProjectOpenSave, ProjectSongBytesTakeTheSongChecks)
{
    const std::string doc = documentText(engine, false);
    // Replaces the song inside the document and keeps everything else. The 8 is the length of the
    // opening tag, so from points at the first base64 character and the tag itself stays in the
    // part before it.
    const auto withSong = [&doc](const Bytes& song) {
        const std::size_t from = doc.find("<SmfBuf>") + 8;
        const std::size_t to = doc.find("</SmfBuf>");
        std::string text;
        CSmfUtilPacking::encodeBase64(song, text);
        return doc.substr(0, from) + text + doc.substr(to);
    };
    // Swaps one piece of text in a copy of the document. The search starts at the marker given
    // last: for the tempo case that is the tempo element, so an equal 0:100 line earlier in the
    // document is not touched. If the text is not found, the check reports it and replace then
    // throws, which ends the test.
    const auto replaced = [&doc](const std::string& from, const std::string& to, const std::string& after = "") {
        std::string t = doc;
        const std::size_t at = t.find(from, t.find(after));
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    // Starts as the real song and is padded with zeros to one byte over the limit, so its header
    // is still valid and its length is what breaks the rule.
    Bytes huge = engine.SmfBuf;
    huge.resize(orvath::kMaxSmfBytes + 1, 0);
    // A standard MIDI file begins with the letters MThd; changing the first one is enough to make
    // it something else.
    Bytes notMidi = engine.SmfBuf;
    notMidi[0] = 'X';
    // Division 0 in the song's header cannot be clamped into ticks per quarter.
    Bytes zeroDivision = engine.SmfBuf;
    // The division is the last field of the MIDI header: 4 bytes of chunk name, 4 of length, 2 of
    // format and 2 of track count put it at offsets 12 and 13.
    zeroDivision[12] = 0;
    zeroDivision[13] = 0;
    // The first three cases change the song bytes, the last two leave the song alone and change
    // values the document stores beside it. All five are readable XML, so they must fail with code
    // 3 while the engine is rebuilt.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"song over the limit", withSong(huge)},
        {"not a song", withSong(notMidi)},
        {"division 0", withSong(zeroDivision)},
        {"stored division out of range", replaced("<division>480</division>", "<division>3840</division>")},
        {"stored tempo of 1000 BPM", replaced("0:100\n", "0:1000\n", "<tempo>")},
    };
    const std::string before = wholeState(engine);
    for (const auto& [what, text] : cases) {
        const std::u16string path = folder.file("bad.xml");
        writeFile(path, text);
        EXPECT_EQ(engine.openXmlProject(path), fail(3)) << what;
        EXPECT_EQ(engine.errorString, "remake by project file failed!") << what;
        EXPECT_EQ(test::firstDifference(wholeState(engine), before), "") << what;
    }

    // A song stored at division 3840 reopens clamped, as it loads.
    test::SongComposer fine(3840);
    fine.tempo(120).section("Main A", {"C", "G"});
    orvath clamped;
    ASSERT_EQ(clamped.loadSmfBytes(fine.smf(), u"fine"), kOk);
    const std::u16string path = folder.file("fine.prj");
    ASSERT_EQ(clamped.saveProject(path), kOk);
    orvath reopened;
    ASSERT_EQ(reopened.openProject(path), kOk) << reopened.errorString;
    EXPECT_EQ(reopened.smfInfo.division, clamped.smfInfo.division);
    EXPECT_EQ(reopened.smf.getHead().getDivision(), 1920);
}

TEST_F(ProjectOpenSave, SavesReplaceTheTargetOrChangeNothing)
{
    const std::u16string path = folder.file("p.xml");
    // Shorter than any project, so a save that appended to the file or wrote only part of it would
    // give a different size below.
    writeFile(path, "old contents");
    ASSERT_EQ(engine.saveXmlProject(path), kOk);
    EXPECT_EQ(readFile(path).size(), documentText(engine, false).size());

    const std::string before = wholeState(engine);
    using Save = Result (orvath::*)(const std::u16string&);
    for (Save save : {&orvath::saveProject, &orvath::saveXmlProject, &orvath::saveXmlZlibProject}) {
        // The parent folders do not exist and the save must not create them: it fails with code 1
        // and puts the reason in brackets after the usual message.
        EXPECT_EQ((engine.*save)(folder.file("no/such/folder/p")), fail(1));
        EXPECT_EQ(engine.errorString, "save project file failed! (no such folder)");
        // A folder in the way of the target stays as it is.
        std::filesystem::create_directories(folder.path() / "taken" / "inside");
        EXPECT_EQ((engine.*save)(folder.file("taken")), fail(1));
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "taken" / "inside"));
        EXPECT_EQ(test::firstDifference(wholeState(engine), before), "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "taken.saving~"));
}

// A user's file named like a save's temporary file is the user's: every
// write of a chosen target, when it succeeds and when it fails, leaves it as
// it was and leaves no file of its own behind.
TEST_F(ProjectOpenSave, WritesLeaveTheUsersFilesBesideTheTargetAlone)
{
    using Write = Result (orvath::*)(const std::u16string&);
    // A table of every write that takes a chosen path, three project saves and two exports, so
    // that one loop holds them all to the same rule.
    const struct {
        const char* what;
        Write write;
    } writers[] = {
        {"binary project", &orvath::saveProject},
        {"xml project", &orvath::saveXmlProject},
        {"packed project", &orvath::saveXmlZlibProject},
        {"style", &orvath::exportStyle},
        {"sequence", &orvath::exportSequence},
    };
    const char* const suffixes[] = {".saving~", ".part", ".1.saving~", ".1.part", ".new"};
    for (const auto& w : writers) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (fails ? ", failing" : ""));
            // Each writer and outcome gets its own name, such as style-ok and style-f, so one
            // run's files never stand in the way of another's.
            const std::filesystem::path target = folder.path() / (std::string(w.what) + (fails ? "-f" : "-ok"));
            if (fails)
                std::filesystem::create_directories(target); // a folder in the way
            std::vector<std::filesystem::path> beside;
            for (const char* suffix : suffixes) {
                beside.push_back(target.string() + suffix);
                // The text contains the suffix, so a file that was overwritten, or swapped with
                // one of its neighbours, would differ from what is expected at its place.
                writeFile(beside.back().u16string(), std::string("the user's ") + suffix);
            }
            // Counted after the five neighbours, and the blocking folder if there is one, have
            // been made. A successful write must then add exactly one entry and a failed one none:
            // the first run goes from 5 to 6, the second stays at 12.
            const size_t entries = std::distance(std::filesystem::directory_iterator(folder.path()), {});
            const Result r = (engine.*w.write)(target.u16string());
            EXPECT_EQ(r == kOk, !fails) << r.code;
            for (size_t i = 0; i < beside.size(); ++i) {
                const Bytes bytes = readFile(beside[i].u16string());
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("the user's ") + suffixes[i]);
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}),
                      static_cast<std::ptrdiff_t>(entries + (fails ? 0 : 1)))
                << "only the target is new";
        }
    }
}

// Every write of a chosen target saves through a symbolic link: the link
// stays, the file it names gets what a save to a plain path writes and
// keeps its permissions; a link loop is refused with nothing changed.
TEST_F(ProjectOpenSave, WritesGoThroughLinksAndKeepPermissions)
{
    namespace fs = std::filesystem;
    using Write = Result (orvath::*)(const std::u16string&);
    const struct {
        const char* what;
        Write write;
    } writers[] = {
        {"binary project", &orvath::saveProject},
        {"xml project", &orvath::saveXmlProject},
        {"packed project", &orvath::saveXmlZlibProject},
        {"style", &orvath::exportStyle},
        {"sequence", &orvath::exportSequence},
    };
    // Read and write for the owner alone, unlike the usual mode of a new file, so a save that put
    // a fresh file in place without copying the mode would be seen.
    const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    fs::create_directories(folder.path() / "real");
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        const std::string name = w.what;
        const fs::path plain = folder.path() / (name + "-plain");
        // Saved to an ordinary path first, as the reference that the file behind the link is
        // compared with.
        ASSERT_EQ((engine.*w.write)(plain.u16string()), kOk);
        const fs::path real = folder.path() / "real" / name;
        writeFile(real.u16string(), "the user's old file");
        fs::permissions(real, kPrivate);
        const fs::path link = folder.path() / (name + "-link");
        // A relative link is resolved from the folder the link stands in, not from the working
        // directory, so this one leads to the file in the real folder wherever the test is run.
        fs::create_symlink(fs::path("real") / name, link);
        ASSERT_EQ((engine.*w.write)(link.u16string()), kOk) << engine.errorString;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(readFile(real.u16string()), readFile(plain.u16string()));
        // The mask leaves only the permission bits, so the comparison does not depend on any other
        // value the status may carry.
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, kPrivate);

        const fs::path loop = folder.path() / (name + "-loop");
        // The link names itself, so following it never reaches a file. The write must fail and
        // leave the link standing.
        fs::create_symlink(loop.filename(), loop);
        EXPECT_NE((engine.*w.write)(loop.u16string()), kOk);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(loop)));
    }
    // Nothing but the saved files and the links: no temporary is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), std::ptrdiff_t{3 * 5 + 1});
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "real"), {}), std::ptrdiff_t{5});
}

// The project saves and the exports answer every target alike: written
// through links, refused with the reason for a read-only file, a loop, a
// chain too long or a folder.
TEST_F(ProjectOpenSave, EverySaveAnswersAlikeOnEveryTarget)
{
    using Write = Result (orvath::*)(const std::u16string&);
    // The message differs by kind of write, so each row carries its own; the reason added in
    // brackets must be the same for all of them.
    const struct {
        const char* what;
        Write write;
        const char* failed;
    } writers[] = {
        {"binary project", &orvath::saveProject, "save project file failed!"},
        {"xml project", &orvath::saveXmlProject, "save project file failed!"},
        {"packed project", &orvath::saveXmlZlibProject, "save project file failed!"},
        {"style", &orvath::exportStyle, "write SMF error!"},
        {"sequence", &orvath::exportSequence, "write SMF error!"},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        // The shared check runs in a subfolder named after the writer. It gets one function that
        // performs a write and returns the result with its error text, and one that builds the
        // text expected for a given reason, for example: save project file failed! (no such
        // folder).
        test::expectSavesAnswerAlike(
            folder.path() / w.what,
            [&](const std::filesystem::path& target) {
                const bool ok = (engine.*w.write)(target.u16string()) == kOk;
                return test::tSaveAnswer{ok, ok ? "" : engine.errorString};
            },
            "",
            [&](const std::string& why, const std::filesystem::path&) {
                return std::string(w.failed) + " (" + why + ")";
            });
    }
}

TEST_F(ProjectOpenSave, EnvironmentReadEmptiesTheEngine)
{
    // The output variables below start as the exact opposite, 1 1 0 0, so a read that returned
    // success but left any field unset would fail the comparison.
    engine.StyleEnvPrm = {0, 0, 1, 1};
    const std::u16string plain = folder.file("p.xml"), packed = folder.file("p.xpz");
    // Both files must be saved before the first read, because that read empties the engine and
    // there would be no song left to save.
    ASSERT_EQ(engine.saveXmlProject(plain), kOk);
    ASSERT_EQ(engine.saveXmlZlibProject(packed), kOk);
    StyleEnvPrm out{1, 1, 0, 0};
    ASSERT_EQ(engine.readXmlProjectStyleEnvPrm(plain, out), kOk);
    EXPECT_EQ(out, (StyleEnvPrm{0, 0, 1, 1}));
    EXPECT_FALSE(engine.isSmfLoaded());
    EXPECT_TRUE(engine.anadInfo.fabriSec.sections.empty());
    StyleEnvPrm packedOut{1, 1, 0, 0};
    ASSERT_EQ(engine.readXmlZlibProjectStyleEnvPrm(packed, packedOut), kOk);
    EXPECT_EQ(packedOut, (StyleEnvPrm{0, 0, 1, 1}));
    // A plain file is no compressed project.
    EXPECT_EQ(engine.readXmlZlibProjectStyleEnvPrm(plain, packedOut), fail(1));
    EXPECT_EQ(engine.errorString, "open project file failed!");
}

TEST_F(ProjectOpenSave, FacadeForwardsAndMarksTheStyleDirty)
{
    VelbrookCore core;
    const std::u16string path = folder.file("p.xml");
    ASSERT_EQ(engine.saveXmlProject(path), kOk);
    ASSERT_EQ(core.openXmlProject(path), kOk);
    CXmlTree snap;
    ASSERT_EQ(core.saveSnapshot(snap), kOk);
    // Moves the tempo away from the snapshot's value and clears the flag that earlier calls may
    // have set, so both checks after the restore depend on the restore alone.
    core.engine.editTempo = 150;
    core.styleDirty = false;
    ASSERT_EQ(core.restoreSnapshot(snap), kOk);
    EXPECT_TRUE(core.isStyleDirty());
    EXPECT_EQ(core.getEditTempo(), engine.editTempo);
    StyleEnvPrm env{};
    EXPECT_EQ(core.readSnapshotStyleEnvPrm(snap, env), kOk);
    EXPECT_EQ(env, engine.StyleEnvPrm);
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// A tempo of 95.08 beats per minute: 631048 us per quarter, whose whole
// beats (95) are not what the same tempo stored as 95 gives back (631579 us,
// 94.99..). The setup measure's waits count in those beats.
TEST(ProjectReopen, XmlProjectsExportTheSameStyleAfterReopening)
{
    const test::TempFolder folder("tess-reopen");
    orvath engine;
    const test::Bytes song = test::SongComposer()
                                 .tempo(95.08)
                                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                 .section("Fill In AA", {"G7"}, test::Groove::Fill)
                                 .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                                 .smf();
    ASSERT_EQ(engine.loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(engine.analyzeSmf(0, true), kOk) << engine.errorString;
    // 60,000,000 / 95.08 is 631047.5, rounded to 631048. Checked here first, so that a failure
    // after reopening points to the project file and not to the loading of the song.
    ASSERT_EQ(engine.mixer.getSetup().tempo(), 631048u);
    Bytes before;
    ASSERT_EQ(engine.buildStyleImage(true, before), kOk) << engine.errorString;
    const std::u16string plain = folder.file("p.xml"), packed = folder.file("p.xpz");
    ASSERT_EQ(engine.saveXmlProject(plain), kOk);
    ASSERT_EQ(engine.saveXmlZlibProject(packed), kOk);
    for (const auto& [path, open] :
         std::vector<std::pair<std::u16string, Result (orvath::*)(const std::u16string&)>>{
             {plain, &orvath::openXmlProject}, {packed, &orvath::openXmlZlibProject}}) {
        orvath other;
        ASSERT_EQ((other.*open)(path), kOk) << other.errorString;
        EXPECT_EQ(other.mixer.getSetup().tempo(), 631048u);
        Bytes after;
        ASSERT_EQ(other.buildStyleImage(true, after), kOk) << other.errorString;
        // The loop below indexes both images with one counter, so a difference in length has to
        // stop the test before it.
        ASSERT_EQ(after.size(), before.size());
        // Starts one past the last index, so min takes the first difference found. The failure
        // then gives a count and one offset instead of printing two whole images.
        size_t differing = 0, first = after.size();
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first at byte " << first;
    }
}

} // namespace
} // namespace tess
