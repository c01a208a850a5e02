/*
 * Checks how one MIDI event changes a block of setup data. Small builders make channel, meta and
 * system exclusive events; runEditCases applies them in order to a fresh setup through
 * applyEventToSetup and then inspects the block. The last test uses the playback entry points
 * instead, which also accept messages that the edit form leaves alone, such as master volume. Many
 * cases show that a message is ignored with result 0, so the starting values differ from what the
 * event carries.
 */
#include <gtest/gtest.h>

#include "model/CEvnt.h"
#include "model/CSetupDataAllShort.h"
#include "model/CSmfUtil.h"

#include <functional>
#include <memory>
#include <vector>

using tess::CEvnt;
using tess::CSetupData;
using tess::CSetupDataAllShort;
using tess::CSmfUtil;
using tess::Result;

namespace {

constexpr uint8_t U = CSetupData::kUnset;
using Bytes = std::vector<uint8_t>;
using Ev = std::shared_ptr<CEvnt>;

// The event accepts values out of range, such as channel 16 or a data byte of FF, and the checks
// here expect kOk for them too. They are refused later, when the event is applied.
Ev channel(uint8_t status, uint8_t ch, uint8_t d1, uint8_t d2 = 0)
{
    auto e = std::make_shared<CEvnt>();
    EXPECT_EQ(e->setStatus(status), tess::kOk);
    EXPECT_EQ(e->setChannel(ch), tess::kOk);
    EXPECT_EQ(e->setDataBytes(d1, d2, 0, 0), tess::kOk);
    return e;
}

Ev meta(uint8_t type, const Bytes& data)
{
    auto e = std::make_shared<CEvnt>();
    EXPECT_EQ(e->setStatus(0xFF), tess::kOk);
    EXPECT_EQ(e->setMetaType(type), tess::kOk);
    EXPECT_EQ(e->setData(data.data(), static_cast<uint32_t>(data.size())), tess::kOk);
    return e;
}

// The data leaves out the leading F0, which is the status, but includes the closing F7.
Ev sysex(const Bytes& data)
{
    auto e = std::make_shared<CEvnt>();
    EXPECT_EQ(e->setStatus(0xF0), tess::kOk);
    EXPECT_EQ(e->setData(data.data(), static_cast<uint32_t>(data.size())), tess::kOk);
    return e;
}

// An XG parameter change: three address bytes, one value byte, F7.
Ev xg(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v)
{
    return sysex({0x43, 0x10, 0x4C, hh, mm, ll, v, 0xF7});
}

// The same with a value of two bytes, as effect types and some effect parameters need.
Ev xg2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t a, uint8_t b)
{
    return sysex({0x43, 0x10, 0x4C, hh, mm, ll, a, b, 0xF7});
}

Ev cc(uint8_t ch, uint8_t c, uint8_t v)
{
    return channel(0xB0, ch, c, v);
}

// Events before the last one prepare the state, and only the last one may fail. The check runs in
// either case, so a refused event can be shown to have changed nothing.
struct Case {
    const char* name;
    std::vector<Ev> events; // all but the last must succeed
    Result result;          // of the last
    std::function<void(const CSetupData&)> check;
};

void runEditCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A setup built with true starts from usable defaults such as volume 100. Tempo, time
        // signature and key are then moved to 400000, 3/4 and D major so that an ignored or
        // refused event leaves something recognizable.
        CSetupData s(true);
        s.setTempo(400000);
        s.setTimeSig(3, 4);
        s.setKeySig(2, 0);
        // A failing preparation step ends the whole function, so the cases after it do not run.
        for (size_t i = 0; i + 1 < c.events.size(); ++i)
            ASSERT_EQ(CSmfUtil::applyEventToSetup(c.events[i].get(), s), 0u) << i;
        EXPECT_EQ(CSmfUtil::applyEventToSetup(c.events.back().get(), s), c.result);
        c.check(s);
    }
}

} // namespace

