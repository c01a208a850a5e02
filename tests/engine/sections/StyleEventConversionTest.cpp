// Style-compatible conversion of the events a section writes.
#include "engine/seqBuildUtil.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using test::newEvent;

// Runs single events through the style conversion in seqBuildUtil and checks what ends up on a
// track. The main test is table-driven: a case builds one event and primes a CSetupData with
// earlier controllers or a voice, the conversion writes to an empty CTrk, and the track is
// flattened to Out values for comparison with the expected list. The remaining tests cover the
// predicate for convertible XG part messages, the error codes for bad arguments, and the tick
// arithmetic that pulls a crash ahead of a section start. Ownership runs through all of it: the
// converter reports whether it took the event, and the test frees what was not taken.
constexpr uint8_t kCc = 0xB0;
constexpr uint8_t kPc = 0xC0;
constexpr uint8_t kSysEx = 0xF0;

// Plain value copy of an event, so that expected results can be written as brace lists and
// compared with the defaulted ==. Time is not part of it and is checked separately. For anything
// but system exclusive, data stays empty on both sides.
struct Out {
    uint8_t status;
    uint8_t ch;
    uint8_t d1;
    uint8_t d2;
    std::vector<uint8_t> data{}; // system exclusive: everything after F0
    bool operator==(const Out&) const = default;
};

// Returns a heap event that the caller must free or hand over. The data starts after F0 but
// includes the closing F7, which is the same form the expected lists use.
CEvnt* newSysEx(uint32_t time, std::vector<uint8_t> data)
{
    auto* e = new CEvnt;
    discard(e->setTime(time), "fixture");
    discard(e->setStatus(kSysEx), "fixture");
    discard(e->setData(data.data(), uint32_t(data.size())), "fixture");
    return e;
}

// Flattens the track in its stored order, so comparing the result also checks the order of the
// emitted events, not just their presence.
std::vector<Out> contents(const CTrk& track)
{
    std::vector<Out> out;
    for (const CEvnt* e : track.getEvents()) {
        Out o{e->status(), e->channel(), e->data1(), e->data2()};
        if (e->status() == kSysEx) {
            // The payload is compared through data, so the two data bytes are forced to 0 and
            // expected rows can put zeros there. Only F0 gets its payload copied: the tempo meta
            // row compares status, channel and data bytes, not the three tempo bytes.
            o.d1 = o.d2 = 0;
            o.data.assign(e->dataPtr(), e->dataPtr() + e->dataLength());
        }
        out.push_back(o);
    }
    return out;
}

// Both make and prepare are plain function pointers, so the lambdas in the table cannot capture
// anything. The event is allocated when make is called, not when the table is built.
struct Case {
    std::string name;
    CEvnt* (*make)();
    void (*prepare)(CSetupData&);
    std::vector<Out> expected; // empty: dropped
};

// For cases that need no earlier controllers or voice; the chase state stays as constructed.
void nothing(CSetupData&) {}

