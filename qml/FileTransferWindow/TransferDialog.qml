import QtQuick
import QtQuick.Layouts
import "../parts"

// The frame the four transfer dialogs share: a modal card 302 wide over
// the model's visible_, a title, and Return / Escape routed to the dialog.
ModalCard {
    id: dialog

    required property QtObject model
    property string title: "Notification"
    default property alias body: column.data
    signal returnPressed
    signal escapePressed

    cardWidth: 302
    visible: model.visible_
    onVisibleChanged: if (visible) keys.forceActiveFocus()

    function close() { model.visible_ = false }

    Item {
        id: keys
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: dialog.returnPressed()
        Keys.onEnterPressed: dialog.returnPressed()
        Keys.onEscapePressed: dialog.escapePressed()
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        Text {
            text: dialog.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
    }
}
