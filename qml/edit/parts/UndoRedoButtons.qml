// Undo and redo of the top bar; they reach the window's Edit menu actions
// through the shortcut distributor, so they always look enabled.
import QtQuick
import QtQuick.Controls
import "../../parts"

Row {
    spacing: 4
    Button {
        objectName: "undoButton"
        width: 36
        height: Theme.controlHeight
        icon.source: "qrc:/pic/ui/undo.svg"
        icon.color: Theme.text
        display: AbstractButton.IconOnly
        Accessible.name: "Undo"
        focusPolicy: Qt.TabFocus
        FocusRing {}
        onClicked: shortCutDistributor.controlZ()
    }
    Button {
        objectName: "redoButton"
        width: 36
        height: Theme.controlHeight
        icon.source: "qrc:/pic/ui/redo.svg"
        icon.color: Theme.text
        display: AbstractButton.IconOnly
        Accessible.name: "Redo"
        focusPolicy: Qt.TabFocus
        FocusRing {}
        onClicked: shortCutDistributor.controlShiftZ()
    }
}
