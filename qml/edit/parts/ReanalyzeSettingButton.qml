import QtQuick
import QtQuick.Controls
import "../../parts"

// The top bar's "Reanalyze" button and its popup, which always starts from
// the engine's current flags and assignment.
Item {
    width: button.width
    height: button.height

    Button {
        id: button
        objectName: "reanalyzeSettingButton"
        height: Theme.controlHeight
        text: "Reanalyze"
        focusPolicy: Qt.TabFocus
        FocusRing {}
        enabled: popupLoader.status === Loader.Ready
        onClicked: {
            popupLoader.item.open()
            partAssignTableModel.update()
            reanalyzeSettingWindow.update()
        }
    }
    Loader {
        id: popupLoader
        // Published after the page, the window first and its two mark models
        // last: the popup binds all three.
        active: typeof reanalyzeSettingWindow_assignPartModel !== "undefined"
        source: "../../detailEdit/view/ReanalyzeSettingWindow.qml"
    }
}
