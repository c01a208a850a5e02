// The keys' ring of a control: 2 px in the focus colour just outside it,
// where no fill of the control (an accent button, a dimmed chip) can hide it.
import QtQuick

Rectangle {
    // The control's own corner radius, which the ring follows.
    property real baseRadius: 0
    // The item whose keys the ring shows; the control it lies on.
    property Item target: parent

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    visible: target !== null && target.activeFocus
    radius: baseRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.hi
}
