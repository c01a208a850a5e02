// The receiver's cuts, modes, running status, split exclusive messages and
// the dispatch of internal events.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/MidiReceiver.h"

namespace tess::synthtest {
namespace {

// Feeds raw MIDI bytes to the receiver and checks which mode, parser and events come out. The
// first tests send through a whole ToneGenerator and read the parts' parameters back, and one of
// them skips the bytes and hands four-byte events to the control directly. The table tests further
// down drive a bare MidiReceiver with prepare(), then input(), then look at mode() and
// lastParser(). Mode, running status and a half-received exclusive message live on in the receiver
// between calls, so the order of the sends is part of each test and a table case starts with a new
// receiver.
TEST(MidiReceiverTest, ProgramChangeCutToTwoBytesAndModes)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& rx = *g.tg->receiver();
    // Channel 5 takes the first data byte as its program. The third byte is surplus and must
    // neither change the program nor the mode.
    g.send({0xC5, 0x40, 0x7F});
    EXPECT_EQ(g.control().part(5).get(kvsyn::pelmar::PART_C::Program), 0x40);
    EXPECT_EQ(rx.mode(), 0);
    // GS reset is accepted at exactly 11 bytes. The 0x41 before F7 is its checksum: 0x40 + 0x00 +
    // 0x7F + 0x00 = 191, 191 mod 128 = 63, and 128 - 63 = 65 = 0x41.
    g.send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    EXPECT_EQ(rx.mode(), 2);
    g.send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7}); // stray byte: length 7
    EXPECT_EQ(rx.mode(), 2);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    EXPECT_EQ(rx.mode(), 0);
    // The same message as the stray-byte one above but at its proper six bytes, so this time the
    // mode does change.
    g.send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    EXPECT_EQ(rx.mode(), 1);
}

TEST(MidiReceiverTest, RunningStatusAndSplitExclusive)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& part = g.control().part(2);
    g.send({0xB2, 7, 50});
    // The receiver puts the remembered 0xB2 in front, so this is controller 7 on channel 2 again.
    g.send({7, 60}); // running status
    EXPECT_EQ(part.get(kvsyn::pelmar::PART_C::Volume), 60);
    // XG volume of part 2 in two pieces.
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x08});
    // Continues the address begun in the call before: 08 02 0B is parameter 0x0B of part 2, and 33
    // is its value. If the first piece were thrown away at the end of its call, the volume would
    // stay at 60.
    g.send({0x02, 0x0B, 33, 0xF7});
    EXPECT_EQ(part.get(kvsyn::pelmar::PART_C::Volume), 33);
    // A data byte with no status before it does nothing.
    ToneGenerator h;
    // A second generator is needed because g has already seen status bytes. The 100 below is the
    // volume a part has before anything is sent to it.
    h.send({7, 60});
    EXPECT_EQ(h.control().part(0).get(kvsyn::pelmar::PART_C::Volume), 100);
}

TEST(MidiReceiverTest, OversizedAndUnterminatedInputIsHarmless)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    // 5000 bytes is more than the 4096 the receiver can hold for one exclusive message.
    std::vector<std::uint8_t> big(5000, 0x11);
    big[0] = 0xF0;
    big.back() = 0xF7;
    (void)g.tg->sendMidi(big.data(), static_cast<int>(big.size()));
    // Without the F7 none of the next three messages is ever closed, so each new F0 arrives while
    // the one before is still open.
    big.back() = 0x11;
    for (int i = 0; i < 3; ++i)
        (void)g.tg->sendMidi(big.data(), static_cast<int>(big.size()));
    std::vector<std::uint8_t> many{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x05, 0x00}; // part 5 only
    // 7 + 300 + 1 = 308 bytes fit the buffer, so this message is not dropped for its size. Its
    // data runs on far past the addresses one part has, and must not spill into part 0, which
    // plays the note below.
    many.insert(many.end(), 300, 0x10);
    many.push_back(0xF7);
    (void)g.tg->sendMidi(many.data(), static_cast<int>(many.size()));
    // Proof that the receiver and the engine still work: an ordinary note after all of the above
    // has to be heard.
    g.send({0x90, 69, 100});
    EXPECT_GT(rms(g.render(8820), 4410), 0.01);
}

