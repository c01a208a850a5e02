import QtQuick
import QtQuick.Layouts
import "../parts"
import "../misc"

// A transfer failed: the result text, and OK.
TransferDialog {
    id: dialog

    objectName: "fileTransferGeneralError"
    title: "Error"
    cardHeight: 122 + message.height
    onReturnPressed: close()
    onEscapePressed: close()

    Text {
        id: message
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(200, Math.max(40, implicitHeight))
        text: dialog.model.message_
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    AlertButton {
        Layout.alignment: Qt.AlignHCenter
        label: "OK"
        primary: true
        onClicked: dialog.close()
    }
}
