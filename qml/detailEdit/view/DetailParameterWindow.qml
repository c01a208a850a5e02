import QtQuick
import QtQuick.Controls
import "../../parts"
import "../parts"

// The detail-parameter popup: one channel of one section in depth, its low
// and main zones side by side. OK checks and writes back; the error dialog
// tells why OK refused.
Popup {
    id: popup
    objectName: "detailParameterPopup"
    readonly property var m: detailParameterModel
    width: 720
    height: 460
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    visible: detailParameterWindow.isOpen_
    onClosed: if (detailParameterWindow.isOpen_) detailParameterWindow.isOpen_ = false
    background: Rectangle {
        color: Theme.bg1
        radius: Theme.cardRadius
        border.color: Theme.line
    }

    function ok() {
        detailParameterWindow.onTapOKButton()
        partAssignTableModel.update()
    }
    // Return commits once, a moment after the key, as the OK button does.
    Timer {
        id: okDelay
        interval: 200
        onTriggered: popup.ok()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: popup.visible && !errorCard.visible && !okDelay.running
        onActivated: okDelay.start()
    }

    Grid {
        x: 8
        y: 8
        columns: 4
        spacing: 12
        ParamCombo {
            label: "Section"
            entries: popup.m.sectionNames
            current: popup.m.sectionNamesIndex
            onPicked: index => popup.m.sectionNamesUpdate(index)
        }
        ParamCombo {
            label: "Channel"
            entries: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"]
            current: popup.m.trackIndex
            onPicked: index => popup.m.channelUpdate(index)
        }
        ParamCombo {
            label: "Key"
            entries: popup.m.keySignatures
            current: popup.m.keySignaturesIndex
            onPicked: index => popup.m.keySignaturesUpdate(index)
        }
        ParamLabel {
            label: "Attribute"
            entries: popup.m.attributes
            current: popup.m.attributesIndex
        }
        ParamCombo {
            label: "Part"
            entries: popup.m.styleParts.concat(["-"])
            current: popup.m.stylePartsIndex
            onPicked: index => popup.m.stylePartsUpdate(index)
        }
        ParamCombo {
            label: "Split"
            entries: popup.m.splits
            current: popup.m.splitsIndex
            onPicked: index => popup.m.splitsUpdate(index)
        }
        CheckBox {
            objectName: "flarenote"
            text: "Flarenote"
            checked: popup.m.hiZone_flarenote === 1
            enabled: popup.m.hiZone_flarenote !== -1
            onToggled: popup.m.hiZone_flarenotesUpdate(checked)
        }
    }

    Row {
        x: 8
        y: 150
        spacing: 40
        Column {
            spacing: 8
            Text { text: "Low zone"; color: Theme.text; font.bold: true; font.pixelSize: Theme.titleSize }
            ParamLabel {
                label: "Style playing"
                entries: popup.m.loZone_stylePlayingParameters
                current: popup.m.loZone_stylePlayingParametersIndex
            }
            ParamCombo {
                label: "Convert to style"
                entries: popup.m.loZone_convertToStyleParameters
                current: popup.m.loZone_convertToStyleParametersIndex
                onPicked: index => popup.m.loZone_convertToStyleParametersUpdate(index)
            }
            Row {
                spacing: 8
                ParamCombo {
                    label: "HiKey"
                    entries: popup.m.loZone_hiKeys
                    current: popup.m.loZone_hiKeysIndex
                    onPicked: index => popup.m.loZone_hiKeysUpdate(index)
                }
            }
            Row {
                spacing: 8
                ParamCombo {
                    label: "LoLim"
                    entries: popup.m.loZone_loLims
                    current: popup.m.loZone_loLimsIndex
                    onPicked: index => popup.m.loZone_loLimsUpdate(index)
                }
                ParamCombo {
                    label: "HiLim"
                    entries: popup.m.loZone_hiLims
                    current: popup.m.loZone_hiLimsIndex
                    onPicked: index => popup.m.loZone_hiLimsUpdate(index)
                }
            }
        }
        Column {
            spacing: 8
            Text { text: "Main zone"; color: Theme.text; font.bold: true; font.pixelSize: Theme.titleSize }
            ParamCombo {
                label: "Style playing"
                entries: popup.m.mainZone_stylePlayingParameters
                current: popup.m.mainZone_stylePlayingParametersIndex
                onPicked: index => popup.m.mainZone_stylePlayingParametersUpdate(index)
            }
            ParamCombo {
                label: "Convert to style"
                entries: popup.m.mainZone_convertToStyleParameters
                current: popup.m.mainZone_convertToStyleParametersIndex
                onPicked: index => popup.m.mainZone_convertToStyleParametersUpdate(index)
            }
            ParamCombo {
                label: "HiKey"
                entries: popup.m.mainZone_hiKeys
                current: popup.m.mainZone_hiKeysIndex
                onPicked: index => popup.m.mainZone_hiKeysUpdate(index)
            }
            Row {
                spacing: 8
                ParamCombo {
                    label: "LoLim"
                    entries: popup.m.mainZone_loLims
                    current: popup.m.mainZone_loLimsIndex
                    onPicked: index => popup.m.mainZone_loLimsUpdate(index)
                }
                ParamCombo {
                    label: "HiLim"
                    entries: popup.m.mainZone_hiLims
                    current: popup.m.mainZone_hiLimsIndex
                    onPicked: index => popup.m.mainZone_hiLimsUpdate(index)
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 8
        Button {
            width: 96
            text: "Cancel"
            focusPolicy: Qt.TabFocus
            onClicked: popup.close()
        }
        Button {
            objectName: "detailParameterOk"
            width: 96
            text: "OK"
            palette.button: Theme.accent
            palette.buttonText: Theme.textOnAccent
            focusPolicy: Qt.TabFocus
            onClicked: popup.ok()
        }
    }

    ModalCard {
        id: errorCard
        cardWidth: 302
        cardHeight: 160
        visible: detailParameterDialog.visible_
        Text {
            x: 16
            y: 12
            text: "Error"
            color: Theme.err
            font.bold: true
            font.pixelSize: Theme.titleSize
        }
        Text {
            x: 16
            y: 44
            width: 270
            text: detailParameterDialog.message_
            color: Theme.text
            wrapMode: Text.Wrap
            font.pixelSize: Theme.bodySize
        }
        Button {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: 96
            text: "OK"
            onClicked: detailParameterDialog.visible_ = false
        }
    }
}