TEST(StyleEventConversion, ConvertsOrDropsEveryKind)
{
    // Parameter numbers go out as address MSB, address LSB, then data entry: CC75 with value 20
    // becomes 99=1, 98=0x64, 6=20. Incoming address controllers are dropped, so a later data entry
    // takes its address from the chase state. With 99=1 and 98=0x20 chased, CC6=70 becomes
    // CC74=70; with no address it is dropped. Bank selects are likewise dropped and written again
    // before the program. The XG program row shows the mix: bank 0/112 comes from the chase state,
    // but program 0x10 comes from the message and replaces the chased 1.
    const std::vector<Case> cases = {
        {"program change with bank 0/0", [] { return newEvent(100, kPc, 3, 5); },
         [](CSetupData& s) { s.setVoice(3, 0, 0, 5); },
         {{kCc, 3, 0, 0}, {kCc, 3, 32, 0}, {kPc, 3, 5, 0}}},
        {"program change, unset bank counts as 0", [] { return newEvent(0, kPc, 4, 9); }, nothing,
         {{kCc, 4, 0, 0}, {kCc, 4, 32, 0}, {kPc, 4, 9, 0}}},
        {"program change carries the chased bank", [] { return newEvent(0, kPc, 4, 9); },
         [](CSetupData& s) { s.setVoice(4, 8, 3, 9); },
         {{kCc, 4, 0, 8}, {kCc, 4, 32, 3}, {kPc, 4, 9, 0}}},
        {"CC74 unchanged", [] { return newEvent(0, kCc, 1, 74, 40); }, nothing, {{kCc, 1, 74, 40}}},
        {"CC75 to NRPN 1/64", [] { return newEvent(0, kCc, 1, 75, 20); }, nothing,
         {{kCc, 1, 99, 1}, {kCc, 1, 98, 0x64}, {kCc, 1, 6, 20}}},
        {"CC76 to NRPN 1/08", [] { return newEvent(0, kCc, 1, 76, 64); }, nothing,
         {{kCc, 1, 99, 1}, {kCc, 1, 98, 8}, {kCc, 1, 6, 64}}},
        {"CC77 to NRPN 1/09", [] { return newEvent(0, kCc, 1, 77, 1); }, nothing,
         {{kCc, 1, 99, 1}, {kCc, 1, 98, 9}, {kCc, 1, 6, 1}}},
        {"CC78 to NRPN 1/0A", [] { return newEvent(0, kCc, 1, 78, 2); }, nothing,
         {{kCc, 1, 99, 1}, {kCc, 1, 98, 0x0A}, {kCc, 1, 6, 2}}},
        {"bank select MSB dropped", [] { return newEvent(0, kCc, 1, 0, 8); }, nothing, {}},
        {"bank select LSB dropped", [] { return newEvent(0, kCc, 1, 32, 8); }, nothing, {}},
        {"NRPN LSB dropped", [] { return newEvent(0, kCc, 1, 98, 8); }, nothing, {}},
        {"NRPN MSB dropped", [] { return newEvent(0, kCc, 1, 99, 1); }, nothing, {}},
        {"RPN LSB dropped", [] { return newEvent(0, kCc, 1, 100, 0); }, nothing, {}},
        {"RPN MSB dropped", [] { return newEvent(0, kCc, 1, 101, 0); }, nothing, {}},
        {"data entry on NRPN 1/08", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 8); },
         {{kCc, 1, 99, 1}, {kCc, 1, 98, 8}, {kCc, 1, 6, 70}}},
        {"data entry on NRPN 1/20 to CC74", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 0x20); },
         {{kCc, 1, 74, 70}}},
        {"data entry on NRPN 1/21 to CC71", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 0x21); },
         {{kCc, 1, 71, 70}}},
        {"data entry on NRPN 1/63 to CC73", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 0x63); },
         {{kCc, 1, 73, 70}}},
        {"data entry on NRPN 1/66 to CC72", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 0x66); },
         {{kCc, 1, 72, 70}}},
        {"data entry on NRPN 1/30 to XG part param 72", [] { return newEvent(0, kCc, 2, 6, 70); },
         [](CSetupData& s) { s.setControlChange(2, 99, 1); s.setControlChange(2, 98, 0x30); },
         {{kSysEx, 0, 0, 0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x72, 70, 0xF7}}}},
        {"data entry on NRPN 1/30 of a channel without a part dropped", [] { return newEvent(0, kCc, 1, 6, 70); },
         [](CSetupData& s) { s.setControlChange(1, 99, 1); s.setControlChange(1, 98, 0x30); }, {}},
        {"data entry on RPN 0/0", [] { return newEvent(0, kCc, 1, 6, 12); },
         [](CSetupData& s) { s.setControlChange(1, 101, 0); s.setControlChange(1, 100, 0); },
         {{kCc, 1, 101, 0}, {kCc, 1, 100, 0}, {kCc, 1, 6, 12}}},
        {"data entry on RPN 0/2", [] { return newEvent(0, kCc, 1, 6, 64); },
         [](CSetupData& s) { s.setControlChange(1, 101, 0); s.setControlChange(1, 100, 2); },
         {{kCc, 1, 101, 0}, {kCc, 1, 100, 2}, {kCc, 1, 6, 64}}},
        {"data entry on RPN 0/5 dropped", [] { return newEvent(0, kCc, 1, 6, 64); },
         [](CSetupData& s) { s.setControlChange(1, 101, 0); s.setControlChange(1, 100, 5); }, {}},
        {"data entry without address dropped", [] { return newEvent(0, kCc, 1, 6, 64); }, nothing, {}},
        {"XG part volume to CC7", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 0x50, 0xF7}); },
         nothing, {{kCc, 2, 7, 0x50}}},
        {"XG pan to CC10", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0E, 0x40, 0xF7}); }, nothing,
         {{kCc, 2, 10, 0x40}}},
        {"XG reverb send to CC91", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x13, 0x28, 0xF7}); },
         nothing, {{kCc, 2, 91, 0x28}}},
        {"XG attack to CC73",
         [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x1A, 0x41, 0xF7}); }, nothing,
         {{kCc, 2, 73, 0x41}}},
        {"XG vibrato rate to NRPN 1/08",
         [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x15, 0x41, 0xF7}); }, nothing,
         {{kCc, 2, 99, 1}, {kCc, 2, 98, 8}, {kCc, 2, 6, 0x41}}},
        {"XG bend range to RPN 0/0", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x23, 0x4C, 0xF7}); },
         nothing, {{kCc, 2, 101, 0}, {kCc, 2, 100, 0}, {kCc, 2, 6, 0x4C}}},
        {"XG program to bank triple", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x03, 0x10, 0xF7}); },
         [](CSetupData& s) { s.setVoice(2, 0, 112, 1); }, {{kCc, 2, 0, 0}, {kCc, 2, 32, 112}, {kPc, 2, 0x10, 0}}},
        {"XG bank MSB dropped", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x01, 0x7F, 0xF7}); },
         nothing, {}},
        {"XG bank LSB dropped", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x02, 0x00, 0xF7}); },
         nothing, {}},
        {"XG part EQ kept", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x72, 0x40, 0xF7}); }, nothing,
         {{kSysEx, 0, 0, 0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x72, 0x40, 0xF7}}}},
        {"XG part volume of a channel without parts dropped",
         [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x01, 0x0B, 0x50, 0xF7}); }, nothing, {}},
        {"XG variation parameter kept", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x42, 0x01, 0xF7}); },
         nothing, {{kSysEx, 0, 0, 0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x42, 0x01, 0xF7}}}},
        {"XG variation type dropped", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x01, 0xF7}); },
         nothing, {}},
        {"XG insertion of an unmapped block dropped",
         [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x03, 0x00, 0x02, 0x01, 0xF7}); }, nothing, {}},
        {"XG System On dropped", [] { return newSysEx(0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}); },
         nothing, {}},
        {"GM System On dropped", [] { return newSysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}); }, nothing, {}},
        {"other maker's message dropped", [] { return newSysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00,
                                                                   0x41, 0xF7}); },
         nothing, {}},
        {"note-on unchanged", [] { return newEvent(0, 0x90, 5, 60, 90); }, nothing, {{0x90, 5, 60, 90}}},
        {"pitch bend unchanged", [] { return newEvent(0, 0xE0, 5, 0, 64); }, nothing, {{0xE0, 5, 0, 64}}},
        {"tempo meta unchanged", [] { return test::newMeta(0, 0x51, {7, 0xA1, 0x20}); }, nothing,
         {{0xFF, 0, 0, 0}}},
    };
    chConv conv;
    // Only index 2 gets an entry. That is why the rows on channel 2, or with part byte 0x02, yield
    // output, while data entry on NRPN 1/30 on channel 1 and part volume for part 0x01 are
    // dropped. A new row that depends on a part must use 2 or extend this setup.
    conv.partAssgn[2] = {12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chase state for each case keeps one row's controllers from supplying an address
        // or bank to the next. It must be prepared before the insert, which reads it.
        CSetupData chase(true);
        c.prepare(chase);
        CTrk track;
        CEvnt* event = c.make();
        // Starts at a value that is neither 0 nor 1, so the check below fails if the converter
        // leaves it unset.
        uint8_t taken = 9;
        ASSERT_EQ(kOk, seqBuildUtil::insertStyleEvent(chase, conv, event, &track, taken));
        // A dropped event still returns kOk; taken is what tells the two outcomes apart. It is 1
        // even when one event turns into three.
        EXPECT_EQ(c.expected.empty() ? 0 : 1, taken);
        // With taken at 0 the event is still the caller's and is freed here. With 1 it must not be
        // deleted, as it has passed to the converter.
        if (!taken)
            delete event;
        EXPECT_EQ(c.expected, contents(track));
        // Every emitted event must carry the time of its source. Only the first row uses tick 100
        // and the others use 0, so the row at index 0 has to stay first, or this check needs
        // changing with it.
        for (const CEvnt* e : track.getEvents())
            EXPECT_EQ(c.make == cases[0].make ? 100u : 0u, e->time());
    }
}

