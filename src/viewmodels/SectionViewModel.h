#pragma once
// Which of the twenty section slots exist in the analysed song, which one is
// selected, and that section's key and meter plus the song's tempo.
// Published as "sectionViewModel"; GUI thread.
#include <QObject>
#include <QVariantList>

#include <array>

namespace tess {

class VelbrookCore;

class SectionViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedSectionId READ selectedSectionId WRITE setSelectedSectionId NOTIFY
                   selectedSectionIdChanged)
    Q_PROPERTY(int tempo READ tempo WRITE setTempo NOTIFY tempoChanged)
    Q_PROPERTY(bool areAllBeatsEqual READ areAllBeatsEqual WRITE setAreAllBeatsEqual NOTIFY
                   areAllBeatsEqualChanged)
    Q_PROPERTY(int timeSigNumerator READ timeSigNumerator WRITE setTimeSigNumerator NOTIFY
                   timeSigNumeratorChanged)
    Q_PROPERTY(int timeSigDenominator READ timeSigDenominator WRITE setTimeSigDenominator NOTIFY
                   timeSigDenominatorChanged)
    Q_PROPERTY(int keySigID READ keySigID WRITE setKeySigID NOTIFY keySigIDChanged)
    Q_PROPERTY(QVariantList sectionValidity READ sectionValidity WRITE setSectionValidity NOTIFY
                   sectionValidityChanged)

public:
    static constexpr int kSlotCount = 20;
    static constexpr int kNoKey = 24;

    // One slot's section as last refreshed. An absent slot keeps the times
    // of its last refresh; readers look at `present` first.
    struct Slot {
        int id = 0;
        int start = 0;
        int end = 0;
        bool present = false;
    };

    explicit SectionViewModel(VelbrookCore* core, QObject* parent = nullptr);

    int selectedSectionId() const { return m_selectedSectionId; }
    int tempo() const { return m_tempo; }
    bool areAllBeatsEqual() const { return m_areAllBeatsEqual; }
    int timeSigNumerator() const { return m_timeSigNumerator; }
    int timeSigDenominator() const { return m_timeSigDenominator; }
    int keySigID() const { return m_keySigID; }
    QVariantList sectionValidity() const;
    void setSelectedSectionId(int v);
    void setTempo(int v);
    void setAreAllBeatsEqual(bool v);
    void setTimeSigNumerator(int v);
    void setTimeSigDenominator(int v);
    void setKeySigID(int v);
    void setSectionValidity(const QVariantList& v);

    // Null for a slot outside 0..19 (a selection of -1 included).
    const Slot* slot(int id) const;
    bool isPresent(int id) const;

    Q_INVOKABLE void selectSection(int inSectionID);
    void updateForSmf(int firstSection);
    void updateAndSelectSection(int id);
    void updateAndSelectFirstSection();
    void updateTimeSignature();
    void updateSectionValidity();

signals:
    void selectedSectionIdChanged();
    void tempoChanged();
    void areAllBeatsEqualChanged();
    void timeSigNumeratorChanged();
    void timeSigDenominatorChanged();
    void keySigIDChanged();
    void sectionValidityChanged();

private:
    std::array<Slot, kSlotCount> m_slots{};
    int m_selectedSectionId = 0;
    int m_tempo = 0;
    int m_timeSigNumerator = 0;
    int m_timeSigDenominator = 0;
    int m_keySigID = 0;
    bool m_areAllBeatsEqual = true;
    VelbrookCore* m_core;
    std::array<bool, kSlotCount> m_sectionValidity{};
};

} // namespace tess