TEST(MidiReceiverTest, DispatchRules)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    // An event is four bytes, here group, parameter, value and part. 0xFF in the part's place
    // addresses all parts, which the loop checks for 0 to 16.
    const std::uint8_t all[4] = {0x08, 0x0B, 77, 0xFF}; // XG volume to every part
    c.eventInput(all, 4);
    for (int p = 0; p < 17; ++p)
        EXPECT_EQ(c.part(p).get(kvsyn::pelmar::PART_C::Volume), 77) << p;
    // A 0x7F event with 1 in its third byte makes the control ignore the channel event that
    // follows: part 3 stays at 77 instead of going to 20.
    const std::uint8_t hold[4] = {0x7F, 0, 1, 0};
    c.eventInput(hold, 4);
    const std::uint8_t vol[4] = {0xB0, 7, 20, 3};
    c.eventInput(vol, 4);
    EXPECT_EQ(c.part(3).get(kvsyn::pelmar::PART_C::Volume), 77);
    // A 0 in the third byte lifts the hold, also with 0x12 in the last byte where the hold had 0.
    // The identical volume event then takes effect.
    const std::uint8_t release[4] = {0x7F, 0, 0, 0x12};
    c.eventInput(release, 4);
    c.eventInput(vol, 4);
    EXPECT_EQ(c.part(3).get(kvsyn::pelmar::PART_C::Volume), 20);
    // The value is not kept as sent: 100 goes in for part 4, and 50 is read back from parameter
    // 0x54.
    const std::uint8_t dest[4] = {0x72, 0x14, 100, 4};
    c.eventInput(dest, 4);
    EXPECT_EQ(c.part(4).get(0x51 + 3), 50);
    // Drum-setup events for notes outside 13..91 do nothing.
    for (int note : {12, 92}) {
        // In drum-setup events the second byte is the note and the last one the value, not a part
        // as in the events above.
        const std::uint8_t ev[4] = {0x30, static_cast<std::uint8_t>(note), 0x02, 5};
        c.eventInput(ev, 4);
    }
    // A query has the shape of an event with its value byte left 0. Note 12 answers 0 although 5
    // was just sent to it.
    const std::uint8_t q12[4] = {0x30, 12, 0x02, 0};
    EXPECT_EQ(c.queryParameter(q12), 0);
    // The counter-check with a note inside the range: the same parameter now reads back 5, so the
    // 0 above does not come from a query that never works.
    const std::uint8_t ok[4] = {0x30, 40, 0x02, 5};
    c.eventInput(ok, 4);
    const std::uint8_t q40[4] = {0x30, 40, 0x02, 0};
    EXPECT_EQ(c.queryParameter(q40), 5);
}

TEST(MidiReceiverTest, GsProgramChangeBecomesXgBank)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    // The reset has to come first, since the bank change below belongs to GS mode.
    g.send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    // Channel 9 gets bank 0x76 (118) without any bank select having been sent.
    g.send({0xC9, 0x05});
    EXPECT_EQ(g.control().part(9).get(kvsyn::pelmar::PART_C::BankMsb), 0x76);
    // No kit 118/5 in the tiny image: the drum setup's own kit is kept.
    EXPECT_EQ(g.control().part(9).get(kvsyn::pelmar::PART_C::Program), 0);
    g.send({0xB0, 0, 8});
    // The program change settles the bank: part 0 shows 0x77 (119), not the 8 sent as bank select
    // just before, while the program 25 passes through unchanged.
    g.send({0xC0, 25});
    EXPECT_EQ(g.control().part(0).get(kvsyn::pelmar::PART_C::BankMsb), 0x77);
    EXPECT_EQ(g.control().part(0).get(kvsyn::pelmar::PART_C::Program), 25);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::MidiReceiver;

enum class Parser { None, Channel, Xg, Gm, Model, Editor };

// Gives None for a null parser and also for a type outside the five, so where the difference
// matters a test has to compare lastParser() with nullptr itself.
Parser parserOf(const kvsyn::pelmar::MidiMsg* p)
{
    if (!p)
        return Parser::None;
    if (dynamic_cast<const kvsyn::pelmar::MidiChMsg*>(p))
        return Parser::Channel;
    if (dynamic_cast<const kvsyn::pelmar::XgExcData*>(p))
        return Parser::Xg;
    if (dynamic_cast<const kvsyn::pelmar::GmExcData*>(p))
        return Parser::Gm;
    if (dynamic_cast<const kvsyn::pelmar::ModelExcData*>(p))
        return Parser::Model;
    return dynamic_cast<const kvsyn::pelmar::EditorExcData*>(p) ? Parser::Editor : Parser::None;
}

