#pragma once
// The one way newly made events enter a track: each writer makes an event,
// fills it, inserts it in time order (after the events already there at its
// time) and, for meta and system-exclusive events, applies it to the given
// setup so that a setup measure under construction stays in step with it.
// A null setup is allowed: the event is then only written.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <string_view>

namespace tess {

class CSetupData;
class CTrk;

struct CSmfUtilEventWriters {
    // The longest data a Standard MIDI File can carry in one event.
    static constexpr uint32_t kMaxDataLength = 0x0FFFFFFF;

    // Failures: no track 0x80000001; no memory 0x80000002; data not storable
    // or longer than kMaxDataLength (e << 4) | 0x80000005; applying to the
    // setup (e << 4) | 0x80000008, the event then stays in the track.
    static Result addMetaEvent(uint8_t metaType, const uint8_t* data, uint32_t length, uint32_t time,
                               CTrk* track, CSetupData* setup);
    // `data` is everything after F0, ending with F7. No memory 0x80000001;
    // a byte above 7F before the last one 0x80000003; data (e << 4) |
    // 0x80000003; no track 0x80000005; applying to the setup (e << 4) |
    // 0x80000006 (the event stays).
    static Result addSysExEvent(const uint8_t* data, uint32_t length, uint32_t time, CTrk* track,
                                CSetupData* setup);
    // `status` is a channel-message kind 80..E0 with a clear channel nibble.
    // No memory 0x80000001; bad status 0x80000002; channel above 15
    // 0x80000003; a data byte above 7F 0x80000004; no track 0x80000006.
    static Result addChannelEvent(uint8_t status, uint8_t ch, uint8_t data1, uint8_t data2, uint32_t time,
                                  CTrk* track);
    static Result addNoteOn(uint8_t note, uint8_t velocity, uint8_t ch, uint32_t time, CTrk* track);
    static Result addNoteOff(uint8_t note, uint8_t velocity, uint8_t ch, uint32_t time, CTrk* track);
    // Control change 3 on channel 0 with the section's grid code; a name
    // outside the section-kind table gives 0x80000002 and writes nothing.
    static Result addSectionControl(uint32_t time, CTrk* track, std::string_view sectionName);
    static Result addGmSystemOn(uint32_t time, CTrk* track, CSetupData* setup);

    static Result addNoticeMeta(std::string_view text, uint32_t time, CTrk* track, CSetupData* setup);
    static Result addTrackNameMeta(std::string_view text, uint32_t time, CTrk* track, CSetupData* setup);
    static Result addMarkerMeta(std::string_view text, uint32_t time, CTrk* track, CSetupData* setup);
    static Result addEndOfTrackMeta(uint32_t time, CTrk* track, CSetupData* setup);
    // A tempo of 0 or one that needs more than 24 bits gives 0x80000002 and
    // writes nothing.
    static Result addTempoMeta(const tTempoInfo& tempo, uint32_t time, CTrk* track, CSetupData* setup);
    // A numerator or denominator of 0 gives 0x80000002 and writes nothing.
    static Result addTimeSigMeta(const tTimeSig& timeSig, uint32_t time, CTrk* track, CSetupData* setup);
    // Mode other than 0/1 0x80000003; root above 11: major 0x80000001,
    // minor 0x80000002 (nothing written).
    static Result addKeySigMeta(const tKeyInfo& key, uint32_t time, CTrk* track, CSetupData* setup);
    static Result addChordMeta(const tChordInfo& chord, uint32_t time, CTrk* track, CSetupData* setup);

    // Sharps (positive) or flats (negative) of a key; root 0..11, mode 0/1.
    static int8_t keySignatureAccidentals(uint8_t root, uint8_t mode);
};

} // namespace tess
