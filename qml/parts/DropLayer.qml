import QtQuick
import "../constants.js" as Constants

// Takes dropped files over the whole page while no modal view is open. An
// accepted drag shows a dashed accent frame, a refused one an `off` frame
// with the suffixes the program opens.
DropArea {
    id: layer

    property bool active: true
    property bool accepting: false

    signal filesAccepted(var urls)
    signal filesRefused(var urls)

    enabled: active
    onEntered: drag => {
        accepting = Constants.acceptsDrop(drag.urls)
        drag.accepted = true
    }
    onExited: accepting = false
    onDropped: drop => {
        const ok = Constants.acceptsDrop(drop.urls)
        accepting = false
        drop.accept()
        if (ok)
            filesAccepted(drop.urls)
        else
            filesRefused(drop.urls)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 8
        visible: layer.containsDrag
        color: "transparent"
        radius: Theme.cardRadius
        border.width: 2
        border.color: layer.accepting ? Theme.accent : Theme.off

        Text {
            anchors.centerIn: parent
            text: layer.accepting ? "Drop to open" : "Only .mid, .midi, .zqpl, .zqp or .xml"
            color: layer.accepting ? Theme.accent : Theme.off
            font.family: Theme.fontFamily
            font.pixelSize: Theme.easySize
            font.bold: true
        }
    }
}
