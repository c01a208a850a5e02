// Legato key changes: a new note near the portamento source takes over the
// source key's sounding elements (they move and glide on, nothing new is
// taken); under the mono priority switch a lower note is held silent until
// the higher one is let go; piano keys carry the pedal value and key mode.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KeyImage.h"
#include "ToneGeneratorTestSupport.h"
#include "synth/control/KEY_C.h"
#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::ElementDriverSet;
using kvsyn::pelmar::NKEY_C;
using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::ToneGeneratorControl;
using kvsyn::pelmar::VKEY_BASE_C;

// Frame counts below are fractions of this rate: 4410 frames are 0.1 s, 8820 are 0.2 s and 176400
// are 4 s.
constexpr double kRate = 44100.0;
// MIDI controller 84, whose value is the note number the next note glides from.
constexpr int kPortamentoControl = 0x54;
constexpr int kSustain = 0x40;

// Equal temperament with note 69 at 441 Hz, so note 81 gives 882 Hz and note 73 about 555.6 Hz.
double hzOf(int note) { return 441.0 * std::pow(2.0, (note - 69) / 12.0); }

// An element counts as bound while its key pointer is set, released or not, and the count covers
// the whole generator rather than one part.
template <class G> int boundElements(G& g)
{
    int n = 0;
    for (int i = 0; i < ToneGeneratorControl::kElements; ++i)
        if (g.control().element(i).key())
            ++n;
    return n;
}

// Released keys can still be linked in the manager's list, so they are skipped instead of taking
// the list length as the number of held notes.
int unreleasedKeys(const VKEY_BASE_C& m)
{
    int n = 0;
    for (const NKEY_C* k = m.firstKey(); k; k = k->next)
        if (!k->released())
            ++n;
    return n;
}

TEST(NoteKeyTakeOverTest, ANoteNearThePortamentoSourceMovesItsElements)
{
    // The source is kept apart from the first note so that a row can name a source note that has
    // no key.
    struct Case {
        const char* name;
        bool mono;
        int source; // portamento control note
        int from, to;
        bool moves;
    };
    // The rows bracket the distance limit: 69 to 80 is eleven semitones and still moves, 69 to 81
    // is twelve and does not.
    const std::vector<Case> cases = {
        {"four up", false, 69, 69, 73, true},
        {"five down", false, 69, 69, 64, true},
        {"eleven up", false, 69, 69, 80, true},
        {"an octave starts a new element", false, 69, 69, 81, false},
        {"a mono part", true, 69, 69, 72, true},
        {"a source without a key: a plain start", false, 70, 69, 73, false},
    };
    for (const Case& c : cases) {
        TinyImageOptions o;
        o.release = 127; // notes end at once
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        PART_C& part = g.control().part(0);
        part.setDirect(PART_C::MonoPoly, c.mono ? 0 : 1);
        // The glide must still be under way when the first 2205 frames after the new note are
        // measured.
        part.setDirect(PART_C::PortamentoTime, 100); // a slow glide
        g.send({0x90, c.from, 100});
        (void)g.render(4410);
        const VKEY_BASE_C& manager = part.manager(0);
        NKEY_C* oldKey = manager.firstKey();
        ASSERT_NE(oldKey, nullptr) << c.name;
        const ElementDriverSet* e = oldKey->element(0);
        ASSERT_NE(e, nullptr) << c.name;
        // The serial is taken before the change, as it is what later tells a moved element from
        // one that was started again at the same index.
        const std::uint32_t serial = e->serial();
        // The source has to arrive before the note-on it applies to.
        g.send({0xB0, kPortamentoControl, c.source});
        g.send({0x90, c.to, 100});
        // No note-off was sent, so a plain start leaves the old note's element bound beside the
        // new one. The remaining checks hold only for a move.
        if (!c.moves) {
            EXPECT_EQ(boundElements(g), 2) << c.name;
            continue;
        }
        EXPECT_EQ(boundElements(g), 1) << c.name;
        EXPECT_EQ(e->serial(), serial) << c.name; // not started again
        EXPECT_FALSE(e->released()) << c.name;
        EXPECT_EQ(e->receivedKey(), c.to) << c.name;
        ASSERT_NE(e->key(), nullptr) << c.name;
        EXPECT_NE(e->key(), oldKey) << c.name;
        EXPECT_EQ(e->key()->note(), c.to) << c.name;
        EXPECT_EQ(e->key()->elementCount(), 1) << c.name;
        EXPECT_EQ(oldKey->owner(), nullptr) << c.name; // the emptied source key ended
        EXPECT_EQ(unreleasedKeys(manager), 1) << c.name;
        // The control's own per-element record must name the same new key as the element does, or
        // the two views would disagree after a move.
        EXPECT_EQ(g.control().elementKey(e->index()).noteKey(), e->key()) << c.name;
        EXPECT_EQ(g.control().elementKey(e->index()).note(), c.to) << c.name;
        // The pitch glides on from the old note.
        const double target = hzOf(c.to);
        // Only 50 ms are measured, so the pitch should still lie on the old note's side of the
        // target. For 69 to 73 it must stay below about 539 Hz, for 69 to 64 above about 340 Hz.
        const double early = zeroCrossingFrequency(g.render(2205), kRate);
        if (c.to > c.from)
            EXPECT_LT(early, target * 0.97) << c.name;
        else
            EXPECT_GT(early, target * 1.03) << c.name;
        (void)g.render(176400);
        // After four more seconds the glide must have arrived, within two percent.
        EXPECT_NEAR(zeroCrossingFrequency(g.render(8820), kRate), target, target * 0.02) << c.name;
        // The old note's note-off finds no key; the moved elements end with their new key.
        g.send({0x80, c.from, 64});
        // The element now belongs to the new note, so a note-off for the old number must leave it
        // sounding.
        EXPECT_FALSE(e->released()) << c.name;
        g.send({0x80, c.to, 64});
        (void)g.render(4410);
        g.control().tick(); // collects the finished elements
        EXPECT_EQ(boundElements(g), 0) << c.name;
        EXPECT_EQ(manager.firstKey(), nullptr) << c.name;
    }
}

