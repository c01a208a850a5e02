import QtQuick
import QtQuick.Layouts
import "../parts"
import "../misc"

// A file of that name is on the instrument: overwrite it, or leave it.
// The page connects the two answers to its root's signals.
TransferDialog {
    id: dialog

    property string fileName: ""
    signal overwrite(string fileName)
    signal keep

    objectName: "fileTransferSameFile"
    cardHeight: 152
    onReturnPressed: accept()
    onEscapePressed: reject()

    function accept() {
        close()
        overwrite(fileName + ".sty")
    }
    function reject() {
        close()
        keep()
    }

    Text {
        Layout.fillWidth: true
        text: "A file with the same name already exists.\nAre you sure you want to overwrite?"
        wrapMode: Text.Wrap
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        AlertButton { label: "Cancel"; onClicked: dialog.reject() }
        AlertButton { label: "OK"; primary: true; onClicked: dialog.accept() }
    }
}
