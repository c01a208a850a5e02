import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../parts"

// "Select Sections for 2 Main Data Format": the sections a two-Main style
// keeps. Bound to the chooser the running command publishes; it opens and
// closes with the chooser's dialogVisible.
ModalCard {
    id: popup

    required property var chooser

    objectName: "selectSectionPopup"
    cardWidth: 380
    cardHeight: 380
    visible: chooser.dialogVisible
    card.scale: screenArrangement.ftMode === 0 ? screenArrangement.easyScale : screenArrangement.editScale
    z: 150

    onVisibleChanged: if (visible) keyCatcher.forceActiveFocus()

    Item {
        id: keyCatcher
        focus: popup.visible
        Keys.onReturnPressed: popup.chooser.onTapOK()
        Keys.onEnterPressed: popup.chooser.onTapOK()
        Keys.onEscapePressed: popup.chooser.onTapCancel()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 8

        Text {
            text: "Select Sections for 2 Main Data Format"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        GridLayout {
            columns: 2
            rowSpacing: 8
            columnSpacing: 12
            Layout.fillWidth: true

            SectionRowLabel { text: "Intro" }
            SectionCombo {
                objectName: "introCombo"
                model: popup.chooser.introList
                currentIndex: popup.chooser.secNoIntro
                onActivated: index => popup.chooser.secNoIntro = index
            }
            SectionRowLabel { text: "Main A" }
            SectionCombo {
                objectName: "mainACombo"
                model: popup.chooser.mainAList
                currentIndex: popup.chooser.secNoMainA
                onActivated: index => {
                    popup.chooser.secNoMainA = index
                    popup.chooser.setFill(4)
                }
            }
            SectionRowLabel { text: "Main B" }
            SectionCombo {
                objectName: "mainBCombo"
                model: popup.chooser.mainBList
                currentIndex: popup.chooser.secNoMainB
                onActivated: index => {
                    popup.chooser.secNoMainB = index
                    popup.chooser.setFill(5)
                }
            }
            SectionRowLabel { text: "Fill A" }
            SectionRowLabel { text: popup.chooser.fillA; objectName: "fillAText" }
            SectionRowLabel { text: "Fill B" }
            SectionRowLabel { text: popup.chooser.fillB; objectName: "fillBText" }
            SectionRowLabel { text: "Ending" }
            SectionCombo {
                objectName: "endingCombo"
                model: popup.chooser.endingList
                currentIndex: popup.chooser.secNoEnding
                onActivated: index => popup.chooser.secNoEnding = index
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            AlertButton {
                label: "Cancel"
                onClicked: popup.chooser.onTapCancel()
            }
            AlertButton {
                label: "OK"
                primary: true
                onClicked: popup.chooser.onTapOK()
            }
        }
    }

    component SectionRowLabel: Text {
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        Layout.preferredHeight: 32
        verticalAlignment: Text.AlignVCenter
    }
    component SectionCombo: ComboBox {
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        Accessible.name: objectName
    }
}
