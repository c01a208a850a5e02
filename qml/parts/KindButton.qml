import QtQuick
import "../constants.js" as Constants

// A section button bound to the section models by its column: the family's
// label, the group colours, whether the section exists, plays or comes next.
SectionButton {
    property int column: 0
    readonly property int kind: Constants.columnKinds[column]

    objectName: "section_" + kind
    label: screenArrangement.variMode === 0 ? sectionPlayerModel.sectionNames2Variation_[column]
                                            : sectionPlayerModel.sectionNames_[column]
    fullName: Constants.sectionName(kind)
    startColor: sectionPlayerModel.getSectionColorStart(column)
    endColor: sectionPlayerModel.getSectionColorEnd(column)
    present: sectionViewModel.sectionValidity[kind] === true
    playing: sectionPlayInfo.isPlaying && sectionPlayInfo.playSectionNo === kind
    reserved: sectionPlayInfo.isPlaying && sectionPlayInfo.nextSectionNo === kind && !playing
    selected: sectionViewModel.selectedSectionId === kind
    pulse: sectionPlayInfo.styleOpacity
}
