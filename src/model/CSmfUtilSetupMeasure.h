#pragma once
// Writers of a style's setup measure and of the setup changes at a section
// change: XG System On, voice selection, channel controllers, RPN/NRPN and
// pitch bend, and the XG effect, insertion, multi-part and drum blocks. Each
// writes at `cursor` and moves it by `step` after every message (or message
// group); `out` follows what has been written. Only differences from the
// state the instrument already holds are written.
//
// The writers that take the mixer manager or the channel conversion are
// templates over them (mixerMngr and chConv in the program, small doubles in
// tests): the manager is asked for its song setup, its channel conversion,
// its edited setups and its override queries only.
#include "model/CSetupData.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>

namespace tess {

class CTrk;

struct CSmfUtilSetupMeasure {
    static constexpr uint32_t kWholeSong = 20; // section kind: no section
    static constexpr uint8_t kNoPart = 16;

    static Result addXgSystemOn(uint32_t time, CTrk* track, CSetupData& out);
    static Result addXgParam(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data, uint32_t time, CTrk* track,
                             CSetupData& out);
    static Result addXgParam2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data1, uint8_t data2, uint32_t time,
                              CTrk* track, CSetupData& out);

    // Bank select MSB at the cursor, LSB one step later, program change two
    // steps later; `out` records the song's voice, never an override.
    template <class Mixer>
    static Result addVoiceSelectEvents(bool useOverride, uint32_t secKind, const CSetupData& base,
                                       const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                       Mixer& mixer, CTrk* track, CSetupData& out, uint32_t& cursor);
    // Controllers, RPN, NRPN and pitch bend of one channel that differ from
    // the base or from the setup of the section written before.
    template <class Mixer>
    static Result addChannelSetupEvents(bool useOverride, uint32_t secKind, const CSetupData& base,
                                        const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                        uint32_t prevSecKind, Mixer& mixer, CTrk* track, CSetupData& out,
                                        uint32_t& cursor);

    // Every set parameter of the source's block.
    static Result addXgReverbParams(const CSetupData& source, uint32_t step, CTrk* track, CSetupData& out,
                                    uint32_t& cursor);
    static Result addXgChorusParams(const CSetupData& source, uint32_t step, CTrk* track, CSetupData& out,
                                    uint32_t& cursor);
    static Result addXgDrumSetupParams(const CSetupData& source, uint32_t step, CTrk* track, CSetupData& out,
                                       uint32_t& cursor);
    // The song setup's blocks with part and block numbers carried over into
    // the style through the channel conversion.
    template <class Mixer>
    static Result addXgVariationParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out, uint32_t& cursor);
    template <class Mixer>
    static Result addXgInsertionParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out, uint32_t& cursor);
    template <class Mixer>
    static Result addXgMultiPartParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out, uint32_t& cursor);

    // Changed-only writers for section changes: the song's own part and block
    // numbers, for a later rewrite (remapXgPartSysEx, convertXgEffectSysEx).
    static Result addChangedXgVariationParams(const CSetupData& reference, const CSetupData& target, uint32_t step,
                                              CTrk* track, CSetupData& out, uint32_t& cursor);
    static Result addChangedXgInsertionParams(const CSetupData& reference, const CSetupData& target, uint32_t step,
                                              CTrk* track, CSetupData& out, uint32_t& cursor);
    static Result addChangedXgChorusParams(const CSetupData& reference, const CSetupData& target, uint32_t step,
                                           CTrk* track, CSetupData& out, uint32_t& cursor)
    {
        return addChangedXgInsertionParams(reference, target, step, track, out, cursor);
    }
    template <class Conv>
    static Result addChangedXgMultiPartParams(const CSetupData& reference, const CSetupData& target, uint32_t step,
                                              const Conv& conv, CTrk* track, CSetupData& out, uint32_t& cursor);

    // The seam to the mixer manager: its song setup and channel conversion.
    template <class Mixer>
    static const CSetupData& songSetupOf(Mixer& mixer) { return mixer.getSetup(); }
    template <class Mixer>
    static const auto& chConvOf(Mixer& mixer) { return mixer.getChConv(); }

private:
    // A byte that may go into a MIDI message (unset 255 and damaged values
    // above 7F may not).
    static bool isData(uint8_t v) { return v < 0x80; }
    static void advance(uint32_t& cursor, uint32_t step);
    // The channel's unique style part below 16, or false.
    template <class Conv>
    static bool uniquePart(const Conv& conv, uint8_t ch, uint8_t& part);

    // One-byte / two-byte XG parameter change: the event writer's code.
    static Result putXg(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v, uint32_t time, CTrk* track, CSetupData& out);
    static Result putXg2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2, uint32_t time, CTrk* track,
                         CSetupData& out);
    static Result putChannel(uint8_t status, uint8_t ch, uint8_t d1, uint8_t d2, uint32_t time, CTrk* track);
    static void recordVoice(CSetupData& out, uint8_t ch, const tVoice& v);
    static void recordPitchBend(CSetupData& out, uint8_t ch, uint16_t value);
    // Writes source parameters hh mm ll for each ll in [from, to] that is set
    // (one byte each, or `pairs` of two bytes where both are set and, with a
    // reference, changed); failures nest8 with `code`.
    static Result putRange(const CSetupData& source, const CSetupData* reference, uint8_t hh, uint8_t mm,
                           uint8_t from, uint8_t to, bool pairs, uint32_t code, uint32_t step, CTrk* track,
                           CSetupData& out, uint32_t& cursor);
    static Result putRangeAs(const CSetupData& source, const CSetupData* reference, uint8_t hh, uint8_t mm,
                             uint8_t destMm, uint8_t from, uint8_t to, bool pairs, uint32_t code, uint32_t step,
                             CTrk* track, CSetupData& out, uint32_t& cursor);
    // Reverb or chorus: the two-byte type at 02 01 `typeLl` where set, then
    // the three parameter runs [from, to] with codes 12, 13 and 14.
    static Result putXgEffect(const CSetupData& source, uint8_t typeLl,
                              const std::array<std::array<uint8_t, 2>, 3>& runs, uint32_t step, CTrk* track,
                              CSetupData& out, uint32_t& cursor);
};

} // namespace tess

#include "model/CSmfUtilSetupMeasureT.h"