// The second byte of a time signature is a power of two: 3 gives 8 and 7 gives 128, the largest
// accepted. A power of 8 or a numerator of 0 is refused and 3/4 stays. An event of the wrong
// length is ignored with result 0, even when its bytes would be refused otherwise, as with the key
// signature of three bytes that starts with 8.
TEST(SetupApplyEvent, MetaEvents)
{
    // Keys are packed as root * 10 + mode. One sharp moves the root up 7 semitones and minor adds
    // 9, modulo 12: 3 sharps minor gives 21 + 9 = 30, root 6, hence 61. Flats arrive as negative
    // bytes: F9 is -7, so -49 gives root 11, hence 110. Tempo is three bytes with the highest
    // first, and 07 A1 20 is 500000.
    runEditCases({
        {"6/8", {meta(0x58, {6, 3, 0x18, 8})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.timeSig(), (tess::tTimeSig{0, 6, 8})); }},
        {"1/128", {meta(0x58, {1, 7, 0x18, 8})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.timeSig(), (tess::tTimeSig{0, 1, 128})); }},
        {"time signature of 3 bytes ignored", {meta(0x58, {6, 3, 0x18})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.timeSig().numerator, 3); }},
        {"denominator power 8", {meta(0x58, {6, 8, 0x18, 8})}, 0x80000004,
         [](const CSetupData& s) { EXPECT_EQ(s.timeSig(), (tess::tTimeSig{0, 3, 4})); }},
        {"no beats in a bar", {meta(0x58, {0, 2, 0x18, 8})}, 0x80000004,
         [](const CSetupData& s) { EXPECT_EQ(s.timeSig(), (tess::tTimeSig{0, 3, 4})); }},
        {"A minor", {meta(0x59, {0, 1})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 91); }},
        {"3 sharps minor", {meta(0x59, {3, 1})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 61); }},
        {"1 flat major", {meta(0x59, {0xFF, 0})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 50); }},
        {"7 flats major", {meta(0x59, {0xF9, 0})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 110); }},
        {"7 sharps minor", {meta(0x59, {7, 1})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 101); }}, // A# minor
        {"8 sharps", {meta(0x59, {8, 0})}, 0x80000005,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 20); }},
        {"8 flats", {meta(0x59, {0xF8, 0})}, 0x80000005,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 20); }},
        {"key signature of 3 bytes ignored", {meta(0x59, {8, 0, 0})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.keyRoot(), 2); }},
        {"tempo 500000", {meta(0x51, {0x07, 0xA1, 0x20})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 500000u); }},
        {"largest tempo", {meta(0x51, {0xFF, 0xFF, 0xFF})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 0xFFFFFFu); }},
        {"zero tempo", {meta(0x51, {0, 0, 0})}, 0x80000006,
         [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 400000u); }},
        {"tempo of 2 bytes ignored", {meta(0x51, {0x07, 0xA1})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 400000u); }},
        {"chord", {meta(0x7F, {0x43, 0x7B, 0x01, 0x35, 10, 0x31, 127})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.chord(), (tess::tChordInfo{0, 0x35, 10, 0x31, 127})); }},
        {"other sequencer data", {meta(0x7F, {0x41, 0x7B, 0x01, 0x35, 10, 0x31, 127})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.chord().root, 0x31); }},
        {"chord of 8 bytes", {meta(0x7F, {0x43, 0x7B, 0x01, 0x35, 10, 0x31, 127, 0})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.chord().root, 0x31); }},
        {"marker", {meta(0x06, {'M', 'a', 'i', 'n'})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 400000u); }},
    });
}

