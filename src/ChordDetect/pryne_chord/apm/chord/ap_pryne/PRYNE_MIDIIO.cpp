/*
 * Takes note events into a ring and applies them to the set of held keys. pryne_PutNote writes at
 * wr, and the consume functions read from rd, each with its own stopping point, so a step can
 * choose how far input advances. An all-notes-off is a request flag, carried out when a step next
 * consumes input.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MIDIIO.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {

PryneState& S = pryne_St;
constexpr uint8_t kRing = 64;

void applyEvent(uint8_t ev)
{
    uint8_t note = ev & 0x7F;
    if (ev & 0x80) {
        S.silentBar = 0;
        // The count moves just when a key changes state, so a repeated note on or a stray note off
        // cannot make keyOnNum drift from keyOn.
        if (!pryne_IsKeyOn(S.keyOn, note)) {
            pryne_SetKey(S.keyOn, note);
            ++S.keyOnNum;
        }
    } else if (pryne_IsKeyOn(S.keyOn, note)) {
        pryne_ClearKey(S.keyOn, note);
        --S.keyOnNum;
    }
}

}  // namespace

void pryne_PutNote(uint8_t note, uint8_t on)
{
    if (note == 0xFF) {
        S.allOffReq = 1;
        return;
    }
    note &= 0x7F;
    uint8_t next = static_cast<uint8_t>((S.wr + 1) % kRing);
    // One slot stays free so that rd == wr can mean empty; 63 events fit.
    if (next == S.rd)
        return;   // full: the event is dropped
    S.midiIn[S.wr % kRing] = on ? static_cast<uint8_t>(note | 0x80) : note;
    S.wr = next;
    if (on)
        pryne_CountNoteOn(note);
}

bool pryne_RingEmpty()
{
    return S.rd == S.wr;
}

bool pryne_RingHasNoteOn()
{
    for (uint8_t p = S.rd; p != S.wr; p = static_cast<uint8_t>((p + 1) % kRing))
        if (S.midiIn[p] & 0x80)
            return true;
    return false;
}

bool pryne_DoAllNotesOff()
{
    if (!S.allOffReq)
        return false;
    pryne_ClearKeys(S.keyOn);
    S.keyOnNum = 0;
    // Events still queued are discarded too, including those put in after the request.
    S.rd = S.wr;
    S.allOffReq = 0;
    return true;
}

void pryne_ConsumeAll()
{
    if (pryne_DoAllNotesOff())
        return;
    while (S.rd != S.wr) {
        applyEvent(S.midiIn[S.rd % kRing]);
        S.rd = static_cast<uint8_t>((S.rd + 1) % kRing);
    }
}

void pryne_ConsumeToLastNoteOn()
{
    if (pryne_DoAllNotesOff())
        return;
    // With no note on queued, end stays at rd and nothing is applied.
    uint8_t end = S.rd;   // one past the last note on
    for (uint8_t p = S.rd; p != S.wr; p = static_cast<uint8_t>((p + 1) % kRing))
        if (S.midiIn[p] & 0x80)
            end = static_cast<uint8_t>((p + 1) % kRing);
    while (S.rd != end) {
        applyEvent(S.midiIn[S.rd % kRing]);
        S.rd = static_cast<uint8_t>((S.rd + 1) % kRing);
    }
}

void pryne_ConsumeNoteOffs()
{
    while (S.rd != S.wr && !(S.midiIn[S.rd % kRing] & 0x80)) {
        applyEvent(S.midiIn[S.rd % kRing]);
        S.rd = static_cast<uint8_t>((S.rd + 1) % kRing);
    }
}

void pryne_FindLowestThree()
{
    S.slot[0] = S.slot[1] = S.slot[2] = kNoNote;
    int found = 0;
    // Stopping at keyOnNum saves scanning the upper keys when fewer than three are held.
    for (int k = 0; k < 128 && found < 3 && found < S.keyOnNum; ++k)
        if (pryne_IsKeyOn(S.keyOn, static_cast<uint8_t>(k)))
            S.slot[found++] = static_cast<uint8_t>(k);
}
