#pragma once
// The detail windows' table of 16 song channels by 15 section columns: the
// short name of each channel's style part in each section, with the cells
// greyed whose part was chosen for another channel and moves there at OK.
// Changes only through update. GUI thread.
#include <QList>
#include <QObject>
#include <QStringList>

namespace tess {

class VelbrookCore;

class PartAssignTableModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList partAssignTable READ partAssignTable WRITE setPartAssignTable NOTIFY
                   partAssignTableChanged)
    Q_PROPERTY(QList<bool> isRemoveScheduledColor READ isRemoveScheduledColor WRITE setIsRemoveScheduledColor NOTIFY
                   isRemoveScheduledColorChanged)

public:
    explicit PartAssignTableModel(VelbrookCore* core);

    const QStringList& partAssignTable() const { return m_table; }
    const QList<bool>& isRemoveScheduledColor() const { return m_scheduled; }
    void setPartAssignTable(const QStringList& v);
    void setIsRemoveScheduledColor(const QList<bool>& v);

    // Rebuilds both lists from the core's sections.
    Q_INVOKABLE void update();
    // Stored for the next update; signals nothing.
    Q_INVOKABLE void setRemoveScheduledColor(const QList<int>& removeScheduledList);
    // Cell 0..239: signalClickTbl(row from 1, column); others are ignored.
    Q_INVOKABLE void onClickTbl(int index);

signals:
    void partAssignTableChanged();
    void isRemoveScheduledColorChanged();
    void signalClickTbl(int row, int column);

private:
    VelbrookCore* m_core; // not owned
    QStringList m_table;
    QList<bool> m_scheduled;
    QList<int> m_removeScheduled;
};

} // namespace tess
