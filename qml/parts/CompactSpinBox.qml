import QtQuick
import QtQuick.Controls.Basic

// A number box whose steppers sit small and stacked at its right end, so
// they never cover the number; typing, the wheel and the arrow keys step too.
SpinBox {
    id: box

    property color numberColor: Theme.text

    implicitHeight: 28
    leftPadding: 6
    rightPadding: 18
    font.family: Theme.codeFontFamily
    font.pixelSize: Theme.bodySize

    contentItem: TextInput {
        text: box.displayText
        font: box.font
        color: box.numberColor
        selectionColor: Theme.accent
        selectedTextColor: Theme.textOnAccent
        horizontalAlignment: Qt.AlignRight
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    background: Rectangle {
        radius: Theme.radius
        color: Theme.bg2
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus ? Theme.hi : Theme.line
    }
    up.indicator: Rectangle {
        x: box.width - width - 1
        y: 1
        width: 16
        height: box.height / 2 - 1
        color: box.up.pressed ? Theme.pressed : box.up.hovered ? Theme.hover : "transparent"
        Text {
            anchors.centerIn: parent
            text: "\u25b4"
            color: Theme.text2
            font.pixelSize: Theme.captionSize
        }
    }
    down.indicator: Rectangle {
        x: box.width - width - 1
        y: box.height / 2
        width: 16
        height: box.height / 2 - 1
        color: box.down.pressed ? Theme.pressed : box.down.hovered ? Theme.hover : "transparent"
        Text {
            anchors.centerIn: parent
            text: "\u25be"
            color: Theme.text2
            font.pixelSize: Theme.captionSize
        }
    }
}
