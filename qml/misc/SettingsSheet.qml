import QtQuick
import QtQuick.Controls.Basic
import "../parts"

// The settings sheet (left, view 2) on appPreference. The controls start
// from the stored preferences each time it opens and change nothing until
// Save, which writes them and saves; Cancel (or a click beside the sheet)
// reads the store back.
SideSheet {
    id: sheet

    // The choices of the edit screen's marker strip, by displayMarkerIndex.
    readonly property var markerNames: ["None", "Marker", "Beat", "Tempo", "Chord(XF)"]

    function refresh() {
        sizeBox.value = appPreference.styleFileMaxSize
        const marker = appPreference.displayMarkerIndex
        markerChoice.currentIndex = marker >= 0 && marker < markerNames.length ? marker : -1
        paletteSwitch.checked = appPreference.openChordPalleteAutomatically
        markerSwitch.checked = appPreference.useSectionPartMarker
        usageSwitch.checked = appPreference.allowDataToBeSent
    }
    function cancel() {
        appPreference.load()
        screenArrangement.closeStyModalView()
    }
    function save() {
        if (appPreference.isMutableStyleFileMaxSize)
            appPreference.styleFileMaxSize = sizeBox.value
        if (markerChoice.currentIndex >= 0)
            appPreference.displayMarkerIndex = markerChoice.currentIndex
        appPreference.openChordPalleteAutomatically = paletteSwitch.checked
        appPreference.useSectionPartMarker = markerSwitch.checked
        appPreference.allowDataToBeSent = usageSwitch.checked
        appPreference.save()
        screenArrangement.closeStyModalView()
    }

    objectName: "settingsSheet"
    open: screenArrangement.leftStackViewVisible && screenArrangement.modalViewID === 2
    onOpenChanged: if (open) refresh()
    onDismissed: cancel()

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        Text {
            text: "Settings"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.bold: true
        }
        Column {
            width: parent.width
            spacing: 6
            Text {
                text: "Maximum Style file size"
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.labelSize
                font.bold: true
            }
            Row {
                spacing: 10
                SpinBox {
                    id: sizeBox
                    objectName: "sizeBox"
                    width: 160
                    height: Theme.controlHeight
                    from: 16
                    to: 1024
                    editable: true
                    enabled: appPreference.isMutableStyleFileMaxSize
                    opacity: enabled ? 1 : Theme.disabledOpacity
                    focusPolicy: Qt.TabFocus
                    font.family: Theme.codeFontFamily
                    font.pixelSize: Theme.bodySize
                    Accessible.name: "Maximum Style file size in kilobytes"
                    palette.base: Theme.bg2
                    palette.button: Theme.control
                    palette.buttonText: Theme.text
                    palette.text: Theme.text
                    palette.mid: Theme.hover
                    palette.highlight: Theme.accent
                    palette.highlightedText: Theme.textOnAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "KB"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                }
            }
            Text {
                objectName: "sizeFixedHint"
                visible: !appPreference.isMutableStyleFileMaxSize
                width: parent.width
                wrapMode: Text.WordWrap
                text: "The instrument model chosen fixes this size."
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
            }
        }
        DeviceCombo {
            id: markerChoice
            objectName: "marker"
            label: "Markers on the edit screen"
            names: sheet.markerNames
        }
        SettingSwitch {
            id: paletteSwitch
            objectName: "paletteSwitch"
            label: "Open the chord palette while a section plays"
        }
        Text {
            objectName: "paletteSwitchHint"
            width: parent.width
            leftPadding: 56
            text: "On by default: a section pad then also opens the chord palette in its own window, beside this one where the screen has room, or where you last put it clear of this one. Turn it off to keep the pads free."
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            wrapMode: Text.WordWrap
        }
        SettingSwitch {
            id: markerSwitch
            objectName: "markerSwitch"
            label: "Ask to use a song's section and part markers"
        }
        SettingSwitch {
            id: usageSwitch
            objectName: "usageSwitch"
            label: "Send anonymous usage data"
        }
        Row {
            spacing: 8
            anchors.right: parent.right
            AlertButton {
                objectName: "cancelButton"
                label: "Cancel"
                onClicked: sheet.cancel()
            }
            AlertButton {
                objectName: "saveButton"
                label: "Save"
                primary: true
                onClicked: sheet.save()
            }
        }
    }
}
