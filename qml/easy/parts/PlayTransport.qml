// The play page's song transport card: rewind, bar back, play/stop, bar
// forward, the position, and a slider over the whole song that seeks.
import QtQuick
import QtQuick.Controls.Basic
import "../../parts"

Rectangle {
    id: card

    property real pageScale: 1
    // Sent to the main window (the page's transportControl signal).
    signal control(string command)

    objectName: "playTransport"
    width: 560
    height: 120
    radius: Theme.cardRadius
    color: Theme.bg1

    Row {
        x: 16
        y: 12
        spacing: 8

        Repeater {
            model: [["rewind", "rewind", "Rewind"], ["back", "back", "Bar back"], ["play", "play", "Play"],
                    ["ff", "ahead", "Bar forward"]]
            delegate: Button {
                id: key
                required property var modelData
                readonly property bool isPlay: modelData[0] === "play"

                objectName: "transport_" + modelData[0]
                anchors.verticalCenter: parent.verticalCenter
                width: isPlay ? 56 : 48
                height: width
                focusPolicy: Qt.TabFocus
                Accessible.name: isPlay && transportInfo.isPlaying ? "Stop" : modelData[2]
                contentItem: Item {
                    UiIcon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        glyph: key.isPlay && transportInfo.isPlaying ? "stop" : key.modelData[1]
                        color: key.isPlay ? Theme.textOnAccent : Theme.text
                        pageScale: card.pageScale
                    }
                }
                background: Rectangle {
                    radius: key.isPlay ? width / 2 : Theme.radius
                    color: key.isPlay ? (key.down ? Theme.lo : key.hovered ? Theme.hi : Theme.accent)
                                      : (key.down ? Theme.pressed : key.hovered ? Theme.hover : Theme.control)
                    border.width: key.activeFocus ? 2 : 0
                    border.color: key.isPlay ? Theme.text : Theme.hi
                }
                onClicked: {
                    if (!isPlay) {
                        card.control(modelData[0])
                        return
                    }
                    // The page flips the play state first, then asks the window.
                    transportInfo.isPlaying = !transportInfo.isPlaying
                    card.control(transportInfo.isPlaying ? "play_start" : "play_stop")
                }
            }
        }
        Item { width: 12; height: 1 }
        Text {
            objectName: "positionText"
            anchors.verticalCenter: parent.verticalCenter
            text: transportInfo.positionString + " / " + transportInfo.maxPositionString
            color: Theme.text
            font.family: Theme.codeFontFamily
            font.pixelSize: 20
        }
    }

    Slider {
        id: slider
        objectName: "seekSlider"
        x: 16
        y: 80
        width: card.width - 32
        height: 24
        from: 0
        to: Math.max(1, transportInfo.maxPosition)
        value: transportInfo.position
        enabled: transportInfo.maxPosition > 0
        focusPolicy: Qt.TabFocus
        Accessible.name: "Song position"
        onMoved: playerController.seekToNormalizedPosition(position)

        background: Rectangle {
            y: (slider.height - height) / 2
            width: slider.width
            height: 4
            radius: 2
            color: Theme.line
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.accent
            }
        }
        handle: Rectangle {
            x: slider.visualPosition * (slider.width - width)
            y: (slider.height - height) / 2
            width: 16
            height: 16
            radius: 8
            color: slider.pressed ? Theme.hi : Theme.text
            border.width: slider.activeFocus ? 2 : 0
            border.color: Theme.hi
            opacity: slider.enabled ? 1 : Theme.disabledOpacity
        }
    }
}
