#pragma once

namespace tess::kvsyn::pelmar::svtg {

// Envelope time tables, indexed by a record rate 0 to 127. TA, TB and TC are
// the samples at 44100 Hz that a rate needs to cover the whole code range
// 0xFF000 (attack, decay, release); TD is glide time in seconds per octave.
// Between the anchor indices the tables fall geometrically.
double attackTimeSamples(int i);
double decayTimeSamples(int i);
double releaseTimeSamples(int i);
double glideSecondsPerOctave(int i);

} // namespace tess::kvsyn::pelmar::svtg
