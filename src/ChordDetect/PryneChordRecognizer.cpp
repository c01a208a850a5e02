/*
 * Forwards each call unchanged to the matching pryne function; getChord passes the addresses of
 * its three references, so the library writes straight into the caller's variables.
 */
#include "ChordDetect/PryneChordRecognizer.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

void PryneChordRecognizer::reset()
{
    pryne_Reset();
}

void PryneChordRecognizer::putNote(uint8_t note, uint8_t on)
{
    pryne_PutNote(note, on);
}

void PryneChordRecognizer::process(uint8_t beat, uint8_t upBeat, uint8_t timing)
{
    pryne_Process(beat, upBeat, timing);
}

void PryneChordRecognizer::getChord(uint8_t& root, uint8_t& type, uint8_t& bassRoot)
{
    pryne_GetChord(&root, &type, &bassRoot);
}
