import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../../parts"
import "../parts"

// The detail-edit window: for all 16 channels the style part they play, their
// voice and volume, and the part table per section. Laid out at 1180 x 720
// and scaled with the window, whose height follows its width.
Window {
    id: win
    objectName: "detailEditPageWindow"
    signal transport(string command)
    signal auditionRequested(int column)

    title: "Detail Edit"
    color: Theme.bg0
    // The theme's palette for every control, popup and list inside.
    palette.window: Theme.bg1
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
    visible: detailEditWindow.isOpen_
    x: screenArrangement.detailEditWindowX
    y: screenArrangement.detailEditWindowY
    width: screenArrangement.detailEditWindowWidth
    height: width * 720 / 1180
    minimumWidth: 550
    maximumWidth: screenArrangement.detailEditWindowMaxWidth
    flags: Qt.Window | Qt.WindowCloseButtonHint

    function keep() {
        screenArrangement.detailEditWindowX = x
        screenArrangement.detailEditWindowY = y
        screenArrangement.detailEditWindowWidth = width
        screenArrangement.saveDetailEditGeometry()
    }
    onXChanged: keep()
    onYChanged: keep()
    onWidthChanged: {
        height = width * 720 / 1180
        keep()
    }
    onVisibleChanged: if (visible && screen) screenArrangement.setDetailEditCurrentDisplay(screen.virtualX, screen.virtualY)
    onScreenChanged: screenArrangement.screenChanged(2)
    onClosing: close => {
        close.accepted = false
        smfMixerModel.onTapCancelButton()
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Close]
        enabled: win.visible && !parameterPopup.visible
        onActivated: smfMixerModel.onTapCancelButton()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: win.visible && !parameterPopup.visible
        onActivated: {
            if (rows.numberFocused)
                canvas.forceActiveFocus()
            else
                smfMixerModel.onTapOKButton()
        }
    }
    ShortCutArea {}
    Shortcut {
        sequence: ","
        enabled: win.visible
        onActivated: win.transport("back")
    }
    Shortcut {
        sequence: "."
        enabled: win.visible
        onActivated: win.transport("ff")
    }

    Item {
        id: canvas
        objectName: "detailEditCanvas"
        width: 1180
        height: 720
        scale: win.width / 1180
        transformOrigin: Item.TopLeft
        enabled: screenArrangement.uiStatus === 0

        Row {
            x: 16
            y: 12
            spacing: 12
            Switch {
                id: voiceNameSwitch
                objectName: "voiceNameSwitch"
                text: checked ? "Voice Name" : "Program No"
                focusPolicy: Qt.TabFocus
            }
            Button {
                text: "Reset All Ch"
                focusPolicy: Qt.TabFocus
                onClicked: {
                    smfMixerModel.resetAllCh()
                    detailEditWindow.resetPartAssignTable()
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 12
            spacing: 8
            Button {
                objectName: "detailEditCancel"
                width: 96
                text: "Cancel"
                focusPolicy: Qt.TabFocus
                onClicked: smfMixerModel.onTapCancelButton()
            }
            Button {
                objectName: "detailEditOk"
                width: 96
                text: "OK"
                palette.button: Theme.accent
                palette.buttonText: Theme.textOnAccent
                focusPolicy: Qt.TabFocus
                onClicked: smfMixerModel.onTapOKButton()
            }
        }

        // Column heads over the channel rows, at the rows' own widths.
        Row {
            objectName: "detailEditHeads"
            x: 16
            y: 62
            spacing: 5
            Repeater {
                model: [["Ch", rows.labelWidth], ["", 24], ["Part", rows.partWidth],
                        [voiceNameSwitch.checked ? "Voice" : "MSB", voiceNameSwitch.checked ? 230 : 74],
                        [voiceNameSwitch.checked ? "" : "LSB", voiceNameSwitch.checked ? 0 : 74],
                        [voiceNameSwitch.checked ? "" : "Program", voiceNameSwitch.checked ? 0 : 74],
                        ["Volume", 90], ["", 16], ["Reset", 40]]
                delegate: Text {
                    required property var modelData
                    visible: modelData[1] > 0
                    width: modelData[1]
                    text: modelData[0]
                    color: Theme.text2
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    font.bold: true
                }
            }
        }
        // The label column fits "Ch.16" and "MelodyPart" under it.
        TextMetrics {
            id: chWidth
            font.family: Theme.fontFamily
            font.pixelSize: Theme.labelSize
            font.bold: true
            text: "Ch.16"
        }
        TextMetrics {
            id: melodyWidth
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.bold: true
            text: "MelodyPart"
        }
        Column {
            id: rows
            property bool numberFocused: false
            readonly property real labelWidth: Math.ceil(Math.max(chWidth.advanceWidth, melodyWidth.advanceWidth)) + 2
            property real partWidth: 70
            x: 16
            y: 84
            Repeater {
                model: 16
                ChannelRow {
                    byName: voiceNameSwitch.checked
                    labelWidth: rows.labelWidth
                    onNumberFocusedChanged: rows.numberFocused = numberFocused
                    onPartWidthChanged: rows.partWidth = partWidth
                    Component.onCompleted: rows.partWidth = partWidth
                }
            }
        }
        SectionLabelRow {
            x: 598
            y: 56
            onAuditionRequested: column => win.auditionRequested(column)
        }
        PartTable {
            objectName: "detailEditPartTable"
            x: 598
            y: 84
        }
        ChosenPartLabels {
            x: 598
            y: 84
        }
        SectionLabelRow {
            x: 598
            y: 600
            onAuditionRequested: column => win.auditionRequested(column)
        }
        DetailParameterWindow {
            id: parameterPopup
        }
    }
}
