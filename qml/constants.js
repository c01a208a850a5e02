.pragma library

// Section kinds in the engine's order (Main A..D, Fill In AA..DD, Intro A..D,
// Ending A..D, Fill In AB, BA, CD, DC); 20 is the whole style.
var kNameIDMainA = 0
var kNameIDFillAA = 4
var kNameIDIntroA = 8
var kNameIDEndingA = 12
var kNameIDFillAB = 16
var kNameIDAll = 20

// What the pages call each kind: the same wording on every label, menu,
// pad and chooser. Kinds 11, 15, 16, 18 and 19 have no pad of their own.
var sectionNames = ["Main A", "Main B", "Main C", "Main D",
                    "Fill A", "Fill B", "Fill C", "Fill D",
                    "Intro I", "Intro II", "Intro III", "Intro IV",
                    "Ending I", "Ending II", "Ending III", "Ending IV",
                    "Fill AB", "Break", "Fill CD", "Fill DC"]
// The same names shortened the one way the pads do it: the group's letter and
// the variation ("Intro II" is I2, "Fill A" FA, "Break" BK).
var shortNames = ["MA", "MB", "MC", "MD", "FA", "FB", "FC", "FD",
                  "I1", "I2", "I3", "I4", "E1", "E2", "E3", "E4",
                  "AB", "BK", "CD", "DC"]

// The section kind of each of the 15 section buttons, in the order of
// sectionPlayerModel's labels: Intro I-III, Main A-D, Fill A-D, Break,
// Ending I-III.
var columnKinds = [8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14]

function sectionName(kind) {
    return kind >= 0 && kind < sectionNames.length ? sectionNames[kind] : ""
}

// The pad columns a family shows. The two-Main family has one intro and one
// ending, shown without a number: the first present in the order its export
// takes them (Intro II, III, I; Ending II, III, I), else Intro II / Ending II.
function familyColumns(variMode, validity) {
    if (variMode !== 0)
        return [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
    function firstPresent(columns) {
        for (var i = 0; i < columns.length; ++i)
            if (validity && validity[columnKinds[columns[i]]] === true)
                return columns[i]
        return columns[0]
    }
    return [firstPresent([1, 2, 0]), 3, 4, 5, 6, 7, 8, 9, 10, 11, firstPresent([13, 14, 12])]
}

// The columns of `text` (familyColumns joined with commas) from `first` on, `count` of them.
function columnsIn(text, first, count) {
    return text.split(",").map(Number).filter(c => c >= first && c < first + count)
}

// The suffixes the page takes: songs and the three project forms.
var acceptedSuffixes = ["mid", "midi", "zqpl", "zqp", "xml"]

// True when at least one of the URLs names a file the program opens.
function acceptsDrop(urls) {
    for (var i = 0; i < urls.length; ++i) {
        var text = String(urls[i])
        var dot = text.lastIndexOf(".")
        if (dot < 0)
            continue
        if (acceptedSuffixes.indexOf(text.substring(dot + 1).toLowerCase()) >= 0)
            return true
    }
    return false
}
