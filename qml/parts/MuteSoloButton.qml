// M/S of one song channel or style part: shows 0 on, 1 muted, 2 soloed.
// A click reports the mode: 0 toggle, 1 all (Ctrl), 2 solo (Shift).
import QtQuick

Rectangle {
    id: root
    property int muteState: 0
    signal switched(int mode)

    width: 24
    height: 20
    radius: 3
    color: muteState === 1 ? Theme.warn : muteState === 2 ? Theme.accent : Theme.control
    Accessible.name: muteState === 1 ? "Muted" : muteState === 2 ? "Solo" : "On"
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: root.muteState === 2 ? "S" : "M"
        color: root.muteState === 0 ? Theme.text2 : Theme.textOnAccent
        font.pixelSize: Theme.captionSize
        font.bold: true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: mouse => root.switched(mouse.modifiers & Qt.ShiftModifier ? 2
                                          : mouse.modifiers & Qt.ControlModifier ? 1 : 0)
    }
}
