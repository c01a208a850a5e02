// The play page's section pad: rows Intro, Main, Fill+BK and Ending of 96x60
// buttons. A tap asks to audition the button's section kind.
import QtQuick
import "../../parts"
import "../../constants.js" as Constants

Column {
    id: pad
    // The family's columns as text: the text changes only when the columns do,
    // so a refresh of the section list does not build the buttons again.
    readonly property string columns: Constants.familyColumns(screenArrangement.variMode,
                                                              sectionViewModel.sectionValidity).join(",")

    property real pageScale: 1
    signal auditionRequested(int kind)

    spacing: 8

    Repeater {
        // Row caption and the sectionPlayerModel columns it holds.
        model: [["Intro", 0, 3], ["Main", 3, 4], ["Fill", 7, 5], ["Ending", 12, 3]]
        delegate: Row {
            id: row
            required property var modelData
            spacing: 8

            Text {
                width: 48
                height: 60
                verticalAlignment: Text.AlignVCenter
                text: row.modelData[0]
                color: Theme.text2
                font.family: Theme.fontFamily
                font.pixelSize: Theme.labelSize
            }
            Repeater {
                // The family's columns of this row.
                model: Constants.columnsIn(pad.columns, row.modelData[1], row.modelData[2])
                delegate: KindButton {
                    required property int modelData
                    column: modelData
                    width: 96
                    height: 60
                    pageScale: pad.pageScale
                    onClicked: pad.auditionRequested(kind)
                }
            }
        }
    }
}
