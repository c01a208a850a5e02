// Incoming MIDI from an instrument through the accessor's readers: the
// classification, the engine's byte form, the instrument-control and tempo
// parsers. Also as a short message from the first bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/sequencer/CMidiAccessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CMioAccessor& acc = *tess::CMidiAccessor::instance().impl();
    const auto length = static_cast<int32_t>(size > 65536 ? 65536 : size);
    tess::MidiEvent longEvent(data, length, 0);
    tess::MidiEvent shortEvent(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0, size > 2 ? data[2] : 0, 0);
    for (const tess::MidiEvent* e : {&longEvent, &shortEvent}) {
        uint16_t mask = 0;
        for (int32_t mode = 0; mode < 3; ++mode)
            tess::discard(acc.classifyMessage(e, &mask, mode), "fuzz");
        std::vector<uint8_t> bytes;
        tess::discard(acc.getMessageBytes(e, bytes), "fuzz");
        int32_t kind = 0, number = 0, value = 0;
        uint64_t value64 = 0;
        static_cast<void>(acc.parseInstrumentControl(e, &kind, &number, &value, &value64));
        uint32_t tempo = 0;
        static_cast<void>(acc.parseTempoMessage(e, &tempo));
        int32_t section = 0;
        tess::discard(acc.getSectionControl(e, &section), "fuzz");
    }
    return 0;
}
