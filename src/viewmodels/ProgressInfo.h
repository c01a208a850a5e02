#pragma once
// The analysis progress the page shows: steps done of steps in all, written
// by the engine's progress hook. GUI thread.
#include <QObject>

namespace tess {

class ProgressInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curProgress READ getCurProgress WRITE setCurProgress NOTIFY curProgresssChanged)
    Q_PROPERTY(int maxProgress READ getMaxProgress WRITE setMaxProgress NOTIFY maxProgressChanged)

public:
    explicit ProgressInfo(QObject* parent = nullptr) : QObject(parent) {}

    int getCurProgress() const { return m_cur; }
    int getMaxProgress() const { return m_max; }
    void setCurProgress(int value)
    {
        if (m_cur == value)
            return;
        m_cur = value;
        emit curProgresssChanged();
    }
    void setMaxProgress(int value)
    {
        if (m_max == value)
            return;
        m_max = value;
        emit maxProgressChanged();
    }

    // One engine report (step of total) while file `fileIndex` of
    // `fileCount` of the request is opened: the files' steps count in a row.
    void report(int step, int total, int fileIndex, int fileCount);

signals:
    void curProgresssChanged();
    void maxProgressChanged();

private:
    int m_cur = 0;
    int m_max = 5;
};

} // namespace tess
