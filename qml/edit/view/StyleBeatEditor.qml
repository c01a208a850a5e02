// The "Style Beat Editor" popup: the meter of the whole style ("All") or of
// single sections. Opening it loads the lists; OK hands them to the section
// editor as one undo step.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../../parts"

Popup {
    id: root
    width: 360
    height: 260
    modal: true
    focus: true

    // The chooser's rows and the section kinds they stand for.
    readonly property var sectionNames: ["Intro I", "Intro II", "Intro III", "Main A", "Main B", "Main C",
        "Main D", "Fill A", "Fill B", "Fill C", "Fill D", "Break", "Ending I", "Ending II", "Ending III", "Common"]
    readonly property var sectionKinds: [8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14, 20]
    readonly property var denominators: [2, 4, 8, 16]
    readonly property bool fourMainMode: typeof screenArrangement !== "undefined" && screenArrangement.variMode === 1
    property int kind: 20
    // The section whose menu opened the popup; -1 from the top bar, which
    // opens on the selected section.
    property int forKind: -1
    // "All" edits the song's own entry, which OK applies to every section.
    readonly property int entry: styleBeatEditorViewModel.isAllSection ? 20 : kind

    function openFor(sectionKind) {
        forKind = sectionKind
        open()
    }
    onAboutToShow: {
        if (forKind >= 0)
            styleBeatEditorViewModel.loadStateFor(forKind)
        else
            styleBeatEditorViewModel.loadStateOn(sectionViewModel.selectedSectionId)
        kind = styleBeatEditorViewModel.selectedSectionId
    }
    onClosed: forKind = -1

    // Marks the chosen entry valid; the half it lacks comes from the song's entry.
    function setMeter(numerator, denominator) {
        const numer = styleBeatEditorViewModel.timeSigNumerList
        const denom = styleBeatEditorViewModel.timeSigDenomList
        const valid = styleBeatEditorViewModel.sectionValidity
        if (!valid[entry]) {
            valid[entry] = true
            numer[entry] = numer[20]
            denom[entry] = denom[20]
        }
        if (numerator > 0)
            numer[entry] = numerator
        if (denominator > 0)
            denom[entry] = denominator
        styleBeatEditorViewModel.sectionValidity = valid
        styleBeatEditorViewModel.timeSigNumerList = numer
        styleBeatEditorViewModel.timeSigDenomList = denom
    }

    background: Rectangle { color: Theme.bg1; border.color: Theme.line; radius: Theme.cardRadius }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label { text: "Style Beat Editor"; color: Theme.text; font.pixelSize: Theme.titleSize; font.bold: true }

        // Both ends are named; the one in force is lit.
        Row {
            visible: root.fourMainMode
            spacing: 8
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "One section"
                color: allSwitch.checked ? Theme.text2 : Theme.accent
                font.bold: !allSwitch.checked
            }
            Switch {
                id: allSwitch
                objectName: "allSwitch"
                Accessible.name: "One meter for all sections"
                checked: styleBeatEditorViewModel.isAllSection
                onToggled: styleBeatEditorViewModel.isAllSection = checked
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "All sections"
                color: allSwitch.checked ? Theme.accent : Theme.text2
                font.bold: allSwitch.checked
            }
        }

        ComboBox {
            id: sectionChooser
            // Light text on the list's grey highlight.
            palette.highlightedText: Theme.text
            objectName: "sectionChooser"
            Layout.fillWidth: true
            enabled: !styleBeatEditorViewModel.isAllSection
            model: root.sectionNames
            currentIndex: root.sectionKinds.indexOf(root.kind)
            onActivated: index => {
                root.kind = root.sectionKinds[index]
                root.setMeter(0, 0)
            }
        }

        RowLayout {
            SpinBox {
                id: numerator
                objectName: "numerator"
                from: 1
                to: 32
                value: styleBeatEditorViewModel.timeSigNumerList.length > root.entry
                       ? Math.max(1, styleBeatEditorViewModel.timeSigNumerList[root.entry]) : 4
                onValueModified: root.setMeter(value, 0)
            }
            Label { text: "/"; color: Theme.text }
            ComboBox {
                id: denominator
                // Light text on the list's grey highlight.
                palette.highlightedText: Theme.text
                objectName: "denominator"
                model: root.denominators
                currentIndex: styleBeatEditorViewModel.timeSigDenomList.length > root.entry
                              ? root.denominators.indexOf(styleBeatEditorViewModel.timeSigDenomList[root.entry]) : 1
                onActivated: index => root.setMeter(0, root.denominators[index])
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button { text: "Cancel"; Layout.preferredWidth: 96; onClicked: root.close() }
            Button {
                objectName: "okButton"
                text: "OK"
                Layout.preferredWidth: 96
                palette.button: Theme.accent
                palette.buttonText: Theme.textOnAccent
                onClicked: {
                    root.close()
                    if (!styleBeatEditorViewModel.isAllSection)
                        styleBeatEditorViewModel.selectedSectionId = root.kind
                    styleBeatEditorViewModel.applyToSection()
                }
            }
        }
    }
}
