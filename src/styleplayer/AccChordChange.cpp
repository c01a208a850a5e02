/*
 * Carries the accompaniment's sounding notes over to a new chord. acc_AllPartsChordChange stores
 * the chord in g_acc and, during play, updates the bound parts, then resumes those with a dirty
 * setup and finally releases notes kept for gliding. For one part, acc_PartChordChange compares
 * the chord fields, re-evaluates the mute and picks a path: no-chord note, hold notes, or a
 * per-slot action. Slots keep the source note, so acc_ConvertNote can work out new output notes at
 * any time; 255 stands for no note.
 */
#include "styleplayer/AccChordChange.h"

#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccTranspose.h"

namespace tess {

namespace {

constexpr int32_t kChordWindow = -960;
constexpr uint8_t kHoldMode1 = 1, kHoldMode2 = 2;

bool isNote(uint8_t n) noexcept
{
    return n < 128;
}

// The output channel's velocity hook is optional; without one the value passes unchanged.
uint8_t shapedVelocity(const AccPartChannel& p, uint8_t v) noexcept
{
    const AccOutputChannel& o = *p.pOutCh;
    return o.velocity ? o.velocity(o, g_acc.state.dwSectTick, v) : v;
}

void sendWholeSetup(AccPartChannel& p) noexcept
{
    // Clearing the flag also keeps the part out of the resume loop in acc_AllPartsChordChange.
    p.bSetupDirty = 0;
    acc_SendExpressionAndSetup(*p.pOutCh, p, g_acc.state.bSectNum);
}

void sendGlide(const AccPartChannel& p, uint8_t oldNote, uint8_t newNote, uint8_t velocity) noexcept
{
    const uint8_t ch = p.pOutCh->bMidiCh & 0x0F;
    // Controller 84 is MIDI portamento control: it names the note the next note-on glides from.
    // The old note is released last, by a note-on with velocity 0, so it still sounds when the new
    // one starts.
    const uint32_t words[3] = {accShortWord(uint8_t(0xB0 | ch), 84, oldNote & 0x7F),
                               accShortWord(uint8_t(0x90 | ch), newNote & 0x7F, velocity & 0x7F),
                               accShortWord(uint8_t(0x90 | ch), oldNote & 0x7F, 0)};
    acc_SendEventBlock(words, 3);
}

void slotNotesOff(const AccPartChannel& p, const AccNoteSlot& s) noexcept
{
    if (isNote(s.bOut))
        accSendNote(p, s.bOut, 0);
    if (isNote(s.bOut2))
        accSendNote(p, s.bOut2, 0);
}

// For a part going silent. Its first sounding note is left on as a glide origin, and since
// bGlideNote holds one note, the others are released at once.
void slotGlideMute(AccPartChannel& p, const AccNoteSlot& s) noexcept
{
    if (isNote(s.bOut)) {
        if (p.bGlideNote == 255) {
            accSendControl(p.pOutCh->bMidiCh, 84, s.bOut);
            p.bGlideNote = s.bOut; // released after every part changed
        } else {
            accSendNote(p, s.bOut, 0);
        }
    }
    if (isNote(s.bOut2))
        accSendNote(p, s.bOut2, 0);
}

// Converts the source note again and treats the two outputs separately: 255 to 62 starts a note,
// 60 to 255 stops it, 60 to 62 glides, and an equal note is left ringing.
void slotGlide(AccPartChannel& p, AccNoteSlot& s) noexcept
{
    uint8_t n1 = 255, n2 = 255;
    acc_ConvertNote(p, s.bSrc, &n1, &n2);
    if (n1 != s.bOut) {
        if (!isNote(s.bOut) && isNote(n1))
            accSendNote(p, n1, s.bVel);
        else if (isNote(s.bOut) && !isNote(n1))
            accSendNote(p, s.bOut, 0);
        else if (isNote(n1))
            sendGlide(p, s.bOut, n1, s.bVel);
        s.bOut = n1;
    }
    if (n2 != s.bOut2) {
        if (!isNote(s.bOut2) && isNote(n2)) {
            // Worked out when the second note starts; a later glide reuses it.
            s.bVel2 = acc_SecondVelocity(s.bVel, p.pCtb2);
            accSendNote(p, n2, s.bVel2);
        } else if (isNote(s.bOut2) && !isNote(n2)) {
            accSendNote(p, s.bOut2, 0);
        } else if (isNote(n2)) {
            sendGlide(p, s.bOut2, n2, s.bVel2);
        }
        s.bOut2 = n2;
    }
}

// Like slotGlide, but a changed pitch is struck anew, with the old note released first. An
// unchanged pitch keeps sounding.
void slotRetrigger(AccPartChannel& p, AccNoteSlot& s) noexcept
{
    uint8_t n1 = 255, n2 = 255;
    acc_ConvertNote(p, s.bSrc, &n1, &n2);
    if (n1 != s.bOut) {
        if (isNote(s.bOut))
            accSendNote(p, s.bOut, 0);
        if (isNote(n1))
            accSendNote(p, n1, s.bVel);
        s.bOut = n1;
    }
    if (n2 != s.bOut2 && isNote(n2)) {
        if (isNote(s.bOut2))
            accSendNote(p, s.bOut2, 0);
        // 0 means no second velocity has been worked out for this slot yet.
        if (s.bVel2 == 0)
            s.bVel2 = acc_SecondVelocity(s.bVel, p.pCtb2);
        accSendNote(p, n2, s.bVel2);
        s.bOut2 = n2;
    }
}

// The slots stay in place after their note-offs, so acc_PartResume can bring them back. Hold notes
// are cleared for good and their timer stops.
void partSilence(AccPartChannel& p) noexcept
{
    for (uint32_t i = 0; i < p.bNoteCnt; ++i)
        slotNotesOff(p, p.aSlot[i]);
    for (uint8_t& h : p.abHoldOut) {
        if (isNote(h))
            accSendNote(p, h, 0);
        h = 255;
    }
    p.nHoldTimer = 0;
}

void playHoldEntry(AccPartChannel& p, uint32_t i) noexcept
{
    // Hold entries are note and velocity pairs from byte 57: entry 0 is at 57 and 58, entry 3 at
    // 63 and 64. Note 128 marks an unused entry.
    const uint8_t src = p.pCtb2[57 + 2 * i], vel = p.pCtb2[58 + 2 * i];
    if (src == 128)
        return;
    uint8_t out = 255, out2 = 255;
    acc_ConvertNote(p, src, &out, &out2);
    p.abHoldOut[i] = out;
    if (isNote(out))
        accSendNote(p, out, shapedVelocity(p, vel));
}

// Runs when a muted part begins to sound, so its old slots need no note-off.
void startHoldNotes(AccPartChannel& p) noexcept
{
    p.bNoteCnt = 0; // forgotten without note-off
    if (p.bHoldCnt == 0) {
        // No note follows here, so the setup is flagged rather than sent.
        p.bSetupDirty = kAccOn;
        return;
    }
    // The setup goes out before the notes so that they start with it. At most four entries are
    // played.
    sendWholeSetup(p);
    p.nHoldTimer = p.nHoldLen;
    for (uint32_t i = 0; i < p.bHoldCnt && i < 4; ++i)
        playHoldEntry(p, i);
}

// Runs when the part sounded before and still does, so slots and old hold notes are released
// before the hold notes are struck again.
void restartHoldNotes(AccPartChannel& p) noexcept
{
    for (uint32_t i = 0; i < p.bNoteCnt; ++i)
        slotNotesOff(p, p.aSlot[i]);
    p.bNoteCnt = 0;
    if (p.bHoldCnt == 0)
        return;
    if (p.bSetupDirty)
        sendWholeSetup(p);
    p.nHoldTimer = p.nHoldLen;
    for (uint32_t i = 0; i < p.bHoldCnt && i < 4; ++i) {
        if (p.pCtb2[57 + 2 * i] == 128)
            continue;
        if (isNote(p.abHoldOut[i]))
            accSendNote(p, p.abHoldOut[i], 0);
        playHoldEntry(p, i);
    }
}

// For changes that leave the notes alone: state 1 defers to the resume loop, 2 silences, 0 and 3
// need nothing.
void partAction(AccPartChannel& p, uint8_t state) noexcept
{
    if (state == 1)
        p.bSetupDirty = kAccOn;
    else if (state == 2)
        partSilence(p);
}

void holdAction(AccPartChannel& p, uint8_t state) noexcept
{
    if (state == 1)
        startHoldNotes(p);
    else if (state == 2)
        partSilence(p);
    else if (state == 3)
        restartHoldNotes(p);
}

enum class NoteAction : uint8_t { None, Off, OffRemove, GlideMute, Glide, Retrigger };

// Picks what happens to one slot from its note range's rules and the part's state. It sends
// nothing and changes nothing; the caller acts on the result.
NoteAction noteAction(const AccPartChannel& p, const uint8_t* range, uint8_t state, bool chordChanged,
                      bool bassChanged) noexcept
{
    // The top bit of this byte makes the range follow the bass chord instead of the main one.
    const bool changed = (range[ctb::kNtt] & 0x80) ? bassChanged : chordChanged;
    const uint8_t rtr = range[ctb::kRtr];
    enum Group { Stop, Shift, Unchanged, Retrig } group = Unchanged;
    if (changed) {
        // With a change, 0 and 5 upward stop the note, 2 shifts it, 3 and 4 retrigger it. 1 shifts
        // where the output channel can glide and otherwise leaves the note as it is.
        if (rtr == 0 || rtr >= 5)
            group = Stop;
        else if (rtr == 2 || (rtr == 1 && p.pOutCh->bGlideOk))
            group = Shift;
        else if (rtr == 1)
            group = Unchanged;
        else
            group = Retrig;
    }
    if (group == Stop)
        return state >= 2 ? NoteAction::OffRemove : NoteAction::None; // removed in any case
    // The part was silent before, so there is nothing to release or move.
    if (state < 2)
        return NoteAction::None;
    switch (group) {
    case Shift: return state == 2 ? NoteAction::GlideMute : NoteAction::Glide;
    case Retrig: return state == 2 ? NoteAction::Off : NoteAction::Retrigger;
    default: return state == 2 ? NoteAction::Off : NoteAction::None;
    }
}

// Must match the Stop group in noteAction. It ignores the state, so a muted part loses the slot
// too and cannot revive it on resume.
bool stopRow(const AccPartChannel& p, const uint8_t* range, bool chordChanged, bool bassChanged) noexcept
{
    const bool changed = (range[ctb::kNtt] & 0x80) ? bassChanged : chordChanged;
    const uint8_t rtr = range[ctb::kRtr];
    (void)p;
    return changed && (rtr == 0 || rtr >= 5);
}

} // namespace

void acc_PartChordChange(AccPartChannel& p, uint32_t chord) noexcept
{
    if (!p.pCtb2 || !p.pOutCh)
        return;
    // One byte per field, lowest first: 0x13050207 gives root 07h, type 02h, bass root 05h and
    // bass type 13h.
    const uint8_t root = uint8_t(chord), type = uint8_t(chord >> 8), bassRoot = uint8_t(chord >> 16),
                  bassType = uint8_t(chord >> 24);
    // Either root sets rootChanged; a change of type alone does not, which hold mode 1 relies on.
    bool rootChanged = false, chordChanged = false, bassChanged = false;
    if (root != p.bRoot) {
        p.bRoot = root;
        rootChanged = chordChanged = true;
        g_acc.state.lChordWindow = kChordWindow;
    } else if (p.bType == kNoChordTypeCode) {
        // p.bType is still the previous type here, so this test has to come before the type is
        // stored below.
        g_acc.state.lChordWindow = kChordWindow;
    }
    if (bassRoot != p.bBassRoot) {
        p.bBassRoot = bassRoot;
        rootChanged = bassChanged = true;
        g_acc.state.lChordWindow = kChordWindow;
    }
    if (type != p.bType) {
        p.bType = type;
        chordChanged = true;
    }
    if (bassType != p.bBassType) {
        p.bBassType = bassType;
        bassChanged = true;
    }
    // Bit 1 says the part sounded before the change, bit 0 that it sounds after: 0 stays silent, 1
    // starts, 2 stops, 3 goes on. The mute is evaluated between the two readings, with the new
    // chord already stored.
    uint8_t state = accSounds(p) ? 2 : 0;
    acc_EvalPartMute(p);
    if (accSounds(p))
        state |= 1;

    if (p.bNoChordOn && p.nNoChordLen > 0) {
        // Entering the no-chord type plays one note from bytes 52 and 53 of the table.
        if ((state & 1) && chordChanged && p.bType == kNoChordTypeCode) {
            // The part was silent until now, so its setup must go out before the note.
            if (!(state & 2))
                p.bSetupDirty = kAccOn;
            if (p.bSetupDirty)
                sendWholeSetup(p);
            p.nNoChordTimer = p.nNoChordLen;
            uint8_t out = 255, out2 = 255;
            acc_ConvertNote(p, p.pCtb2[52], &out, &out2);
            if (isNote(out))
                accSendNote(p, out, shapedVelocity(p, p.pCtb2[53]));
            // Remembered so that the note can be released when the part falls silent.
            p.bNoChordOut = out;
        } else if (!(state & 1) && (state & 2)) {
            if (isNote(p.bNoChordOut))
                accSendNote(p, p.bNoChordOut, 0);
            p.bNoChordOut = 255;
            p.nNoChordTimer = 0;
        }
    }
    if (!chordChanged && !bassChanged) {
        partAction(p, state);
        return;
    }
    const uint8_t holdMode = p.pCtb2[54];
    // In mode 1 a new root restarts the hold notes, while a new type alone leaves them ringing.
    if (holdMode == kHoldMode1 && p.nHoldLen > 0) {
        if (rootChanged)
            holdAction(p, state);
        else
            partAction(p, state);
        return;
    }
    // Mode 2 reacts to any change of chord or bass.
    if (holdMode == kHoldMode2 && p.nHoldLen > 0) {
        holdAction(p, state);
        return;
    }
    // The loop below starts no notes for this state; the flag leaves that to the resume step.
    if (state == 1)
        p.bSetupDirty = kAccOn;
    // i moves on only when the slot is kept. Removing slot 1 of 3 shifts slot 2 into its place,
    // which must then be looked at as well.
    for (uint32_t i = 0; i < p.bNoteCnt;) {
        AccNoteSlot& s = p.aSlot[i];
        const uint8_t* range = acc_NoteRange(p.pCtb2, s.bSrc);
        switch (noteAction(p, range, state, chordChanged, bassChanged)) {
        case NoteAction::Off:
        case NoteAction::OffRemove: slotNotesOff(p, s); break;
        case NoteAction::GlideMute: slotGlideMute(p, s); break;
        case NoteAction::Glide: slotGlide(p, s); break;
        case NoteAction::Retrigger: slotRetrigger(p, s); break;
        default: break;
        }
        // Comes after the action, which still needs the slot to send its note-offs.
        if (stopRow(p, range, chordChanged, bassChanged)) {
            for (uint32_t k = i + 1; k < p.bNoteCnt; ++k)
                p.aSlot[k - 1] = p.aSlot[k];
            --p.bNoteCnt;
            p.aSlot[p.bNoteCnt] = AccNoteSlot{};
            continue;
        }
        ++i;
    }
}

// Strikes the kept slots again, converted to the current chord. The setup goes first, so the notes
// start with it.
void acc_PartResume(AccPartChannel& p) noexcept
{
    if (p.bNoteCnt == 0)
        return;
    sendWholeSetup(p);
    for (uint32_t i = 0; i < p.bNoteCnt; ++i) {
        AccNoteSlot& s = p.aSlot[i];
        uint8_t n1 = 255, n2 = 255;
        acc_ConvertNote(p, s.bSrc, &n1, &n2);
        s.bOut = n1;
        if (isNote(n1))
            accSendNote(p, n1, shapedVelocity(p, s.bVel));
        if (isNote(n2)) {
            if (!isNote(s.bOut2) && s.bVel2 == 0)
                s.bVel2 = acc_SecondVelocity(s.bVel, p.pCtb2);
            accSendNote(p, n2, shapedVelocity(p, s.bVel2));
        }
        s.bOut2 = n2;
    }
}

// As acc_PartResume, but for the rhythm channels: just a few long notes are struck again, and the
// second output is not used.
void acc_PartResumeDrums(AccPartChannel& p) noexcept
{
    if (p.bNoteCnt == 0)
        return;
    sendWholeSetup(p);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < p.bNoteCnt; ++i) {
        // A copy, because the compaction below writes into the same array.
        AccNoteSlot s = p.aSlot[i];
        uint8_t n1 = 255, n2 = 255;
        acc_ConvertNote(p, s.bSrc, &n1, &n2);
        s.bOut = n1;
        s.bOut2 = 255;
        const bool longNote = n1 == 26 || n1 == 28 || n1 == 29 || n1 == 71 || n1 == 72 || n1 == 74;
        // Slots without an output note are kept silently, other drum notes are dropped. Outputs
        // 36, 26 and 255 leave two slots, and 26 alone is played.
        if (!isNote(n1) || longNote) {
            if (longNote)
                accSendNote(p, n1, shapedVelocity(p, s.bVel));
            p.aSlot[kept++] = s;
        }
    }
    for (uint32_t i = kept; i < p.bNoteCnt; ++i)
        p.aSlot[i] = AccNoteSlot{};
    p.bNoteCnt = uint8_t(kept);
}

void acc_AllPartsChordChange(uint32_t chord) noexcept
{
    g_acc.dwCurChord = chord;
    // While stopped there are no notes to move, so the chord is just stored.
    if (!g_acc.state.bPlay) {
        acc_SetChordAll(chord);
        return;
    }
    for (AccPartChannel& p : g_acc.parts)
        if (p.pCtb2)
            acc_PartChordChange(p, chord);
    // A second pass, so the notes resumed here follow the note-offs and glide controls sent for
    // the other parts.
    for (AccPartChannel& p : g_acc.parts) {
        if (!accSounds(p) || !p.bSetupDirty)
            continue;
        if (p.pOutCh->bMidiCh == 8 || p.pOutCh->bMidiCh == 9)
            acc_PartResumeDrums(p);
        else
            acc_PartResume(p);
    }
    // Last, because a glide origin must still sound while the resumed notes start.
    acc_ReleaseGlideNotes();
}

} // namespace tess
