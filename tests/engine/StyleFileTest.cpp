// Whole style files: reading, writing, the chunk layout and the splice that
// ends every style build.
#include "CasmFixtures.h"
#include "engine/CSmfStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// The chunk IDs of a file in order; fails the test on broken framing.
std::vector<std::string> chunkIds(const Bytes& file)
{
    std::vector<std::string> ids;
    size_t pos = 0;
    // A chunk header is eight bytes, a four-character ID and a length, so fewer than eight left
    // over end the walk.
    while (pos + 8 <= file.size()) {
        ids.emplace_back(file.begin() + pos, file.begin() + pos + 4);
        // The length is big-endian: bytes 00 00 01 02 mean 258.
        const uint32_t len = uint32_t(file[pos + 4]) << 24 | uint32_t(file[pos + 5]) << 16 |
                             uint32_t(file[pos + 6]) << 8 | file[pos + 7];
        // Widening the length first avoids a 32-bit sum, in which 8 + 0xFFFFFFFF would wrap to 7
        // and the walk would go on from a wrong place.
        pos += 8 + size_t(len);
    }
    // A last chunk that claims too much leaves pos beyond the end and stray bytes leave it short,
    // so equality catches both.
    EXPECT_EQ(pos, file.size());
    return ids;
}

// Builds a marker meta event (0xFF, type 0x06) at an absolute time. The result is a bare pointer
// from new, which the caller must hand on to a track with insertEvent.
CEvnt* marker(uint32_t time, const std::string& text)
{
    auto* e = new CEvnt;
    EXPECT_EQ(e->setStatus(0xFF), tess::kOk);
    EXPECT_EQ(e->setMetaType(0x06), tess::kOk);
    EXPECT_EQ(e->setTime(time), tess::kOk);
    EXPECT_EQ(e->setData(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())), tess::kOk);
    return e;
}

// Builds a note-on with the channel set apart from the status. Velocity 0 makes it the end of a
// note, which is how buildTrack closes its notes. Ownership passes as with marker.
CEvnt* note(uint32_t time, uint8_t ch, uint8_t key, uint8_t vel)
{
    auto* e = new CEvnt;
    EXPECT_EQ(e->setStatus(0x90), tess::kOk);
    EXPECT_EQ(e->setChannel(ch), tess::kOk);
    EXPECT_EQ(e->setTime(time), tess::kOk);
    EXPECT_EQ(e->setDataBytes(key, vel, 0, 0), tess::kOk);
    return e;
}

// Collects marker texts track by track in event order. Event data carries a length and no
// terminator, so each string is built from pointer and length.
std::vector<std::string> markers(const CSmf& smf)
{
    std::vector<std::string> out;
    for (const CTrk* t : smf.getTracks())
        for (const CEvnt* e : t->getEvents())
            if (e->status() == 0xFF && e->metaType() == 0x06)
                out.emplace_back(reinterpret_cast<const char*>(e->dataPtr()), e->dataLength());
    return out;
}

// A one-track style: format marker, then Main A and Fill In AA with notes.
void buildTrack(CSmfStyle& style, const std::string& format)
{
    // Format 0, one track and 480 ticks per quarter. Each section below is 1920 ticks long, which
    // is four quarters.
    EXPECT_EQ(style.setHead(CHead(0, 1, 480)), tess::kOk);
    auto* t = new CTrk;
    EXPECT_EQ(t->insertEvent(marker(0, format)), tess::kOk);
    EXPECT_EQ(t->insertEvent(marker(1920, "Main A")), tess::kOk);
    EXPECT_EQ(t->insertEvent(note(1920, 8, 36, 100)), tess::kOk);
    EXPECT_EQ(t->insertEvent(note(2400, 8, 36, 0)), tess::kOk);
    EXPECT_EQ(t->insertEvent(marker(3840, "Fill In AA")), tess::kOk);
    EXPECT_EQ(t->insertEvent(note(3840, 10, 48, 90)), tess::kOk);
    EXPECT_EQ(t->insertEvent(note(4320, 10, 48, 0)), tess::kOk);
    // The end-of-track event closes the last section: Fill In AA starts at 3840 and runs to 5760,
    // again 1920 ticks. It goes in last because nothing may follow it in a track.
    auto* eot = new CEvnt;
    EXPECT_EQ(eot->setStatus(0xFF), tess::kOk);
    EXPECT_EQ(eot->setMetaType(0x2F), tess::kOk);
    EXPECT_EQ(eot->setTime(5760), tess::kOk);
    EXPECT_EQ(t->insertEvent(eot), tess::kOk);
    // The track is complete before it is handed over; from here the style holds it, and the
    // function neither keeps nor frees it.
    EXPECT_EQ(style.push(t), tess::kOk);
}

