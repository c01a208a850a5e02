#pragma once
// What the player controller reads of the window's view-models: bar and beat
// texts, section start times and the section the audition plays.
#include "viewmodels/PlayerController.h"

namespace tess {

class PositionConverter;
class SectionPlayInfo;
class VelbrookCore;

class MainWindowViews : public PlayerViews {
public:
    MainWindowViews(VelbrookCore* core, PositionConverter* converter, SectionPlayInfo* playInfo)
        : m_core(core), m_converter(converter), m_playInfo(playInfo)
    {
    }

    QString timeToBarBeatText(uint32_t tick) const override;
    int sectionStartTime(int kind) const override;
    int playSectionNo() const override;

private:
    VelbrookCore* m_core;           // not owned
    PositionConverter* m_converter; // not owned
    SectionPlayInfo* m_playInfo;    // not owned
};

} // namespace tess
