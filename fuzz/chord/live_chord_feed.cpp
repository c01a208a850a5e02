// Feeds arbitrary MIDI input to the live chord facade: note-ons and -offs of
// any byte value, queued notes, windows and clearing. Nothing may crash, and
// the reported root and bass stay pitch classes.
#include "ChordDetect/Ctv0chdFacade.h"

#include <cstddef>
#include <cstdint>

namespace {

class CheckingCallback : public ChordDetectExport::CchdCallbackIF {
public:
    void onChord(char root, char /*type*/, char bassRoot, char /*bassType*/) override
    {
        if (static_cast<unsigned char>(root) > 11 || static_cast<unsigned char>(bassRoot) > 11)
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingCallback cb;
    ChordDetectExport::Ctv0chdFacade facade(&cb);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        const char note = static_cast<char>(next());
        const char velocity = static_cast<char>(next());
        const int32_t time = static_cast<int32_t>(static_cast<int8_t>(next())) * 97;
        switch (op % 8) {
        case 0:
        case 1:
            facade.receiveNoteOn(time, note, velocity);
            break;
        case 2:
            facade.receiveNoteOff(time, note);
            break;
        case 3:
            facade.receiveNoteOnQueue(time, note, velocity);
            break;
        case 4:
            facade.receiveNoteOffQueue(time, note);
            break;
        case 5:
            facade.playAction(time, static_cast<int32_t>(static_cast<int8_t>(velocity)) * 97);
            break;
        case 6:
            facade.startAction(time);
            break;
        default:
            facade.stopAction(time);
            break;
        }
    }
    facade.stopAction(0);
    return 0;
}
