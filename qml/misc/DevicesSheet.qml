import QtQuick
import "../parts"

// The device sheet (left, view 1): MIDI in, MIDI out and the audio output of
// the built-in synthesizer, read from midiDeviceWindow when shown. Reset
// rescans and restores the stored choices; OK applies the three boxes.
SideSheet {
    id: sheet

    objectName: "devicesSheet"
    open: screenArrangement.leftStackViewVisible && screenArrangement.modalViewID === 1
    onOpenChanged: if (open) midiDeviceWindow.open()
    onDismissed: screenArrangement.closeStyModalView()

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        Text {
            text: "MIDI Devices"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        DeviceCombo {
            id: midiIn
            objectName: "midiIn"
            label: "MIDI Input Device"
            names: midiDeviceWindow.midiInDeviceList_
            current: midiDeviceWindow.midiInListCurrentIndex_
        }
        DeviceCombo {
            id: midiOut
            objectName: "midiOut"
            label: "MIDI Output Device"
            names: midiDeviceWindow.midiOutDeviceList_
            current: midiDeviceWindow.midiOutListCurrentIndex_
        }
        Text {
            objectName: "noWaveTable"
            visible: !midiDeviceWindow.synthesizerLoaded_
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Tessaline Synth is not available, no wave table: install fluid-soundfont-gm and run scripts/run again."
            color: Theme.warn
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
        }
        DeviceCombo {
            id: audioOut
            objectName: "audioOut"
            label: "Audio Output Device (Tessaline Synth)"
            names: midiDeviceWindow.audioOutDeviceList_
            current: midiDeviceWindow.audioOutListCurrentIndex_
        }
        Text {
            objectName: "noAudioHint"
            width: parent.width
            visible: midiOut.names[midiOut.currentIndex] === "Tessaline Synth" && !(audioOut.currentIndex >= 0)
            text: "No audio output device is set: the Tessaline Synth plays in silence until one is chosen."
            color: Theme.warn
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            wrapMode: Text.WordWrap
        }
        Row {
            spacing: 8
            anchors.right: parent.right
            AlertButton {
                objectName: "resetButton"
                label: "Reset"
                onClicked: midiDeviceWindow.onTapResetDeviceButton()
            }
            AlertButton {
                objectName: "cancelButton"
                label: "Cancel"
                onClicked: screenArrangement.closeStyModalView()
            }
            AlertButton {
                objectName: "okButton"
                label: "OK"
                primary: true
                // The sheet closes (giving its status back) before the choice is
                // applied: applying runs the instrument check, whose dialog must
                // not wait under the sheet.
                onClicked: {
                    const choice = [midiIn.currentIndex, midiOut.currentIndex, audioOut.currentIndex]
                    screenArrangement.closeStyModalView()
                    midiDeviceWindow.onTapOKButton(choice[0], choice[1], choice[2])
                }
            }
        }
    }
}
