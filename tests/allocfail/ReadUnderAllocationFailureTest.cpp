// Every allocation a reader makes is failed in turn: the reader must return a
// code (never throw), keep an image that can still be written and destroyed,
// and report success only when what it read is complete. The sanitizer build
// also checks that nothing leaks on any of these paths.
#include "FailingAllocator.h"

#include "document/CXmlTree.h"
#include "engine/CSmfStyle.h"
#include "model/CSmf.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tess::Result;
using tess::test::armAllocationFailure;
using tess::test::Bytes;
using tess::test::disarmAllocationFailure;
using tess::test::SmfBuilder;
using tess::test::TrackBuilder;

Bytes song()
{
    TrackBuilder conductor;
    conductor.tempo(0, 500000).text(0, 3, "allocation").endOfTrack();
    TrackBuilder notes;
    for (uint8_t i = 0; i < 40; ++i)
        notes.noteOn(i ? 120 : 0, 0, uint8_t(48 + i), 100).noteOff(60, 0, uint8_t(48 + i));
    notes.sysEx(0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}).endOfTrack();
    return SmfBuilder()
        .header(1, 2, 480)
        .track(conductor)
        .track(notes)
        .chunk("CASM", Bytes(24, 0x11))
        .bytes();
}

// Reads `bytes` into a fresh Doc while the n-th allocation fails, for every n
// until a read makes no more allocations than that; returns how many reads
// failed with a code.
template <class Doc>
int readUnderEachFailure(const Bytes& bytes, const Bytes& complete)
{
    int failures = 0;
    for (long n = 0;; ++n) {
        Doc doc;
        Result r = tess::kOk;
        bool threw = false;
        armAllocationFailure(n);
        try {
            r = doc.readFromBytes(bytes);
        } catch (...) {
            threw = true;
        }
        bool reached = false;
        disarmAllocationFailure(&reached);
        EXPECT_FALSE(threw) << "allocation " << n;
        if (!reached)
            break; // the read needed fewer allocations than n + 1
        Bytes written;
        if (tess::failed(r)) {
            ++failures;
            // What was read before the failure is still a writable image.
            tess::discard(doc.writeToBytes(written), "partial");
        } else {
            // An allocation whose failure is absorbed (a pool's spare list)
            // must not cost any content.
            EXPECT_EQ(doc.writeToBytes(written), tess::kOk) << "allocation " << n;
            EXPECT_EQ(written, complete) << "allocation " << n;
        }
    }
    return failures;
}

TEST(ReadUnderAllocationFailure, SongReaderReturnsCodesAndLeaksNothing)
{
    const Bytes bytes = song();
    tess::CSmf reference;
    ASSERT_EQ(reference.readFromBytes(bytes), tess::kOk);
    Bytes complete;
    ASSERT_EQ(reference.writeToBytes(complete), tess::kOk);
    EXPECT_GT(readUnderEachFailure<tess::CSmf>(bytes, complete), 0);
}

TEST(ReadUnderAllocationFailure, StyleReaderReturnsCodesAndLeaksNothing)
{
    const Bytes bytes = SmfBuilder()
                            .header(0, 1, 480)
                            .track(TrackBuilder().noteOn(0, 9, 36, 100).noteOff(240, 9, 36).endOfTrack())
                            .bytes();
    tess::CSmfStyle reference;
    ASSERT_EQ(reference.readFromBytes(bytes), tess::kOk);
    Bytes complete;
    ASSERT_EQ(reference.writeToBytes(complete), tess::kOk);
    EXPECT_GT(readUnderEachFailure<tess::CSmfStyle>(bytes, complete), 0);
}

TEST(ReadUnderAllocationFailure, XmlParserReturnsItsNoMemoryCode)
{
    std::string text = "<Project>\n";
    for (int i = 0; i < 30; ++i)
        text += "<Item>" + std::to_string(i) + "</Item>\n";
    text += "</Project>\n";
    int failures = 0;
    for (long n = 0;; ++n) {
        tess::CXmlTree tree;
        Result r = tess::kOk;
        bool threw = false;
        armAllocationFailure(n);
        try {
            r = tree.parse(text);
        } catch (...) {
            threw = true;
        }
        bool reached = false;
        disarmAllocationFailure(&reached);
        EXPECT_FALSE(threw) << "allocation " << n;
        if (!reached)
            break;
        if (tess::failed(r)) {
            EXPECT_EQ(r, tess::CXmlTree::kNoMemory) << "allocation " << n;
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}

} // namespace
