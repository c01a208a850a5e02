// Classification and filling of single events.
#include "model/CEvntAccessor.h"
#include "TrackDump.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Wraps the raw pointer from newEvent at once, so that the event is freed even though no track
// takes it over. Time and channel are 0.
std::unique_ptr<CEvnt> chan(uint8_t status, uint8_t d1, uint8_t d2 = 0)
{
    return std::unique_ptr<CEvnt>(newEvent(0, status, 0, d1, d2));
}

// The data leaves out the leading 0xF0, which is the event's status, but includes the closing
// 0xF7.
std::unique_ptr<CEvnt> sysEx(std::vector<uint8_t> data)
{
    auto e = chan(0xF0, 0);
    EXPECT_EQ(e->setData(data.data(), uint32_t(data.size())), tess::kOk);
    return e;
}

// The text is taken by its length, so no terminating zero ends up in the event; by default the
// data is empty.
std::unique_ptr<CEvnt> meta(uint8_t type, std::string_view text = {})
{
    return std::unique_ptr<CEvnt>(newMeta(0, type, std::vector<uint8_t>(text.begin(), text.end())));
}

using Pred = std::function<bool(const CEvntAccessor&)>;

TEST(EvntAccessor, PredicatesByTable)
{
    // std::function can call a pointer to a member function with the accessor as its object, so
    // these mix in one table with the lambdas below that carry an argument.
    const Pred noteOn = &CEvntAccessor::isNoteOn;
    const Pred noteOff = &CEvntAccessor::isNoteOff;
    const Pred bank = &CEvntAccessor::isBankSelect;
    const Pred system = &CEvntAccessor::isSystemEvent;
    const Pred eotP = &CEvntAccessor::isEndOfTrack;
    const Pred marker = &CEvntAccessor::isMarker;
    const Pred gmOn = &CEvntAccessor::isGmSystemOn;
    const Pred gmOff = &CEvntAccessor::isGmSystemOff;
    const Pred gm2On = &CEvntAccessor::isGm2SystemOn;
    const Pred masterVol = &CEvntAccessor::isMasterVolume;
    const Pred xgParam = &CEvntAccessor::isXgParamChange;
    const Pred xgOn = &CEvntAccessor::isXgSystemOn;
    const Pred xgVol = &CEvntAccessor::isXgMasterVolume;
    const Pred scorePart = &CEvntAccessor::isScorePartSysEx;
    auto cc = [](uint8_t n) { return Pred([n](const CEvntAccessor& a) { return a.isControlChange(n); }); };
    // Captures a view, not a string, so the text must outlive the predicate; the string literals
    // in the table do.
    auto markerText = [](std::string_view t) {
        return Pred([t](const CEvntAccessor& a) { return a.isMarkerText(t); });
    };
    auto xgPart = [](uint8_t p) { return Pred([p](const CEvntAccessor& a) { return a.isXgPartParam(p); }); };

    struct Row {
        const char* name;
        std::unique_ptr<CEvnt> event;
        Pred pred;
        bool expected;
    };
    // The pairs of rows mark the limits. A note-on needs data up to 127 and a velocity above 0,
    // while status 0x80 is a note-off whatever its data. The GM switches accept device 0x10 as
    // well as 0x7F, but master volume has to address 0x7F. For XG the high nibble of the second
    // byte must be 1 and the low one is free, so 0x13 and 0x1F pass and 0x20 fails. The parameter
    // test refuses 7 bytes, and XG system on refuses a ninth.
    Row rows[] = {
        {"note-on", chan(0x90, 60, 100), noteOn, true},
        {"note-on velocity 0 is no note-on", chan(0x90, 60, 0), noteOn, false},
        {"note-on velocity 0 is a note-off", chan(0x90, 60, 0), noteOff, true},
        {"note-on with data above 127", chan(0x90, 60, 128), noteOn, false},
        {"80 with velocity 64 is a note-off", chan(0x80, 60, 64), noteOff, true},
        {"80 with bad data is still a note-off", chan(0x80, 200, 200), noteOff, true},
        {"note-on is no note-off", chan(0x90, 60, 1), noteOff, false},
        {"control 7", chan(0xB0, 7, 100), cc(7), true},
        {"control 7 asked for 8", chan(0xB0, 7, 100), cc(8), false},
        {"control value 128", chan(0xB0, 7, 128), cc(7), false},
        {"bank select MSB", chan(0xB0, 0, 1), bank, true},
        {"bank select LSB", chan(0xB0, 32, 1), bank, true},
        {"modulation is no bank select", chan(0xB0, 1, 1), bank, false},
        {"sysex is a system event", sysEx({0xF7}), system, true},
        {"meta is a system event", meta(0x01), system, true},
        {"pitch bend is not", chan(0xE0, 0, 64), system, false},
        {"end of track", meta(0x2F), eotP, true},
        {"end of track with data", meta(0x2F, "x"), eotP, false},
        {"marker", meta(0x06, "Main A"), marker, true},
        {"cue point is no marker", meta(0x07, "Main A"), marker, false},
        {"marker text", meta(0x06, "Main A"), markerText("Main A"), true},
        {"marker text case", meta(0x06, "Main A"), markerText("main a"), false},
        {"marker text prefix", meta(0x06, "Main A"), markerText("Main"), false},
        {"empty marker text", meta(0x06), markerText(""), true},
        {"GM on, device 10", sysEx({0x7E, 0x10, 0x09, 0x01, 0xF7}), gmOn, true},
        {"GM on, length 6", sysEx({0x7E, 0x10, 0x09, 0x01, 0xF7, 0x00}), gmOn, false},
        {"GM off", sysEx({0x7E, 0x7F, 0x09, 0x02, 0xF7}), gmOff, true},
        {"GM off is no GM on", sysEx({0x7E, 0x7F, 0x09, 0x02, 0xF7}), gmOn, false},
        {"GM2 on", sysEx({0x7E, 0x7F, 0x09, 0x03, 0xF7}), gm2On, true},
        {"master volume", sysEx({0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}), masterVol, true},
        {"master volume to one device", sysEx({0x7F, 0x10, 0x04, 0x01, 0x00, 0x7F, 0xF7}), masterVol, false},
        {"XG param, device 3", sysEx({0x43, 0x13, 0x4C, 0x08, 0x01, 0x07, 0x00, 0xF7}), xgParam, true},
        {"XG param, second byte 20", sysEx({0x43, 0x20, 0x4C, 0x08, 0x01, 0x07, 0x00, 0xF7}), xgParam, false},
        {"XG param too short", sysEx({0x43, 0x10, 0x4C, 0x08, 0x01, 0x07, 0xF7}), xgParam, false},
        {"XG param as F7 event", std::unique_ptr<CEvnt>([] {
             // The sysEx helper only makes events of status 0xF0. This one has the bytes of a
             // valid XG parameter under status 0xF7 and must still be refused.
             auto* e = newEvent(0, 0xF7);
             const uint8_t d[] = {0x43, 0x10, 0x4C, 0x08, 0x01, 0x07, 0x00, 0xF7};
             EXPECT_EQ(e->setData(d, 8), tess::kOk);
             return e;
         }()),
         xgParam, false},
        {"XG system on", sysEx({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}), xgOn, true},
        {"XG system on, length 9", sysEx({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7, 0}), xgOn, false},
        {"XG master volume", sysEx({0x43, 0x1F, 0x4C, 0x00, 0x00, 0x04, 0x55, 0xF7}), xgVol, true},
        {"XG part 1", sysEx({0x43, 0x10, 0x4C, 0x08, 0x01, 0x07, 0x00, 0xF7}), xgPart(1), true},
        {"XG part 2 asked, 1 given", sysEx({0x43, 0x10, 0x4C, 0x08, 0x01, 0x07, 0x00, 0xF7}), xgPart(2), false},
        {"XG effect block is no part", sysEx({0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x00, 0xF7}), xgPart(1), false},
        {"score part", sysEx({0x43, 0x73, 0x01, 0x50, 0x12, 0x00, 0x06, 0x01, 0xF7}), scorePart, true},
        {"score part, other kind", sysEx({0x43, 0x73, 0x01, 0x50, 0x12, 0x01, 0x06, 0x01}), scorePart, false},
        {"no event", nullptr, noteOff, false},
    };
    // The row keeps ownership and the accessor gets a bare pointer. In the last row that pointer
    // is null, for which the predicate has to answer false.
    for (auto& row : rows)
        EXPECT_EQ(row.pred(CEvntAccessor(row.event.get())), row.expected) << row.name;
}

