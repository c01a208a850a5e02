import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../parts"

// The ☰ drawer: opening and saving go through the shortcut receiver's slots,
// the two sheets through the screen arrangement.
Item {
    id: menu

    property bool opened: false
    // The scale of the page under the button, which it keeps to so that it
    // stays beside the file name at every window size.
    property real pageScale: 1

    function close() { opened = false }

    anchors.fill: parent

    ToolButton {
        id: burger
        objectName: "sideMenuButton"
        x: 8 * menu.pageScale
        y: 8 * menu.pageScale
        width: 32
        height: 32
        scale: menu.pageScale
        transformOrigin: Item.TopLeft
        focusPolicy: Qt.TabFocus
        FocusRing {
            baseRadius: Theme.radius
        }
        Accessible.name: "Menu"
        onClicked: menu.opened = !menu.opened
        contentItem: Item {
            UiIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                glyph: "menu"
            }
        }
        background: Rectangle {
            radius: Theme.radius
            color: burger.down ? Theme.pressed : burger.hovered ? Theme.hover : "transparent"
        }
    }
    // The scrim under the open drawer: a click on it closes the drawer.
    Rectangle {
        objectName: "sideMenuScrim"
        anchors.fill: parent
        visible: menu.opened
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: menu.close()
        }
    }
    Rectangle {
        id: panel
        width: 240
        height: parent.height
        x: menu.opened ? 0 : -width
        visible: x > -width
        color: Theme.bg1
        border.color: Theme.line
        Behavior on x { NumberAnimation { duration: Theme.slowMs } }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            anchors.topMargin: 48
            spacing: 4
            SideMenuEntry {
                label: "Open Song"
                onClicked: { menu.close(); shortCutDistributor.controlShiftO() }
            }
            SideMenuEntry {
                label: "Open Project"
                onClicked: { menu.close(); shortCutDistributor.controlO() }
            }
            SideMenuEntry {
                label: "Save Project"
                onClicked: { menu.close(); shortCutDistributor.controlS() }
            }
            SideMenuEntry {
                label: "Detail"
                visible: screenArrangement.variMode === 1
                onClicked: { menu.close(); shortCutDistributor.controlShiftD() }
            }
            SideMenuEntry {
                label: "MIDI Devices"
                onClicked: { menu.close(); screenArrangement.openStyModalView(1, 0) }
            }
            SideMenuEntry {
                objectName: "settingsEntry"
                label: "Settings"
                onClicked: { menu.close(); screenArrangement.openStyModalView(2, 0) }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
