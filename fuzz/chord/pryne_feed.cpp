// Feeds arbitrary bytes to the chord recogniser as note-on/off, all-notes-off
// and process calls: nothing may crash, read out of bounds or hang.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pryne_Reset();
    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        switch (op >> 6) {
        case 0:   // note on, any note number including 128..255
        case 1: {
            const uint8_t note = i < size ? data[i++] : op;
            pryne_PutNote(note, op & 1);
            break;
        }
        case 2:   // process: beat, up-beat, timing (timing may be out of range)
            pryne_Process(static_cast<uint8_t>(op & 7), static_cast<uint8_t>((op >> 3) & 1),
                          static_cast<uint8_t>((op >> 4) & 3));
            break;
        default: {   // a whole eighth note in order, then read the chord
            const uint8_t beat = static_cast<uint8_t>(op & 3), up = static_cast<uint8_t>((op >> 2) & 1);
            pryne_Process(beat, up, 0);
            pryne_Process(beat, up, 1);
            pryne_Process(beat, up, 2);
            uint8_t r = 0, t = 0, b = 0;
            pryne_GetChord(&r, &t, &b);
            if (r > 11 || b > 11)
                __builtin_trap();
            break;
        }
        }
    }
    return 0;
}
