// Secondary windows, the hidden developer interface and the model mode at
// start.
#include <QDebug>
#include <QFont>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "services/UsageLog.h"

namespace tess {

void MainWindow::initDeviceWindow(QObject* rootObject, QObject* rootItem)
{
    Q_UNUSED(rootItem);
    m_sideMenu = findQmlObject(rootObject, QStringLiteral("sideMenu"));
    if (!m_sideMenu) {
        show();
        raise();
        activateWindow();
        (void)QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "Window setup is failed", "OK", "OK");
    }
    m_midiDeviceWindow = std::make_shared<MidiDeviceWindow>(quickWidget->engine()->rootContext(),
                                                            QStringLiteral("SorrelData.tbl"));
    MidiDeviceWindow* devices = m_midiDeviceWindow.get();
    connect(devices, &MidiDeviceWindow::stopPlayer, this, [this] {
        (void)LF_Smf_Stop();
        stopStylePlay();
        if (m_sectionPlayInfo.isPlaying) {
            m_sectionPlayInfo.isPlaying = false;
            emit m_sectionPlayInfo.isPlayingChanged();
        }
        m_outputOwner = 0;
    });
    connect(devices, &MidiDeviceWindow::onChangeMidiInDeviceNo, this, &MainWindow::onChangeMidiInDeviceNo);
    connect(devices, &MidiDeviceWindow::onChangeMidiOutDeviceNo, this, &MainWindow::onChangeMidiOutDeviceNo);
    connect(devices, &MidiDeviceWindow::onChangeAudioOutDevice, this, &MainWindow::onChangeAudioOutDevice);
    OrvathSettings settings;
    devices->slotUpdateDeviceAndSetting(MidiDeviceWindow::savedMidiInPort(settings),
                                        MidiDeviceWindow::savedMidiOutPort(settings),
                                        devices->savedAudioOutIndex(settings));
    // The pages' hints read the kept choices from the lists: fill them now,
    // not only when the devices sheet first opens.
    devices->slotUpdateWindow(settings);
}

void MainWindow::midiSetup()
{
    if (!m_midiDeviceWindow)
        return;
    emit m_midiDeviceWindow->stopPlayer();
    m_midiDeviceWindow->slotUpdateWindow();
    m_screenArrangement.openStyModalView(1, 0);
}

void MainWindow::initWidgetsUi()
{
    // 1.-3. Fonts and focus of the developer widgets; the window takes focus.
    QFont small = font();
    small.setPointSize(12);
    for (QWidget* widget : developerWidgets()) {
        widget->setFont(small);
        if (qobject_cast<QAbstractButton*>(widget))
            widget->setFocusPolicy(Qt::ClickFocus);
    }
    setFocus();

    // 5. The file drop field takes songs, projects and folders.
    for (const char* suffix : {"mid", "midi", "zqp", "zqpl", "xml"})
        file1Info->appendAcceptSuffix(QString::fromLatin1(suffix));
    file1Info->setAcceptFolder(true);
    file1Info->setAcceptDrops(true);
    connect(file1Info, &DududaDezor::CTextEditDrop::acceptDrop, this, &MainWindow::setFile1Path);
    connect(file1Info, &DududaDezor::CTextEditDrop::mouseDoubleClicked, this, &MainWindow::receiveFile1DoubleClicked);
    connectDeveloperEditSlots();

    // 6. The developer combo boxes, filled with their signals held.
    m_uiUpdateGuard = 1;
    for (int kind = 0; kind < 20; ++kind)
        cmbSec->addItem(QString::fromLatin1(kSecKindNames[static_cast<size_t>(kind)].data(),
                                         static_cast<qsizetype>(kSecKindNames[static_cast<size_t>(kind)].size())));
    cmbSec->setCurrentIndex(m_currentStyleSection);
    const QStringList lanes{"RhythmLabel", "ChSuite", "RhythmMatch", "Melody", "chord_org", "chord_section"};
    cmbChordDisp->addItems(lanes);
    cmbChordDisp->setCurrentIndex(5);
    cmbLabelDisp->addItems(lanes);
    cmbLabelDisp->setCurrentIndex(0);
    cmbSeqMode->addItems({"Internal(Loop)", "Internal(Auto)", "External"});
    cmbSeqMode->setCurrentIndex(0);
    cmbOrientedMode->addItems({"SMF originated", "Sty originated"});
    cmbOrientedMode->setCurrentIndex(0);

    // 8. Every song channel and style part enabled.
    for (int channel = 0; channel < 16; ++channel)
        setMuteRadio(channel, true, true);
    for (int part = 8; part < 16; ++part)
        setPartEnableButton(part, true, true);

    // 9. Developer flags off; no chase state left from before.
    (void)CMidiAccessor::instance().resetChase();
    chkFixTempo->setChecked(m_core->getFixTempo());
    setButtonStyleSheets();
}

void MainWindow::hideDeveloperWidgets()
{
    for (QWidget* widget : developerWidgets())
        widget->hide();
    quickWidget_2->hide();
}

void MainWindow::initModelMode()
{
    QString code;
    {
        OrvathSettings settings;
        (void)settings.getString(QStringLiteral("model_mode"), &code);
    }
    // Case-sensitive: anything but the lower family's exact code is the upper family.
    const int index = code == QLatin1String("Lidwen") ? ModelModeList::kLidwen : ModelModeList::kHoxley;
    m_modelModeEditor.changeModelMode(index);
    m_undoStack->clear(); // the start-up choice cannot be undone
    LF_Log_Event("model_mode_change", {"Method", "Mode"},
                 {"InitialMode", index == ModelModeList::kLidwen ? "Lidwen" : "Hoxley"});
}

} // namespace tess