TEST(SetupApplyEvent, ChannelMessages)
{
    // Channel 16, controller 87 hex and data FF all give the same error, and the volume stays at
    // its default of 100. Data entry LSB, increment and decrement are accepted without effect, so
    // the pitch-bend range remains 2. A variation send is dropped as long as the variation effect
    // is connected as an insertion, which is the initial state.
    runEditCases({
        {"volume", {cc(3, 7, 90)}, 0, [](const CSetupData& s) { EXPECT_EQ(s.field(3, tess::kFldVol), 90); }},
        {"variation send dropped while it is an insertion", {cc(3, 94, 90)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(3, tess::kFldDsp), 0); }},
        {"drum bank program change",
         {xg(0x08, 3, 0x07, 3), xg(0x33, 36, 0x02, 99), xg(0x31, 36, 0x02, 98), cc(3, 0, 0x7E), cc(3, 32, 1),
          channel(0xC0, 3, 5)},
         0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.getVoice(3), (tess::tVoice{0x7E, 1, 5}));
             // The first event put channel 3 into part mode 3, and the drum program change does
             // not alter that.
             EXPECT_EQ(s.partMode(3), 3);
             // Part mode 3 plays drum setup 1, so selecting a new kit clears the edits there.
             // Setup 3 belongs to another part mode and keeps its 99.
             EXPECT_EQ(s.drumByte(1, 5, 36), U); // cleared
             EXPECT_EQ(s.drumByte(3, 5, 36), 99);
         }},
        {"normal bank program change on channel 9", {cc(9, 0, 0), channel(0xC0, 9, 5)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.partMode(9), 0); }},
        {"bend", {channel(0xE0, 2, 0x05, 0x41)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.getPitchBend(2), 0x41 * 128 + 5); }},
        {"pitch-bend range", {channel(0xE0, 2, 0, 0x41), cc(2, 101, 0), cc(2, 100, 0), cc(2, 6, 12)}, 0,
         [](const CSetupData& s) {
             // Controllers 101 and 100 at zero select the pitch-bend range, and data entry then
             // sets it.
             EXPECT_EQ(s.field(2, tess::kFldPbSense), 12);
             // The bend in effect is 41 hex * 128 = 8320, which differs from the centre 8192.
             // Comparing with 65535 answers unchanged, whatever bend is held.
             EXPECT_TRUE(s.isPitchBendChanged(2, 8192));
             EXPECT_FALSE(s.isPitchBendChanged(2, 65535));
         }},
        {"drum decay NRPN in part mode 2", {cc(9, 99, 0x17), cc(9, 98, 40), cc(9, 6, 33)}, 0,
         [](const CSetupData& s) {
             // Channel 9 starts in part mode 2, which uses drum setup 0. This one decay message
             // fills two bytes of the note, 2 and 20.
             EXPECT_EQ(s.drumByte(0, 2, 40), 33);
             EXPECT_EQ(s.drumByte(0, 20, 40), 33);
         }},
        {"drum NRPN in part mode 0", {cc(0, 99, 0x17), cc(0, 98, 40), cc(0, 6, 33)}, 0,
         [](const CSetupData& s) {
             // A channel in part mode 0 has no drum setup, so the message must not reach setup 0
             // or 1.
             EXPECT_EQ(s.drumByte(0, 2, 40), U);
             EXPECT_EQ(s.drumByte(1, 2, 40), U);
         }},
        {"data entry LSB and increments", {cc(0, 101, 0), cc(0, 100, 0), cc(0, 38, 5), cc(0, 96, 1), cc(0, 97, 1)},
         0, [](const CSetupData& s) { EXPECT_EQ(s.field(0, tess::kFldPbSense), 2); }},
        {"channel pressure is not kept here", {channel(0xD0, 1, 50)}, 0, [](const CSetupData&) {}},
        {"note on changes nothing", {channel(0x90, 1, 60, 100)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 100); }},
        {"channel 16", {cc(16, 7, 1)}, 0x80000007, [](const CSetupData&) {}},
        {"data byte above 7F", {cc(1, 7, 0xFF)}, 0x80000007,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 100); }},
        {"controller above 7F", {cc(1, 0x87, 1)}, 0x80000007,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 100); }},
    });
}

