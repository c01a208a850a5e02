#pragma once
// The player controller's reads over the main window's view-models: bar and
// beat texts from the position converter, section starts from the section
// view-model and the playing section from the section play state (read by
// property name "playSectionNo").
#include <QPointer>

#include "viewmodels/PlayerController.h"

namespace tess {

class PositionConverter;
class SectionViewModel;

class PlayerViewModels : public PlayerViews {
public:
    PlayerViewModels(PositionConverter* converter, SectionViewModel* sections, QObject* sectionPlayInfo)
        : m_converter(converter), m_sections(sections), m_playInfo(sectionPlayInfo)
    {
    }

    QString timeToBarBeatText(uint32_t tick) const override;
    int sectionStartTime(int kind) const override;
    int playSectionNo() const override;

private:
    PositionConverter* m_converter;
    SectionViewModel* m_sections;
    QPointer<QObject> m_playInfo;
};

} // namespace tess
