import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import "parts"
import "misc"
import "easy/view"
import "FileTransferWindow"

// The window's one page. The program calls the dialog functions below and
// connects the root signals; "sideMenu" stays outside every Loader so the
// window finds it at start.
Rectangle {
    id: mainview

    // Dialog protocol with the program: it sets dialogState to 1 while a
    // question waits; the page stores the answer, then sets 0.
    property int dialogState: 0
    property string dialogResult: ""
    property bool lightScheme: false
    property bool testMode: false

    signal acceptFiles(var urls)
    signal refuseFiles(var urls)
    signal transportControl(string command)
    signal playSectionChanged(int kind, int loop)
    signal zoomChanged(int zoom)
    signal onToggleQML()
    signal onClickedOnBassButton()
    signal exportStyleToComputer()
    signal exportStyleToInstrument(string fileName)
    signal exportStyleToInstrumentSameFileOK(string fileName)
    signal cancelStyleToInstrumentSameFile()

    function openAlertDialog(alertLevel, title, message, defaultButtonId, buttonList) {
        alertDialog.open(alertLevel, title, message, defaultButtonId, buttonList)
    }
    function openMidiDeviceConnetionDialog(deviceName, stage) {
        deviceDialog.show(deviceName, stage)
    }
    function openUpdateNotificationDialog() {
        updateNotice.visible = true
    }
    // The floating windows' places, fitted by the screen arrangement; the
    // chord palette and detail-edit windows read them.
    property rect chordPaletteGeometry: Qt.rect(0, 0, 436, 0)
    property rect detailEditGeometry: Qt.rect(0, 0, 1180, 0)
    function setChordPaletteGeometry(x, y, width) {
        chordPaletteGeometry = Qt.rect(x, y, width, 0)
        const w = paletteLoader.item
        if (w) {
            w.x = x
            w.y = y
            w.width = width
        }
    }
    // Stored geometry fitted to the desktop, then the window on top.
    function raiseChordPaletteWindow() {
        screenArrangement.loadChordPaletteGeometry()
        screenArrangement.fitChordPaletteGeometryToDesctop()
        const w = paletteLoader.item
        if (w) {
            w.raise()
            w.requestActivate()
        }
    }
    function toggleChordPalette() {
        raiseChordPaletteWindow()
        chordPaletteWindow.isOpen = !chordPaletteWindow.isOpen
    }
    function setDetailEditGeometry(x, y, width) {
        detailEditGeometry = Qt.rect(x, y, width, 0)
        const w = detailEditLoader.item
        if (w) {
            w.x = x
            w.y = y
            w.width = width
        }
    }
    // Stored geometry fitted to the desktop, then the window on top.
    function raiseDetailEditWindow() {
        screenArrangement.loadDetailEditGeometry()
        screenArrangement.fitDetailEditGeometryToDesctop()
        const w = detailEditLoader.item
        if (w) {
            w.raise()
            w.requestActivate()
        }
    }
    function finishDialog(result) {
        dialogResult = result
        dialogState = 0
    }

    objectName: "mainview"
    color: Theme.bg0
    Component.onCompleted: {
        Theme.light = lightScheme
        Theme.animations = !testMode
    }
    onLightSchemeChanged: Theme.light = lightScheme
    onTestModeChanged: Theme.animations = !testMode

    // Easy screen: a 640x640 canvas scaled to the window. Page 0 counts as 1.
    Item {
        id: easyCanvas
        objectName: "easyCanvas"
        width: 640
        height: 640
        visible: screenArrangement.ftMode === 0
        scale: screenArrangement.easyScale
        transformOrigin: Item.TopLeft

        ImportPage {
            visible: screenArrangement.easyPageNo <= 1
            onOpenSongClicked: shortCutDistributor.controlShiftO()
            onOpenProjectClicked: shortCutDistributor.controlO()
        }
        ProgressPage {
            visible: screenArrangement.easyPageNo === 2
            current: progressInfo.curProgress
            maximum: progressInfo.maxProgress
        }
        PlayPage {
            visible: screenArrangement.easyPageNo === 3
            pageScale: screenArrangement.easyScale
            onTransportControl: command => mainview.transportControl(command)
            onAuditionRequested: kind => mainview.playSectionChanged(kind, sectionPlayInfo.loopMode ? 1 : 0)
            onChordPaletteRequested: mainview.toggleChordPalette()
        }
    }

    // Edit screen: a 1600x900 canvas scaled to the window, made when first shown.
    Item {
        id: editCanvas
        objectName: "editCanvas"
        width: 1600
        height: 900
        visible: screenArrangement.ftMode === 1
        scale: screenArrangement.editScale
        transformOrigin: Item.TopLeft

        // By address, so that its painters' types are needed only once shown.
        Loader {
            id: editLoader
            active: editCanvas.visible
            source: "edit/view/EditPage.qml"
        }
        Connections {
            target: editLoader.item
            ignoreUnknownSignals: true
            function onTransportControl(command) { mainview.transportControl(command) }
            function onZoomChanged(zoom) { mainview.zoomChanged(zoom) }
            function onChordPaletteRequested() { mainview.toggleChordPalette() }
            function onAuditionRequested(kind) { mainview.playSectionChanged(kind, sectionPlayInfo.loopMode ? 1 : 0) }
            function onOnBassClicked() { mainview.onClickedOnBassButton() }
        }
    }

    DropLayer {
        objectName: "dropLayer"
        anchors.fill: parent
        active: screenArrangement.uiStatus === 0
        // The progress of the screen the drop landed on: the easy screen's
        // page, or the edit screen's card (the window takes either back).
        onFilesAccepted: urls => {
            if (screenArrangement.ftMode === 1)
                screenArrangement.showEditViewProgress = true
            else
                screenArrangement.easyPageNo = 2
            mainview.acceptFiles(urls)
        }
        onFilesRefused: urls => mainview.refuseFiles(urls)
    }

    // The chord palette's own window; its models are published after the page.
    Loader {
        id: paletteLoader
        objectName: "chordPaletteLoader"
        active: typeof isMidiInConnected !== "undefined" // published last of the palette's names
        source: "ChordPaletteWindow.qml"
    }
    Connections {
        target: paletteLoader.item
        ignoreUnknownSignals: true
        function onOnBassClicked() { mainview.onClickedOnBassButton() }
    }

    // The detail-edit window; its names are published before the page.
    Loader {
        id: detailEditLoader
        objectName: "detailEditLoader"
        active: typeof detailEditWindow !== "undefined"
        source: "detailEdit/view/DetailEditWindow.qml"
    }
    Connections {
        target: detailEditLoader.item
        ignoreUnknownSignals: true
        function onTransport(command) { mainview.transportControl(command) }
        function onAuditionRequested(column) {
            mainview.playSectionChanged(detailEditWindow.sectionKindOfColumn(column), sectionPlayInfo.loopMode ? 1 : 0)
        }
    }

    SideMenu {
        id: sideMenu
        objectName: "sideMenu"
        z: 50
        pageScale: screenArrangement.ftMode === 1 ? screenArrangement.editScale : screenArrangement.easyScale
    }
    // The device sheet binds to midiDeviceWindow, which is published after
    // the page.
    Loader {
        objectName: "devicesSheetLoader"
        anchors.fill: parent
        z: 150
        active: typeof midiDeviceWindow !== "undefined"
        source: "misc/DevicesSheet.qml"
    }
    SettingsSheet {
        z: 150
    }
    // Over the sheets (z 150), as the alert is.
    DeviceConnectionDialog {
        id: deviceDialog
        z: 200
        onAnswered: number => mainview.finishDialog(String(number))
    }
    ExportSheet {
        id: exportSheet
        onSaveToComputer: mainview.exportStyleToComputer()
        onSaveToInstrument: fileName => mainview.exportStyleToInstrument(fileName)
    }
    TransferDialogs {
        styleName: exportSheet.styleName
        onOverwrite: fileName => mainview.exportStyleToInstrumentSameFileOK(fileName)
        onKeep: mainview.cancelStyleToInstrumentSameFile()
        onOpenMidiSettings: screenArrangement.openStyModalView(1, 0)
    }
    UpdateNoticeCard {
        id: updateNotice
    }
    // Exists only while a command runs the section chooser.
    Loader {
        objectName: "selectSectionLoader"
        anchors.fill: parent
        z: 150
        active: typeof selectSectionDialog !== "undefined" && selectSectionDialog !== null
        sourceComponent: SelectSectionPopup {
            chooser: selectSectionDialog
        }
    }
    // A popup layer above every other popup (the re-analysis popup, context
    // menus), so the question is seen and takes the clicks.
    Popup {
        id: alertLayer
        objectName: "alertLayer"
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        dim: false
        focus: true
        z: 1000
        closePolicy: Popup.NoAutoClose
        background: null
        visible: alertDialog.showing
        AlertDialog {
            id: alertDialog
            onAnswered: text => mainview.finishDialog(text)
        }
    }
}
