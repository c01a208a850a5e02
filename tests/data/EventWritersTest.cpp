/*
 * Checks the CSmfUtil writers, which add events to a CTrk and, where a CSetupData is passed, apply
 * their effect to it. Track contents are copied into plain Seen records so that whole events can
 * be compared and printed at once. The tests cover the bytes written, the setup values that
 * follow, the order at equal times, and refused input. An event refused up front leaves track and
 * setup alone, while one that only fails to apply stays in the track.
 */
#include <gtest/gtest.h>

#include "model/CEvnt.h"
#include "model/CSetupData.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <functional>
#include <string>
#include <vector>

using tess::CEvnt;
using tess::CSetupData;
using tess::CSmfUtil;
using tess::CTrk;
using tess::Result;

namespace {

using Bytes = std::vector<uint8_t>;

// A flat copy of one event that stays valid after the track is gone.
struct Seen {
    uint8_t status, channel, meta;
    uint32_t time;
    uint8_t d1, d2;
    Bytes data;
    // The defaulted operator compares every member, so a stray channel or meta type fails a test
    // as surely as wrong data.
    bool operator==(const Seen&) const = default;
};

// GoogleTest uses this to print both sides of a failed comparison. The casts to int matter because
// uint8_t would print as a character.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    os << std::hex << int(s.status) << "/" << int(s.channel) << "/" << int(s.meta) << " t" << std::dec << s.time
       << " " << int(s.d1) << "," << int(s.d2) << " [" << std::hex;
    for (uint8_t b : s.data)
        os << " " << int(b);
    return os << "]";
}

std::vector<Seen> dump(const CTrk& trk)
{
    std::vector<Seen> out;
    for (const CEvnt* e : trk.getEvents()) {
        // The extra byte keeps data() from being null for an event without data, as getData
        // refuses a null buffer. The resize below then cuts the buffer to the reported length.
        Bytes data(e->dataLength() + 1);
        uint32_t len = 0;
        EXPECT_EQ(e->getData(data.data(), &len), tess::kOk);
        data.resize(len);
        out.push_back({e->status(), e->channel(), e->metaType(), e->time(), e->data1(), e->data2(), data});
    }
    return out;
}

// Meta events read back with channel and both data bytes at 0; their content is in the long data
// alone.
Seen metaEv(uint8_t type, uint32_t t, Bytes data)
{
    return {0xFF, 0, type, t, 0, 0, std::move(data)};
}

} // namespace

