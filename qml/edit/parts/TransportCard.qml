// The song transport: rewind, bar back, play/stop, bar forward, the position
// texts and a seek slider over the song.
import QtQuick
import QtQuick.Controls
import "../../parts"

Row {
    id: root
    // Sent to the main window (the page's transportControl signal).
    signal control(string command)
    spacing: 6

    Repeater {
        model: [["rewind", "rewind"], ["back", "back"], ["play", "play"], ["ff", "ahead"]]
        delegate: Button {
            required property var modelData
            objectName: "transport_" + modelData[0]
            width: 40
            height: Theme.controlHeight
            icon.source: "qrc:/pic/ui/" + (modelData[0] === "play" && transportInfo.isPlaying ? "stop" : modelData[1]) + ".svg"
            icon.color: Theme.text
            display: AbstractButton.IconOnly
            Accessible.name: modelData[0]
            focusPolicy: Qt.TabFocus
            FocusRing {}
            onClicked: {
                if (modelData[0] !== "play") {
                    root.control(modelData[0])
                    return
                }
                // The page flips the play state first, then asks the window.
                transportInfo.isPlaying = !transportInfo.isPlaying
                root.control(transportInfo.isPlaying ? "play_start" : "play_stop")
            }
        }
    }
    Text {
        objectName: "positionText"
        anchors.verticalCenter: parent.verticalCenter
        text: transportInfo.positionString + " / " + transportInfo.maxPositionString
        color: Theme.text
        font.family: Theme.codeFontFamily
        font.pixelSize: Theme.bodySize
    }
    Slider {
        objectName: "seekSlider"
        width: 180
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: Math.max(1, transportInfo.maxPosition)
        value: transportInfo.position
        focusPolicy: Qt.TabFocus
        FocusRing {}
        onMoved: playerController.seekToNormalizedPosition(position)
    }
}
