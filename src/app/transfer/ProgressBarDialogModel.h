#pragma once
// The progress dialog of a transfer: a dialog with a step count out of a
// maximum (3), the entries of the instrument's folder read so far (-1 before
// the listing starts), and the dialog's Cancel. A write from QML stores
// without a signal; the window sets the counts and signals. GUI thread.
#include "editing/DialogModel.h"

namespace tess {

class ProgressBarDialogModel : public DialogModel {
    Q_OBJECT
    Q_PROPERTY(int progressCnt_ READ progress WRITE storeProgress NOTIFY progressChanged)
    Q_PROPERTY(int progressMax_ READ progressMax WRITE storeProgressMax NOTIFY progressMaxChanged)
    Q_PROPERTY(int listedCnt_ READ listed NOTIFY listedChanged)
public:
    using DialogModel::DialogModel;

    int progress() const { return m_count; }
    int progressMax() const { return m_max; }
    int listed() const { return m_listed; }
    void storeProgress(int count) { m_count = count; }
    void storeProgressMax(int max) { m_max = max; }
    // Stores and signals, every time.
    void setProgress(int count)
    {
        m_count = count;
        emit progressChanged();
    }
    // Signals each change: every answer of the instrument that moves the count.
    void setListed(int entries)
    {
        if (entries == m_listed)
            return;
        m_listed = entries;
        emit listedChanged();
    }
    // The dialog's Cancel: the window ends the running transfer.
    Q_INVOKABLE void cancel() { emit cancelRequested(); }

signals:
    void progressChanged();
    void progressMaxChanged();
    void listedChanged();
    void cancelRequested();

private:
    int m_count = 0;
    int m_max = 3;
    int m_listed = -1;
};

} // namespace tess
