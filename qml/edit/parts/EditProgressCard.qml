// The edit screen's progress while a song opens: a card over a scrim that
// swallows input, indeterminate until the first report.
import QtQuick
import QtQuick.Controls.Basic
import "../../parts"

ModalCard {
    id: card
    objectName: "editProgress"
    visible: screenArrangement.showEditViewProgress
    cardWidth: 420
    cardHeight: 140

    Column {
        anchors.centerIn: parent
        spacing: 16
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Conversion running\u2026"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        ProgressBar {
            id: bar
            objectName: "editProgressBar"
            width: 360
            height: 8
            from: 0
            to: progressInfo.maxProgress
            value: progressInfo.curProgress
            indeterminate: progressInfo.curProgress === 0
            background: Rectangle {
                radius: 4
                color: Theme.bg2
            }
            contentItem: Item {
                Rectangle {
                    width: bar.indeterminate ? bar.width / 4 : bar.visualPosition * bar.width
                    height: bar.height
                    radius: 4
                    color: Theme.accent
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "editProgressSteps"
            text: "Step " + progressInfo.curProgress + " of " + progressInfo.maxProgress
            color: Theme.text2
            font.family: Theme.codeFontFamily
            font.pixelSize: Theme.bodySize
        }
    }
}
