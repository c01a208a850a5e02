#pragma once
// The editor behind the detail-parameter window: a working copy of all
// twenty sections' analysis records (16 channels each), every change of the
// window made on the copy, the checks of OK, and the write-back with the
// re-analysis of the selected section. Nothing reaches the engine before
// commitSections. GUI thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "document/CSecInfo.h"

namespace tess {

class VelbrookCore;
struct tOrvathOptions;

namespace DetailEdit {

class DetailParameter : public QObject {
    Q_OBJECT
public:
    static constexpr int kKinds = 20;
    static constexpr int kChannels = 16;
    static constexpr int kNoPart = 16;

    // Selects the given kind (0..19) and channel (0..15); others select 0.
    DetailParameter(VelbrookCore* core, const tOrvathOptions* options, int kind, int channel);
    ~DetailParameter() override;

    // Getters on the selected section and channel.
    int getAttribute() const;
    int getSplit() const;
    int getPart() const;
    int getMainHiKey() const;
    int getMainLoLim() const;
    int getMainHiLim() const;
    int getLoHiKey() const;
    int getLoLoLim() const;
    int getLoHiLim() const;
    bool isFlarenote() const;
    int getKeySignature() const;
    QString getLoCtabName() const;
    QString getMainCtabName() const;
    QStringList getMainCtabNames() const;
    QStringList getMainConvNames() const;
    QStringList getLoConvNames() const;
    // The record's rule; an invalid one is replaced in the copy by its default.
    QString getMainConvName();
    QString getLoConvName();
    int getSection() const { return m_section; }
    int getChannel() const { return m_channel; }

    // OK's checks, on the selected section and channel only.
    bool checkZoneRanges() const;
    bool checkFlarenoteLimit() const;
    // Writes the copy into the engine and re-analyses the selected section.
    void commitSections();
    // The change mask of one engine section against its copy (0x40 is OR'd
    // in by commitSections).
    static uint32_t changeMask(const CSecInfo& engine, const CSecInfo& copy);

    const CSecInfo& record(int kind) const { return m_sections[static_cast<size_t>(kind)]; }

public slots:
    void accept();
    void reject();
    void currentIndexChangedCmbSec(int idx);
    void currentIndexChangedCmbTrk(int idx);
    void currentIndexChangedCmbAtri(int idx);
    void currentIndexChangedCmbSplit(int idx);
    int32_t currentIndexChangedCmbPart(int idx);
    void currentIndexChangedCmbCtabMain(const QString& name);
    void currentIndexChangedCmbCtabLo(const QString& name);
    void currentIndexChangedCmbConvMain(QString& name);
    void currentIndexChangedCmbConvLo(QString& name);
    void currentIndexChangedCmbKeySigSec(int idx);
    void currentIndexChangedCmbHiKeyLo(int idx);
    void currentIndexChangedCmbHiKeyMain(int idx);
    void currentIndexChangedCmbLoLimLo(int idx);
    void currentIndexChangedCmbLoLimMain(int idx);
    void currentIndexChangedCmbHiLimLo(int idx);
    void currentIndexChangedCmbHiLimMain(int idx);
    void checkedRadioFlarenote(bool b);
    void toggledBtnPlay(bool b);
    void onChangedKeySig();

signals:
    void signalPrepareAudition(const void* pSec);
    void signalStopAudition();
    void signalsChordRoot(int root);
    void signalsChordType(int type);

private:
    CSecInfo& section() { return m_sections[static_cast<size_t>(m_section)]; }
    const CSecInfo& section() const { return m_sections[static_cast<size_t>(m_section)]; }
    tTrkAssign& assign() { return section().trkInfo[static_cast<size_t>(m_channel)].asgn; }
    const tTrkAssign& assign() const { return section().trkInfo[static_cast<size_t>(m_channel)].asgn; }
    bool firstFormat() const;
    bool mainValid(uint8_t conv) const;
    bool loValid(uint8_t conv) const;
    uint8_t mainDefault() const;
    uint8_t loDefault() const;
    void applyKey();

    VelbrookCore* m_core; // not owned
    const tOrvathOptions* m_options; // the core's, read only
    std::vector<CSecInfo> m_sections; // index = section kind
    std::vector<int32_t> m_trackCounts; // the engine section's own count, -1 absent
    int m_section = 0;
    int m_channel = 0;
};

} // namespace DetailEdit
} // namespace tess