TEST(EventWriters, WrittenBytes)
{
    struct Case {
        const char* name;
        std::function<Result(CTrk&, CSetupData&)> write;
        Seen expect;
    };
    // A key signature holds a signed count of sharps and a mode: A minor is 0 and 1, and F# major
    // is written as six flats, 0xFA being -6. A time signature stores the denominator as a power
    // of two, so 8 becomes 3. The tempo 500000 is 0x07A120, high byte first. In a section control
    // the second data byte is the section's grid number, such as 8 for Fill In BA. The 99 in the
    // 3/4 row shows that the event time comes from the argument, not the struct.
    const Case cases[] = {
        {"key A minor", [](CTrk& t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 9, 1}, 5, &t, &s); },
         metaEv(0x59, 5, {0x00, 0x01})},
        {"key F# major", [](CTrk& t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 6, 0}, 5, &t, &s); },
         metaEv(0x59, 5, {0xFA, 0x00})},
        {"key G# minor", [](CTrk& t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 8, 1}, 5, &t, &s); },
         metaEv(0x59, 5, {0x05, 0x01})},
        {"6/8", [](CTrk& t, CSetupData& s) { return CSmfUtil::addTimeSigMeta({0, 6, 8}, 7, &t, &s); },
         metaEv(0x58, 7, {0x06, 0x03, 0x18, 0x08})},
        {"3/4", [](CTrk& t, CSetupData& s) { return CSmfUtil::addTimeSigMeta({99, 3, 4}, 7, &t, &s); },
         metaEv(0x58, 7, {0x03, 0x02, 0x18, 0x08})},
        {"5/1", [](CTrk& t, CSetupData& s) { return CSmfUtil::addTimeSigMeta({0, 5, 1}, 7, &t, &s); },
         metaEv(0x58, 7, {0x05, 0x00, 0x18, 0x08})},
        {"tempo", [](CTrk& t, CSetupData& s) { return CSmfUtil::addTempoMeta({0, 500000}, 0, &t, &s); },
         metaEv(0x51, 0, {0x07, 0xA1, 0x20})},
        {"chord",
         [](CTrk& t, CSetupData& s) { return CSmfUtil::addChordMeta({0, 0x31, 0, 0x31, 0}, 480, &t, &s); },
         metaEv(0x7F, 480, {0x43, 0x7B, 0x01, 0x31, 0x00, 0x31, 0x00})},
        {"marker", [](CTrk& t, CSetupData&) { return CSmfUtil::addMarkerMeta("Main A", 0, &t, nullptr); },
         metaEv(0x06, 0, {'M', 'a', 'i', 'n', ' ', 'A'})},
        {"notice", [](CTrk& t, CSetupData&) { return CSmfUtil::addNoticeMeta("c", 0, &t, nullptr); },
         metaEv(0x02, 0, {'c'})},
        {"track name", [](CTrk& t, CSetupData&) { return CSmfUtil::addTrackNameMeta("", 0, &t, nullptr); },
         metaEv(0x03, 0, {})},
        {"end of track", [](CTrk& t, CSetupData& s) { return CSmfUtil::addEndOfTrackMeta(1920, &t, &s); },
         metaEv(0x2F, 1920, {})},
        {"GM System On", [](CTrk& t, CSetupData& s) { return CSmfUtil::addGmSystemOn(0, &t, &s); },
         {0xF0, 0, 0, 0, 0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        {"Fill In BA", [](CTrk& t, CSetupData&) { return CSmfUtil::addSectionControl(3, &t, "Fill In BA"); },
         {0xB0, 0, 0, 3, 3, 8, {}}},
        {"Fill In AB", [](CTrk& t, CSetupData&) { return CSmfUtil::addSectionControl(3, &t, "Fill In AB"); },
         {0xB0, 0, 0, 3, 3, 2, {}}},
        {"Ending D", [](CTrk& t, CSetupData&) { return CSmfUtil::addSectionControl(3, &t, "Ending D"); },
         {0xB0, 0, 0, 3, 3, 22, {}}},
        {"note on", [](CTrk& t, CSetupData&) { return CSmfUtil::addNoteOn(60, 100, 9, 10, &t); },
         {0x90, 9, 0, 10, 60, 100, {}}},
        {"note off", [](CTrk& t, CSetupData&) { return CSmfUtil::addNoteOff(60, 64, 15, 10, &t); },
         {0x80, 15, 0, 10, 60, 64, {}}},
    };
    // Track and setup are new for each case, so exactly one event must be found. The size is
    // asserted before seen[0] is read, since ASSERT leaves the test on failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrk trk;
        CSetupData setup(true);
        ASSERT_EQ(c.write(trk, setup), 0u);
        const auto seen = dump(trk);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.expect);
    }
}

// The setup gets its key by reading the written event, so this is a round trip through the sharps
// count. The mode is needed to undo it: a count of 0 is root 0 in major but root 9 in minor. Root
// 6 in major has to survive being written as six flats.
TEST(EventWritersKeySig, EveryKeyReadsBackAsItself)
{
    for (uint8_t mode = 0; mode < 2; ++mode) {
        for (uint8_t root = 0; root < 12; ++root) {
            CTrk trk;
            CSetupData setup(true);
            ASSERT_EQ(CSmfUtil::addKeySigMeta({0, root, mode}, 0, &trk, &setup), 0u);
            EXPECT_EQ(setup.keyRoot(), root);
            EXPECT_EQ(setup.keyMode(), mode);
        }
    }
}

