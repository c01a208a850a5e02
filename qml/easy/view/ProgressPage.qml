import QtQuick
import QtQuick.Controls.Basic
import "../../parts"

// Easy page 2: the analysis runs; the bar waits for the first report.
Item {
    id: page

    property int current: 0
    property int maximum: 5

    objectName: "progressPage"
    width: 640
    height: 640

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Conversion running\u2026"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.easyLargeSize
            font.bold: true
        }
        ProgressBar {
            id: bar
            objectName: "progressBar"
            width: 400
            height: 8
            from: 0
            to: page.maximum
            value: page.current
            indeterminate: page.current === 0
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
            objectName: "progressSteps"
            text: "Steps " + page.current + "/" + page.maximum
            color: Theme.text2
            font.family: "M PLUS 1 Code"
            font.pixelSize: Theme.bodySize
        }
    }
}
