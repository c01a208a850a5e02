// The section label's menu: change the kind, remove, audition, key, meter.
import QtQuick
import QtQuick.Controls
import "editNames.js" as Names

Menu {
    id: root
    property int sectionId: -1
    signal auditionRequested(int sectionId)
    signal meterRequested(int sectionId)

    // The menu's Remove, also the focused label's Delete.
    function removeSection(id) {
        sectionEditor.beginEdit(0, id)
        sectionEditor.removeSection(id)
    }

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
        onTriggered: root.removeSection(root.sectionId)
    }
    MenuItem { text: "Audition"; onTriggered: root.auditionRequested(root.sectionId) }
    Menu {
        title: "Key"
        Menu {
            title: "Major"
            Repeater {
                model: Names.keyRoots
                delegate: MenuItem {
                    required property string modelData
                    required property int index
                    objectName: "majorKey" + index
                    text: modelData
                    onTriggered: sectionEditor.editSetctionKeySignature(root.sectionId, index, true)
                }
            }
        }
        Menu {
            title: "Minor"
            Repeater {
                model: Names.keyRoots
                delegate: MenuItem {
                    required property string modelData
                    required property int index
                    objectName: "minorKey" + index
                    text: modelData + "m"
                    onTriggered: sectionEditor.editSetctionKeySignature(root.sectionId, index, false)
                }
            }
        }
    }
    MenuItem { text: "Meter…"; onTriggered: root.meterRequested(root.sectionId) }
}
