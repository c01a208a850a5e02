// The part chip of one channel row: the style part the channel plays in the
// selected section, dimmed where the channel has nothing there.
import QtQuick
import "../edit/parts/editNames.js" as Names

// An item, not the chip's face: the ring must not take the dimmed face's
// opacity.
Item {
    id: root
    property int part: 16
    property bool valid: true
    signal tapped()
    // Released after a drag: the distance moved, in the chip's own pixels.
    signal dragged(real dy)
    // The keys of a focused row: Delete takes the part away, M and S report
    // the mute/solo modes (0 toggle, 2 solo) of the channel.
    signal cleared()
    signal switched(int mode)

    width: 80
    height: 22
    Accessible.name: Names.partNames[Names.partIndex(part)]
    Accessible.role: Accessible.Button
    activeFocusOnTab: true
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onDeletePressed: if (root.valid) root.cleared()
    // F2 opens the panel as Enter does; modified keys stay the menus'.
    Keys.onPressed: event => {
        event.accepted = event.modifiers === Qt.NoModifier
                         && (event.key === Qt.Key_F2 || event.key === Qt.Key_M || event.key === Qt.Key_S)
        if (!event.accepted)
            return
        if (event.key === Qt.Key_F2)
            root.tapped()
        else
            root.switched(event.key === Qt.Key_S ? 2 : 0)
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: Theme.chipRadius
        color: Names.partColors[Names.partIndex(root.part)]
        opacity: root.valid ? 1.0 : Theme.disabledOpacity
        Text {
            anchors.centerIn: parent
            text: Names.partNames[Names.partIndex(root.part)]
            color: Theme.textOnAccent
            font.pixelSize: Theme.captionSize
            font.bold: true
        }
    }
    FocusRing {
        baseRadius: face.radius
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
