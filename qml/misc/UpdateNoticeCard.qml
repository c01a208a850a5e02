import QtQuick
import QtQuick.Layouts
import "../parts"

// The update notice: shown once when a newer version is published.
ModalCard {
    id: notice

    objectName: "updateNotice"
    cardWidth: 380
    cardHeight: 200

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        RowLayout {
            spacing: 12
            AlertIcon { kind: 3 }
            Text {
                text: "Update"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleSize
                font.bold: true
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.Wrap
            text: "A new version of Tessaline is available."
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        AlertButton {
            Layout.alignment: Qt.AlignRight
            label: "OK"
            primary: true
            onClicked: notice.visible = false
        }
    }
}
