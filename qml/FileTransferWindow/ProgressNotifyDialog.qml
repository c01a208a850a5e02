import QtQuick
import QtQuick.Layouts
import "../parts"
import "../misc"

// Three steps of a transfer: Cancel (and Escape) while it runs, OK (and
// the keys) once it finished. The window hides the dialog as the
// cancelled transfer ends.
TransferDialog {
    id: dialog

    readonly property bool finished: model.progressCnt_ === model.progressMax_

    objectName: "fileTransferProgress"
    cardHeight: 152
    onReturnPressed: if (finished) close()
    onEscapePressed: if (finished) close(); else cancel()

    function cancel() { model.cancel() }

    Text {
        Layout.fillWidth: true
        text: dialog.finished ? "Save to Instrument finished." : "Save to Instrument is processing\u2026"
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 8
        radius: 4
        color: Theme.bg2
        Rectangle {
            width: dialog.model.progressMax_ > 0 ? parent.width * dialog.model.progressCnt_ / dialog.model.progressMax_ : 0
            height: parent.height
            radius: 4
            color: Theme.accent
        }
    }
    AlertButton {
        objectName: "fileTransferCancel"
        Layout.alignment: Qt.AlignHCenter
        visible: !dialog.finished
        label: "Cancel"
        onClicked: dialog.cancel()
    }
    AlertButton {
        Layout.alignment: Qt.AlignHCenter
        visible: dialog.finished
        label: "OK"
        primary: true
        onClicked: dialog.close()
    }
}
