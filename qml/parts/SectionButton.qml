import QtQuick
import QtQuick.Controls.Basic

// One section of the style as a button in its group gradient. Playing shows
// the gradient reversed with a border in the start colour and a play mark;
// the section reserved next pulses a veil with the beat and says "next"
// under its name; the selected one has a white outline; an absent one is
// grey and cannot be tapped. The names sit in the gradient's flat middle
// band, and the veils lead away from their ink, so they read in every state.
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
    // The names sit at the gradient's middle, the same playing or not.
    readonly property color ink: present ? Theme.onSectionMiddle(startColor) : Theme.onSection
    readonly property color bottomColor: !present ? "#1b1d20" : playing ? startColor : endColor

    width: 56
    height: 56
    enabled: present
    focusPolicy: Qt.TabFocus
    Accessible.name: fullName + (!present ? ", absent" : playing ? ", playing" : reserved ? ", next" : "")

    background: Rectangle {
        radius: Theme.radius
        gradient: SectionGradient {
            top: button.topColor
            bottom: button.bottomColor
        }
        border.width: button.playing ? 2 : 0
        border.color: button.startColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.veilFor(button.ink)
            opacity: button.reserved ? Theme.reservedVeil * button.pulse
                   : button.down ? Theme.pressedVeil : button.hovered ? Theme.hoveredVeil : 0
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
        Column {
            anchors.centerIn: parent
            spacing: -4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.label
                color: button.ink
                opacity: button.present ? 1 : Theme.disabledOpacity
                font.family: Theme.fontFamily
                font.pixelSize: button.height >= 60 ? Theme.easySize : Theme.labelSize
                font.bold: true
            }
            Text {
                visible: button.reserved && !button.playing
                anchors.horizontalCenter: parent.horizontalCenter
                text: "next"
                color: button.ink
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
        }
        // On the top of the reversed gradient: its dark end in every group.
        UiIcon {
            visible: button.playing
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            width: 12
            height: 12
            glyph: "play"
            pageScale: button.pageScale
            color: Theme.onSection
        }
    }
}
