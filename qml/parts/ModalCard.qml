import QtQuick

// A scrim that swallows input under a fixed-size card with a 1-px border.
// The card's content goes into `content`.
Item {
    id: modal

    property int cardWidth: 440
    property int cardHeight: 240
    default property alias content: card.data
    property alias card: card

    anchors.fill: parent
    visible: false
    z: 100

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: modal.cardWidth
        height: modal.cardHeight
        radius: Theme.cardRadius
        color: Theme.bg1
        border.color: Theme.line
        border.width: 1
    }
}
