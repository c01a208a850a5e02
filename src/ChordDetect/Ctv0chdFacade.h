#pragma once
// The live chord facade over the fingered-chord recogniser. The recogniser
// has one state per process, so only one working instance makes sense; its
// entries are serialised on the recogniser's own lock as well.
#include "ChordDetect/CchdFacade.h"

namespace ChordDetectExport {

class Ctv0chdFacade : public CchdFacade {
public:
    // Empties the recogniser's held notes and sets its fingering mode.
    explicit Ctv0chdFacade(CchdCallbackIF* callback);
    Ctv0chdFacade(const Ctv0chdFacade& other);
    Ctv0chdFacade& operator=(const Ctv0chdFacade& other);
    ~Ctv0chdFacade() override;

protected:
    void clear_() override;
    void setNoteOn_(char note, char velocity) override;
    void setNoteOff_(char note) override;
    char getChordRoot_() const override;
    char getChordType_() const override;
    char getBassRoot_() const override;
    char getBassType_() const override;
    tChordReport readChord_() const override;
};

} // namespace ChordDetectExport
