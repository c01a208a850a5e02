/*
 * Runs each dialog as a local object with the window as its parent and blocks in exec() until it
 * closes. The dialogs get pointers to the caller's data, which therefore has to stay alive for the
 * whole call. Methods that return bool report whether the dialog was accepted. exec() runs its own
 * event loop, so other events are still handled meanwhile.
 */
#include "app/WidgetDeveloperDialogs.h"

#include <QFileDialog>

#include "devices/sequencer/CMidiAccessor.h"
#include "devui/dialogs/dlgBulkFolders.h"
#include "devui/dialogs/dlgChConv.h"
#include "devui/dialogs/dlgConfigAll.h"
#include "devui/dialogs/dlgConfigSecTrk.h"
#include "devui/dialogs/dlgConfigSys.h"
#include "devui/dialogs/dlgInfo.h"
#include "devui/dialogs/dlgMixer.h"
#include "engine/VelbrookCore.h"

namespace tess {

bool WidgetDeveloperDialogs::configSys(tOrvathOptions::Bytes& options)
{
    dlgConfigSys dialog(&options, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDeveloperDialogs::chConv(tess::chConv& conversion)
{
    dlgChConv dialog(&conversion, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDeveloperDialogs::styleMixer(mixerMngr& mixer, const MixerEdit& edits)
{
    dlgMixer dialog(&mixer, m_parent);
    // An empty callback is not connected. With the dialog as context, the connection ends together
    // with it.
    if (edits)
        QObject::connect(&dialog, &dlgMixer::signalEdit, &dialog, edits);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDeveloperDialogs::sectionTrack(SectionTrackRequest& request)
{
    VelbrookCore& core = VelbrookCore::instance();
    // Declared before the dialog, like the other locals it gets pointers to, so that they are
    // destroyed after it.
    uint8_t sequenceMode = request.sequenceMode; // the dialog only reads it
    dlgConfigSecTrk::AuditionLink link;
    link.midi = &CMidiAccessor::instance();
    link.sequenceMode = &sequenceMode;
    link.sectionSlot = request.currentSection;
    auto chord = request.chord;
    // The dialog gets the address of this copy, so request.channel keeps its value whatever the
    // dialog writes.
    uint8_t channel = request.channel;
    dlgConfigSecTrk dialog(&core, core.getSmfInfo(), request.options, request.currentSection, &channel,
                           request.sections, std::move(link), &chord[0], &chord[1], &chord[2], &chord[3], m_parent);
    // Both audition hooks are optional, and they must be connected before exec(), which returns
    // only when the dialog has closed.
    if (request.prepareAudition)
        QObject::connect(&dialog, &dlgConfigSecTrk::signalPrepareAudition, &dialog, request.prepareAudition);
    if (request.stopAudition)
        QObject::connect(&dialog, &dlgConfigSecTrk::signalStopAudition, &dialog, request.stopAudition);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDeveloperDialogs::configTrk(tTrkCfgPrm* records, int channel)
{
    dlgConfigTrk dialog(records, channel, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDeveloperDialogs::configAll(tConfigAll& record)
{
    dlgConfigAll dialog(&record, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void WidgetDeveloperDialogs::info(const std::vector<std::string>& lines)
{
    dlgInfo dialog(&lines, m_parent);
    dialog.exec();
}

void WidgetDeveloperDialogs::bulkDevelopInfo(const QString& folder, const StyleEnvPrm* env)
{
    dlgBulkDevelopInfo dialog(folder, env, m_parent);
    dialog.exec();
}

void WidgetDeveloperDialogs::bulkCompareLidwenExport(const QString& folder)
{
    dlgBulkCompareLidwenExport dialog(folder, m_parent);
    dialog.exec();
}

QString WidgetDeveloperDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    // Returns an empty string when the user cancels.
    return QFileDialog::getSaveFileName(m_parent, caption, folder, filter);
}

} // namespace tess
