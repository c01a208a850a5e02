// The page: what it binds to, loading it, its root item and its signals.
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "app/ThemePalette.h"
#include "app/transfer/FileTransferWindow.h"

namespace tess {

QObject* MainWindow::findQmlObject(QObject* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QObject* child : item->children()) {
        if (QObject* found = findQmlObject(child, name))
            return found;
    }
    return nullptr;
}

void MainWindow::publish(QQmlContext* context, const QString& name, QObject* object)
{
    context->setContextProperty(name, object);
    m_published.append(name);
}

void MainWindow::initQmlView(const QUrl& url)
{
    // 1.-2. Developer page settings and the preferences.
    int easyPageNo = 1;
    int ftMode = 0;
    {
        OrvathSettings settings;
        (void)settings.getInt(QStringLiteral("dbg_qml_easy_page_no"), &easyPageNo);
        (void)settings.getInt(QStringLiteral("dbg_qml_ft_mode"), &ftMode);
    }
    m_appPreference.load();

    // 3. The screen arrangement.
    m_screenArrangement.setProperty("keyModifierType", 0);
    emit m_screenArrangement.keyModifierTypeChanged();
    m_screenArrangement.setTitlebarHeight(m_titlebarHeight);
    emit m_screenArrangement.titlebarHeightChanged();
    m_screenArrangement.loadDetailEditGeometry();
    m_screenArrangement.loadChordPaletteGeometry();
    m_screenArrangement.setEasyPageNo(easyPageNo);
    m_screenArrangement.setFtMode(ftMode);
    emit m_screenArrangement.ftModeChanged();

    // 4. Solo and mute lists.
    m_playerController.updateStyleSoloMuteList();
    m_playerController.updateSmfSoloMuteList();

    // 5. The developer buttons of the page stay hidden.
    QQmlContext* context = quickWidget->engine()->rootContext();
    context->setContextProperty(QStringLiteral("developMode"), false);
    m_published.clear();
    m_published.append(QStringLiteral("developMode"));
    qDebug("isNotDevelopMode");

    // 6. The developer actions leave the menus; the reload action with them,
    // so no page can be loaded from another path.
    for (QAction* entry : developerFileActions())
        menuFile->removeAction(entry);
    for (QAction* entry : developerEditActions())
        menuEdit->removeAction(entry);
    withdrawDeveloperActions();

    // 7. Detail windows.
    initDetailEditWindows();

    // 8. Everything the page binds to, in its order.
    publish(context, QStringLiteral("shortCutDistributor"), &m_shortCutReceiver);
    publish(context, QStringLiteral("positionConveter"), &m_positionConverter);
    publish(context, QStringLiteral("sectionViewModel"), &m_sectionViewModel);
    publish(context, QStringLiteral("markerViewModel"), &m_markerViewModel);
    publish(context, QStringLiteral("sectionPlayInfo"), &m_sectionPlayInfo);
    publish(context, QStringLiteral("progressInfo"), &m_progressInfo);
    publish(context, QStringLiteral("pianoRollViewModel"), &m_pianoRollViewModel);
    publish(context, QStringLiteral("sectionLabelViewModel"), &m_sectionLabelViewModel);
    publish(context, QStringLiteral("sectionEditor"), &m_sectionEditor);
    publish(context, QStringLiteral("modelModeEditor"), &m_modelModeEditor);
    publish(context, QStringLiteral("screenArrangement"), &m_screenArrangement);
    m_screenArrangement.setProperty("setctionSelectPanelVisible", false);
    emit m_screenArrangement.setctionSelectPanelVisibleChanged();
    publish(context, QStringLiteral("partPanelViewModel"), &m_partPanelViewModel);
    publish(context, QStringLiteral("playerController"), &m_playerController);
    publish(context, QStringLiteral("transportInfo"), m_playerController.transportInfo());
    publish(context, QStringLiteral("areaSelectorViewModel"), &m_areaSelectorViewModel);
    publish(context, QStringLiteral("styleBeatEditorViewModel"), &m_styleBeatEditorViewModel);
    publish(context, QStringLiteral("appPreference"), &m_appPreference);
    m_updateNotificationDialogModel.registerContextProperty(context);
    m_published.append(QStringLiteral("updateNotificationDialogModel"));

    // 9.-10. The page and its root item, over the theme's palette so that
    // every control and window starts dark.
    const bool light = qEnvironmentVariable("TESSALINE_COLOR_SCHEME") == QLatin1String("light");
    applyThemePalette(light);
    (void)applyThemePalette(quickWidget->quickWindow(), light);
    quickWidget->setSource(url);
    QObject* root = findQmlObject(quickWidget->rootObject(), QStringLiteral("mainview"));
    ScreenArrangement::setRootObject(root);
    QMLDialog::setRootObject(root);
    if (root) {
        root->setProperty("lightScheme", light);
        root->setProperty("testMode", qEnvironmentVariable("TESSALINE_TEST_UI") == QLatin1String("1"));
    }

    // 11. Root signals and view-model links.
    if (root) {
        connect(root, SIGNAL(acceptFiles(QVariant)), this, SLOT(slotFileURLs(QVariant)));
        connect(root, SIGNAL(refuseFiles(QVariant)), this, SLOT(slotRefuseFileURLs(QVariant)));
        connect(root, SIGNAL(transportControl(QString)), this, SLOT(slotForQmlTransportEvent(QString)));
        connect(root, SIGNAL(playSectionChanged(int,int)), this, SLOT(slotSectionChange(int,int)));
        connect(root, SIGNAL(zoomChanged(int)), this, SLOT(slotZoomChanged(int)));
    }
    connect(&m_sectionViewModel, &SectionViewModel::selectedSectionIdChanged, &m_sectionLabelViewModel,
            &SectionLabelViewModel::updateForSection);
    connect(&m_sectionViewModel, &SectionViewModel::selectedSectionIdChanged, &m_screenArrangement,
            &ScreenArrangement::updateForSection);
    connect(&m_modelModeEditor, &modelModeEditor::signalModlModeChanged, this, &MainWindow::updateActionModelMode);
    if (root) {
        connect(root, SIGNAL(onToggleQML()), this, SLOT(toggleQML()));
        connect(root, SIGNAL(dialogStateChanged()), this, SLOT(focusPageForQuestion()));
    }

    // 12. The device window, which loads the synthesizer.
    initDeviceWindow(quickWidget->rootObject(), root);

    // 13. The chord palette window, with the current chord shown.
    initChordPaletteWindow(context);
    slotUpdateChord();

    // 13.-16. The chord palette, file-transfer and re-analysis windows join
    // here as they are built; the root's remaining signals go to the window.
    initReanalyzeWindow();
    m_fileTransferWindow = std::make_shared<FileTransferWindow>(context, &m_playerController, &m_screenArrangement);
    if (root) {
        connect(root, SIGNAL(exportStyleToInstrument(QString)), m_fileTransferWindow.get(),
                SLOT(exportStyleToInstrument(QString)));
        connect(root, SIGNAL(exportStyleToInstrumentSameFileOK(QString)), m_fileTransferWindow.get(),
                SLOT(exportStyleToInstrumentSameFileOK(QString)));
        connect(root, SIGNAL(cancelStyleToInstrumentSameFile()), m_fileTransferWindow.get(),
                SLOT(cancelStyleToInstrumentSameFile()));
    }
    if (root) {
        connect(root, SIGNAL(onClickedOnBassButton()), this, SLOT(slotOnClickedOnBassButton()));
        connect(root, SIGNAL(exportStyleToComputer()), this, SLOT(releasedBtnExportSTY()));
    }
}

void MainWindow::focusPageForQuestion()
{
    // After start or a file dialog the keyboard may sit on the window itself,
    // where the page's dialog never hears Return or Escape.
    QObject* root = findQmlObject(quickWidget->rootObject(), QStringLiteral("mainview"));
    if (!root || root->property("dialogState").toInt() != 1)
        return;
    activateWindow();
    quickWidget->setFocus(Qt::OtherFocusReason);
}

} // namespace tess
