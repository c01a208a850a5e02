// The part chip of one channel row: the style part the channel plays in the
// selected section, dimmed where the channel has nothing there.
import QtQuick
import "../edit/parts/editNames.js" as Names

Rectangle {
    id: root
    property int part: 16
    property bool valid: true
    signal tapped()
    // Released after a drag: the distance moved, in the chip's own pixels.
    signal dragged(real dy)

    width: 80
    height: 22
    radius: Theme.chipRadius
    color: Names.partColors[Names.partIndex(part)]
    opacity: valid ? 1.0 : Theme.disabledOpacity
    Accessible.name: Names.partNames[Names.partIndex(part)]
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: Names.partNames[Names.partIndex(root.part)]
        color: Theme.textOnAccent
        font.pixelSize: Theme.captionSize
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        property real startY: 0
        property bool moved: false
        onPressed: mouse => { startY = mouse.y; moved = false }
        onPositionChanged: mouse => moved = moved || Math.abs(mouse.y - startY) > 8
        onReleased: mouse => {
            if (moved)
                root.dragged(mouse.y - startY)
            else
                root.tapped()
        }
    }
}