// The predicate must look at the address block, the parameter number and the message length
// together, and each false row breaks one of these.
TEST(StyleEventConversion, ConvertiblePartParamsAreTheMovedKinds)
{
    struct Row {
        std::vector<uint8_t> data;
        bool convertible;
    };
    // Volume 0x0B, bank 0x01 and bend range 0x23 under address 08 count as convertible. Parameters
    // 0x11 and 0x72 do not, nor does 0x0B under address 02. The last two rows keep a valid start
    // but have the wrong length: ten bytes instead of eight, and five bytes that stop before the
    // parameter number.
    const std::vector<Row> rows = {
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 0x50, 0xF7}, true},
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x01, 0x00, 0xF7}, true},
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x23, 0x02, 0xF7}, true},
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x02, 0xF7}, false},
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x72, 0x02, 0xF7}, false},
        {{0x43, 0x10, 0x4C, 0x02, 0x01, 0x0B, 0x02, 0xF7}, false},
        {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 0x50, 0x00, 0x00, 0xF7}, false},
        {{0x43, 0x10, 0x4C, 0x08, 0x02}, false},
    };
    for (const Row& r : rows) {
        CEvnt* e = newSysEx(0, r.data);
        EXPECT_EQ(r.convertible, seqBuildUtil::isConvertibleXgPartParam(e));
        delete e;
    }
    // A null event is answered with false, so callers may ask without checking first.
    EXPECT_FALSE(seqBuildUtil::isConvertibleXgPartParam(nullptr));
}

