import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../parts"

// "Save Style File": to the computer, or to the instrument under a name the
// user types. The first "Save to Instrument" press only switches the sheet to
// its instrument state; the second sends.
Item {
    id: sheet

    property bool instrumentState: false
    readonly property alias styleName: nameField.text
    readonly property bool busy: screenArrangement.uiStatus === 1

    signal saveToComputer()
    signal saveToInstrument(string fileName)

    function pressInstrument() {
        if (!instrumentState)
            instrumentState = true
        else
            saveToInstrument(nameField.text + ".sty")
    }
    function back() {
        instrumentState = false
    }

    objectName: "exportSheet"
    anchors.right: parent ? parent.right : undefined
    anchors.top: parent ? parent.top : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    width: screenArrangement.ftMode === 1 ? 420 : (parent ? parent.width : 420)
    visible: screenArrangement.rightStackViewVisible && screenArrangement.modalViewID === 3
    z: 90

    onVisibleChanged: {
        screenArrangement.setUiStatus(visible ? 3 : 0)
        if (visible) {
            instrumentState = false
            keys.forceActiveFocus()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bg1
        border.color: Theme.line
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Item {
        id: keys
        anchors.fill: parent
        focus: sheet.visible
        Keys.onReturnPressed: {
            if (sheet.busy)
                return
            if (nameField.activeFocus)
                keys.forceActiveFocus()
            else
                sheet.pressInstrument()
        }
        Keys.onEscapePressed: {
            if (sheet.busy)
                return
            if (sheet.instrumentState)
                sheet.back()
            else
                screenArrangement.closeStyModalView()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            RowLayout {
                spacing: 8
                AlertButton {
                    objectName: "exportBackButton"
                    visible: sheet.instrumentState
                    label: "\u2039 Back"
                    onClicked: sheet.back()
                }
                Text {
                    text: "Save Style File"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.titleSize
                    font.bold: true
                }
            }
            // What the sheet will write: the family's format and the style's source.
            Text {
                objectName: "exportFormat"
                text: screenArrangement.variMode === 0 ? "2 Main Data Format (SFF1)" : "4 Main Data Format (SFF2)"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                font.bold: true
            }
            Text {
                objectName: "exportSource"
                text: "A style of " + sectionViewModel.sectionValidity.slice(0, 20).filter(v => v === true).length
                      + " sections from " + (transportInfo.filename.length > 0 ? transportInfo.filename : "the song")
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "exportSizeLimit"
                visible: screenArrangement.variMode === 0
                text: "The maximum size of an exported Style file is " + appPreference.styleFileMaxSize + "KB"
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ColumnLayout {
                visible: sheet.instrumentState
                spacing: 8
                Layout.fillWidth: true
                Text {
                    text: "Style file name"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.labelSize
                    font.bold: true
                }
                RowLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    TextField {
                        id: nameField
                        objectName: "exportNameField"
                        text: "your_style_name"
                        Layout.fillWidth: true
                        Accessible.name: "Style file name"
                    }
                    Text {
                        text: ".sty"
                        color: Theme.text2
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                    }
                }
                Text {
                    text: "Save to root folder \nof the User drive."
                    color: Theme.text2
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                }
            }
            Item { Layout.fillHeight: true }
            AlertButton {
                objectName: "saveToComputerButton"
                visible: !sheet.instrumentState
                label: "Save to Computer"
                primary: true
                enabled: !sheet.busy
                Layout.fillWidth: true
                onClicked: sheet.saveToComputer()
            }
            AlertButton {
                objectName: "saveToInstrumentButton"
                label: "Save to Instrument"
                enabled: !sheet.busy
                Layout.fillWidth: true
                onClicked: sheet.pressInstrument()
            }
            AlertButton {
                label: "Close"
                visible: !sheet.instrumentState
                enabled: !sheet.busy
                Layout.fillWidth: true
                onClicked: screenArrangement.closeStyModalView()
            }
        }
    }
}
