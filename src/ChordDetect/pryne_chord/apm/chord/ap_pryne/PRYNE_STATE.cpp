/*
 * Defines the recogniser's shared state; a zeroed note field reads as key 0, not as none.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

PryneState pryne_St{};
