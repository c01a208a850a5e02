import QtQuick
import QtQuick.Controls.Basic

// A button of the easy pages: 40 high, accent when primary.
Button {
    id: button

    property string label: ""
    property bool primary: false

    text: label
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(160, contentItem.implicitWidth + 32)
    implicitHeight: Theme.easyControlHeight
    Accessible.name: label

    contentItem: Text {
        text: button.label
        color: button.primary ? Theme.textOnAccent : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.easySize
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Theme.radius
        opacity: button.enabled ? 1.0 : Theme.disabledOpacity
        color: button.primary ? (button.down ? Theme.lo : button.hovered ? Theme.hi : Theme.accent)
                              : (button.down ? Theme.pressed : button.hovered ? Theme.hover : Theme.control)
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.hi
    }
}