TEST(SetupApplyEvent, SystemExclusive)
{
    // Messages of an unexpected length or with an unknown address are ignored with result 0. An XG
    // value above 7F is ignored in the same way, unlike a channel message, where such a byte is an
    // error. The XG part number counts by its low four bits, so 12 hex reaches channel 2, and the
    // device number in the second byte does not have to be 0. A null event is an error.
    runEditCases({
        {"GM System On", {cc(1, 7, 1), meta(0x51, {0x07, 0xA1, 0x20}), sysex({0x7E, 0x10, 0x09, 0x01, 0xF7})}, 0,
         [](const CSetupData& s) {
             // The reset brings back the default volume, but tempo and time signature survive it,
             // since they come from meta events.
             EXPECT_EQ(s.field(1, tess::kFldVol), 100);
             EXPECT_EQ(s.tempo(), 500000u);
             EXPECT_EQ(s.timeSig().numerator, 3);
         }},
        {"GM System On of 6 bytes", {cc(1, 7, 1), sysex({0x7E, 0x10, 0x09, 0x01, 0x00, 0xF7})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 1); }},
        {"XG System On", {cc(1, 7, 1), xg(0x00, 0x00, 0x7E, 0x00)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 100); }},
        {"GM System Off is for playback", {cc(1, 7, 1), sysex({0x7E, 0x7F, 0x09, 0x02, 0xF7})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(1, tess::kFldVol), 1); }},
        {"XG part 12h volume", {xg(0x08, 0x12, 0x0B, 77)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(2, tess::kFldVol), 77); }},
        {"XG device 3", {sysex({0x43, 0x13, 0x4C, 0x08, 0x02, 0x0B, 77, 0xF7})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(2, tess::kFldVol), 77); }},
        {"XG dry level marks multi", {xg(0x08, 0x05, 0x11, 10), xg(0x08, 0x06, 0x77, 10)}, 0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.field(5, tess::kFldDry), 10);
             EXPECT_EQ(s.field(6, tess::kFldEqHiFreq), 10);
             // Writing the dry level or the EQ frequency marks the part as a multi part, in
             // addition to storing the value.
             EXPECT_EQ(s.effectPart().multi[5], 1);
             EXPECT_EQ(s.effectPart().multi[6], 1);
         }},
        {"XG program keeps the part mode", {xg(0x08, 3, 0x01, 0x7E), xg(0x08, 3, 0x02, 0), xg(0x08, 3, 0x03, 9)},
         0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.getVoice(3), (tess::tVoice{0x7E, 0, 9}));
             // Bank 7E set through XG addresses changes the voice alone; the part mode stays 0.
             EXPECT_EQ(s.partMode(3), 0);
         }},
        {"two insertion parts", {xg(0x03, 0x00, 0x0C, 4), xg(0x03, 0x00, 0x0C, 5)}, 0,
         [](const CSetupData& s) {
             // The part number sits in the high byte of an entry. Both parts stay listed, although
             // the insertion block itself remembers only the last one, 5.
             EXPECT_EQ(s.effectPart().ins, (std::vector<uint16_t>{0x0400, 0x0500}));
             EXPECT_EQ(s.insertionByte(0, 0x0C), 5);
         }},
        {"insertion block 64 ignored", {xg(0x03, 64, 0x0C, 4)}, 0,
         [](const CSetupData& s) { EXPECT_TRUE(s.effectPart().ins.empty()); }},
        {"variation as system effect", {cc(4, 94, 10), xg(0x02, 0x01, 0x5A, 1), cc(5, 94, 10)}, 0,
         [](const CSetupData& s) {
             // The value 1 connects the variation as a system effect. From then on the send of
             // channel 5 is stored, while the one sent earlier on channel 4 was dropped.
             EXPECT_FALSE(s.varConnectInsertion());
             EXPECT_EQ(s.field(4, tess::kFldDsp), U); // marked unset by the connection change
             EXPECT_EQ(s.field(5, tess::kFldDsp), 10);
         }},
        {"variation part", {xg(0x02, 0x01, 0x5A, 0), xg(0x02, 0x01, 0x5B, 5)}, 0,
         [](const CSetupData& s) {
             // The case after this one sends the same two messages in reverse order: part and
             // connection may arrive either way round.
             EXPECT_EQ(s.effectPart().varPart, 5);
             EXPECT_TRUE(s.varConnectInsertion());
         }},
        {"variation part before the connection", {xg(0x02, 0x01, 0x5B, 6), xg(0x02, 0x01, 0x5A, 0)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.effectPart().varPart, 6); }},
        {"reverb type clears its parameters",
         {xg(0x02, 0x01, 0x02, 9), xg(0x02, 0x01, 0x0C, 9), xg2(0x02, 0x01, 0x00, 1, 2)}, 0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.effectByte(0x00), 1);
             EXPECT_EQ(s.effectByte(0x01), 2);
             // A new reverb type makes the old parameters meaningless, so 02 is cleared. Address
             // 0C is not one of them and keeps its 9.
             EXPECT_EQ(s.effectByte(0x02), U);
             EXPECT_EQ(s.effectByte(0x0C), 9);
         }},
        {"variation parameter pair", {xg2(0x02, 0x01, 0x44, 1, 2), xg2(0x02, 0x01, 0x45, 7, 7)}, 0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.effectByte(0x44), 1);
             // The second message starts in the middle of the pair at 44 and is ignored; otherwise
             // 7 would stand here.
             EXPECT_EQ(s.effectByte(0x45), 2);
         }},
        {"insertion type", {xg(0x03, 2, 0x05, 9), xg(0x03, 2, 0x0D, 9), xg2(0x03, 2, 0x00, 3, 4)}, 0,
         [](const CSetupData& s) {
             EXPECT_EQ(s.insertionByte(2, 0x00), 3);
             // As with the reverb, the new type clears the insertion's parameters. The byte at 0D
             // is kept.
             EXPECT_EQ(s.insertionByte(2, 0x05), U);
             EXPECT_EQ(s.insertionByte(2, 0x0D), 9);
         }},
        {"one-byte type address ignored", {xg(0x02, 0x01, 0x00, 9)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.effectByte(0x00), U); }},
        {"drum setup parameter", {xg(0x32, 38, 0x02, 90), xg(0x32, 38, 0x7F, 90)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.drumByte(2, 5, 38), 90); }},
        {"vocal harmony part", {xg(0x04, 0x00, 0x14, 3)}, 0,
         [](const CSetupData& s) { EXPECT_TRUE(s.isVocalHarmonyPart(3)); }},
        {"XG change of 10 bytes", {sysex({0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 77, 1, 2, 0xF7})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(2, tess::kFldVol), 100); }},
        {"XG value above 7F", {xg(0x08, 0x02, 0x0B, 0xFF)}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.field(2, tess::kFldVol), 100); }},
        {"score part", {sysex({0x43, 0x73, 0x01, 0x50, 0x12, 0x00, 0x07, 4, 0xF7})}, 0,
         [](const CSetupData& s) { EXPECT_EQ(s.scorePart(1), 4); }},
        {"master volume is for playback", {sysex({0x7F, 0x7F, 0x04, 0x01, 0, 100, 0xF7})}, 0,
         [](const CSetupData&) {}},
        {"empty system exclusive", {sysex({})}, 0, [](const CSetupData&) {}},
        {"no event", {nullptr}, 0x80000011, [](const CSetupData&) {}},
    });
}