// Main A and Fill In AA, each with tables for channels 8, 9 and 10 in one form.
std::vector<std::unique_ptr<CSection>> buildSections(const char* form)
{
    const bool ctb2 = std::string(form) == "Ctb2";
    std::vector<std::unique_ptr<CSection>> out;
    for (const char* name : {"Main A", "Fill In AA"}) {
        auto s = std::make_unique<CSection>();
        EXPECT_EQ(s->setNames({name}), tess::kOk);
        for (uint8_t ch = 8; ch <= 10; ++ch) {
            auto* t = new CCtabData;
            EXPECT_EQ(t->setChunkId(reinterpret_cast<const uint8_t*>(form), 4), tess::kOk);
            EXPECT_EQ(t->setSrcCh(ch), tess::kOk);
            EXPECT_EQ(t->setDstCh(ch), tess::kOk);
            // The length is passed apart from the text and leaves out the terminator: 7 for the
            // two rhythm names, 4 for "Bass".
            EXPECT_EQ(t->setName(reinterpret_cast<const uint8_t*>(ch == 8 ? "Rhythm1" : ch == 9 ? "Rhythm2" : "Bass"),
                       ch == 10 ? 4 : 7), tess::kOk);
            const uint8_t mute[5] = {0x1F, 0xFF, 0xFF, 0xFF, 0xFF};
            EXPECT_EQ(t->setChordMute(mute, 5), tess::kOk);
            for (uint32_t r = 0; r < 3; ++r) {
                // The older form stores one range: give it the same in all three.
                const uint8_t rv = ctb2 ? uint8_t(r) : 1;
                EXPECT_EQ(t->setTransRule(r, rv), tess::kOk);
                EXPECT_EQ(t->setHiKey(r, 7), tess::kOk);
                // For "Ctb2" the three limits are 0x5F, 0x60 and 0x61, so swapped ranges would
                // show up in the comparison. For "Ctab" all three are 0x60.
                EXPECT_EQ(t->setHiLim(r, uint8_t(0x5F + rv)), tess::kOk);
            }
            // These fields are filled for "Ctb2" alone. The round trip compares whole tables, so a
            // table of the older form is given no values here that it would have to bring back.
            if (ctb2) {
                EXPECT_EQ(t->setMidLow(0x30), tess::kOk);
                EXPECT_EQ(t->setMidHigh(0x5F), tess::kOk);
                EXPECT_EQ(t->setExt0(1), tess::kOk);
            }
            // One table of the three gets the special fields, so a section mixes tables with and
            // without them.
            if (ch == 10) {
                EXPECT_EQ(t->setSpecialFlag(1), tess::kOk);
                EXPECT_EQ(t->setSpecialFirst(0, 0x24), tess::kOk);
                EXPECT_EQ(t->setSpecialSecond(0, 0x30), tess::kOk);
            }
            EXPECT_EQ(s->addCtab(t), tess::kOk);
        }
        // The Cntt entry names source channel 10, which also has a table in the same section.
        auto* c = new CCnttData;
        EXPECT_EQ(c->setCnttSrcCh(10), tess::kOk);
        EXPECT_EQ(c->setCnttBits(2), tess::kOk);
        EXPECT_EQ(s->addCntt(c), tess::kOk);
        out.push_back(std::move(s));
    }
    return out;
}

