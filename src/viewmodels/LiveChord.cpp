/*
 * Keeps one current chord and passes it to the style engine. MIDI notes go into the detector, and
 * the poll takes over its report when that has changed; the palette and section-key paths store a
 * chord directly. Both ways end in the same send function, which works out the bass and reaches
 * the engine only while an audition style exists. That function reads the on-bass flag from the
 * shared state, not from its arguments, so the flag must be set before the send.
 */
#include "viewmodels/LiveChord.h"

#include <cstring>

#include "app/STYUiLogicAudition.h"
#include "engine/VelbrookCore.h"
#include "styleplayer/TavoH0AcmpWrapper.h"
#include "viewmodels/ChordDetectUpdater2.h"
#include "viewmodels/LiveChordNames.h"

namespace tess {

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint32_t kIntroBSlot = 9;
constexpr uint8_t kMinorType = 8;

// GUI thread only. Starts as C "Maj" with bass C.
struct LiveChordState {
    uint8_t root = 0;
    uint8_t type = 0; // always a palette type 0..34 or 127
    uint8_t bassRoot = 0;
    uint8_t bassType = 0;
    bool onBass = false;
    LiveChordChangedCallback changed = nullptr;
};

LiveChordState& state()
{
    static LiveChordState s;
    return s;
}

} // namespace

int32_t LiveChord_ReceiveMidiIn(uint8_t status, uint8_t data1, uint8_t data2, uint64_t)
{
    if (status == kNoteOn)
        ChordDetectUpdater2::instance().receiveNoteOn(0, data1, data2);
    else if (status == kNoteOff)
        ChordDetectUpdater2::instance().receiveNoteOff(0, data1);
    return 0;
}

int32_t LiveChord_Poll()
{
    ChordDetectUpdater2& updater = ChordDetectUpdater2::instance();
    ChordBytes report{};
    (void)updater.getChord(&report[0], &report[1], &report[2], &report[3]); // always true
    // The raw report is compared, not the stored chord: a chord set by hand stays until the
    // detector reports something new, rather than being overwritten at the next poll.
    if (report == updater.lastChord)
        return 0;
    updater.lastChord = report;
    LiveChordState& s = state();
    s.root = report[0];
    s.type = LiveChord_ToPaletteType(report[1]);
    // With on-bass off the reported bass is dropped and the stored one keeps its old value; the
    // send then uses the root as bass.
    if (s.onBass) {
        s.bassRoot = report[2];
        s.bassType = report[3]; // as reported; only the on-bass type is ever sent
    }
    (void)LiveChord_SendToAcmp(s.root, s.type, s.bassRoot, s.bassType); // always 0
    if (s.changed)
        s.changed(0);
    return 0;
}

int32_t LiveChord_GetChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot, uint8_t* bassType)
{
    if (!root || !type || !bassRoot || !bassType)
        return 1;
    const LiveChordState& s = state();
    *root = s.root;
    *type = s.type;
    *bassRoot = s.bassRoot;
    *bassType = s.bassType;
    return 0;
}

int32_t LiveChord_GetChordName(char* buffer, int32_t size)
{
    if (!buffer)
        return 1;
    const LiveChordState& s = state();
    const char* parts[3] = {LiveChord_RootName(s.root), LiveChord_TypeName(s.type),
                            s.onBass ? LiveChord_BassName(s.bassRoot) : ""};
    size_t length = 0;
    for (const char* part : parts)
        length += std::strlen(part);
    // Equality fails too, because the terminator needs a byte: "C" and "Maj" make 4 characters and
    // need a size of 5.
    if (size <= 0 || length >= static_cast<size_t>(size))
        return 1;
    // From the start of the buffer, whatever it held.
    char* out = buffer;
    for (const char* part : parts) {
        const size_t n = std::strlen(part);
        std::memcpy(out, part, n);
        out += n;
    }
    *out = '\0';
    return 0;
}

int32_t LiveChord_SendToAcmp(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t)
{
    const uint8_t t = LiveChord_ToPaletteType(type);
    const bool onBass = state().onBass;
    // Off, the bass repeats the chord; on, it has its own root and a fixed type. Root 0, type 10,
    // bass 7 is sent as 0, 10, 0, 10 when off and as 0, 10, 7, 30 when on.
    const uint8_t sentBassRoot = onBass ? bassRoot : root;
    const uint8_t sentBassType = onBass ? kOnBassType : t;
    if (STYUiLogic_HasAuditionStyle())
        acmpWrapper().setChord(root, t, sentBassRoot, sentBassType);
    return 0;
}

int32_t LiveChord_SetChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
{
    LiveChordState& s = state();
    s.root = root;
    s.type = LiveChord_ToPaletteType(type);
    s.bassRoot = bassRoot;
    s.bassType = LiveChord_ToPaletteType(bassType);
    return LiveChord_SendToAcmp(root, type, bassRoot, bassType);
}

int32_t LiveChord_SetOnBass(bool on)
{
    LiveChordState& s = state();
    // The bass starts on the current root, so switching on does not bring back a bass left from
    // earlier.
    if (on)
        s.bassRoot = s.root;
    s.onBass = on;
    return LiveChord_SetChord(s.root, s.type, s.bassRoot, s.bassType);
}

int32_t LiveChord_GetOnBass(uint8_t* on)
{
    if (on)
        *on = state().onBass ? 1 : 0;
    return 0;
}

int32_t LiveChord_SetFromSectionKey()
{
    VelbrookCore& core = VelbrookCore::instance();
    uint32_t start = 0;
    uint32_t end = 0;
    int32_t slot = -1;
    // A missing or empty Intro B range falls back to the first section found.
    if (core.getSectionRange(kIntroBSlot, start, end) && start < end)
        slot = static_cast<int32_t>(kIntroBSlot);
    else
        slot = core.findFirstSection();
    if (slot < 0)
        return 1;
    // Keys below 12 are major and the rest minor, with the root as the remainder: key 21 gives
    // root 9 and type 8, "A" "min".
    const uint8_t key = core.getSectionKey(static_cast<uint32_t>(slot));
    const auto root = static_cast<uint8_t>(key % 12);
    const uint8_t type = key >= 12 ? kMinorType : 0;
    return LiveChord_SetChord(root, type, root, kChordNone);
}

int32_t LiveChord_Reset()
{
    (void)ChordDetectUpdater2::instance().reset(); // always true
    return 0;
}

void LiveChord_SetChangedCallback(LiveChordChangedCallback callback)
{
    state().changed = callback;
}

} // namespace tess
