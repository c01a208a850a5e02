#pragma once
// The program's built-in resource collections (pages, pictures, fonts, the
// voice list and marker template, images, button images) and the wave table,
// which is a separate binary resource file beside the program.
#include <QString>

namespace tess {

// Makes the collections linked into the program reachable under ":/";
// idempotent.
void registerBuiltInResources();
// The pages' typefaces, embedded so every machine draws the same; needs the
// application object. Idempotent.
void loadEmbeddedFonts();
// The controls style the pages are drawn for (Basic), whatever the platform
// or the desktop's QT_QUICK_CONTROLS_STYLE would pick and whichever page
// imports the controls first; before any page loads.
void useDesignedControlsStyle();

// Registers the wave-table resource file (":/voice/SorrelData.tbl"); false
// when it is missing, and the synthesizer then counts as absent.
bool registerWaveTableResource(const QString& programDir);
QString waveTableResourcePath(const QString& programDir);

} // namespace tess
