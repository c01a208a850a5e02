// Builds a song setup from arbitrary XG parameter changes and a channel
// conversion from arbitrary bytes, rewrites the changes for the style and
// writes a whole setup measure from the setup. Every byte that reaches a
// written message must be a MIDI data byte.
// Input: 16 part bytes, 16 insertion-target bytes, 1 unique-block mask byte,
// then messages: length, then that many bytes after the XG header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSetupData.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

namespace {

// Channel conversion read straight from input bytes, handed to the rewriters directly and to the
// mixer-based writers through getChConv.
struct Conv {
    std::array<uint8_t, 16> parts{};
    std::array<uint8_t, 16> targets{};
    uint8_t uniqueMask = 0;

    // Modulo 18 folds a byte into 0 to 17: below 16 is a part, 16 is no assignment, and 17 is
    // assigned but not unique, true here and false in getUniquePartAssgn. Byte 34 gives 16, byte
    // 35 gives 17.
    bool hasPartAssgn(uint32_t ch) const { return ch < 16 && parts[ch] % 18 != 16; }
    bool getUniquePartAssgn(uint32_t ch, uint8_t& part) const
    {
        // Set before the tests, so a refused channel still leaves a defined value outside 0 to 15.
        part = 16;
        if (ch >= 16 || parts[ch] % 18 >= 16)
            return false;
        part = parts[ch] % 18;
        return true;
    }
    // The byte is passed on unreduced, so callers also meet targets far above 15; 255 marks a
    // source out of range but can come from the input too.
    uint8_t getInsTarget(uint32_t source) const { return source < 16 ? targets[source] : 255; }
    uint8_t getInsByCh(uint32_t source) const { return getInsTarget(source); }
    // Targets 3 and 11 share bit 3; the modulo keeps the shift below 8 even for target 255.
    bool isInsPartUniquelyAssigned(uint32_t target) const { return (uniqueMask >> (target % 8)) & 1u; }
};

struct Mixer {
    tess::CSetupData setup{true};
    Conv conv;
    const tess::CSetupData& getSetup() const { return setup; }
    const Conv& getChConv() const { return conv; }
    tess::CSetupData& buildSmfSetup(tess::CSetupData& out) const { return out.copyFrom(setup); }
    tess::CSetupData& buildSectionSetup(tess::CSetupData& out, const tess::CSetupData& base, uint32_t) const
    {
        return out.copyFrom(base);
    }
    bool getSmfOverride(uint32_t, uint8_t, uint8_t cc, bool, uint8_t& kind, uint32_t& value) const
    {
        // Only the controller number decides: 7 gives kind 3 and value 0x07070707, while 8 gives
        // kind 0, which reports no override although value is still written.
        kind = uint8_t(cc % 4);
        value = uint32_t(cc) * 0x01010101u; // values past 7F on purpose
        return kind != 0;
    }
    bool getEventOverride(uint32_t, uint8_t part, uint8_t, uint8_t cc, bool, uint8_t& kind, uint32_t& value) const
    {
        return getSmfOverride(part, 0xB0, cc, true, kind, value);
    }
};

void checkTrack(const tess::CTrk& track)
{
    for (const tess::CEvnt* e : track.getEvents()) {
        if (e->status() < 0xF0) {
            if (e->data1() > 0x7F || e->data2() > 0x7F || e->channel() > 15)
                std::abort();
            continue;
        }
        const uint32_t n = e->dataLength();
        // Written as i + 1 < n because n is unsigned and n - 1 would wrap for an empty message.
        // The last byte is skipped since a complete SysEx ends in F7, itself past 7F.
        for (uint32_t i = 1; i + 1 < n; ++i)
            if (e->dataPtr()[i] > 0x7F)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 33)
        return 0;
    Mixer mixer;
    for (size_t i = 0; i < 16; ++i) {
        mixer.conv.parts[i] = data[i];
        mixer.conv.targets[i] = data[16 + i];
    }
    mixer.conv.uniqueMask = data[32];
    size_t pos = 33;
    tess::CTrk songTrack;
    while (pos < size) {
        // The length byte is capped by what follows it: with size 40, pos 33 and a byte of 200, 6
        // bytes are taken and pos ends at 40. A zero length still advances by one, so the loop
        // ends.
        const size_t length = data[pos] < size - pos - 1 ? data[pos] : size - pos - 1;
        ++pos;
        std::vector<uint8_t> msg = {tess::CEvntAccessor::kXgManufacturerId, 0x10, 0x4C};
        msg.insert(msg.end(), data + pos, data + pos + length);
        msg.push_back(0xF7);
        pos += length;
        discard(tess::CSmfUtil::addSysExEvent(msg.data(), uint32_t(msg.size()), 0, &songTrack, &mixer.setup), "fuzz");
    }
    // The song's own bytes may be anything; a rewritten part or block never is.
    for (tess::CEvnt* e : songTrack.getEvents()) {
        uint8_t changed = 0;
        uint8_t keep = 0;
        discard(tess::CSmfUtil::remapXgPartSysEx(mixer.conv, e, changed), "fuzz");
        if (!changed)
            discard(tess::CSmfUtil::convertXgEffectSysEx(mixer.conv, e, keep), "fuzz");
        // A message can be as short as the header and F7, so index 4 is read only after one of the
        // flags reports a rewrite.
        if ((changed || keep) && e->dataPtr()[4] > 0x7F)
            std::abort();
    }

    tess::CTrk track;
    tess::CSetupData out(true);
    const tess::CSetupData defaults(true);
    // Only 255 ticks remain above this start; advancing by 0x100 would wrap to 0, which the
    // comparison after the last writer catches.
    uint32_t cursor = 0xFFFFFF00u; // near the top: the cursor must not wrap
    discard(tess::CSmfUtil::addXgSystemOn(cursor, &track, out), "fuzz");
    for (uint8_t ch = 0; ch < 17; ++ch)
        discard(tess::CSmfUtil::addVoiceSelectEvents(true, 20, defaults, mixer.setup, ch, 1, uint8_t(ch % 17), mixer,
                                             &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgVariationParams(1, mixer, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgInsertionParams(1, mixer, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgReverbParams(mixer.setup, 1, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgChorusParams(mixer.setup, 1, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgMultiPartParams(1, mixer, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addXgDrumSetupParams(mixer.setup, 1, &track, out, cursor), "fuzz");
    // The first four passes already cover all four pairs of the alternating arguments; the last
    // one uses channel 16, one past the MIDI range.
    for (uint8_t ch = 0; ch < 17; ++ch)
        discard(tess::CSmfUtil::addChannelSetupEvents(true, ch % 2 ? 20 : 3, defaults, mixer.setup, ch, 1,
                                              uint8_t(ch % 17), ch % 3 ? 20 : 5, mixer, &track, out, cursor), "fuzz");
    const tess::CSetupData reference(true);
    discard(tess::CSmfUtil::addChangedXgVariationParams(reference, mixer.setup, 0, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addChangedXgInsertionParams(reference, mixer.setup, 0, &track, out, cursor), "fuzz");
    discard(tess::CSmfUtil::addChangedXgMultiPartParams(reference, mixer.setup, 0, mixer.conv, &track, out, cursor), "fuzz");
    checkTrack(track);
    if (cursor < 0xFFFFFF00u)
        std::abort();
    return 0;
}
