/*
 * Builds MIDI events and hands them over to a track. The named writers check and encode their
 * values, then go through addMetaEvent, addSysExEvent or addChannelEvent, which do the creating,
 * filling and inserting. An event belongs to a unique_ptr until the track has accepted it, so a
 * failure before that point frees it and adds nothing. Result codes record the failing step, and
 * each outer writer nests the inner code under its own step number.
 */
#include "model/CSmfUtilEventWriters.h"

#include "document/CodeMaps.h"
#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSetupData.h"
#include "model/CSmfUtilSetupApply.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"
#include "model/NameTables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>

namespace tess {

namespace {

// A tempo is three bytes of microseconds per quarter note.
constexpr uint32_t kMaxTempo = 0xFFFFFF;
// Time-signature metronome fields: MIDI clocks per click (a quarter) and
// notated 32nd notes per quarter.
constexpr uint8_t kClocksPerClick = 0x18;
constexpr uint8_t kThirtySecondsPerQuarter = 0x08;

// Sharps (+) and flats (-) by tonic pitch class: black-key majors and the
// minors D# and A# take flats.
constexpr std::array<int8_t, 12> kMajorAccidentals = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};
// Each entry equals the major key three semitones higher, its relative major: A minor at 9 matches
// C major at 0, and C minor at 0 matches Eb major at 3 with -3.
constexpr std::array<int8_t, 12> kMinorAccidentals = {-3, 4, -1, -6, 1, -4, 3, -2, 5, 0, -5, 2};

// Running out of memory gives an empty pointer instead of an exception, so each caller tests it
// and returns a code.
std::unique_ptr<CEvnt> makeEvent()
{
    return std::unique_ptr<CEvnt>(new (std::nothrow) CEvnt);
}

// Shared by the three text writers. The length travels separately, so the text needs no
// terminating zero.
Result addTextMeta(uint8_t type, std::string_view text, uint32_t time, CTrk* track, CSetupData* setup)
{
    // A text longer than 32 bits can count is cut to a length that
    // addMetaEvent then refuses, so nothing is written.
    const uint32_t length = text.size() > CSmfUtilEventWriters::kMaxDataLength
        ? CSmfUtilEventWriters::kMaxDataLength + 1
        : static_cast<uint32_t>(text.size());
    const Result r = CSmfUtilEventWriters::addMetaEvent(
        type, reinterpret_cast<const uint8_t*>(text.data()), length, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

} // namespace

Result CSmfUtilEventWriters::addMetaEvent(uint8_t metaType, const uint8_t* data, uint32_t length,
                                          uint32_t time, CTrk* track, CSetupData* setup)
{
    if (!track)
        return fail(1);
    auto event = makeEvent();
    if (!event)
        return fail(2);
    Result r = event->setStatus(midi::kMeta);
    if (failed(r))
        return nest(r, 3);
    r = event->setMetaType(metaType);
    if (failed(r))
        return nest(r, 4);
    // Uses the same step number as a failing setData, so both read as a data error. The inner 1
    // nested under 5 gives 0x80000015.
    if (length > kMaxDataLength)
        return nest(fail(1), 5);
    r = event->setData(data, length);
    if (failed(r))
        return nest(r, 5);
    r = event->setTime(time);
    if (failed(r))
        return nest(r, 6);
    // The plain pointer is kept because release() empties the unique_ptr, while the setup step
    // still needs the event.
    CEvnt* written = event.get();
    // The time has to be set before this call, since the track places the event by it.
    r = track->insertEvent(written);
    if (failed(r))
        return nest(r, 7);
    event.release(); // the track owns it now
    if (setup) {
        // Runs after the event has joined the track, so a failure here does not take it out again.
        // A caller that simply retries would write the event twice.
        r = CSmfUtilSetupApply::applyEventToSetup(written, *setup);
        if (failed(r))
            return nest(r, 8);
    }
    return kOk;
}

Result CSmfUtilEventWriters::addSysExEvent(const uint8_t* data, uint32_t length, uint32_t time, CTrk* track,
                                           CSetupData* setup)
{
    auto event = makeEvent();
    if (!event)
        return fail(1);
    Result r = event->setStatus(midi::kSysEx);
    if (failed(r))
        return nest(r, 2);
    if (length > kMaxDataLength)
        return nest(fail(1), 3);
    // Only the closing F7 may have its top bit set: any other such byte would
    // end the message early on a receiving instrument.
    const auto isDataByte = [](uint8_t b) { return b <= midi::kDataMask; };
    // Checks all bytes but the last: for a five-byte message that is the first four. The length >
    // 1 test also keeps length - 1 from wrapping around at 0. A bad byte gives a plain code 3,
    // while the length and setData failures give a nested one.
    if (data != nullptr && length > 1 && !std::all_of(data, data + length - 1, isDataByte))
        return fail(3);
    r = event->setData(data, length);
    if (failed(r))
        return nest(r, 3);
    r = event->setTime(time);
    if (failed(r))
        return nest(r, 4);
    // The track is tested only now, so with both bad data and no track the caller gets the data
    // error.
    if (!track)
        return fail(5);
    CEvnt* written = event.get();
    r = track->insertEvent(written);
    if (failed(r))
        return nest(r, 5);
    event.release();
    if (setup) {
        r = CSmfUtilSetupApply::applyEventToSetup(written, *setup);
        if (failed(r))
            return nest(r, 6);
    }
    return kOk;
}

// Takes no setup, so channel events written here are not applied to one. The channel is passed
// apart from the status, and the two are checked separately.
Result CSmfUtilEventWriters::addChannelEvent(uint8_t status, uint8_t ch, uint8_t data1, uint8_t data2,
                                             uint32_t time, CTrk* track)
{
    auto event = makeEvent();
    if (!event)
        return fail(1);
    // A file can carry only a channel-message kind with its channel in the
    // low nibble and 7-bit data; anything else would corrupt the written file.
    if (status < midi::kStatusBit || status >= midi::kSystem || (status & midi::kChannelMask) != 0)
        return fail(2);
    Result r = event->setStatus(status);
    if (failed(r))
        return nest(r, 2);
    if (ch > midi::kChannelMask)
        return fail(3);
    r = event->setChannel(ch);
    if (failed(r))
        return nest(r, 3);
    // Both bytes are checked for every kind, even those that use one, such as program change, so
    // an unused data2 must also be 0 to 127.
    if (data1 > midi::kDataMask || data2 > midi::kDataMask)
        return fail(4);
    r = event->setDataBytes(data1, data2, 0, 0);
    if (failed(r))
        return nest(r, 4);
    r = event->setTime(time);
    if (failed(r))
        return nest(r, 5);
    if (!track)
        return fail(6);
    r = track->insertEvent(event.get());
    if (failed(r))
        return nest(r, 6);
    event.release();
    return kOk;
}

Result CSmfUtilEventWriters::addNoteOn(uint8_t note, uint8_t velocity, uint8_t ch, uint32_t time, CTrk* track)
{
    // The order changes here: note and velocity come first in the signature but follow the channel
    // in the call. All of them are uint8_t, so the compiler would not notice a swap. Velocity 0 is
    // passed on as it is, though MIDI reads such a note-on as a note-off.
    const Result r = addChannelEvent(midi::kNoteOn, ch, note, velocity, time, track);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilEventWriters::addNoteOff(uint8_t note, uint8_t velocity, uint8_t ch, uint32_t time, CTrk* track)
{
    const Result r = addChannelEvent(midi::kNoteOff, ch, note, velocity, time, track);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilEventWriters::addSectionControl(uint32_t time, CTrk* track, std::string_view sectionName)
{
    const int kind = findName(kSecKindNames, sectionName);
    if (kind < 0)
        return fail(2);
    // The name's position in the table is the section kind, and the grid code derived from it
    // travels as the controller value. It must stay within 7 bits or addChannelEvent refuses it.
    const uint8_t grid = secKindToGrid(static_cast<uint32_t>(kind));
    const Result r = addChannelEvent(midi::kControlChange, 0, midi::kCcSectionControl, grid, time, track);
    // Step number 0x11 does not fit into the four bits that nest makes room for, hence nest8.
    return failed(r) ? nest8(r, 0x11) : kOk;
}

Result CSmfUtilEventWriters::addGmSystemOn(uint32_t time, CTrk* track, CSetupData* setup)
{
    // The opening F0 is not listed because it is the event's status; the data starts right after
    // it and has to include the closing F7.
    static constexpr uint8_t kGmOn[] = {midi::kUniversalNonRealTime, midi::kAllDevices, midi::kSubGeneralMidi,
                                        midi::kGmOn, midi::kSysExEnd};
    const Result r = addSysExEvent(kGmOn, sizeof kGmOn, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilEventWriters::addNoticeMeta(std::string_view text, uint32_t time, CTrk* track, CSetupData* setup)
{
    return addTextMeta(midi::kMetaCopyright, text, time, track, setup);
}

Result CSmfUtilEventWriters::addTrackNameMeta(std::string_view text, uint32_t time, CTrk* track,
                                              CSetupData* setup)
{
    return addTextMeta(midi::kMetaTrackName, text, time, track, setup);
}

Result CSmfUtilEventWriters::addMarkerMeta(std::string_view text, uint32_t time, CTrk* track, CSetupData* setup)
{
    return addTextMeta(midi::kMetaMarker, text, time, track, setup);
}

// The event goes where its time puts it and is not moved to the end. The caller should pass a time
// no earlier than the last event and add it last, because a later insertion at the same time would
// land behind it.
Result CSmfUtilEventWriters::addEndOfTrackMeta(uint32_t time, CTrk* track, CSetupData* setup)
{
    const Result r = addMetaEvent(midi::kMetaEndOfTrack, nullptr, 0, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilEventWriters::addTempoMeta(const tTempoInfo& tempo, uint32_t time, CTrk* track,
                                          CSetupData* setup)
{
    // Three bytes hold the tempo: dropping higher bits would write another
    // tempo, and 0 has no meaning.
    if (tempo.tempo == 0 || tempo.tempo > kMaxTempo)
        return fail(2);
    // The highest byte comes first, as the file format wants it: 500000 microseconds, or 120 beats
    // per minute, is 0x07A120 and becomes 07 A1 20.
    const uint8_t data[3] = {static_cast<uint8_t>(tempo.tempo >> 16), static_cast<uint8_t>(tempo.tempo >> 8),
                             static_cast<uint8_t>(tempo.tempo)};
    const Result r = addMetaEvent(midi::kMetaTempo, data, sizeof data, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilEventWriters::addTimeSigMeta(const tTimeSig& timeSig, uint32_t time, CTrk* track,
                                            CSetupData* setup)
{
    if (timeSig.numerator == 0 || timeSig.denominator == 0)
        return fail(2);
    // Base-2 logarithm rounded toward zero: 1 -> 0, 4 -> 2, 8 -> 3, 12 -> 3.
    const auto exponent = static_cast<uint8_t>(std::bit_width(timeSig.denominator) - 1);
    // The file stores the denominator as a power of two, so 6/8 becomes 6, 3, 0x18, 8. A
    // denominator that is no power of two is written as the next lower one, such as 4 for 6.
    const uint8_t data[4] = {timeSig.numerator, exponent, kClocksPerClick, kThirtySecondsPerQuarter};
    const Result r = addMetaEvent(midi::kMetaTimeSignature, data, sizeof data, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

int8_t CSmfUtilEventWriters::keySignatureAccidentals(uint8_t root, uint8_t mode)
{
    // The 0 for bad input looks the same as C major or A minor, so a caller that must tell them
    // apart has to check the ranges first, as addKeySigMeta does.
    if (root > 11 || mode > 1)
        return 0;
    return mode == 0 ? kMajorAccidentals[root] : kMinorAccidentals[root];
}

Result CSmfUtilEventWriters::addKeySigMeta(const tKeyInfo& key, uint32_t time, CTrk* track, CSetupData* setup)
{
    // The mode is checked first because the code for a bad root depends on it.
    if (key.mode > 1)
        return fail(3);
    if (key.key > 11)
        return fail(key.mode == 0 ? 1 : 2);
    // The cast keeps the two's-complement pattern of a negative count, so Eb major with -3 is
    // written as FD 00.
    const uint8_t data[2] = {static_cast<uint8_t>(keySignatureAccidentals(key.key, key.mode)), key.mode};
    const Result r = addMetaEvent(midi::kMetaKeySignature, data, sizeof data, time, track, setup);
    return failed(r) ? nest(r, 4) : kOk;
}

Result CSmfUtilEventWriters::addChordMeta(const tChordInfo& chord, uint32_t time, CTrk* track, CSetupData* setup)
{
    // Three identifying bytes come first, then the four chord fields unchanged. No range is
    // checked, so an unset field is stored as its code 127.
    const uint8_t data[7] = {CEvntAccessor::kMakerManufacturerId,
                             CEvntAccessor::kChordMetaId,
                             CEvntAccessor::kChordMetaVersion,
                             chord.root,
                             chord.type,
                             chord.bassRoot,
                             chord.bassType};
    const Result r = addMetaEvent(midi::kMetaSequencerSpecific, data, sizeof data, time, track, setup);
    return failed(r) ? nest(r, 1) : kOk;
}

} // namespace tess
