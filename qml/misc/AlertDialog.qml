import QtQuick
import QtQuick.Layouts
import "../parts"

// The page's one alert: a question (kind 0), a device warning (1), a
// completion notice (2) or an error (3). Buttons keep the order received; the
// last is the default and takes Return. Escape presses "Cancel", else
// "NO"/"No", else the default, so it never answers with an unlisted button.
ModalCard {
    id: alert

    property int kind: 3
    property string title: ""
    property string message: ""
    property var buttons: []
    property int defaultButtonId: 0
    // Open or not; the host layer follows it (the item's own `visible` also
    // falls with the host's).
    property bool showing: false

    signal answered(string text)

    function open(level, titleText, messageText, defaultId, buttonList) {
        kind = level
        title = titleText
        message = messageText
        defaultButtonId = defaultId
        buttons = buttonList
        showing = true
        keyCatcher.forceActiveFocus()
    }
    function press(text) {
        showing = false
        answered(text)
    }
    function escapeText() {
        if (buttons.indexOf("Cancel") >= 0)
            return "Cancel"
        if (buttons.indexOf("NO") >= 0)
            return "NO"
        if (buttons.indexOf("No") >= 0)
            return "No"
        return buttons.length > 0 ? buttons[buttons.length - 1] : ""
    }

    objectName: "alertDialog"
    visible: showing
    cardWidth: 440
    cardHeight: Math.max(180, layout.implicitHeight + 40)

    Item {
        id: keyCatcher
        focus: alert.visible
        Keys.onEscapePressed: alert.press(alert.escapeText())
        Keys.onReturnPressed: alert.press(alert.buttons[alert.buttons.length - 1])
        Keys.onEnterPressed: alert.press(alert.buttons[alert.buttons.length - 1])
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            AlertIcon {
                kind: alert.kind
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "alertTitle"
                text: alert.title
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleSize
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Text {
            objectName: "alertMessage"
            text: alert.message
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Repeater {
                model: alert.buttons
                delegate: AlertButton {
                    required property string modelData
                    required property int index
                    label: modelData
                    primary: index === alert.buttons.length - 1
                    onClicked: alert.press(modelData)
                }
            }
        }
    }
}
