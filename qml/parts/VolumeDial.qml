// A style part's volume dial: pressing starts the gesture, dragging sends
// the live value, releasing makes it one undo step; Ctrl-click resets the
// part to its analysed volume. A dashed ring marks a part whose analysed
// volume differs between sections.
import QtQuick

Item {
    id: root
    property int part: 8
    property int value: 100
    property bool multiValue: false
    // The value while dragging; the model's value otherwise.
    property int shown: value
    signal begin(int part)
    signal moved(int part, int volume)
    signal finished(int part, int volume)
    signal reset(int part)

    width: 56
    height: 56
    Accessible.name: "Volume " + shown
    Accessible.role: Accessible.Dial

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.control
        border.width: root.multiValue ? 2 : 1
        border.color: root.multiValue ? Theme.warn : Theme.line
    }
    Text {
        anchors.centerIn: parent
        text: root.shown
        color: Theme.text
        font.family: Theme.codeFontFamily
        font.pixelSize: Theme.bodySize
    }

    MouseArea {
        id: area
        anchors.fill: parent
        property real startY: 0
        property int startValue: 0
        property bool resetting: false
        onPressed: mouse => {
            resetting = (mouse.modifiers & Qt.ControlModifier) !== 0
            if (resetting)
                return
            startY = mouse.y
            startValue = root.value
            root.shown = root.value
            root.begin(root.part)
        }
        onPositionChanged: mouse => {
            if (resetting)
                return
            const v = Math.max(0, Math.min(127, startValue + Math.round((startY - mouse.y) / 2)))
            if (v === root.shown)
                return
            root.shown = v
            root.moved(root.part, v)
        }
        onReleased: {
            if (resetting) {
                root.reset(root.part)
                return
            }
            root.finished(root.part, root.shown)
            root.shown = Qt.binding(() => root.value)
        }
    }
}
