// The section label's menu: change the kind, remove, audition, key, meter.
import QtQuick
import QtQuick.Controls
import "editNames.js" as Names

Menu {
    id: root
    property int sectionId: -1
    signal auditionRequested(int sectionId)
    signal keyRequested(int sectionId)
    signal meterRequested(int sectionId)

    Menu {
        title: "Change kind"
        Repeater {
            model: Names.panelKinds
            delegate: MenuItem {
                required property int modelData
                required property int index
                text: Names.panelNames[index]
                enabled: modelData !== root.sectionId
                onTriggered: {
                    sectionEditor.beginEdit(2, modelData)
                    sectionEditor.swapSection(modelData, root.sectionId)
                }
            }
        }
    }
    MenuItem {
        objectName: "removeSection"
        text: "Remove"
        onTriggered: {
            sectionEditor.beginEdit(0, root.sectionId)
            sectionEditor.removeSection(root.sectionId)
        }
    }
    MenuItem { text: "Audition"; onTriggered: root.auditionRequested(root.sectionId) }
    MenuItem { text: "Key…"; onTriggered: root.keyRequested(root.sectionId) }
    MenuItem { text: "Meter…"; onTriggered: root.meterRequested(root.sectionId) }
}
