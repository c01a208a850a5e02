#pragma once
// Legato handling: before the voicing, drops a note the player still holds
// over from the previous chord (an upper note or an old bass), for this
// step's decision only.
void pryne_LegatoHandling();
// Note slots and the all-notes / upper-notes sets from the held notes.
void pryne_FillNoteSlots();
