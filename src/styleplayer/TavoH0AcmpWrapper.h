#pragma once
// The only door into the style playback engine: one process-wide wrapper
// whose one mutex serialises every engine call. The engine's host hooks run
// inside these calls with the mutex held; a hook must not call back here.
#include <cstdint>
#include <mutex>

namespace tess {

class TavoH0AcmpWrapper {
public:
    virtual ~TavoH0AcmpWrapper() = default;

    uint32_t process();
    uint32_t playStart();
    uint32_t inputMidi(const uint8_t* message, uint32_t length);
    void setChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType);
    void playStop(int32_t position);
    void reserveSection(uint32_t request, uint32_t immediate);
    void allNotesOff(uint8_t midiChannel);
    void reset();
    void prepareLoad();
    void initialize();
    void invalidateChannelSetup();
    uint16_t getTempo();
    uint16_t getResolution();
    int32_t getSectionLength(uint32_t sectionKind);
    int32_t loadStyle(const uint8_t* data, uint32_t size, uint8_t option1, uint8_t option2, uint8_t sectionKind);
    // Loads a style file as the audition does, into an area of its own, and
    // leaves the style in play as it was: 0 when it loads and every section
    // it has is at least a bar long, else the loader's -1 (no room) or -2
    // (malformed), or kCheckEmptySection.
    static constexpr int32_t kCheckEmptySection = -3;
    int32_t checkStyle(const uint8_t* data, uint32_t size);

    // The engine section code of a section kind 0-19 (others: Main A).
    static uint8_t codeOfKind(uint32_t kind) noexcept;

private:
    std::mutex m_lock;
};

// The process-wide wrapper.
TavoH0AcmpWrapper& acmpWrapper();

} // namespace tess
