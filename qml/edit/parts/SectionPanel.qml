// The section panel: gives the selected area a section kind.
import QtQuick
import QtQuick.Controls
import "../../parts"
import "editNames.js" as Names

Rectangle {
    id: root
    objectName: "sectionPanel"
    property int chosenKind: -1
    readonly property bool hasArea: typeof areaSelectorViewModel !== "undefined"
    readonly property int areaBeg: hasArea ? areaSelectorViewModel.begTime : screenArrangement.selectBegTime
    readonly property int areaEnd: hasArea ? areaSelectorViewModel.endTime : screenArrangement.selectEndTime

    visible: screenArrangement.setctionSelectPanelVisible
    width: 360
    height: 320
    radius: Theme.cardRadius
    color: Theme.bg1
    border.color: Theme.line

    Text {
        x: 16
        y: 12
        text: "Section"
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
    }

    Grid {
        x: 16
        y: 44
        columns: 3
        spacing: 6
        Repeater {
            model: Names.panelKinds
            delegate: Button {
                id: kindButton
                required property int modelData
                required property int index
                // Whether the style has this kind already; choosing an absent one creates it.
                readonly property bool present: sectionViewModel.sectionValidity[modelData] === true
                objectName: "kind" + modelData
                width: 104
                height: 32
                text: Names.panelNames[index]
                checkable: true
                checked: root.chosenKind === modelData
                // The checked kind on an accent face; present kinds on the control colour,
                // absent ones hollow with a dashed outline.
                palette.button: checked ? Theme.accent : present ? Theme.control : Theme.bg1
                palette.buttonText: checked ? Theme.textOnAccent : present ? Theme.text : Theme.text2
                palette.mid: Theme.accent
                palette.dark: Theme.accent
                Accessible.name: text + (present ? "" : ", not in the style yet")
                onClicked: root.chosenKind = modelData

                DashedFrame {
                    objectName: "absentMark"
                    anchors.fill: parent
                    visible: !kindButton.present && !kindButton.checked
                    cornerRadius: Theme.radius
                    strokeColor: Theme.off
                }
            }
        }
    }

    // Said before OK: a kind with a length limit does not take the area whole.
    Text {
        objectName: "sectionPanelNote"
        x: 16
        width: parent.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        visible: text !== ""
        text: root.chosenKind >= 0 ? sectionEditor.assignNote(root.chosenKind, sectionViewModel.selectedSectionId,
                                                              root.areaBeg, root.areaEnd) : ""
        wrapMode: Text.WordWrap
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8
        Button {
            text: "Cancel"
            palette.button: Theme.control
            palette.buttonText: Theme.text
            onClicked: screenArrangement.setctionSelectPanelVisible = false
        }
        Button {
            objectName: "sectionPanelOk"
            text: "OK"
            enabled: root.chosenKind >= 0
            palette.button: Theme.accent
            palette.buttonText: Theme.textOnAccent
            onClicked: {
                const k = root.chosenKind
                sectionEditor.beginEdit(2, k)
                sectionEditor.assignSection(k, sectionViewModel.selectedSectionId, root.areaBeg, root.areaEnd)
                root.chosenKind = -1
                // The shading shows what the section became.
                const span = sectionEditor.sectionSpan(k)
                if (root.hasArea && span.length === 2) {
                    areaSelectorViewModel.begTime = span[0]
                    areaSelectorViewModel.endTime = span[1]
                    playerController.setSequencePlayArea(span[0], span[1])
                }
            }
        }
    }
}
