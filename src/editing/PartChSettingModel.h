#pragma once
// The detail-edit window's choice of one style part per song channel, for
// all sections at once, applied at OK. A part is chosen for one channel at
// most: the newest choice takes it from the channel that had it. GUI thread.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace tess {

class PartChSettingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList candidatesPartList READ candidatesPartList WRITE setCandidatesPartList NOTIFY
                   candidatesPartListChanged)
    Q_PROPERTY(QList<int> comboBoxIndexList READ comboBoxIndexList WRITE setComboBoxIndexList NOTIFY
                   comboBoxIndexListChanged)

public:
    static constexpr int kNoPart = 16;
    static constexpr int kNoneIndex = 8; // "-" in the candidates

    PartChSettingModel();

    const QStringList& candidatesPartList() const { return m_candidates; }
    const QList<int>& comboBoxIndexList() const { return m_indexes; }
    void setCandidatesPartList(const QStringList& v);
    void setComboBoxIndexList(const QList<int>& v);

    // Every channel back to "-".
    Q_INVOKABLE void initPartList();
    Q_INVOKABLE void setChPartList(int selectedCh, int selectedPartIndex);
    // The chosen part numbers in channel order.
    Q_INVOKABLE QList<int> getSelectedPartList() const;
    // One part number per channel, 16 for none.
    std::array<uint8_t, 16> getChosenParts() const;
    // "Rhy1" 8 ... "Phr2" 15; "-" and anything else 16.
    static int partNumberOfName(const QString& name);

signals:
    void candidatesPartListChanged();
    void comboBoxIndexListChanged();

private:
    QStringList m_candidates;
    QStringList m_choices;
    QList<int> m_indexes;
};

} // namespace tess
