// The horizontal scroll bar of the time view, on the screen arrangement's
// scroll position (0..1 of the scrollable width).
import QtQuick
import "../../parts"

Rectangle {
    id: bar
    objectName: "timeScrollBar"
    // The scroll position as the view shows it, 0..1.
    property real position: 0
    readonly property int rollWidth: Math.max(positionConveter.pianoRollWidth, width)
    readonly property int handleWidth: Math.max(24, width * width / rollWidth)
    readonly property int travel: width - handleWidth

    width: 1252
    height: 12
    color: Theme.bg1

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        x: bar.travel > 0 ? bar.position * bar.travel : 0
        width: bar.handleWidth
        height: bar.height
        radius: 6
        color: handleArea.pressed ? Theme.lo : Theme.line

        // The handle follows the model; a drag moves the model by the
        // distance the pointer travelled from where it took the handle.
        MouseArea {
            id: handleArea
            property real grabX: 0
            anchors.fill: parent
            preventStealing: true
            onPressed: function(mouse) {
                grabX = mouse.x
            }
            onPositionChanged: function(mouse) {
                if (pressed && bar.travel > 0)
                    screenArrangement.setScrollPosition((handle.x + mouse.x - grabX) / bar.travel)
            }
        }
    }
}
