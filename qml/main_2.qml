import QtQuick
import "parts"
import "misc"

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
    function finishDialog(result) {
        dialogResult = result
        dialogState = 0
    }

    objectName: "mainview"
    color: Theme.bg0
    Component.onCompleted: Theme.light = lightScheme
    onLightSchemeChanged: Theme.light = lightScheme

    SideMenu {
        id: sideMenu
        objectName: "sideMenu"
        z: 50
    }
    DeviceConnectionDialog {
        id: deviceDialog
        onAnswered: number => mainview.finishDialog(String(number))
    }
    UpdateNoticeCard {
        id: updateNotice
    }
    AlertDialog {
        id: alertDialog
        z: 200
        onAnswered: text => mainview.finishDialog(text)
    }
}
