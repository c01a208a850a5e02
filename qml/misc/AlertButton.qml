import QtQuick
import QtQuick.Controls.Basic
import "../parts"

// A dialog button at least 96 wide, so that two fit every fixed dialog.
Button {
    id: button

    property string label: ""
    property bool primary: false

    text: label
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(96, contentItem.implicitWidth + 24)
    implicitHeight: Theme.controlHeight
    Accessible.name: label

    contentItem: Text {
        text: button.label
        color: button.primary ? Theme.textOnAccent : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Theme.radius
        color: button.primary ? (button.down ? Theme.lo : button.hovered ? Theme.hi : Theme.accent)
                              : (button.down ? Theme.pressed : button.hovered ? Theme.hover : Theme.control)
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.hi
    }
}
