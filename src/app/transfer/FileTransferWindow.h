#pragma once
// Behind the export page's "Save to Instrument": four dialog models the
// page's transfer dialogs bind to, and the worker each transfer runs on, so
// the window stays live while the instrument is connected, the style is
// built and sent and the result is shown.
//
// Threads: the slots, the constructor and the destructor run on the GUI
// thread; the transfer body on the worker. Every change the body makes to
// a model or to the ui status is queued to the GUI thread, in step order;
// the style image is built on the GUI thread through a blocking queued call,
// so the engine never runs on two threads.
#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace tess {

class DialogModel;
class FileTransferProcessThread;
class PlayerController;
class ProgressBarDialogModel;
class ScreenArrangement;

class FileTransferWindow : public QObject {
    Q_OBJECT
public:
    FileTransferWindow(QQmlContext* context, PlayerController* player, ScreenArrangement* arrangement);
    ~FileTransferWindow() override;

    DialogModel* generalError() const { return m_generalError.get(); }
    DialogModel* midiPortError() const { return m_midiPortError.get(); }
    ProgressBarDialogModel* progress() const { return m_progress.get(); }
    DialogModel* sameFileNotice() const { return m_sameFile.get(); }
    bool isTransferRunning() const;

    // The transfer body (worker thread); its name is the Method of its usage event.
    void exportStyleToInstrumentProcess(QString name, bool overwrite);

    // Test seam: called at each step of the body (1 port checked, 2 connected,
    // 3 image built) on the worker; it may throw.
    static void setStepHookForTesting(std::function<void(int step)> hook);

public slots:
    void exportStyleToInstrument(QString name);
    void exportStyleToInstrumentSameFileOK(QString name);
    void cancelStyleToInstrumentSameFile();
    void closeFileTransferWindow();
    // The progress dialog's Cancel: the running transfer stops at once
    // (within a reply wait, too), leaves file-transfer mode and shows no
    // error. Nothing while no transfer runs.
    void cancelStyleToInstrument();

private:
    void startTransfer(const QString& name, bool overwrite);
    void onGui(std::function<void()> change);
    void showError(const std::string& text);
    void reportTransferError(const std::string& text);
    void endCancelled();
    void tellListed(size_t entries, bool done);

    QPointer<QQmlContext> m_context; // the page may outlive us: we unpublish
    PlayerController* m_player;
    ScreenArrangement* m_arrangement;
    std::unique_ptr<DialogModel> m_generalError;
    std::unique_ptr<DialogModel> m_midiPortError;
    std::unique_ptr<ProgressBarDialogModel> m_progress;
    std::unique_ptr<DialogModel> m_sameFile;
    std::unique_ptr<FileTransferProcessThread> m_worker;
    // Set by a Cancel or a close, cleared at each start (GUI thread); read by the body.
    std::atomic<bool> m_cancelled{false};
    // The listing's count, handed to the GUI thread one queued call at a
    // time however fast the instrument answers.
    std::atomic<int> m_listed{-1};
    std::atomic<bool> m_listedQueued{false};
};

} // namespace tess
