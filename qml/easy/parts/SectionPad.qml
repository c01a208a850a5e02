// The play page's section pad: rows Intro, Main, Fill+BK and Ending of 96x60
// buttons. A tap asks to audition the button's section kind.
import QtQuick
import "../../parts"
import "../../constants.js" as Constants

Column {
    id: pad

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
                model: row.modelData[2]
                delegate: SectionButton {
                    required property int index
                    readonly property int column: row.modelData[1] + index
                    readonly property int kind: Constants.columnKinds[column]

                    objectName: "section_" + kind
                    width: 96
                    height: 60
                    label: screenArrangement.variMode === 0 ? sectionPlayerModel.sectionNames2Variation_[column]
                                                            : sectionPlayerModel.sectionNames_[column]
                    fullName: Constants.sectionNames[kind]
                    startColor: sectionPlayerModel.getSectionColorStart(column)
                    endColor: sectionPlayerModel.getSectionColorEnd(column)
                    present: sectionViewModel.sectionValidity[kind] === true
                    playing: sectionPlayInfo.playSectionNo === kind
                    reserved: sectionPlayInfo.nextSectionNo === kind && !playing
                    selected: sectionViewModel.selectedSectionId === kind
                    pulse: sectionPlayInfo.styleOpacity
                    pageScale: pad.pageScale
                    onClicked: pad.auditionRequested(kind)
                }
            }
        }
    }
}
