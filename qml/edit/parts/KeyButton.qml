// The top bar's key of the selected section; its popup sets another key as
// one undo step.
import QtQuick
import QtQuick.Controls
import "../../parts"
import "editNames.js" as Names

Button {
    id: button
    objectName: "keyButton"
    height: Theme.controlHeight
    width: 76
    text: Names.keyName(sectionViewModel.keySigID)
    enabled: sectionViewModel.selectedSectionId >= 0 && typeof sectionEditor !== "undefined"
    focusPolicy: Qt.TabFocus
    FocusRing {}
    Accessible.name: "Key " + text
    onClicked: keyPopup.open()

    Popup {
        id: keyPopup
        objectName: "keyPopup"
        // Right-aligned under the button, so it stays on the page.
        x: button.width - width
        y: button.height + 4
        padding: 12
        background: Rectangle {
            color: Theme.bg2
            border.color: Theme.line
            radius: Theme.cardRadius
        }
        Column {
            spacing: 6
            Repeater {
                model: [true, false]
                delegate: Row {
                    id: keyRow
                    required property bool modelData
                    spacing: 4
                    Text {
                        width: 48
                        anchors.verticalCenter: parent.verticalCenter
                        text: keyRow.modelData ? "Major" : "Minor"
                        color: Theme.text2
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        font.bold: true
                    }
                    Repeater {
                        model: Names.keyRoots
                        delegate: Button {
                            required property string modelData
                            required property int index
                            readonly property int keyIndex: keyRow.modelData ? index : index + 12
                            readonly property bool current: sectionViewModel.keySigID === keyIndex
                            objectName: (keyRow.modelData ? "majorKeyButton" : "minorKeyButton") + index
                            width: 44
                            height: 28
                            // The style's padding left "D#m" no room in 44 px.
                            leftPadding: 2
                            rightPadding: 2
                            font.pixelSize: Theme.captionSize
                            text: modelData + (keyRow.modelData ? "" : "m")
                            focusPolicy: Qt.TabFocus
                            FocusRing {}
                            palette.button: current ? Theme.accent : Theme.control
                            palette.buttonText: current ? Theme.textOnAccent : Theme.text
                            onClicked: {
                                sectionEditor.editSetctionKeySignature(sectionViewModel.selectedSectionId, index,
                                                                       keyRow.modelData)
                                keyPopup.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
