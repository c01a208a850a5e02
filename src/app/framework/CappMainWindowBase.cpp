/*
 * Passes requests to open and close windows to one of two strategies, chosen when the main window
 * is constructed. Slots drop null widgets and forward the rest; the strategy picks flags, parent
 * and place, with shared helpers building the windows and dialogs. Closing the main window first
 * asks the other windows and then the strategy's own content, and a single refusal keeps it open.
 */
#include "app/framework/CappMainWindowBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "app/framework/CappApplicationBase.h"
#include "app/framework/CappDocumentBase.h"
#include "app/framework/CappEditorDialog.h"

namespace DududaDezor {

namespace {

constexpr int kUnbounded = QWIDGETSIZE_MAX; // 16777215

// A limit in one direction is enough to make this false, and the callers then leave out the
// maximize button.
bool isUnbounded(const QWidget* widget)
{
    return widget->maximumWidth() == kUnbounded && widget->maximumHeight() == kUnbounded;
}

// Every other visible top-level widget closes; one refusal stops the round.
bool closeOtherTopLevels(const QWidget* owner)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == owner || !widget->isVisible())
            continue;
        // Windows closed before a refusal stay closed.
        if (!widget->close())
            return false;
    }
    return true;
}

QWidget* ownActiveWindow(const QWidget* owner)
{
    QWidget* active = QApplication::activeWindow();
    // Accepts a direct child of the owner or a window without a parent, which can be the main
    // window itself; a window with another parent gives null.
    if (active && (active->parentWidget() == owner || !active->parentWidget()))
        return active;
    return nullptr;
}

CappEditorWindow* makeEditorWindow(QWidget* parent, QWidget* editor, const QString& title, Qt::WindowFlags flags)
{
    auto* window = new CappEditorWindow(parent, flags);
    window->winId(); // its native window exists before it is shown
    window->setWindowTitle(title);
    // The window takes ownership of the editor, which from now on is destroyed with it.
    window->setCentralWidget(editor);
    window->setMinimumSize(editor->minimumSize());
    window->setMaximumSize(editor->maximumSize());
    window->resize(editor->size());
    return window;
}

void showAndActivate(QWidget* window)
{
    window->show();
    window->activateWindow();
}

// Both strategies open tool windows and run dialogs the same way.
Qt::WindowFlags toolWindowFlags(const QWidget* editor)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (isUnbounded(editor))
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    return flags;
}

int runEditorDialog(QWidget* owner, QWidget* editor, const QString& title)
{
    CappEditorDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setEditor(editor);
    // Blocks until the dialog ends. The editor has become a child of this local dialog and is
    // destroyed with it on return, so callers must not use it afterwards.
    return dialog.exec();
}

} // namespace

// ---- single document ----

bool CappMainWindowPrivate_sdi::prepareToShow(bool)
{
    return true;
}

void CappMainWindowPrivate_sdi::openWindow(QWidget* window)
{
    showAndActivate(window);
}

void CappMainWindowPrivate_sdi::openEditorWindow(QWidget* editor, const QString& title)
{
    // The first editor fills the main window itself; while it stays there, later ones get windows
    // of their own.
    if (!m_owner->centralWidget()) {
        m_owner->setWindowTitle(title);
        m_owner->setCentralWidget(editor);
        showAndActivate(m_owner);
        return;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    if (isUnbounded(editor))
        flags |= Qt::WindowMaximizeButtonHint;
    CappEditorWindow* window = makeEditorWindow(m_owner, editor, title, flags);
    // The menu shortcuts work in the editor's window too.
    if (m_owner->menuBar())
        window->addActions(m_owner->menuBar()->actions());
    openWindow(window);
}

void CappMainWindowPrivate_sdi::openEditorTool(QWidget* editor, const QString& title)
{
    openWindow(makeEditorWindow(m_owner, editor, title, toolWindowFlags(editor)));
}

int CappMainWindowPrivate_sdi::execEditorDialog(QWidget* editor, const QString& title)
{
    return runEditorDialog(m_owner, editor, title);
}

bool CappMainWindowPrivate_sdi::closeAll()
{
    // The central editor is asked last, so a refusal elsewhere leaves it open.
    if (!closeOtherTopLevels(m_owner))
        return false;
    QWidget* central = m_owner->centralWidget();
    return !central || central->close();
}

QWidget* CappMainWindowPrivate_sdi::activeWindow() const
{
    return ownActiveWindow(m_owner);
}

// ---- multiple documents ----

CappMainWindowPrivate_mdi::CappMainWindowPrivate_mdi(CappMainWindowBase* owner)
    : m_owner(owner), m_area(new QMdiArea(owner))
{
    // The area stays hidden until prepareToShow makes it the central widget.
    m_area->hide();
}

CappMainWindowPrivate_mdi::~CappMainWindowPrivate_mdi() = default;

bool CappMainWindowPrivate_mdi::prepareToShow(bool visible)
{
    // Takes effect on the first show; afterwards the area is already central. The pointer is
    // guarded because the main window owns the area and may delete it first.
    if (visible && m_area && m_owner->centralWidget() != m_area) {
        m_owner->setCentralWidget(m_area);
        m_area->show();
    }
    return true;
}

void CappMainWindowPrivate_mdi::openWindow(QWidget* window)
{
    // The flags are compared as numbers, with Qt::Window being 1: a higher type such as Qt::Tool,
    // which is 11, opens as a window of its own.
    if (static_cast<int>(window->windowFlags()) > static_cast<int>(Qt::Window) || !m_area) {
        showAndActivate(window);
        return;
    }
    Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (isUnbounded(window))
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // Equal minimum and maximum sizes mean a fixed size, so the frame should not offer resizing.
    if (window->minimumSize() == window->maximumSize())
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    QMdiSubWindow* sub = m_area->addSubWindow(window, flags);
    const QMargins margins = sub->contentsMargins();
    // The subwindow's size includes its frame. With margins of 4 left, right and bottom and 30 on
    // top, extra is 8 by 34, and a 400 by 300 window gets a 408 by 334 subwindow.
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    sub->setMinimumSize(window->minimumSize() + extra);
    // An unbounded size is already the largest Qt allows, so no frame is added to it.
    if (!isUnbounded(window))
        sub->setMaximumSize(window->maximumSize() + extra);
    sub->resize(window->size() + extra);
    sub->show();
    m_area->setActiveSubWindow(sub);
}

void CappMainWindowPrivate_mdi::openEditorWindow(QWidget* editor, const QString& title)
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (isUnbounded(editor))
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    // Without a parent the main window does not own this window; as a top-level window it is still
    // found by closeOtherTopLevels.
    openWindow(makeEditorWindow(nullptr, editor, title, flags));
}

