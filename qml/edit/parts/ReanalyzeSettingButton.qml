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
        enabled: popupLoader.status === Loader.Ready
        onClicked: {
            popupLoader.item.open()
            partAssignTableModel.update()
            reanalyzeSettingWindow.update()
        }
    }
    Loader {
        id: popupLoader
        active: typeof reanalyzeSettingWindow !== "undefined" // published after the page
        source: "../../detailEdit/view/ReanalyzeSettingWindow.qml"
    }
}
