#pragma once
// The developers' Widgets dialogs behind the window's developer commands,
// each run modally over the window. Only a developer build installs it.
#include "app/DeveloperDialogs.h"

class QWidget;

namespace tess {

class WidgetDeveloperDialogs final : public DeveloperDialogs {
public:
    explicit WidgetDeveloperDialogs(QWidget* parent) : m_parent(parent) {}

    bool configSys(tOrvathOptions::Bytes& options) override;
    bool chConv(tess::chConv& conversion) override;
    bool styleMixer(mixerMngr& mixer, const MixerEdit& edits) override;
    bool sectionTrack(SectionTrackRequest& request) override;
    bool configTrk(tTrkCfgPrm* records, int channel) override;
    bool configAll(tConfigAll& record) override;
    void info(const std::vector<std::string>& lines) override;
    void bulkDevelopInfo(const QString& folder, const StyleEnvPrm* env) override;
    void bulkCompareLidwenExport(const QString& folder) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;

private:
    QWidget* m_parent;
};

} // namespace tess