TEST(EventWriters, SetupFollowsWhatIsWritten)
{
    CTrk trk;
    CSetupData setup(true);
    // A value other than the default, so that the reset by GM System On can be seen.
    setup.setField(1, tess::kFldVol, 5);
    ASSERT_EQ(CSmfUtil::addTempoMeta({0, 600000}, 0, &trk, &setup), 0u);
    ASSERT_EQ(CSmfUtil::addTimeSigMeta({0, 6, 8}, 0, &trk, &setup), 0u);
    ASSERT_EQ(CSmfUtil::addKeySigMeta({0, 4, 1}, 0, &trk, &setup), 0u);
    ASSERT_EQ(CSmfUtil::addChordMeta({0, 0x33, 8, 127, 127}, 0, &trk, &setup), 0u);
    // Has to come before the XG message, because its reset would put the 60 for part 2 back to
    // 100. Tempo, time signature, key and chord are written earlier and must survive it.
    ASSERT_EQ(CSmfUtil::addGmSystemOn(0, &trk, &setup), 0u);
    const uint8_t xgVol[] = {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 60, 0xF7};
    ASSERT_EQ(CSmfUtil::addSysExEvent(xgVol, sizeof xgVol, 0, &trk, &setup), 0u);
    // Volume 1 for channel 3 goes into the track only; addChannelEvent takes no setup, so the
    // field checked below stays at 100.
    ASSERT_EQ(CSmfUtil::addChannelEvent(0xB0, 3, 7, 1, 0, &trk), 0u); // channel events leave it alone

    EXPECT_EQ(setup.tempo(), 600000u);
    EXPECT_EQ(setup.timeSig(), (tess::tTimeSig{0, 6, 8}));
    EXPECT_EQ(setup.keyRoot(), 4);
    EXPECT_EQ(setup.keyMode(), 1);
    EXPECT_EQ(setup.chord(), (tess::tChordInfo{0, 0x33, 8, 127, 127}));
    EXPECT_EQ(setup.field(1, tess::kFldVol), 100); // reset by GM System On
    EXPECT_EQ(setup.field(2, tess::kFldVol), 60);
    EXPECT_EQ(setup.field(3, tess::kFldVol), 100);
    // Six events written with the setup plus one channel event.
    EXPECT_EQ(trk.getCount(), 7u);
}

// Written as b20, a10, c20, d10, the markers read back as a, d, b, c: sorted by time, with the
// earlier write first at equal times.
TEST(EventWriters, EqualTimesKeepTheOrderOfWriting)
{
    CTrk trk;
    ASSERT_EQ(CSmfUtil::addMarkerMeta("b", 20, &trk, nullptr), 0u);
    ASSERT_EQ(CSmfUtil::addMarkerMeta("a", 10, &trk, nullptr), 0u);
    ASSERT_EQ(CSmfUtil::addMarkerMeta("c", 20, &trk, nullptr), 0u);
    ASSERT_EQ(CSmfUtil::addMarkerMeta("d", 10, &trk, nullptr), 0u);
    std::string order;
    for (const auto& e : dump(trk))
        order += static_cast<char>(e.data[0]);
    EXPECT_EQ(order, "adbc");
}

