#pragma once
// What the transport and mixer view-model needs of the main window: the
// enable flags of the eight style parts and sixteen song channels (the engine
// hook reads the part flags), the style player's stop and reset, the live
// volume forwarding and the developer part button.
#include <array>

namespace tess {

struct PlayerEnableState {
    std::array<bool, 8> stylePartEnabled{true, true, true, true, true, true, true, true};
    std::array<bool, 8> stylePartEnabledSaved{true, true, true, true, true, true, true, true};
    bool styleSolo = false;
    std::array<bool, 16> sequenceChEnabled = allOn();
    std::array<bool, 16> sequenceChEnabledSaved = allOn();
    bool sequenceSolo = false;

private:
    static constexpr std::array<bool, 16> allOn()
    {
        std::array<bool, 16> a{};
        a.fill(true);
        return a;
    }
};

class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    virtual PlayerEnableState& enableState() = 0;
    // Ends the audition and forgets the style position.
    virtual void resetStylePlay() = 0;
    // Ends the audition.
    virtual void stopStylePlay() = 0;
    // Sends one mixer value of a style part (0-7) to the playing style:
    // kind 1 is the volume.
    virtual void slotEditFromStyleMixerToStylePlay(char part, char kind, char value1, char value2, char value3) = 0;
    // Shows a style part's enable state on the developer button (the flag is
    // already set).
    virtual void setPartEnableButton(int part, bool on) = 0;
};

} // namespace tess
