import QtQuick
import QtQuick.Layouts
import "../../parts"

// Easy page 1: drop a song or project on the card, or open one.
Item {
    id: page

    signal openSongClicked()
    signal openProjectClicked()

    objectName: "importPage"
    width: 640
    height: 640

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 56
        text: "Make a style from a song"
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.easyLargeSize
        font.bold: true
    }

    Rectangle {
        id: card
        objectName: "dropCard"
        width: 560
        height: 360
        anchors.centerIn: parent
        radius: Theme.cardRadius
        color: Theme.bg1

        DashedFrame {
            anchors.fill: parent
            strokeColor: Theme.line
        }
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 16
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Drop a song (.mid) or a project here"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.easySize
                font.bold: true
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "or"
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                PageButton {
                    objectName: "openSongButton"
                    label: "Open Song"
                    primary: true
                    onClicked: page.openSongClicked()
                }
                PageButton {
                    objectName: "openProjectButton"
                    label: "Open Project"
                    onClicked: page.openProjectClicked()
                }
            }
        }
    }

    DeviceLine {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: card.bottom
        anchors.topMargin: 20
    }
}
