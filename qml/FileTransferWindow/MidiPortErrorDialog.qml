import QtQuick
import QtQuick.Layouts
import "../parts"
import "../misc"

// No instrument port: how to connect, and the way to the MIDI settings.
TransferDialog {
    id: dialog

    signal openMidiSettings

    objectName: "fileTransferMidiPortError"
    title: "Error"
    cardHeight: 208
    onReturnPressed: openSettings()
    onEscapePressed: close()

    function openSettings() {
        openMidiSettings()
        close()
    }

    Text {
        Layout.fillWidth: true
        text: "MIDI Input/Output devices are not set.\nSet each to your instrument\u2019s Out/In."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    Image {
        Layout.alignment: Qt.AlignHCenter
        source: "qrc:/pic/file_transfer/midi_port_dialog_image.svg"
        sourceSize.width: 200
        sourceSize.height: 60
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8
        AlertButton { label: "Cancel"; onClicked: dialog.close() }
        AlertButton { label: "Open MIDI Settings"; primary: true; onClicked: dialog.openSettings() }
    }
}
