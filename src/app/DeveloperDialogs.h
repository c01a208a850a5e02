#pragma once
// The developers' dialogs as the window's developer commands open them. The
// shipped window has none: without them every developer command does
// nothing and the developer menu actions are never created. A developer
// build (or a test) installs an implementation with
// MainWindow::setDeveloperDialogs. All calls are modal, on the GUI thread;
// each returns true when the dialog was accepted.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/CSecInfo.h"
#include "engine/OrvathConfig.h"

namespace tess {

class CFabricateSec;
class chConv;
class mixerMngr;
struct StyleEnvPrm;
struct tConfigAll;
struct tTrkCfgPrm;

// What the section-and-track dialog edits: copies of the twenty sections by
// kind (a kind the song lacks stays an empty section), the live option
// block, the window's current section slot (the dialog may change it), the
// channel to show and the live chord; and the window's audition of the
// edited copies.
struct SectionTrackRequest {
    std::vector<CSecInfo>* sections = nullptr; // twenty, by kind
    tOrvathOptions* options = nullptr;
    int* currentSection = nullptr;
    uint8_t channel = 0;
    uint8_t sequenceMode = 0; // the window's, as the dialog's audition reads it
    std::array<uint8_t, 4> chord{0, 0, 0, 127}; // root, type, bass root, bass type
    std::function<void(const void* sections)> prepareAudition;
    std::function<void()> stopAudition;
};

// The re-analysis options after an accepted section dialog: 0x40 always,
// 0x32 for a moved start or end, 0x0A for the sections' own settings or a
// channel table, 0x02 for any other part, chord or note data.
uint32_t sectionDialogReanalysis(const std::vector<CSecInfo>& copies, const CFabricateSec& list);

class DeveloperDialogs {
public:
    using MixerEdit = std::function<void(char channel, char kind, char value1, char value2, char value3)>;

    virtual ~DeveloperDialogs() = default;

    virtual bool configSys(tOrvathOptions::Bytes& options) = 0;
    virtual bool chConv(chConv& conversion) = 0;
    // The style mixer, edited in place; edits (when set) hears every live edit.
    virtual bool styleMixer(mixerMngr& mixer, const MixerEdit& edits) = 0;
    virtual bool sectionTrack(SectionTrackRequest& request) = 0;
    virtual bool configTrk(tTrkCfgPrm* records, int channel) = 0; // 16 records
    // The all-sequence quantize setting and key, edited in place.
    virtual bool configAll(tConfigAll& record) = 0;
    virtual void info(const std::vector<std::string>& lines) = 0;
    virtual void bulkDevelopInfo(const QString& folder, const StyleEnvPrm* env) = 0;
    virtual void bulkCompareLidwenExport(const QString& folder) = 0;
    // A save file name, or empty when cancelled.
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
};

} // namespace tess
