import QtQuick
import QtQuick.Controls
import "../../parts"

// The dock's chord row: the current chord, the button that opens the chord
// palette, On Bass and, without a MIDI keyboard, a hint. Binds the palette's
// late properties, so it is loaded only once they exist.
Row {
    id: dock
    signal paletteRequested()
    signal onBassClicked()
    spacing: 12

    ChordBox {
        objectName: "dockChordBox"
        anchors.verticalCenter: parent.verticalCenter
        onClicked: dock.paletteRequested()
    }
    Button {
        objectName: "Button_ChordPalette"
        height: Theme.controlHeight
        anchors.verticalCenter: parent.verticalCenter
        text: "Chord Palette"
        checkable: false
        palette.button: chordPaletteWindow.isOpen ? Theme.accent : Theme.control
        palette.buttonText: chordPaletteWindow.isOpen ? Theme.textOnAccent : Theme.text
        focusPolicy: Qt.TabFocus
        FocusRing {}
        Accessible.name: "Chord Palette " + chordPaletteChordText
        onClicked: dock.paletteRequested()
    }
    Button {
        objectName: "dockOnBass"
        height: Theme.controlHeight
        anchors.verticalCenter: parent.verticalCenter
        text: "On Bass"
        palette.button: onBassEnabled ? Theme.accent : Theme.control
        palette.buttonText: onBassEnabled ? Theme.textOnAccent : Theme.text
        focusPolicy: Qt.TabFocus
        FocusRing {}
        onClicked: dock.onBassClicked()
    }
    // The hints share one column that ends before the part strips: the
    // built-in synthesizer without an audio output plays in silence, and
    // without a MIDI keyboard the chord box has nothing to show.
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: 420
        spacing: 2
        Text {
            objectName: "dockNoAudioHint"
            visible: midiDeviceWindow.midiOutDeviceList_[midiDeviceWindow.midiOutListCurrentIndex_] === "Tessaline Synth"
                     && !(midiDeviceWindow.audioOutListCurrentIndex_ >= 0)
            width: parent.width
            wrapMode: Text.WordWrap
            text: "No audio output device: the Tessaline Synth is silent. Choose one in MIDI Devices."
            color: Theme.warn
            font.pixelSize: Theme.captionSize
        }
        Text {
            objectName: "dockMidiInHint"
            visible: !isMidiInConnected
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Set a MIDI input device to play chords from your instrument."
            color: Theme.text2
            font.pixelSize: Theme.captionSize
        }
    }
}
