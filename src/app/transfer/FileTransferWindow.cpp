#include "app/transfer/FileTransferWindow.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QQmlContext>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "app/QMLDialog.h"
#include "app/transfer/FileTransferProcessThread.h"
#include "app/transfer/ProgressBarDialogModel.h"
#include "app/transfer/STYUiLogicTransfer.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "devices/sequencer/SongTransport.h"
#include "editing/SectionChecker.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferChannel.h"
#include "editing/DialogModel.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess {

namespace {

std::mutex g_hookMutex;
std::function<void(int)> g_stepHook;

void step(int number)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(number);
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void selectDriveFamily()
{
    const ModelModeList& modes = ModelModeList::instance();
    if (modes.isHoxleyMode())
        STYUiLogic_SetHoxleyDrive();
    else if (modes.isLidwenMode())
        STYUiLogic_SetLidwenDrive();
}

// The connection's hand-over to and from its pooled thread. Qt's pool hands
// the task over under its own lock, which the thread checker cannot see, so
// the task takes nothing from its closure and meets the transfer thread
// under this lock, before and after the connection.
struct ConnectionHandOver {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::string result;
    std::exception_ptr failure;
};
ConnectionHandOver g_connection;

// One connection at a time: only the transfer thread calls this. The
// connection clears the transfer's cancel as it starts, so a Cancel is
// raised again until the connection has returned.
std::string connectOnPooledThread(const std::atomic<bool>& cancelled)
{
    {
        std::lock_guard<std::mutex> lock(g_connection.mutex);
        g_connection.done = false;
        g_connection.result.clear();
        g_connection.failure = nullptr;
    }
    QThreadPool::globalInstance()->start([] {
        {
            // What the transfer thread wrote before the start is seen from here on.
            std::lock_guard<std::mutex> lock(g_connection.mutex);
        }
        std::string result;
        std::exception_ptr failure;
        try {
            result = STYUiLogic_ConnectInstrument();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(g_connection.mutex);
        g_connection.result = std::move(result);
        g_connection.failure = failure;
        g_connection.done = true;
        g_connection.finished.notify_all();
    });
    std::unique_lock<std::mutex> lock(g_connection.mutex);
    while (!g_connection.finished.wait_for(lock, std::chrono::milliseconds(20), [] { return g_connection.done; }))
        if (cancelled.load())
            transferRaiseCancel();
    if (g_connection.failure)
        std::rethrow_exception(g_connection.failure);
    return std::move(g_connection.result);
}

// The style image, built on the GUI thread for the transfer thread. The
// blocking queued call waits on Qt's own lock; this one is what the thread
// checker sees.
struct BuiltImage {
    std::mutex mutex;
    std::vector<uint8_t> image;
    bool built = false;
    std::string engineError;
};

} // namespace

FileTransferWindow::FileTransferWindow(QQmlContext* context, PlayerController* player,
                                       ScreenArrangement* arrangement)
    : m_context(context), m_player(player), m_arrangement(arrangement)
{
    STYUiLogic_RegisterSysExSender();
    // The instrument's replies reach the transfer; the identity check keeps its own.
    setInstrumentInputSinks(&FileTransfer_OnMidiIn, MidiPortMapper::instance().identitySink.load());
    m_generalError = std::make_unique<DialogModel>();
    m_midiPortError = std::make_unique<DialogModel>();
    m_progress = std::make_unique<ProgressBarDialogModel>();
    m_sameFile = std::make_unique<DialogModel>();
    m_worker = std::make_unique<FileTransferProcessThread>();
    connect(m_progress.get(), &ProgressBarDialogModel::cancelRequested, this,
            &FileTransferWindow::cancelStyleToInstrument);
    if (context) {
        context->setContextProperty(QStringLiteral("dialog_fileTransfer_generalError"), m_generalError.get());
        context->setContextProperty(QStringLiteral("dialog_fileTransfer_midiPortError"), m_midiPortError.get());
        context->setContextProperty(QStringLiteral("dialog_fileTransfer_progressNotify"), m_progress.get());
        context->setContextProperty(QStringLiteral("dialog_fileTransfer_sameFileNotify"), m_sameFile.get());
    }
}

FileTransferWindow::~FileTransferWindow()
{
    // Closing during a transfer: the cancel wakes the reply wait and the
    // transfer stops at its next check, while this thread keeps serving the
    // worker's queued calls so that it can get there. Raised again each turn:
    // a connection starting meanwhile clears the flag.
    m_cancelled.store(true);
    while (m_worker->isRunning()) {
        transferRaiseCancel();
        if (m_worker->wait(20))
            break;
        QCoreApplication::sendPostedEvents(this);
    }
    QCoreApplication::sendPostedEvents(this);
    if (m_context) {
        for (const char* name : {"dialog_fileTransfer_generalError", "dialog_fileTransfer_midiPortError",
                                 "dialog_fileTransfer_progressNotify", "dialog_fileTransfer_sameFileNotify"})
            m_context->setContextProperty(QString::fromLatin1(name), nullptr);
    }
    m_worker.reset();
    m_sameFile.reset();
    m_progress.reset();
    m_midiPortError.reset();
    m_generalError.reset();
}

void FileTransferWindow::setStepHookForTesting(std::function<void(int step)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_stepHook = std::move(hook);
}

bool FileTransferWindow::isTransferRunning() const
{
    return m_worker->isBusy();
}

void FileTransferWindow::onGui(std::function<void()> change)
{
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void FileTransferWindow::exportStyleToInstrument(QString name)
{
    if (m_worker->isBusy())
        return; // one transfer at a time: this start changes nothing
    LF_Smf_Stop();
    if (m_player)
        m_player->stylePlayStop();
    if (!SectionChecker(&VelbrookCore::instance()).hasMainSection()) {
        QMLDialog::ShowMessageDialog(
            3, "Tessaline", "The current data cannot be saved to a Style file, since it does not contain any Main sections.",
            "OK", "OK");
        return;
    }
    m_progress->setProgress(0);
    m_progress->setListed(-1);
    m_progress->setVisible(true);
    startTransfer(name, false);
}

void FileTransferWindow::exportStyleToInstrumentSameFileOK(QString name)
{
    if (m_worker->isBusy())
        return;
    m_progress->setVisible(true);
    m_progress->setProgress(0);
    m_progress->setListed(-1);
    startTransfer(name, true);
}

void FileTransferWindow::startTransfer(const QString& name, bool overwrite)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    selectDriveFamily();
    m_cancelled.store(false);
    const bool started = m_worker->startTask(
        [this](const QString& n, bool o) { exportStyleToInstrumentProcess(n, o); }, name, overwrite);
    if (!started)
        m_progress->setVisible(false); // a transfer started meanwhile owns the dialogs
}

void FileTransferWindow::cancelStyleToInstrumentSameFile()
{
    (void)STYUiLogic_DisconnectInstrument(); // mode off is never answered
}

void FileTransferWindow::cancelStyleToInstrument()
{
    if (!m_worker->isBusy())
        return;
    // The flag first: a transfer that finds the instrument's cancel cleared
    // by its connection still sees the user's.
    m_cancelled.store(true);
    transferRaiseCancel();
}

void FileTransferWindow::closeFileTransferWindow()
{
    cancelStyleToInstrument(); // a transfer nobody sees any more does not go on
    for (DialogModel* model : {m_generalError.get(), m_midiPortError.get(), static_cast<DialogModel*>(m_progress.get()),
                               m_sameFile.get()})
        model->setVisible(false);
}

void FileTransferWindow::showError(const std::string& text)
{
    const QString message = QString::fromStdString(text);
    onGui([this, message] {
        m_progress->setVisible(false);
        m_generalError->setMessage(message);
        m_generalError->setVisible(true);
    });
}

void FileTransferWindow::endCancelled()
{
    onGui([this] { m_progress->setVisible(false); });
    (void)STYUiLogic_DisconnectInstrument();
}

void FileTransferWindow::tellListed(size_t entries, bool done)
{
    // -1 once the listing has ended: the dialog counts only while it runs.
    m_listed.store(done ? -1 : static_cast<int>(std::min<size_t>(entries, std::numeric_limits<int>::max())));
    if (m_listedQueued.exchange(true))
        return; // the queued call takes the newest count
    onGui([this] {
        m_listedQueued.store(false); // first: a count stored after this is queued again
        m_progress->setListed(m_listed.load());
    });
}

void FileTransferWindow::reportTransferError(const std::string& text)
{
    LF_Log_Event("file_transfer_error", {"Method", "Result"}, {"exportStyleToInstrumentProcess", text});
}

void FileTransferWindow::exportStyleToInstrumentProcess(QString name, bool overwrite)
{
    if (name.isEmpty())
        name = QStringLiteral("your_style_name.sty");
    if (!isInstrumentPortAssigned()) {
        onGui([this] {
            m_progress->setVisible(false);
            m_midiPortError->setVisible(true);
        });
        (void)STYUiLogic_DisconnectInstrument(); // nothing to leave
        return;
    }
    onGui([this] {
        if (m_arrangement)
            m_arrangement->setUiStatus(1);
        m_progress->setProgress(1);
    });
    // From here every way out, an exception included, gives the status back.
    struct StatusGuard {
        FileTransferWindow* window;
        ~StatusGuard()
        {
            window->onGui([w = window] {
                if (w->m_arrangement)
                    w->m_arrangement->setUiStatus(0);
            });
        }
    } guard{this};
    step(1);
    pause(50);

    // On a pooled thread of normal priority: a thread started from this one
    // would inherit its idle scheduling.
    const std::string connected = connectOnPooledThread(m_cancelled);
    if (m_cancelled.load()) {
        endCancelled(); // the user's, not a failure to show
        return;
    }
    if (!connected.empty()) {
        showError(connected);
        (void)STYUiLogic_DisconnectInstrument(); // the error is the connection's
        reportTransferError(connected);
        return;
    }
    step(2);
    pause(250);
    if (m_cancelled.load()) {
        endCancelled();
        return;
    }
    onGui([this] { m_progress->setProgress(2); });

    BuiltImage made;
    {
        // The record as made here reaches the GUI thread through its lock.
        std::lock_guard<std::mutex> lock(made.mutex);
    }
    QMetaObject::invokeMethod(
        this,
        [&made] {
            std::lock_guard<std::mutex> lock(made.mutex);
            made.built = VelbrookCore::instance().buildStyleImage(true, made.image) == kOk;
            made.engineError = VelbrookCore::instance().getErrorString();
        },
        Qt::BlockingQueuedConnection);
    std::vector<uint8_t> image;
    bool built = false;
    std::string engineError;
    {
        std::lock_guard<std::mutex> lock(made.mutex);
        image = std::move(made.image);
        built = made.built;
        engineError = std::move(made.engineError);
    }
    if (!built) {
        showError(engineError);
        (void)STYUiLogic_DisconnectInstrument();
        return;
    }
    step(3);

    const auto size = static_cast<uint32_t>(image.size());
    // While the send lists the instrument's folder, the dialog counts its
    // entries: a long listing shows that the instrument still answers.
    struct ListingGuard {
        explicit ListingGuard(FileTransferWindow* w)
        {
            FileTransfer_SetListingProgress([w](size_t entries, bool done) { w->tellListed(entries, done); });
        }
        ~ListingGuard() { FileTransfer_SetListingProgress({}); }
    };
    std::string result;
    {
        const ListingGuard listing(this);
        result = overwrite ? STYUiLogic_ExportStyToInstrumentOverwrite(image.data(), size, name)
                           : STYUiLogic_ExportStyToInstrument(image.data(), size, name);
    }
    // A Cancel that came too late to stop the write lets its success show.
    if (m_cancelled.load() && !STYUiLogic_IsNoError(result)) {
        endCancelled();
        return;
    }
    if (!overwrite && STYUiLogic_IsSameFileError(result)) {
        onGui([this] {
            m_progress->setVisible(false);
            m_sameFile->setVisible(true);
        });
        return; // still connected: the question decides
    }
    if (STYUiLogic_IsNoError(result)) {
        onGui([this] { m_progress->setProgress(3); });
        (void)STYUiLogic_DisconnectInstrument();
        return;
    }
    showError(result);
    (void)STYUiLogic_DisconnectInstrument();
    reportTransferError(result);
}

} // namespace tess