TEST(StyleFile, HandBuiltSectionsSurviveAWriteAndReadInBothForms)
{
    for (const auto& [format, form] : {std::pair{"SFF1", "Ctab"}, std::pair{"SFF2", "Ctb2"}}) {
        SCOPED_TRACE(format);
        CSmfStyle style;
        buildTrack(style, format);
        // Keeps the sections alive for the whole pass: the vector below borrows raw pointers, and
        // the comparisons after the read still go through them.
        auto owned = buildSections(form);
        std::vector<CSection*> sections{owned[0].get(), owned[1].get()};
        ASSERT_EQ(style.setSections(sections), kOk);
        Bytes file;
        ASSERT_EQ(style.writeToBytes(file), kOk);
        EXPECT_EQ(chunkIds(file), (std::vector<std::string>{"MThd", "MTrk", "CASM"}));

        CSmfStyle back;
        ASSERT_EQ(back.readFromBytes(file), kOk);
        EXPECT_EQ(markers(back), (std::vector<std::string>{format, "Main A", "Fill In AA"}));
        ASSERT_EQ(back.getSections().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const CSection& got = *back.getSections()[i];
            EXPECT_EQ(got.names(), sections[i]->names());
            ASSERT_EQ(got.getCtabList().size(), 3u);
            // Tables are compared by value and by position, so a reader that kept them all but
            // changed their order would fail.
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(*got.getCtabList()[k], *sections[i]->getCtabList()[k]) << "table " << k;
            ASSERT_EQ(got.getCnttList().size(), 1u);
            EXPECT_EQ(*got.getCnttList()[0], *sections[i]->getCnttList()[0]);
        }
        // Writing what was read must give the same bytes, which also covers whatever the field
        // comparisons above do not look at.
        Bytes again;
        ASSERT_EQ(back.writeToBytes(again), kOk);
        EXPECT_EQ(again, file);
    }
}

TEST(StyleFile, WithoutSectionsTheFileEndsAfterTheTrack)
{
    // setSections is never called here, and the writer then leaves out the CASM chunk instead of
    // writing an empty one.
    CSmfStyle style;
    buildTrack(style, "SFF2");
    Bytes file;
    ASSERT_EQ(style.writeToBytes(file), kOk);
    EXPECT_EQ(chunkIds(file), (std::vector<std::string>{"MThd", "MTrk"}));
}

// A "CASM" that names no section is written back as it came, and what is
// written reads and writes again unchanged; sections the program sets replace
// it, so an empty list then writes no "CASM" at all.
TEST(StyleFile, AnEmptyCasmIsWrittenBackAsItCame)
{
    const Bytes head = SmfBuilder()
                           .header(0, 1, 480)
                           .track(TrackBuilder().noteOn(0, 0, 60, 100).running(480, {60, 0}).endOfTrack())
                           .bytes();
    const Bytes empty = cat(head, chunk("CASM", {}));
    // The list ",," splits into no names at all, so this section counts as nameless although its
    // chunks are well formed.
    const Bytes nameless = cat(head, chunk("CASM", chunk("CSEG", chunk("Sdec", textBytes(",,")))));
    for (const Bytes& file : {empty, nameless}) {
        CSmfStyle style;
        ASSERT_EQ(style.readFromBytes(file), kOk);
        Bytes out;
        ASSERT_EQ(style.writeToBytes(out), kOk);
        // Both inputs come out as a zero-length CASM. For the nameless one this means that its
        // CSEG is dropped, so the output is shorter than the input; from then on the bytes stay
        // the same.
        EXPECT_EQ(out, empty);
        CSmfStyle again;
        ASSERT_EQ(again.readFromBytes(out), kOk);
        Bytes twice;
        ASSERT_EQ(again.writeToBytes(twice), kOk);
        EXPECT_EQ(twice, out);

        // An explicit empty list differs from an empty CASM that was read: it removes the chunk,
        // and the file shrinks to the header and track.
        ASSERT_EQ(again.setSections({}), kOk);
        // twice still holds the earlier output; the write replaces its content and does not
        // append.
        ASSERT_EQ(again.writeToBytes(twice), kOk);
        EXPECT_EQ(twice, head);
    }
}

