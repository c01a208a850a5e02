import QtQuick

// The four Save-to-Instrument dialogs over the models the transfer window
// publishes after the page loads; each exists once its model does.
Item {
    id: dialogs

    property string styleName: ""
    signal overwrite(string fileName)
    signal keep
    signal openMidiSettings

    anchors.fill: parent
    z: 160

    Loader {
        anchors.fill: parent
        active: typeof dialog_fileTransfer_progressNotify !== "undefined" && dialog_fileTransfer_progressNotify !== null
        sourceComponent: ProgressNotifyDialog { model: dialog_fileTransfer_progressNotify }
    }
    Loader {
        anchors.fill: parent
        active: typeof dialog_fileTransfer_generalError !== "undefined" && dialog_fileTransfer_generalError !== null
        sourceComponent: GeneralErrorDialog { model: dialog_fileTransfer_generalError }
    }
    Loader {
        anchors.fill: parent
        active: typeof dialog_fileTransfer_midiPortError !== "undefined" && dialog_fileTransfer_midiPortError !== null
        sourceComponent: MidiPortErrorDialog {
            model: dialog_fileTransfer_midiPortError
            onOpenMidiSettings: dialogs.openMidiSettings()
        }
    }
    Loader {
        anchors.fill: parent
        active: typeof dialog_fileTransfer_sameFileNotify !== "undefined" && dialog_fileTransfer_sameFileNotify !== null
        sourceComponent: SameFileNotifyDialog {
            model: dialog_fileTransfer_sameFileNotify
            fileName: dialogs.styleName
            onOverwrite: name => dialogs.overwrite(name)
            onKeep: dialogs.keep()
        }
    }
}
