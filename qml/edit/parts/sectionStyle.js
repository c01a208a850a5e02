.pragma library
.import "editNames.js" as Names
.import "../../constants.js" as Constants
// Names and colours of the edit page's section labels and part lanes.

// Gradient [start, end] of each slot's group.
var intro = ["#44837d", "#06261f"]
var main = ["#f78752", "#691506"]
var fill = ["#eba554", "#504419"]
var cross = ["#4281ad", "#313c53"]
var ending = ["#8f49d6", "#3a2a48"]
var absent = ["#2b2e33", "#1b1d20"]
var sectionGradients = [
    main, main, main, main,
    fill, fill, fill, fill,
    intro, intro, intro, intro,
    ending, ending, ending, ending,
    cross, cross, cross, cross
]

function sectionName(slot) {
    return Constants.sectionName(slot)
}

function shortName(slot) {
    return slot >= 0 && slot < Constants.shortNames.length ? Constants.shortNames[slot] : ""
}

function gradientStart(slot) {
    return slot >= 0 && slot < sectionGradients.length ? sectionGradients[slot][0] : absent[0]
}

function gradientEnd(slot) {
    return slot >= 0 && slot < sectionGradients.length ? sectionGradients[slot][1] : absent[1]
}

// Style parts 8..15 (Rhythm1 .. Phrase2); anything else is "none".
function partColor(part) {
    return Names.partColors[Names.partIndex(part)]
}

// Fields of a section label entry.
var kNameID = 0
var kBegxID = 1
var kEndxID = 2
var kAreaEndxID = 3
var kSectionID = 4
var kYPosID = 5
// Of the keys' order list only: the entry's place in the drawing order.
var kDrawRankID = 6