void CappMainWindowPrivate_mdi::openEditorTool(QWidget* editor, const QString& title)
{
    openWindow(makeEditorWindow(m_owner, editor, title, toolWindowFlags(editor)));
}

int CappMainWindowPrivate_mdi::execEditorDialog(QWidget* editor, const QString& title)
{
    return runEditorDialog(m_owner, editor, title);
}

bool CappMainWindowPrivate_mdi::closeAll()
{
    if (!closeOtherTopLevels(m_owner))
        return false;
    if (!m_area)
        return true;
    m_area->closeAllSubWindows();
    // closeAllSubWindows returns no result, so a subwindow still in the list counts as a refusal.
    return m_area->subWindowList().isEmpty();
}

QWidget* CappMainWindowPrivate_mdi::activeWindow() const
{
    // While the main window is active, the answer is the area's active subwindow, or null if there
    // is none.
    if (QApplication::activeWindow() == m_owner && m_area)
        return m_area->activeSubWindow();
    return ownActiveWindow(m_owner);
}

// ---- the window ----

CappMainWindowBase::CappMainWindowBase(int mode, QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // Every mode other than kMultipleDocuments selects the single-document strategy.
    if (mode == kMultipleDocuments)
        m_private = std::make_shared<CappMainWindowPrivate_mdi>(this);
    else
        m_private = std::make_shared<CappMainWindowPrivate_sdi>(this);
}

CappMainWindowBase::~CappMainWindowBase() = default;

void CappMainWindowBase::setVisible(bool visible)
{
    // The strategy prepares first, so the area is in place before the window appears; a false
    // answer would keep the window hidden.
    QMainWindow::setVisible(m_private->prepareToShow(visible) ? visible : false);
}

void CappMainWindowBase::doOpenWindow(QWidget* pWindow)
{
    // The strategies use the widget unchecked, so null stops here, as in the three slots below.
    if (pWindow)
        m_private->openWindow(pWindow);
}

void CappMainWindowBase::doOpenEditorWindow(QWidget* pEditor, QString strTitle)
{
    if (pEditor)
        m_private->openEditorWindow(pEditor, strTitle);
}

void CappMainWindowBase::doOpenEditorTool(QWidget* pEditor, QString strTitle)
{
    if (pEditor)
        m_private->openEditorTool(pEditor, strTitle);
}

void CappMainWindowBase::doExecEditorDialog(QWidget* pEditor, QString strTitle)
{
    // The slot returns only after the dialog has ended, and its result is dropped.
    if (pEditor)
        (void)m_private->execEditorDialog(pEditor, strTitle);
}

void CappMainWindowBase::closeEvent(QCloseEvent* event)
{
    if (m_private->closeAll())
        event->accept();
    else
        event->ignore();
}

// Registers pointer types, since QObject classes cannot be copied; the types can then be found by
// name and used as arguments of queued connections.
void registerFrameworkMetaTypes()
{
    qRegisterMetaType<CappMainWindowBase*>();
    qRegisterMetaType<CappEditorDialog*>();
    qRegisterMetaType<CappEditorWindow*>();
    qRegisterMetaType<CappDocumentBase*>();
    qRegisterMetaType<CappParentEditor*>();
    qRegisterMetaType<CmyEditorBase*>();
    qRegisterMetaType<CappApplicationBase*>();
}

} // namespace DududaDezor