TEST(EvntAccessor, GettersAndSetters)
{
    CEvnt e;
    // The accessor works on e itself: what it sets is read back from e below, and what e is given
    // directly shows up in the getters.
    CEvntAccessor acc(&e);
    EXPECT_EQ(e.setTime(0xFFFFFFF0u), tess::kOk);
    // The return type has to be signed and wider than 32 bits, so that the highest times stay
    // positive and -1 remains free to mean that there is no event.
    EXPECT_EQ(acc.getTime(), 0xFFFFFFF0ll);
    EXPECT_EQ(CEvntAccessor(nullptr).getTime(), -1);
    EXPECT_EQ(CEvntAccessor(nullptr).getDataLength(), -1);

    EXPECT_TRUE(acc.setChannelMessage(10, 2, 0x90, 60, 100));
    uint32_t time = 0;
    uint8_t ch = 0, st = 0, d1 = 0, d2 = 0;
    EXPECT_TRUE(acc.getChannelMessage(&time, &ch, &st, &d1, &d2));
    EXPECT_EQ(time, 10u);
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(st, 0x90);
    EXPECT_EQ(d1, 60);
    EXPECT_EQ(d2, 100);

    // Channel 16 is refused after the time was stored; nothing else changes.
    EXPECT_FALSE(acc.setChannelMessage(20, 16, 0x80, 61, 0));
    EXPECT_EQ(toEv(e), note(20, 0x90, 2, 60, 100));
    // Here the first data byte is refused, but time, channel and status are already stored, while
    // 60 and 100 remain. The fields are thus written in turn with the data last, and a false
    // result can leave an event half changed.
    EXPECT_FALSE(acc.setChannelMessage(30, 3, 0xB0, 128, 0));
    EXPECT_EQ(toEv(e), note(30, 0xB0, 3, 60, 100));
    // The event itself takes channel 16; it is the accessor that refuses to read such a message
    // out.
    EXPECT_EQ(e.setChannel(16), tess::kOk);
    EXPECT_FALSE(acc.getChannelMessage(&time, &ch, &st, &d1, &d2));

    const uint8_t text[] = {'I', 'n', 't', 'r', 'o'};
    EXPECT_TRUE(acc.setMetaMessage(40, 0xFF, 0x06, text, 5));
    EXPECT_EQ(acc.getDataLength(), 5);
    uint8_t buf[5] = {};
    uint32_t len = 0;
    uint8_t type = 0;
    // The call takes no buffer size, so the caller must provide at least getDataLength() bytes,
    // here 5.
    EXPECT_TRUE(acc.getMetaMessage(&time, &st, &type, buf, &len));
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(type, 0x06);
    EXPECT_EQ(buf[4], 'o');
    // A missing buffer is an error in both directions: when reading stored data out, and when
    // setting a length of 5 without a source.
    EXPECT_FALSE(acc.getMetaMessage(&time, &st, &type, nullptr, &len));
    EXPECT_FALSE(acc.setMetaMessage(40, 0xFF, 0x06, nullptr, 5));
}

} // namespace
} // namespace tess::test
