import QtQuick
import QtQuick.Window

// A sheet over a scrim at the left or right edge: 420 wide on the Edit
// canvas, the whole canvas on Easy. While open it holds uiStatus 3, so drops
// and shortcuts wait. The sheet's content goes into `content`.
Item {
    id: sheet

    property bool open: false
    property bool atRight: false
    default property alias content: card.data

    signal dismissed()

    anchors.fill: parent
    visible: open
    z: 150
    onOpenChanged: {
        screenArrangement.setUiStatus(open ? 3 : 0)
        // A control of the sheet keeps the keys once hidden (Space would open
        // its list or press it again): its focus goes, and with it the keys
        // go back to the window. Focusing an enclosing scope would not do: a
        // scope hands the focus back to the control it last held.
        if (!open)
            for (let item = sheet.Window.activeFocusItem; item; item = item.parent)
                if (item === sheet) {
                    sheet.Window.activeFocusItem.focus = false
                    break
                }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: sheet.dismissed()
        onWheel: wheel => wheel.accepted = true
    }
    // The card keeps canvas pixels: it is scaled like the canvas it covers.
    Item {
        id: canvas
        width: screenArrangement.ftMode === 1 ? 420 : 640
        height: screenArrangement.ftMode === 1 ? 900 : 640
        scale: screenArrangement.ftMode === 1 ? screenArrangement.editScale : screenArrangement.easyScale
        transformOrigin: sheet.atRight ? Item.TopRight : Item.TopLeft
        anchors.left: sheet.atRight ? undefined : parent.left
        anchors.right: sheet.atRight ? parent.right : undefined

        Rectangle {
            id: card
            anchors.fill: parent
            color: Theme.bg1
            border.color: Theme.line
            border.width: 1
            MouseArea {
                anchors.fill: parent // clicks on the card stay on it
            }
        }
    }
}
