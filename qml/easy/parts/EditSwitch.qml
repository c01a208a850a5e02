// The play page's way to the edit screen.
import QtQuick
import "../../parts"

PageButton {
    objectName: "editSwitch"
    label: qsTr("Edit")
    implicitWidth: 84
    enabled: screenArrangement.uiStatus === 0
    Accessible.name: qsTr("Open the edit screen")
    onClicked: screenArrangement.setFtMode(1)
}
