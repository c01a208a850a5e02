import QtQuick
import QtQuick.Layouts
import "../parts"

// The instrument check's dialog: stage 0 connecting, 1 and 2 the offer to
// switch to the lower family (button 0 switches, 1 keeps; Escape keeps),
// 3 connected, 4 failed; a stage below 0 closes it.
ModalCard {
    id: dialog

    property int stage: 0
    property string deviceName: ""

    signal answered(int number)

    function show(name, newStage) {
        if (newStage < 0) {
            visible = false
            return
        }
        deviceName = name
        stage = newStage
        visible = true
        keys.forceActiveFocus()
    }
    function press(number) {
        visible = false
        answered(number)
    }

    objectName: "deviceConnectionDialog"
    cardWidth: 446
    cardHeight: 238

    Item {
        id: keys
        focus: dialog.visible
        Keys.onEscapePressed: dialog.press(dialog.stage === 1 || dialog.stage === 2 ? 1 : 0)
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        Text {
            text: "Notification"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        Text {
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.Wrap
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            text: dialog.stage === 0 ? "Connecting to the instrument..."
                : dialog.stage === 4 ? "Failed to connect to the instrument."
                : dialog.stage === 3 && dialog.deviceName === "" ? "Successfully connected to the instrument."
                : dialog.stage === 3 ? "Successfully connected to " + dialog.deviceName + "."
                : "Successfully connected to " + dialog.deviceName + ".\nChange the Data Format Mode\nto match that of the instrument?"
                  + (dialog.stage === 2 ? "\nIf the mode is changed, the current data will be converted. Some parts of the data which are not compatible with the changed format will be lost." : "")
        }
        // The turning picture while the instrument is asked.
        Canvas {
            id: spinner
            objectName: "connectingSpinner"
            visible: dialog.stage === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 40
            width: 40
            height: 40
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 4
                ctx.lineCap = "round"
                ctx.strokeStyle = Theme.line
                ctx.beginPath()
                ctx.arc(20, 20, 16, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.strokeStyle = Theme.accent
                ctx.beginPath()
                ctx.arc(20, 20, 16, -Math.PI / 2, Math.PI / 2)
                ctx.stroke()
            }
            RotationAnimator on rotation {
                running: spinner.visible && Theme.animations
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            AlertButton {
                visible: dialog.stage === 1 || dialog.stage === 2
                label: "Keep 4 Main Sections"
                onClicked: dialog.press(1)
            }
            AlertButton {
                visible: dialog.stage === 1 || dialog.stage === 2
                label: "Change to 2 Main Sections"
                primary: true
                onClicked: dialog.press(0)
            }
            AlertButton {
                visible: dialog.stage === 3 || dialog.stage === 4
                label: "OK"
                primary: true
                onClicked: dialog.visible = false
            }
        }
    }
}