TEST(NoteKeyTakeOverTest, MonoPriorityHoldsALowerNoteSilent)
{
    struct Step {
        int status, note;
    };
    struct Case {
        const char* name;
        bool priority;
        std::vector<Step> steps;
        double hz;
        int keys;     // unreleased keys of the manager
        int elements; // bound elements
    };
    // Octave-spaced notes make the sounding one plain from its pitch. In the fourth row 81, 69 and
    // 57 are held; letting 81 go leaves two keys, and 69 sounds at 441 Hz because it is the
    // higher.
    const std::vector<Case> cases = {
        {"lower note held silent", true, {{0x90, 81}, {0x90, 69}}, 882.0, 2, 1},
        {"it sounds when the higher is let go", true, {{0x90, 81}, {0x90, 69}, {0x80, 81}}, 441.0, 1, 1},
        {"letting the silent note go", true, {{0x90, 81}, {0x90, 69}, {0x80, 69}}, 882.0, 1, 1},
        {"the highest held returns", true, {{0x90, 81}, {0x90, 69}, {0x90, 57}, {0x80, 81}}, 441.0, 2, 1},
        {"a higher note sounds", true, {{0x90, 69}, {0x90, 81}}, 882.0, 1, 1},
        {"without the switch the newest sounds", false, {{0x90, 81}, {0x90, 69}}, 441.0, 1, 1},
    };
    for (const Case& c : cases) {
        TinyImageOptions o;
        o.release = 127; // notes end at once
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        PART_C& part = g.control().part(0);
        part.setDirect(PART_C::MonoPoly, 0);
        part.setDirect(PART_C::MonoPriority, c.priority ? 1 : 0);
        for (const Step& s : c.steps) {
            g.send({s.status, s.note, s.status == 0x90 ? 100 : 64});
            (void)g.render(4410);
        }
        const auto out = g.render(8820);
        // The level is checked too, since a zero-crossing frequency means little on silence.
        EXPECT_GT(rms(out), 0.01) << c.name;
        EXPECT_NEAR(zeroCrossingFrequency(out, kRate), c.hz, c.hz * 0.01) << c.name;
        // A silently held note shows up as an unreleased key without an element, hence two keys
        // but one element in the first row.
        EXPECT_EQ(unreleasedKeys(part.manager(0)), c.keys) << c.name;
        EXPECT_EQ(boundElements(g), c.elements) << c.name;
    }
}