TEST(MidiReceiverTest, ModeTableAndClassification)
{
    using Bytes = std::vector<std::uint8_t>;
    // The messages below are mostly near misses: each differs from an accepted one in its length,
    // device, model or address, so a failing case points at the one condition that broke.
    const Bytes gsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gsResetLong{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x00, 0xF7};
    const Bytes gsResetShort{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0xF7};
    const Bytes gmOn{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes gmOnLong{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7};
    const Bytes gm2On{0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7};
    const Bytes gmOff{0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7};
    const Bytes gmOffLong{0xF0, 0x7E, 0x7F, 0x09, 0x02, 0x00, 0xF7};
    const Bytes xgOn{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const Bytes xgReset{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7F, 0x00, 0xF7};
    // One byte too long for the mode change, which wants exactly nine, yet it still goes to the XG
    // parser. Mode and parser are decided separately.
    const Bytes xgOnLong{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x00, 0xF7};
    const Bytes xgBulk{0xF0, 0x43, 0x00, 0x4C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7};
    const Bytes model{0xF0, 0x43, 0x73, 0x01, 0x02, 0xF7};
    const Bytes editor{0xF0, 0x43, 0x10, 0x47, 0x01, 0xF7};
    // Model 0x27 goes to the GM parser with device 0x10, but bulkModel27 below, with device 0x00,
    // reaches no parser.
    const Bytes makerUniversal{0xF0, 0x43, 0x10, 0x27, 0x01, 0xF7};
    const Bytes otherDevice{0xF0, 0x43, 0x20, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const Bytes otherMaker{0xF0, 0x41, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // 0x1F is still accepted as a device and 0x20 is not, which pins the upper end of the device
    // range.
    const Bytes gsResetDevice1F{0xF0, 0x41, 0x1F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gsResetDevice20{0xF0, 0x41, 0x20, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gsResetModel45{0xF0, 0x41, 0x10, 0x45, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gsResetModel43{0xF0, 0x41, 0x10, 0x43, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes xgOnDevice1F{0xF0, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const Bytes xgBulkDevice0F{0xF0, 0x43, 0x0F, 0x4C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7};
    const Bytes xgBulkOnBytes{0xF0, 0x43, 0x00, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}; // a dump, not XG on
    // Differs from XG on only in the middle address byte (01 for 00), which is enough to keep the
    // mode.
    const Bytes xgNotSystem{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x01, 0x7E, 0x00, 0xF7};
    const Bytes xgDrumReset{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7D, 0x00, 0xF7};
    const Bytes unknownModel{0xF0, 0x43, 0x10, 0x4B, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const Bytes bulkModel27{0xF0, 0x43, 0x00, 0x27, 0x01, 0xF7};
    struct Case {
        const char* what;
        std::vector<Bytes> before; // brings the mode
        Bytes message;
        int mode;
        Parser parser; // in GS mode: the parser the translator's output reached (None: not checked)
    };
    // The word before the colon is the mode a case starts from: XG is 0, where a new receiver
    // begins, GM is 1 and GS is 2. GM off shows why the start matters: it leads from GM back to 0
    // but leaves GS at 2.
    const std::vector<Case> cases = {
        {"XG: GM on", {}, gmOn, 1, Parser::Gm},
        {"XG: GM on, length 7", {}, gmOnLong, 0, Parser::Gm},
        {"XG: GM2 on", {}, gm2On, 1, Parser::Gm},
        {"XG: GM off", {}, gmOff, 0, Parser::Gm},
        {"XG: GS reset", {}, gsReset, 2, Parser::None},
        {"XG: GS reset, length 12", {}, gsResetLong, 0, Parser::None},
        {"XG: GS reset, length 10", {}, gsResetShort, 0, Parser::None},
        {"XG: XG on", {}, xgOn, 0, Parser::Xg},
        {"XG: bulk dump", {}, xgBulk, 0, Parser::Xg},
        {"XG: model message", {}, model, 0, Parser::Model},
        {"XG: editor message", {}, editor, 0, Parser::Editor},
        {"XG: maker's universal", {}, makerUniversal, 0, Parser::Gm},
        {"XG: another device", {}, otherDevice, 0, Parser::None},
        {"XG: another maker", {}, otherMaker, 0, Parser::None},
        {"XG: channel pressure, length 3", {}, {0xD0, 0x40, 0x00}, 0, Parser::Channel},
        {"XG: a data byte first", {}, {0x40, 0x00}, 0, Parser::None},
        {"XG: GS reset, device 1F", {}, gsResetDevice1F, 2, Parser::None},
        {"XG: GS reset, device 20", {}, gsResetDevice20, 0, Parser::None},
        {"XG: GS reset, model 45", {}, gsResetModel45, 2, Parser::None},
        {"XG: GS reset, model 43", {}, gsResetModel43, 0, Parser::None},
        {"XG: bulk dump, device 0F", {}, xgBulkDevice0F, 0, Parser::Xg},
        {"XG: maker, device 10, model 4B", {}, unknownModel, 0, Parser::None},
        {"XG: maker, device 00, model 27", {}, bulkModel27, 0, Parser::None},
        {"GM: XG on", {gmOn}, xgOn, 0, Parser::Xg},
        {"GM: XG all parameter reset", {gmOn}, xgReset, 0, Parser::Xg},
        {"GM: XG on, length 10", {gmOn}, xgOnLong, 1, Parser::Xg},
        {"GM: GM off", {gmOn}, gmOff, 0, Parser::Gm},
        {"GM: GM off, length 7", {gmOn}, gmOffLong, 1, Parser::Gm},
        {"GM: GM on again", {gmOn}, gm2On, 1, Parser::Gm},
        {"GM: GS reset", {gmOn}, gsReset, 2, Parser::None},
        {"GM: XG on, device 1F", {gmOn}, xgOnDevice1F, 0, Parser::Xg},
        {"GM: bulk dump with the XG-on bytes", {gmOn}, xgBulkOnBytes, 1, Parser::Xg},
        {"GM: XG address 00 01 7E", {gmOn}, xgNotSystem, 1, Parser::Xg},
        {"GM: XG drum setup reset", {gmOn}, xgDrumReset, 1, Parser::Xg},
        {"GS: GM on", {gsReset}, gmOn, 1, Parser::Gm},
        {"GS: XG on", {gsReset}, xgOn, 0, Parser::Xg},
        {"GS: GM off", {gsReset}, gmOff, 2, Parser::None},
        {"GS: GM on, length 7", {gsReset}, gmOnLong, 2, Parser::None},
        // Cut to two bytes before the translator, which takes only that length.
        {"GS: channel pressure, length 3", {gsReset}, {0xDF, 0x40, 0x00}, 2, Parser::Channel},
        {"GS: program change, length 3", {gsReset}, {0xC0, 0x05, 0x7F}, 2, Parser::Xg},
        {"GS: pitch bend keeps its length", {gsReset}, {0xE0, 0x00, 0x40}, 2, Parser::Channel},
    };
    for (const Case& c : cases) {
        // A receiver kept from the case before would bring along its mode and its last parser.
        MidiReceiver rx;
        rx.prepare(127);
        for (const Bytes& b : c.before)
            rx.input(b.data(), static_cast<int>(b.size()));
        rx.input(c.message.data(), static_cast<int>(c.message.size()));
        EXPECT_EQ(rx.mode(), c.mode) << c.what;
        // Skips the parser check only when mode 2 and None are expected together. "XG: GS reset,
        // length 12" expects None in mode 0, so there it is checked that no listed parser was
        // reached.
        if (c.mode != 2 || c.parser != Parser::None) {
            EXPECT_EQ(parserOf(rx.lastParser()), c.parser) << c.what;
        }
    }
    // A message over 4096 bytes changes nothing, not even the mode.
    MidiReceiver rx;
    rx.prepare(127);
    Bytes big(4097, 0x00);
    // Copies GM on without its F7, which goes to the very end instead. The message starts like a
    // valid GM on and is one byte over the limit.
    std::copy(gmOn.begin(), gmOn.end() - 1, big.begin());
    big.back() = 0xF7;
    rx.input(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(rx.mode(), 0);
    EXPECT_EQ(rx.lastParser(), nullptr);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills head up to exactly length bytes, counting the closing F7. For xgHead and 4096 that is 7 +
// 4088 + 1. The head must be shorter than length, or its end is cut off.
Bytes padded(Bytes head, std::size_t length, std::uint8_t fill)
{
    head.resize(length - 1, fill);
    head.push_back(0xF7);
    return head;
}

TEST(MidiReceiverTest, PiecesRunningStatusAndTheirLimits)
{
    // What the last parser holds after a run of host calls: running status
    // survives realtime bytes but not system common ones; an exclusive message
    // may come in pieces, is ended by the next status byte, and is dropped when
    // it outgrows the 4096-byte buffer.
    const Bytes gsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes xgHead{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B}; // part 2 from its volume on
    // The final 0x21 stands where F7 belongs and is not taken as data, hence one event from two
    // such bytes.
    const Bytes unfinished{0xF0, 0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 0x21, 0x21}; // one data byte, no F7
    const Bytes volume{0xB2, 0x07, 0x50};
    struct Case {
        const char* what;
        std::vector<Bytes> pieces;
        Parser parser;
        // Capped at 256: the 4096-byte messages carry 4088 data bytes but still build just 256
        // events.
        int events;          // how many the last parser built
        // The status byte's low nibble moves to the fourth byte: B2 07 3C becomes B0 07 3C 2, and
        // F6 becomes F0 FF FF 6.
        std::uint8_t first[4]; // its first event, when it built any
    };
    // lastParser() keeps its value when later bytes are ignored. After a tune request, 07 3C has
    // no status to run on, so the tune request's own event is still what is found.
    const std::vector<Case> cases = {
        {"running status", {volume, {0x07, 0x3C}}, Parser::Channel, 1, {0xB0, 0x07, 0x3C, 2}},
        {"a clock byte keeps running status", {volume, {0xF8}, {0x07, 0x3C}}, Parser::Channel, 1, {0xB0, 0x07, 0x3C, 2}},
        {"tune request ends running status", {volume, {0xF6}, {0x07, 0x3C}}, Parser::Channel, 1, {0xF0, 0xFF, 0xFF, 6}},
        {"running status in GS mode", {gsReset, volume, {0x07, 0x3C}}, Parser::Channel, 1, {0xB0, 0x07, 0x3C, 2}},
        {"an exclusive message in two pieces", {xgHead, {0x21, 0x22, 0xF7}}, Parser::Xg, 2, {0x08, 0x0B, 0x21, 2}},
        {"a clock byte between the pieces", {xgHead, {0xF8}, {0x21, 0xF7}}, Parser::Xg, 1, {0x08, 0x0B, 0x21, 2}},
        {"a stray piece after the last one", {xgHead, {0x21, 0xF7}, {0x22, 0xF7}}, Parser::Xg, 1, {0x08, 0x0B, 0x21, 2}},
        {"no running status after an exclusive message", {volume, xgHead, {0x21, 0xF7}, {0x07, 0x3C}}, Parser::Xg, 1,
         {0x08, 0x0B, 0x21, 2}},
        {"an unfinished message taken as it is", {unfinished, {0xF0, 0x43, 0x10}}, Parser::Xg, 1, {0x08, 0x0B, 0x21, 2}},
        {"a note-off ends an unfinished message", {unfinished, {0x80, 0x3C, 0x00}}, Parser::Channel, 1, {0x80, 0x3C, 0x00, 0}},
        {"running status after the note-off that ended it", {unfinished, {0x80, 0x3C, 0x00}, {0x3D, 0x00}},
         Parser::Channel, 1, {0x80, 0x3D, 0x00, 0}},
        {"4096 bytes in two pieces", {xgHead, padded({}, 4096 - xgHead.size(), 0x21)}, Parser::Xg, 256,
         {0x08, 0x0B, 0x21, 2}},
        {"4097 bytes in two pieces", {xgHead, padded({}, 4097 - xgHead.size(), 0x21)}, Parser::None, 0, {}},
        {"4096 bytes at once", {padded(xgHead, 4096, 0x21)}, Parser::Xg, 256, {0x08, 0x0B, 0x21, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiReceiver rx;
        rx.prepare(127);
        for (const Bytes& b : c.pieces)
            rx.input(b.data(), static_cast<int>(b.size()));
        const kvsyn::pelmar::MidiMsg* p = rx.lastParser();
        EXPECT_EQ(parserOf(p), c.parser);
        if (!p)
            continue;
        // Stops the test on a wrong count, so event(0) is not read from a parser that built fewer
        // events than expected.
        ASSERT_EQ(p->eventCount(), c.events);
        if (c.events > 0) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p->event(0).b[i], c.first[i]) << i;
        }
    }
    // A call with no bytes changes nothing, not even running status.
    MidiReceiver rx;
    rx.prepare(127);
    // The pointer leads to a 0xB2 status byte but the length is 0. Had the receiver looked at it,
    // the two data bytes below would run on it and reach the channel parser.
    rx.input(volume.data(), 0);
    const Bytes data{0x07, 0x3C};
    rx.input(data.data(), 2);
    EXPECT_EQ(rx.lastParser(), nullptr);
}

} // namespace
} // namespace tess::synthtest
