import QtQuick
import QtQuick.Controls.Basic
import "../parts"

// One on/off preference of the settings sheet: its text beside a switch
// whose track turns accent when on.
Switch {
    id: control

    property string label: ""

    width: parent ? parent.width : 360
    implicitHeight: Math.max(Theme.controlHeight, contentItem.implicitHeight)
    focusPolicy: Qt.TabFocus
    Accessible.name: label
    spacing: 12
    leftPadding: 0
    rightPadding: 0

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.label
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Rectangle {
        x: 0
        y: (control.height - height) / 2
        width: 40
        height: 22
        radius: 11
        color: control.checked ? Theme.accent : Theme.control
        border.width: control.activeFocus ? 2 : 0
        border.color: Theme.hi
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: control.checked ? Theme.textOnAccent : Theme.text2
            Behavior on x { NumberAnimation { duration: Theme.fastMs } }
        }
    }
}
