// The marker strip: one 18-px flag per item of the chosen song list.
import QtQuick
import "../../parts"

Item {
    id: strip
    objectName: "markerStrip"
    property int contentX: 0

    width: 1252
    height: 22
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.bg1
    }

    Repeater {
        model: markerViewModel.markerTextList.length

        delegate: Item {
            id: flag
            required property int index
            readonly property bool covered: markerViewModel.markerCoveredList[index]
            readonly property bool stacked: markerViewModel.markerSameVisibleList[index]

            x: markerViewModel.markerPositionList[index] - strip.contentX
            y: 2
            width: markerViewModel.markerLengthList[index]
            height: 18
            visible: markerViewModel.markerVisibleList[index]
            // A covered flag lies under the next one, which hides its tail.
            z: covered ? 0 : 1

            Rectangle {
                visible: flag.stacked
                x: 2
                y: -2
                width: parent.width
                height: parent.height
                radius: 3
                color: Theme.control
            }
            Rectangle {
                width: 2
                height: parent.height
                color: Theme.accent
            }
            Rectangle {
                x: 2
                width: parent.width - 2
                height: parent.height
                radius: 3
                color: Theme.control
                clip: true

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6
                    text: markerViewModel.markerTextList[flag.index]
                    color: Theme.text
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }
    }
}