TEST(StyleFile, RawChunksAreReadButNeverWrittenAgain)
{
    const Bytes file = SmfBuilder()
                           .header(0, 1, 480)
                           .track(TrackBuilder().noteOn(0, 0, 60, 100).running(480, {60, 0}).endOfTrack())
                           .chunk("CASM", chunk("CSEG", chunk("Sdec", textBytes("Main A"))))
                           .chunk("OTSc", {1, 2, 3})
                           .bytes();
    CSmfStyle style;
    ASSERT_EQ(style.readFromBytes(file), kOk);
    // The raw chunk is kept whole, with its ID and length in front of the three data bytes.
    EXPECT_EQ(style.getRawChunks(), chunk("OTSc", {1, 2, 3}));
    Bytes out;
    ASSERT_EQ(style.writeToBytes(out), kOk);
    EXPECT_EQ(chunkIds(out), (std::vector<std::string>{"MThd", "MTrk", "CASM"}));
    // The 11 bytes cut off are the OTSc chunk, 8 of header and 3 of data. Everything before it
    // must come back unchanged, including a section that has a name and no tables.
    EXPECT_EQ(out, Bytes(file.begin(), file.end() - 11));
}

TEST(StyleFile, ReaderCodes)
{
    const Bytes head = SmfBuilder().header(0, 1, 480).bytes();
    struct Case {
        const char* what;
        Bytes file;
        // The code expected from parseChunks. readFromBytes reports the same failure wrapped once
        // more with 2, so one value serves both checks.
        Result parse;
    };
    // In a nested code the first argument is the inner failure and the second the step that met
    // it. The last row declares 9 bytes and supplies 1, so its length runs past the end of the
    // file.
    const Case cases[] = {
        {"id outside the table", cat(head, chunk("XYZW", {1})), 0x80000034},
        {"fewer than four bytes for an id", cat(head, {'M', 'T'}), 0x80000024},
        {"foreign chunk inside CASM", cat(head, chunk("CASM", chunk("MTrk", {}))), nest(fail(8), 7)},
        {"bad header length", SmfBuilder().chunk("MThd", {0, 0, 0, 1}).bytes(), nest(fail(3), 5)},
        {"raw chunk past the data", cat(head, SmfBuilder().chunk("OTSc", {1}, 9).bytes()), nest(fail(4), 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSmfStyle style;
        EXPECT_EQ(style.parseChunks(c.file.data(), uint32_t(c.file.size())), c.parse);
        // The same object has just failed a parse; reading again must start afresh and give the
        // code of this file alone.
        EXPECT_EQ(style.readFromBytes(c.file), nest(c.parse, 2));
    }
    CSmfStyle style;
    // Empty input and a null pointer are turned away before any chunk is looked at, so their code
    // comes back without nesting.
    EXPECT_EQ(style.readFromBytes({}), 0x80000001u);
    EXPECT_EQ(style.parseChunks(nullptr, 4), 0x80000001u);
}

TEST(StyleFile, ReadingReplacesTracksAndSections)
{
    CSmfStyle style;
    // The style starts full, with markers, notes and two sections, so anything that outlived the
    // read would be seen.
    buildTrack(style, "SFF2");
    auto owned = buildSections("Ctb2");
    EXPECT_EQ(style.setSections({owned[0].get(), owned[1].get()}), tess::kOk);
    const Bytes song = SmfBuilder().header(0, 1, 96).track(TrackBuilder().endOfTrack()).bytes();
    ASSERT_EQ(style.readFromBytes(song), kOk);
    EXPECT_EQ(style.getTrackCount(), 1u);
    EXPECT_TRUE(style.getSections().empty()) << "a plain song has no sections";
    // 96 differs from the 480 of buildTrack, so the header too must come from the file just read.
    EXPECT_EQ(style.getHead().getDivision(), 96);
}

TEST(StyleFile, SpliceGivesOneTrackOfFormatZeroAndTheCasm)
{
    // Times here are deltas. The notes run from 1920 to 2880 and from 2880 to 3360, and the first
    // track, which holds only the marker, ends last at 3840.
    const Bytes built = SmfBuilder()
                            .header(1, 3, 960)
                            .track(TrackBuilder().text(0, 0x06, "SFF2").endOfTrack(3840))
                            .track(TrackBuilder().noteOn(1920, 8, 36, 100).noteOff(960, 8, 36).endOfTrack())
                            .track(TrackBuilder().noteOn(2880, 9, 40, 90).noteOff(480, 9, 40).endOfTrack())
                            .bytes();
    auto owned = buildSections("Ctb2");
    Bytes bytes = built;
    // The bytes are both input and output: the three-track file goes in and the finished style
    // replaces it.
    ASSERT_EQ(spliceCasmIntoStyle(bytes, {owned[0].get(), owned[1].get()}), kOk);
    EXPECT_EQ(chunkIds(bytes), (std::vector<std::string>{"MThd", "MTrk", "CASM"}));

    CSmfStyle back;
    ASSERT_EQ(back.readFromBytes(bytes), kOk);
    EXPECT_EQ(back.getHead().getFormat(), 0);
    EXPECT_EQ(back.getHead().getTrackCount(), 1);
    EXPECT_EQ(back.getHead().getDivision(), 960);
    ASSERT_EQ(back.getTrackCount(), 1u);
    const CEvntList& events = back.getTrack(0)->getEvents();
    // Three tracks bring three end-of-track events, and the merge keeps one: 1 + 2 + 2 + 1 = 6.
    EXPECT_EQ(events.size(), 6u); // marker, 2 notes on, 2 notes off, one end-of-track
    EXPECT_EQ(events.back()->metaType(), 0x2F);
    // The remaining end-of-track takes the latest of the three ends, 3840, and not 3360 where the
    // last note stops. Otherwise the style would lose its closing silence.
    EXPECT_EQ(events.back()->time(), 3840u);
    ASSERT_EQ(back.getSections().size(), 2u);
    EXPECT_EQ(back.getSections()[1]->names().at(0), "Fill In AA");
}

TEST(StyleFile, FailedSpliceLeavesTheBytesOrEmptiesThem)
{
    // Six bytes are enough for an ID, but "MThx" is not a known one. The read inside the splice
    // fails with the code for an unknown ID, wrapped by 2 for the reader and by 1 for the splice.
    Bytes garbage{'M', 'T', 'h', 'x', 1, 2};
    const Bytes before = garbage;
    EXPECT_EQ(spliceCasmIntoStyle(garbage, {}), nest(nest(0x80000034, 2), 1));
    // Input that cannot be read is left as it was, since the failure comes before anything is
    // written back.
    EXPECT_EQ(garbage, before);

    CSection blankId;
    EXPECT_EQ(blankId.setNames({"Main A"}), tess::kOk);
    // The table never gets a chunk ID, so the section looks complete until the writer has to put
    // it into the file.
    EXPECT_EQ(blankId.addCtab(new CCtabData), tess::kOk);
    Bytes bytes = SmfBuilder().header(0, 1, 480).track(TrackBuilder().endOfTrack()).bytes();
    EXPECT_EQ(spliceCasmIntoStyle(bytes, {&blankId}), nest(nest(nest(fail(8), 5), 6), 7));
    // This failure comes after the input was read, and the bytes are emptied instead of kept. A
    // caller that needs the unspliced file after an error must hold its own copy.
    EXPECT_TRUE(bytes.empty());
}

} // namespace
} // namespace tess::test
