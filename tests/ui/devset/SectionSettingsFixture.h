/*
 * Keeps the section settings dialog's inputs as members of a test fixture and gives the dialog
 * their addresses, so a test can read what the dialog wrote straight from those members. SetUp has
 * to run before open, because open takes pointers into core and sections. The dialog's signals
 * come back through lambdas that store the audition sections, count the stops and set running,
 * which the dialog in turn reads through isRunning. The palette factory belongs to the dialog
 * class rather than to one dialog, so TearDown clears it for the tests that follow.
 */
#pragma once
// The section settings dialog over twenty section copies built by hand, a
// small core for the song facts, recording receivers for the audition and
// a palette that records what it is sent.
#include "devui/dialogs/dlgConfigSecTrk.h"
#include "engine/VelbrookCore.h"

#include "../devui/DevuiFixtures.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tess::test {

// Stands in for the chord palette: slots and signals of the same names.
class RecordingPalette : public QWidget {
    Q_OBJECT
public:
    // Qt::Tool makes this a window of its own, yet the parent still owns and deletes it.
    explicit RecordingPalette(QWidget* parent) : QWidget(parent, Qt::Tool) {}
    std::vector<int> roots, types;

signals:
    void signalsChordRootSelected(int);
    void signalsChordTypeSelected(int);
    void signalsClose();

public slots:
    void slotChordRoot(int r) { roots.push_back(r); }
    void slotChordType(int t) { types.push_back(t); }
};

class SectionSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = makeCore(48000);
        sections.resize(20);
        // Twenty sections stay below 24, so each gets its own key number and a mix-up of slots
        // shows. The end at 3840 is two 4/4 bars of 1920 ticks.
        for (size_t i = 0; i < sections.size(); ++i) {
            CSecInfo& s = sections[i];
            s.trkInfo.resize(16);
            s.timeS = 0;
            s.timeE = 3840;
            s.keySigMode = 2;
            s.keySigMan = static_cast<uint8_t>(i % 24);
        }
        sections[5].name = "Fill In BB";
        dlgConfigSecTrk::setPaletteFactory([](QWidget* parent) -> QWidget* { return new RecordingPalette(parent); });
    }
    void TearDown() override { dlgConfigSecTrk::setPaletteFactory(nullptr); }

    // The dialog keeps pointers to fixture members, so it must be destroyed before the fixture. A
    // second call overwrites slot and first for an earlier dialog too.
    std::unique_ptr<dlgConfigSecTrk> open(int sectionSlot, uint8_t channel, QWidget* parent = nullptr)
    {
        slot = sectionSlot;
        first = channel;
        dlgConfigSecTrk::AuditionLink link;
        link.sequenceMode = &seqMode;
        link.sectionSlot = &slot;
        link.isRunning = [this] { return running; };
        auto dlg = std::make_unique<dlgConfigSecTrk>(core.get(), core->getSmfInfo(), &core->engine.config, &slot,
                                                     &first, &sections, std::move(link), &root, &type, &bassRoot,
                                                     &bassType, parent);
        QObject::connect(dlg.get(), &dlgConfigSecTrk::signalPrepareAudition, [this](const void* p) {
            // The signal carries an untyped pointer, so the cast must name the exact list type.
            // The copy keeps later edits out of the record.
            const auto& list = *static_cast<const std::vector<CSecInfo>*>(p);
            auditions.push_back(list);
            running = startSucceeds;
        });
        QObject::connect(dlg.get(), &dlgConfigSecTrk::signalStopAudition, [this] {
            ++stops;
            running = false;
        });
        return dlg;
    }

    tOrvathOptions& flags() { return core->engine.config; }
    static QComboBox* combo(dlgConfigSecTrk& d, const char* name) { return d.control<QComboBox>(name); }
    // The unchecked cast holds only while the factory from SetUp makes the palette.
    static RecordingPalette* paletteOf(dlgConfigSecTrk& d) { return static_cast<RecordingPalette*>(d.palette()); }

    std::unique_ptr<VelbrookCore> core;
    std::vector<CSecInfo> sections;
    int slot = 0;
    uint8_t first = 0;
    uint8_t seqMode = 0;
    uint8_t root = 0x41, type = 10, bassRoot = 127, bassType = 127;
    bool running = false;
    bool startSucceeds = true;
    int stops = 0;
    std::vector<std::vector<CSecInfo>> auditions;
};

} // namespace tess::test
