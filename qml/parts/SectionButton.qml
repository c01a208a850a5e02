import QtQuick
import QtQuick.Controls.Basic

// One section of the style as a button in its group gradient. Playing shows
// the gradient reversed with a border in the start colour and a play mark;
// the section reserved next pulses a white veil with the beat and says
// "next"; the selected one has a white outline; an absent one is grey and
// cannot be tapped.
AbstractButton {
    id: button

    property string label: ""
    property string fullName: label
    property color startColor: "#2b2e33"
    property color endColor: "#1b1d20"
    property bool present: true
    property bool playing: false
    property bool reserved: false
    property bool selected: false
    property real pulse: 0
    property real pageScale: 1

    readonly property color topColor: !present ? "#2b2e33" : playing ? endColor : startColor
    // The text sits at the gradient's middle, the same playing or not.
    readonly property color ink: present ? Theme.onSectionMiddle(startColor) : Theme.onSection
    readonly property color bottomColor: !present ? "#1b1d20" : playing ? startColor : endColor

    width: 56
    height: 56
    enabled: present
    focusPolicy: Qt.TabFocus
    Accessible.name: fullName + (!present ? ", absent" : playing ? ", playing" : reserved ? ", next" : "")

    background: Rectangle {
        radius: Theme.radius
        gradient: Gradient {
            GradientStop { position: 0; color: button.topColor }
            GradientStop { position: 1; color: button.bottomColor }
        }
        border.width: button.playing ? 2 : 0
        border.color: button.startColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#ffffff"
            opacity: button.reserved ? 0.35 * button.pulse : button.down ? 0.18 : button.hovered ? 0.08 : 0
        }
        // Selected: white outline; keyboard focus: the hi ring outside it.
        Rectangle {
            anchors.fill: parent
            anchors.margins: button.playing ? 2 : 0
            radius: parent.radius
            color: "transparent"
            border.width: button.selected ? 2 : 0
            border.color: "#ffffff"
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            visible: button.activeFocus
            border.width: 2
            border.color: Theme.hi
        }
    }
    contentItem: Item {
        Text {
            anchors.centerIn: parent
            text: button.label
            color: button.ink
            opacity: button.present ? 1 : Theme.disabledOpacity
            font.family: Theme.fontFamily
            font.pixelSize: button.height >= 60 ? Theme.easySize : Theme.labelSize
            font.bold: true
        }
        UiIcon {
            visible: button.playing
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            width: 12
            height: 12
            glyph: "play"
            pageScale: button.pageScale
            color: button.ink
        }
        Text {
            visible: button.reserved && !button.playing
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            text: "next"
            color: button.ink
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.bold: true
        }
    }
}
