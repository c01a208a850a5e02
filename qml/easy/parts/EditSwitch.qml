// The play page's way to the edit screen.
import QtQuick
import QtQuick.Controls
import "../../parts"

Button {
    id: control
    objectName: "editSwitch"
    text: qsTr("Edit")
    height: Theme.easyControlHeight
    enabled: screenArrangement.uiStatus === 0
    focusPolicy: Qt.TabFocus
    Accessible.name: qsTr("Open the edit screen")
    onClicked: screenArrangement.setFtMode(1)
}
