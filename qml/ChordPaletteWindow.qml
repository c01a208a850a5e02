import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "parts"
import "palette"

// The chord palette: a root from one octave, a type from 35 names and, with
// "On Bass", a bass from the pedals. Laid out at 436 x 516 and scaled with
// the window, whose height always follows its width. It stays dark in the
// light scheme too.
Window {
    id: palette
    objectName: "chordPaletteWindow"
    signal onBassClicked()

    title: "Chord Palette"
    color: Theme.paletteBg
    // The theme's palette for every control, popup and list inside.
    palette.window: Theme.paletteBg
    palette.windowText: Theme.text
    palette.base: Theme.bg2
    palette.alternateBase: Theme.bg1
    palette.text: Theme.text
    palette.placeholderText: Theme.text2
    palette.button: Theme.control
    palette.buttonText: Theme.text
    palette.light: Theme.hover
    palette.midlight: Theme.hover
    palette.mid: Theme.line
    palette.dark: Theme.pressed
    palette.shadow: Theme.bg0
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.textOnAccent
    visible: chordPaletteWindow.isOpen
    x: screenArrangement.chordPaletteWindowX
    y: screenArrangement.chordPaletteWindowY
    width: screenArrangement.chordPaletteWindowWidth
    height: width * 516 / 436
    minimumWidth: 327
    maximumWidth: screenArrangement.chordPaletteWindowMaxWidth
    flags: Qt.Window | Qt.WindowCloseButtonHint

    function keep() {
        screenArrangement.chordPaletteWindowX = x
        screenArrangement.chordPaletteWindowY = y
        screenArrangement.chordPaletteWindowWidth = width
        screenArrangement.saveWindowGeometry()
    }
    function reportScreen() {
        if (screen)
            screenArrangement.setChordPaletteCurrentDisplay(screen.virtualX, screen.virtualY)
    }
    onXChanged: keep()
    onYChanged: keep()
    onWidthChanged: {
        height = width * 516 / 436
        keep()
    }
    onHeightChanged: {
        if (height !== width * 516 / 436)
            height = width * 516 / 436
    }
    onVisibleChanged: if (visible) reportScreen()
    onScreenChanged: {
        reportScreen()
        screenArrangement.screenChanged(1)
    }
    onClosing: {
        keep()
        chordPaletteWindow.isOpen = false
    }
    Shortcut {
        sequences: [StandardKey.Close]
        enabled: palette.visible
        onActivated: palette.close()
    }
    ShortCutArea {}

    Item {
        objectName: "paletteCanvas"
        width: 436
        height: 516
        scale: palette.width / 436
        transformOrigin: Item.TopLeft
        enabled: screenArrangement.uiStatus === 0

        Text {
            x: 68
            y: isMidiInConnected ? 19 : 6
            text: "You can also use your instrument to specify chords."
            color: Theme.paletteText2
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Text {
            x: 48
            y: 27
            visible: !isMidiInConnected
            text: "To do so, set \"MIDI Input device\" in "
            color: Theme.paletteText2
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        RoundButton {
            objectName: "openMidiSettings"
            x: 256
            y: 26
            width: 136
            height: 19
            radius: 9
            visible: !isMidiInConnected
            text: "Open MIDI Settings"
            font.family: Theme.fontFamily
            font.pixelSize: 11
            focusPolicy: Qt.TabFocus
            onClicked: {
                if (screenArrangement.leftStackViewVisible && screenArrangement.modalViewID === 1)
                    screenArrangement.closeStyModalView()
                else
                    screenArrangement.openStyModalView(1, 0)
            }
        }

        Row {
            x: 34
            y: 54
            spacing: 2
            Repeater {
                model: chordWhiteKeyModel
                PaletteKey {
                    width: 51
                    height: 94
                    picture: "chord_palette_white_key"
                    onClicked: name => chordWhiteKeyModel.onClick(name)
                }
            }
        }
        Row {
            x: 70
            y: 54
            spacing: 22
            Repeater {
                model: chordBlackKeyModel
                PaletteKey {
                    width: 31
                    height: 63
                    picture: "chord_palette_black_key"
                    onClicked: name => chordBlackKeyModel.onClick(name)
                }
            }
        }

        Grid {
            x: 49
            y: 160
            columns: 5
            rowSpacing: 7
            columnSpacing: 23
            Repeater {
                model: chordTypeModel
                Item {
                    id: cell
                    required property string type
                    required property bool enable
                    width: 48
                    height: 18
                    Text {
                        anchors.centerIn: parent
                        text: cell.type
                        color: cell.enable ? Theme.paletteAccent : Theme.paletteText2
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: chordTypeModel.onClick(cell.type)
                    }
                }
            }
        }

        RoundButton {
            objectName: "onBassButton"
            x: 72
            y: 350
            width: 77
            height: 22
            radius: 11
            text: "On Bass"
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.bold: true
            palette.button: onBassEnabled ? "#ff7623" : "#646464"
            palette.buttonText: onBassEnabled ? "#15171a" : "#e8e6e3"
            focusPolicy: Qt.TabFocus
            onClicked: palette.onBassClicked()
        }

        Row {
            x: 110
            y: 378
            spacing: 22
            opacity: onBassEnabled ? 1.0 : 0.1
            Repeater {
                model: bassWhiteKeyModel
                PaletteKey {
                    width: 12
                    height: 80
                    picture: "chord_palette_white_pedal"
                    nameBelow: true
                    active: onBassEnabled
                    onClicked: name => bassWhiteKeyModel.onClick(name)
                }
            }
        }
        Row {
            x: 127
            y: 378
            spacing: 22
            opacity: onBassEnabled ? 1.0 : 0.1
            Repeater {
                model: bassBlackKeyModel
                PaletteKey {
                    width: 12
                    height: 44
                    picture: "chord_palette_black_pedal"
                    nameBelow: true
                    active: onBassEnabled
                    onClicked: name => bassBlackKeyModel.onClick(name)
                }
            }
        }

        Rectangle {
            x: 134
            y: 476
            width: 175
            height: 34
            radius: 4
            color: Theme.chordBox
            Text {
                objectName: "chordText"
                anchors.centerIn: parent
                text: chordPaletteChordText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
            }
        }
    }
}
