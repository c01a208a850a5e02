/*
 * Carries key requests to the window in two stages. A receiver slot emits its signal only while
 * idle() allows it; the connector slot wired to it in connectTo() then calls a window slot or
 * triggers a menu action. Both are looked up by name in strings, so a renamed slot or action shows
 * up only at run time.
 */
#include "app/ShortCutReceiver.h"

#include <QAction>
#include <QMetaObject>

#include "viewmodels/ScreenArrangement.h"

namespace tess {

// Without an arrangement there is no state to wait for, so requests pass.
bool ShortCutReceiver::idle() const
{
    return !m_arrangement || m_arrangement->uiStatus() == 0;
}

// The state is tested at the moment of the call: a request made while the interface is held is
// dropped, not kept for later.
#define TESS_SHORTCUT(slot, signal)                                                                                    \
    void ShortCutReceiver::slot()                                                                                      \
    {                                                                                                                  \
        if (idle())                                                                                                    \
            emit signal();                                                                                             \
    }
TESS_SHORTCUT(space, signalSpace)
TESS_SHORTCUT(controlSpace, signalControlSpace)
TESS_SHORTCUT(shiftSpace, signalShiftSpace)
TESS_SHORTCUT(left, signalLeft)
TESS_SHORTCUT(right, signalRight)
TESS_SHORTCUT(controlZ, signalControlZ)
TESS_SHORTCUT(controlShiftZ, signalControlShiftZ)
TESS_SHORTCUT(controlO, signalControlO)
TESS_SHORTCUT(controlShiftO, signalControlShiftO)
TESS_SHORTCUT(controlS, signalControlS)
TESS_SHORTCUT(controlShiftS, signalControlShiftS)
TESS_SHORTCUT(controlShiftD, signalControlShiftD)
#undef TESS_SHORTCUT

void ShortCutConnector::connectTo(ShortCutReceiver* receiver)
{
    // The receiver's controlSpace, left and right signals get no connection here. A second call
    // with the same receiver would connect everything twice, and one key would then run its
    // command twice.
    connect(receiver, &ShortCutReceiver::signalSpace, this, &ShortCutConnector::slotToggleSmfPlay);
    connect(receiver, &ShortCutReceiver::signalShiftSpace, this, &ShortCutConnector::slotToggleSectionPlay);
    connect(receiver, &ShortCutReceiver::signalControlShiftZ, this, &ShortCutConnector::slotRedo);
    connect(receiver, &ShortCutReceiver::signalControlZ, this, &ShortCutConnector::slotUndo);
    connect(receiver, &ShortCutReceiver::signalControlShiftO, this, &ShortCutConnector::slotOpenSmf);
    connect(receiver, &ShortCutReceiver::signalControlShiftS, this, &ShortCutConnector::slotSaveStyleFile);
    connect(receiver, &ShortCutReceiver::signalControlO, this, &ShortCutConnector::slotOpenProject);
    connect(receiver, &ShortCutReceiver::signalControlS, this, &ShortCutConnector::slotSaveProject);
    connect(receiver, &ShortCutReceiver::signalControlShiftD, this, &ShortCutConnector::slotOpenDetailEdit);
}

void ShortCutConnector::run(const char* slot)
{
    // The name goes without parentheses and must belong to an invokable method that needs no
    // arguments; a failed call is not reported to the caller.
    if (m_window)
        QMetaObject::invokeMethod(m_window, slot);
}

void ShortCutConnector::trigger(const char* action)
{
    if (!m_window)
        return;
    // Refreshed first because the enabled state tested below may date from before the last edit.
    run("slotUpdateEditMenu");
    // A hidden action that is enabled still runs; a disabled one never.
    QAction* entry = m_window->findChild<QAction*>(QString::fromLatin1(action));
    // The search goes by object name through all descendants of the window; when nothing matches,
    // the request ends here without effect.
    if (entry && entry->isEnabled())
        entry->activate(QAction::Trigger);
}

void ShortCutConnector::slotToggleSmfPlay()
{
    run("toggleSmfPlayFromKey");
}

void ShortCutConnector::slotToggleSectionPlay()
{
    run("toggleSectionPlayFromKey");
}

void ShortCutConnector::slotRedo()
{
    trigger("actionRedo");
}

void ShortCutConnector::slotUndo()
{
    trigger("actionUndo");
}

void ShortCutConnector::slotOpenSmf()
{
    trigger("actionOpenSMF");
}

void ShortCutConnector::slotSaveStyleFile()
{
    trigger("actionSave_Style_File");
}

void ShortCutConnector::slotOpenProject()
{
    trigger("actionOpenXmlZlibProject");
}

void ShortCutConnector::slotSaveProject()
{
    trigger("actionSaveXmlZlibProject");
}

void ShortCutConnector::slotOpenDetailEdit()
{
    trigger("actionOpen_Detail_Edit_Window");
}

} // namespace tess
