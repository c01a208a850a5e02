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
                required property int modelData
                required property int index
                objectName: "kind" + modelData
                width: 104
                height: 32
                text: Names.panelNames[index]
                checkable: true
                checked: root.chosenKind === modelData
                // The checked kind on an accent face; the others on the control colour.
                palette.button: checked ? Theme.accent : Theme.control
                palette.buttonText: checked ? Theme.textOnAccent : Theme.text
                palette.mid: Theme.accent
                palette.dark: Theme.accent
                onClicked: root.chosenKind = modelData
            }
        }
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
                sectionEditor.assignSection(k, sectionViewModel.selectedSectionId,
                                            root.hasArea ? areaSelectorViewModel.begTime : screenArrangement.selectBegTime,
                                            root.hasArea ? areaSelectorViewModel.endTime : screenArrangement.selectEndTime)
                root.chosenKind = -1
            }
        }
    }
}