TEST(SetupApplyEvent, PlaybackForms)
{
    struct PlayCase {
        const char* name;
        Ev event;
        uint8_t masterVolume;    // after applyPlayEventToSetup
        uint8_t pressureOfOne;   // after applyPlayEventToAllShortSetup
        // Tells whether the event resets the block, which shows in the channel volume.
        bool reset;
    };
    const PlayCase cases[] = {
        {"universal master volume", sysex({0x7F, 0x7F, 0x04, 0x01, 5, 100, 0xF7}), 100, U, false},
        {"XG master volume", sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 90, 0xF7}), 90, U, false},
        {"GM System Off", sysex({0x7E, 0x7F, 0x09, 0x02, 0xF7}), U, U, true},
        {"GM2 System On", sysex({0x7E, 0x7F, 0x09, 0x03, 0xF7}), U, U, true},
        {"channel pressure", channel(0xD0, 1, 50), U, 50, false},
        {"portamento control", cc(1, 84, 60), U, U, false},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both playback forms get the same event on a fresh setup. They differ here only in
        // channel pressure, which the first form does not keep.
        for (int form = 0; form < 2; ++form) {
            // Built with false, the block starts unset, so a reset returns the volume to kUnset
            // and not to 100.
            CSetupDataAllShort s(false);
            s.setControlChange(1, 7, 1);
            s.setTempo(400000);
            const Result r = form == 0 ? CSmfUtil::applyPlayEventToSetup(c.event.get(), s)
                                       : CSmfUtil::applyPlayEventToAllShortSetup(c.event.get(), s);
            EXPECT_EQ(r, 0u);
            EXPECT_EQ(s.getMasterVolume(), c.masterVolume);
            EXPECT_EQ(s.getChannelPressure(1), form == 0 ? U : c.pressureOfOne);
            EXPECT_EQ(s.field(1, tess::kFldVol), c.reset ? U : 1);
            // Portamento control applies to a single note, so neither form keeps it as a setting.
            EXPECT_EQ(s.getRawControlValue(1, 84), U);
            // The tempo has to survive the system resets among the cases too.
            EXPECT_EQ(s.tempo(), 400000u);
        }
    }
    // Controllers that the block does not keep go to the playback table.
    CSetupDataAllShort s(false);
    EXPECT_EQ(CSmfUtil::applyPlayEventToSetup(cc(2, 65, 127).get(), s), 0u);
    EXPECT_EQ(s.getRawControlValue(2, 65), 127);
    // XG System On also empties the playback table, so the 127 just stored for controller 65 is
    // gone.
    EXPECT_EQ(CSmfUtil::applyPlaySysExToSetup(sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}).get(), s),
              0u);
    EXPECT_EQ(s.getRawControlValue(2, 65), U);
}
