.pragma library
.import "../../constants.js" as Constants
// Names the edit page's transport, mixer and section controls show.

// Voice categories 0-26 of the channel rows.
var voiceCategoryNames = ["Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings", "Ensemble",
    "Brass", "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive",
    "Sound Effects", "Flarenote", "Exprima", "Exprima2", "OrganFlute", "FM", "SFX", "Kindra SFX", "DrumKit",
    "Kindra DrumKit", "Ambient DrumKit", "Others"]

// Style parts 8-15 and 16 (none): short chip names and colours.
var partShortNames = ["R1", "R2", "Bs", "C1", "C2", "Pd", "P1", "P2", "—"]
var partNames = ["Rhythm1", "Rhythm2", "Bass", "Chord1", "Chord2", "Pad", "Phrase1", "Phrase2", "None"]
var partColors = ["#e36a6a", "#d97fa3", "#5b8def", "#4fbf8f", "#9ccc5a", "#a08ae0", "#e8c05a", "#e09a52", "#6b7078"]

function partIndex(part) {
    return part >= 8 && part <= 15 ? part - 8 : 8
}

// The section panel's choices in the page's order, with their kinds.
var panelKinds = Constants.columnKinds
var panelNames = panelKinds.map(function(k) { return Constants.sectionNames[k] })

// The key chooser of the label menu: keys by tonic.
var keyRoots = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

function kindName(kind) {
    return panelKinds.indexOf(kind) < 0 ? "" : Constants.sectionNames[kind]
}

// A key index of the core: 0-11 major, 12-23 minor, 24 none.
function keyName(key) {
    if (key < 0 || key >= 24)
        return "No key"
    return keyRoots[key % 12] + (key < 12 ? " Maj" : " Min")
}
