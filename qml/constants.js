.pragma library

// Section kinds in the engine's order (Main A..D, Fill In AA..DD, Intro A..D,
// Ending A..D, Fill In AB, BA, CD, DC); 20 is the whole style.
var kNameIDMainA = 0
var kNameIDFillAA = 4
var kNameIDIntroA = 8
var kNameIDEndingA = 12
var kNameIDFillAB = 16
var kNameIDAll = 20

var sectionNames = ["Main A", "Main B", "Main C", "Main D",
                    "Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD",
                    "Intro A", "Intro B", "Intro C", "Intro D",
                    "Ending A", "Ending B", "Ending C", "Ending D",
                    "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC"]

// The section kind of each of the 15 section buttons, in the order of
// sectionPlayerModel's labels: Intro A-C, Main A-D, Fill In AA-DD, the break
// (Fill In BA), Ending A-C.
var columnKinds = [8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14]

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