// The two refusals have separate codes: fail(2) for the unknown kind 7, fail(1) for a null event.
TEST(StyleEventConversion, TripleRefusesUnknownKindAndMissingEvent)
{
    CTrk track;
    uint8_t taken = 0;
    CEvnt* e = newEvent(0, kCc, 0, 76, 1);
    EXPECT_EQ(fail(2), seqBuildUtil::insertParamTriple(e, 7, 0, 0, 0, &track, taken));
    EXPECT_EQ(fail(1), seqBuildUtil::insertParamTriple(nullptr, 99, 0, 0, 0, &track, taken));
    // A refused call must leave nothing behind, not even the first part of a triple.
    EXPECT_TRUE(track.isEmpty());
    // The refused event was not handed over, so it is still freed here.
    delete e;
    CSetupData chase(true);
    EXPECT_EQ(fail(1), seqBuildUtil::insertStyleEvent(chase, chConv(), nullptr, &track, taken));
}

// The result is the new tick, or -1 to leave the crash where it is. As an input, -1 stands for no
// earlier note-on or note-off.
TEST(StyleEventConversion, CrashPulledTenTicksUnlessReleasedOrHeld)
{
    struct Row {
        uint32_t time;
        int64_t lastOn;
        int64_t lastOff;
        bool pedal;
        int64_t expected;
    };
    // The normal pull is ten ticks, 3840 to 3830, and stops at 0, so tick 5 gives 0 and not -5. A
    // note-off inside those ten ticks blocks it, with the edge included: 3830 gives -1, 3829 still
    // gives 3830. With the pedal down, the pull happens only in the row where the last off (3000)
    // is later than the last on (2000); an on after the off, or neither, gives -1.
    const std::vector<Row> rows = {
        {3840, -1, -1, false, 3830}, {5, -1, -1, false, 0},     {3840, 3000, 3835, false, -1},
        {3840, 3000, 3830, false, -1}, {3840, 3000, 3829, false, 3830}, {3840, -1, -1, true, -1},
        {3840, 3000, 2000, true, -1},  {3840, 2000, 3000, true, 3830},
    };
    // The inputs are streamed into the failure message because the rows have no names to identify
    // them.
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, seqBuildUtil::pullCrashIntoSection(r.time, r.lastOn, r.lastOff, r.pedal))
            << r.time << " " << r.lastOn << " " << r.lastOff << " " << r.pedal;
}

} // namespace
} // namespace tess
