#include "app/ShortCutReceiver.h"

#include <QMetaObject>

namespace tess {

void ShortCutConnector::connectTo(ShortCutReceiver* receiver)
{
    connect(receiver, &ShortCutReceiver::signalSpace, this, &ShortCutConnector::slotToggleSmfPlay);
    connect(receiver, &ShortCutReceiver::signalShiftSpace, this, &ShortCutConnector::slotToggleSectionPlay);
    connect(receiver, &ShortCutReceiver::signalControlZ, this, &ShortCutConnector::slotUndo);
    connect(receiver, &ShortCutReceiver::signalControlShiftZ, this, &ShortCutConnector::slotRedo);
    connect(receiver, &ShortCutReceiver::signalControlO, this, &ShortCutConnector::slotOpenProject);
    connect(receiver, &ShortCutReceiver::signalControlShiftO, this, &ShortCutConnector::slotOpenSmf);
    connect(receiver, &ShortCutReceiver::signalControlS, this, &ShortCutConnector::slotSaveProject);
    connect(receiver, &ShortCutReceiver::signalControlShiftS, this, &ShortCutConnector::slotSaveStyleFile);
    connect(receiver, &ShortCutReceiver::signalControlShiftD, this, &ShortCutConnector::slotOpenDetailEdit);
}

void ShortCutConnector::run(const char* slot)
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, slot);
}

void ShortCutConnector::slotToggleSmfPlay()
{
    run("toggleSmfPlayFromKey");
}

void ShortCutConnector::slotToggleSectionPlay()
{
    run("toggleSectionPlayFromKey");
}

void ShortCutConnector::slotUndo()
{
    run("slotUndo");
}

void ShortCutConnector::slotRedo()
{
    run("slotRedo");
}

void ShortCutConnector::slotOpenProject()
{
    run("onActionOpenXmlZlibProject");
}

void ShortCutConnector::slotOpenSmf()
{
    run("onActionOpenSMF");
}

void ShortCutConnector::slotSaveProject()
{
    run("onActionSaveXmlZlibProject");
}

void ShortCutConnector::slotSaveStyleFile()
{
    run("releasedBtnExportSTY");
}

void ShortCutConnector::slotOpenDetailEdit()
{
    run("slotOpenDetailEditWindow");
}

} // namespace tess