// Each bad argument has to be caught before anything is stored. The codes belong to the contract
// and depend on the writer: root 12 gives a different one in major and in minor.
TEST(EventWriters, RefusedEventsLeaveTheTrackAlone)
{
    struct Case {
        const char* name;
        std::function<Result(CTrk*, CSetupData&)> write;
        Result result;
    };
    // Declared outside the table because one lambda captures it by reference; it has to live until
    // the cases have run.
    const uint8_t sysexData[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Case cases[] = {
        {"key mode 2", [](CTrk* t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 0, 2}, 0, t, &s); },
         0x80000003},
        {"major root 12", [](CTrk* t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 12, 0}, 0, t, &s); },
         0x80000001},
        {"minor root 12", [](CTrk* t, CSetupData& s) { return CSmfUtil::addKeySigMeta({0, 12, 1}, 0, t, &s); },
         0x80000002},
        {"section Main", [](CTrk* t, CSetupData&) { return CSmfUtil::addSectionControl(0, t, "Main"); },
         0x80000002},
        {"zero tempo", [](CTrk* t, CSetupData& s) { return CSmfUtil::addTempoMeta({0, 0}, 0, t, &s); },
         0x80000002},
        {"tempo beyond 24 bits",
         [](CTrk* t, CSetupData& s) { return CSmfUtil::addTempoMeta({0, 0x1000000}, 0, t, &s); }, 0x80000002},
        {"zero denominator", [](CTrk* t, CSetupData& s) { return CSmfUtil::addTimeSigMeta({0, 4, 0}, 0, t, &s); },
         0x80000002},
        {"zero numerator", [](CTrk* t, CSetupData& s) { return CSmfUtil::addTimeSigMeta({0, 0, 4}, 0, t, &s); },
         0x80000002},
        {"meta without track",
         [](CTrk*, CSetupData& s) { return CSmfUtil::addEndOfTrackMeta(0, nullptr, &s); }, 0x80000011},
        {"meta data missing",
         [](CTrk* t, CSetupData& s) { return CSmfUtil::addMetaEvent(0x01, nullptr, 3, 0, t, &s); }, 0x80000015},
        {"meta data too long",
         [](CTrk* t, CSetupData& s) { return CSmfUtil::addMetaEvent(0x01, nullptr, 0x10000000, 0, t, &s); },
         0x80000015},
        {"sysex with a status byte inside",
         [](CTrk* t, CSetupData& s) {
             // 0xC8 has its top bit set, which marks a status byte in MIDI. Inside a system
             // exclusive message only the closing 0xF7 may have it.
             const uint8_t xg[] = {0x43, 0x10, 0x4C, 0x02, 0x01, 0x0D, 0xC8, 0xF7};
             return CSmfUtil::addSysExEvent(xg, sizeof xg, 0, t, &s);
         },
         0x80000003},
        {"sysex without track",
         [&](CTrk*, CSetupData& s) { return CSmfUtil::addSysExEvent(sysexData, 5, 0, nullptr, &s); }, 0x80000005},
        {"GM System On without track",
         [](CTrk*, CSetupData& s) { return CSmfUtil::addGmSystemOn(0, nullptr, &s); }, 0x80000051},
        {"channel 16", [](CTrk* t, CSetupData&) { return CSmfUtil::addNoteOn(60, 1, 16, 0, t); }, 0x80000031},
        {"note 128", [](CTrk* t, CSetupData&) { return CSmfUtil::addNoteOff(128, 1, 0, 0, t); }, 0x80000041},
        {"status with channel bits",
         [](CTrk* t, CSetupData&) { return CSmfUtil::addChannelEvent(0xB1, 0, 1, 1, 0, t); }, 0x80000002},
        {"status of a meta event",
         [](CTrk* t, CSetupData&) { return CSmfUtil::addChannelEvent(0xFF, 0, 1, 1, 0, t); }, 0x80000002},
        {"section without track",
         [](CTrk*, CSetupData&) { return CSmfUtil::addSectionControl(0, nullptr, "Main A"); }, 0x80000611},
    };
    // The tempo of 500000 and key root 0 are the values a setup made with true starts from, so
    // finding them again shows that no refused event reached it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrk trk;
        CSetupData setup(true);
        EXPECT_EQ(c.write(&trk, setup), c.result);
        EXPECT_TRUE(trk.isEmpty());
        EXPECT_EQ(setup.tempo(), 500000u);
        EXPECT_EQ(setup.keyRoot(), 0);
    }
}

// The event is stored first and applied second. addTempoMeta turns a zero tempo away beforehand,
// but addMetaEvent takes the raw bytes, keeps the event and then reports that the setup could not
// use it. An error from it therefore does not mean that the track is unchanged.
TEST(EventWriters, FailureToApplyKeepsTheEvent)
{
    CTrk trk;
    CSetupData setup(true);
    const uint8_t badTempo[] = {0, 0, 0};
    EXPECT_EQ(CSmfUtil::addMetaEvent(0x51, badTempo, 3, 0, &trk, &setup), 0x80000068u);
    EXPECT_EQ(trk.getCount(), 1u);
    EXPECT_EQ(setup.tempo(), 500000u);
}
