import QtQuick
import QtQuick.Controls.Basic
import "../../parts"
import "../parts"

// Easy page 3: the song's transport, the section pad that auditions the
// style, loop, tempo, the current chord, "Save Style…" and the way to the
// edit screen.
Item {
    id: page

    property real pageScale: 1
    signal transportControl(string command)
    // A pad button asks to hear its section kind.
    signal auditionRequested(int kind)
    signal chordPaletteRequested()

    objectName: "playPage"
    width: 640
    height: 640

    // Header: the ☰ of the side menu sits over its left end.
    Rectangle {
        width: page.width
        height: 56
        color: Theme.bg2
        Row {
            x: 52
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Text {
                objectName: "playFileName"
                width: Math.min(implicitWidth, 360)
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                text: transportInfo.filename
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.easySize
                font.bold: true
            }
            VariModeBadge {
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        EditSwitch {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    PlayTransport {
        x: 40
        y: 72
        pageScale: page.pageScale
        onControl: command => page.transportControl(command)
    }

    SectionPad {
        objectName: "sectionPad"
        x: 32
        y: 208
        pageScale: page.pageScale
        onAuditionRequested: kind => page.auditionRequested(kind)
    }

    // The built-in synthesizer without an audio output plays in silence.
    Text {
        objectName: "playNoAudioHint"
        x: 40
        y: 488
        width: page.width - 80
        visible: typeof midiDeviceWindow !== "undefined"
                 && midiDeviceWindow.midiOutDeviceList_[midiDeviceWindow.midiOutListCurrentIndex_] === "Tessaline Synth"
                 && !(midiDeviceWindow.audioOutListCurrentIndex_ >= 0)
        elide: Text.ElideRight
        text: "No audio output device: the Tessaline Synth is silent. Choose one in MIDI Devices."
        color: Theme.warn
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
    }

    // Bottom bar: loop, tempo, chord, save.
    Rectangle {
        y: 516
        width: page.width
        height: 124
        color: Theme.bg1

        Button {
            id: loop
            objectName: "loopButton"
            x: 40
            anchors.verticalCenter: parent.verticalCenter
            width: 96
            height: Theme.easyControlHeight
            checkable: true
            checked: sectionPlayInfo.loopMode
            focusPolicy: Qt.TabFocus
            Accessible.name: "Loop " + (checked ? "on" : "off")
            // The choice is the page's: the window reads it at the next tap.
            onToggled: sectionPlayInfo.loopMode = checked
            contentItem: Row {
                spacing: 6
                leftPadding: 14
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "loop"
                    color: loop.checked ? Theme.textOnAccent : Theme.text
                    pageScale: page.pageScale
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Loop"
                    color: loop.checked ? Theme.textOnAccent : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.easySize
                    font.weight: Font.Medium
                }
            }
            background: Rectangle {
                radius: Theme.radius
                color: loop.checked ? (loop.down ? Theme.lo : loop.hovered ? Theme.hi : Theme.accent)
                                    : (loop.down ? Theme.pressed : loop.hovered ? Theme.hover : Theme.control)
                border.width: loop.activeFocus ? 2 : 0
                border.color: loop.checked ? Theme.text : Theme.hi
            }
        }
        Text {
            objectName: "playTempo"
            x: 150
            width: 72
            anchors.verticalCenter: parent.verticalCenter
            // The audition's own tempo while it plays; the style's otherwise,
            // as the edit screen shows it.
            readonly property int shown: sectionPlayInfo.isPlaying ? sectionPlayInfo.tempo : sectionViewModel.tempo
            text: "\u2669 " + shown
            color: Theme.text2
            font.family: Theme.codeFontFamily
            font.pixelSize: Theme.easySize
            Accessible.name: "Tempo " + shown
        }
        // The chord binds the palette's names, published after the page.
        Loader {
            x: 232
            anchors.verticalCenter: parent.verticalCenter
            active: typeof isMidiInConnected !== "undefined" // published last of the palette's names
            sourceComponent: ChordBox {
                objectName: "playChordBox"
                width: 168
                height: 56
                onClicked: page.chordPaletteRequested()
            }
        }
        PageButton {
            objectName: "saveStyleButton"
            x: 424
            anchors.verticalCenter: parent.verticalCenter
            width: 176
            height: 48
            label: "Save Style\u2026"
            primary: true
            onClicked: screenArrangement.openStyModalView(3, 0)
        }
    }
}