KeyImageOptions pianoOptions()
{
    KeyImageOptions o;
    o.voiceKind = 2;
    o.piano = plainPianoRecord();
    return o;
}

TEST(NoteKeyTakeOverTest, PianoKeysCarryPedalAndKeyModeAndChangeForALegatoSource)
{
    struct Case {
        const char* name;
        int pedal;
        int pedalAmount; // row 7 column 99 setting 1; 0 is off
        int keyPedal, keyMode;
    };
    // A pedal of 50 lies below 64 and is stored as 0, while 100 is stored unchanged.
    for (const Case c : {Case{"pedal up, amount off", 0, 0, 0, 4}, Case{"half pedal counts as up", 50, 0, 0, 4},
                         Case{"pedal down, amount on", 100, 64, 100, 20}}) {
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        const kvsyn::pelmar::VKPC_C& piano = g.part().piano();
        if (c.pedalAmount)
            g.part().event(7, 99, 1, c.pedalAmount);
        // The pedal goes first because the key's values are checked right after its note-on.
        g.send({0xB0, kSustain, c.pedal});
        g.send({0x90, 60, 100});
        const NKEY_C* first = piano.firstKey();
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->pianoPedal, c.keyPedal) << c.name;
        EXPECT_EQ(first->keyMode, c.keyMode) << c.name;
        // The number of elements per piano note is not assumed; it is only compared before and
        // after the change.
        const int elements = boundElements(g);
        ASSERT_GT(elements, 0) << c.name;
        const ElementDriverSet* e = first->element(0);
        ASSERT_NE(e, nullptr) << c.name;

        // Changed, not started: the source's elements move to note 62.
        g.send({0xB0, kPortamentoControl, 60});
        g.send({0x90, 62, 100});
        EXPECT_EQ(boundElements(g), elements) << c.name;
        EXPECT_EQ(unreleasedKeys(piano), 1) << c.name;
        const NKEY_C* key = e->key();
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(key->note(), 62) << c.name;
        EXPECT_EQ(key->build(), NKEY_C::Build::Piano) << c.name;
        // The new key must carry the same pedal value and key mode as the source key did.
        EXPECT_EQ(key->pianoPedal, c.keyPedal) << c.name;
        EXPECT_EQ(key->keyMode, c.keyMode) << c.name;
        EXPECT_EQ(e->receivedKey(), 62) << c.name;
        // The damper of the new note is fully up in all three cases, even with the pedal up,
        // because its key is down.
        EXPECT_EQ(piano.damper(62).effective, 127) << c.name;
        EXPECT_TRUE(piano.damper(62).keyDown) << c.name;
    }
}

TEST(NoteKeyTakeOverTest, ADampedPianoStringReleasesByThePedalItsKeyStartedWith)
{
    struct Case {
        const char* name;
        int pedalAtStart;
        int releaseRate; // release up 100, plus pedal / 32 + 1 when the key started with the pedal down
    };
    // Worked through: 127 / 32 + 1 is 4, giving 104, and 64 / 32 + 1 is 3, giving 103. A pedal of
    // 40 is below 64 and adds nothing.
    for (const Case c : {Case{"pedal up", 0, 100}, Case{"pedal half", 40, 100}, Case{"pedal down", 127, 104},
                         Case{"pedal at 64", 64, 103}}) {
        auto s = plainSections();
        setSection(s, lay::kSAmpRates + 4, 100);
        setSection(s, lay::kSAmpRates + 5, 20);
        TinyImageOptions o;
        o.sections = s;
        o.voiceKind = 2;
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0xB0, kSustain, c.pedalAtStart});
        g.send({0x90, 60, 100});
        // Lifting the pedal between note-on and note-off separates the two possible sources: a
        // rate taken from the current pedal would be 100 in every row.
        g.send({0xB0, kSustain, 0});
        const ElementDriverSet* e = g.control().part(0).manager(2).firstKey()->element(0);
        ASSERT_NE(e, nullptr) << c.name;
        // The rate is read straight after the note-off, with no rendering in between, while the
        // element is still in its release.
        g.send({0x80, 60, 64});
        EXPECT_EQ(e->aeg().releaseRate(), c.releaseRate) << c.name;
    }
}

} // namespace
} // namespace tess::synthtest
