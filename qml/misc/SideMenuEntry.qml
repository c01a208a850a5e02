import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../parts"

ItemDelegate {
    id: entry

    property string label: ""

    Layout.fillWidth: true
    implicitHeight: Theme.controlHeight
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    contentItem: Text {
        text: entry.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.weight: Font.Medium
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Theme.radius
        color: entry.down ? Theme.pressed : entry.hovered ? Theme.hover : "transparent"
        border.width: entry.activeFocus ? 2 : 0
        border.color: Theme.hi
    }
}
