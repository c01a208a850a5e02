/*
 * Passes a facade's note and chord calls on to the shared chord recogniser. The constructor
 * prepares it for fingered mode; note on and note off write to its live list and have it process
 * the input at once; the getters read back root, type and bass. Access goes through the
 * recogniser's own mutex, which is taken anew for each call.
 */
#include "ChordDetect/Ctv0chdFacade.h"

#include "ChordDetect/ChordRecognizer.h"

namespace ChordDetectExport {

namespace {

constexpr int kNoteCount = 128;

uint8_t byteOf(char c)
{
    return static_cast<uint8_t>(static_cast<unsigned char>(c));
}

char charOf(uint8_t b)
{
    return static_cast<char>(b);
}

} // namespace

Ctv0chdFacade::Ctv0chdFacade(CchdCallbackIF* callback) : CchdFacade(callback)
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_prepare(kChordRecognizerFingeredMode);
}

Ctv0chdFacade::Ctv0chdFacade(const Ctv0chdFacade& other) = default;

Ctv0chdFacade& Ctv0chdFacade::operator=(const Ctv0chdFacade& other) = default;

Ctv0chdFacade::~Ctv0chdFacade() = default;

void Ctv0chdFacade::clear_()
{
    // The mutex must not be held here: setNoteOff_ locks it for each note, and a std::mutex may
    // not be locked twice by one thread. Other users can therefore get in between two of the 128
    // releases.
    for (int n = 0; n < kNoteCount; ++n)
        setNoteOff_(charOf(static_cast<uint8_t>(n)));
}

void Ctv0chdFacade::setNoteOn_(char note, char velocity)
{
    // Writing and processing share one lock, so that no other holder of this mutex can slip input
    // in between.
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_writeInput(kChordRecognizerLiveList, byteOf(note), byteOf(velocity));
    ChordRecognizer_processInput();
}

void Ctv0chdFacade::setNoteOff_(char note)
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_writeInput(kChordRecognizerLiveList, byteOf(note), 0);
    ChordRecognizer_processInput();
}

char Ctv0chdFacade::getChordRoot_() const
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return charOf(ChordRecognizer_chordRoot());
}

char Ctv0chdFacade::getChordType_() const
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return charOf(ChordRecognizer_chordType());
}

char Ctv0chdFacade::getBassRoot_() const
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return charOf(ChordRecognizer_bassRoot());
}

char Ctv0chdFacade::getBassType_() const
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return charOf(ChordRecognizer_bassType());
}

tChordReport Ctv0chdFacade::readChord_() const
{
    // One lock for all four: the recogniser is shared, and another user may
    // change it between two separate readings.
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return {charOf(ChordRecognizer_chordRoot()), charOf(ChordRecognizer_chordType()),
            charOf(ChordRecognizer_bassRoot()), charOf(ChordRecognizer_bassType())};
}

} // namespace ChordDetectExport
