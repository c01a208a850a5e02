/*
 * Passes calls on to the engine held inside the core and adds two pieces of bookkeeping. Edits
 * raise styleDirty before the engine runs, and the style builds lower it. Loads, project opens and
 * some other long operations set the shared progress counter back to zero first, so that
 * reportProgress counts from the start of the current operation.
 */
#include "engine/VelbrookCore.h"

#include <utility>

namespace tess {

namespace {

// Plain process-wide values: the engine and its hook run on the GUI thread only.
VelbrookCore::ProgressCallback g_progressCallback = nullptr;
// Shared by all cores, since the progress functions are static.
int32_t g_progressCounter = 0;

} // namespace

VelbrookCore::~VelbrookCore() = default;

VelbrookCore& VelbrookCore::instance()
{
    static VelbrookCore core;
    return core;
}

Result VelbrookCore::loadSmf(std::u16string path)
{
    // Has to come before the engine call; otherwise the first report would carry on from the count
    // the last operation reached.
    resetProgress();
    return engine.openSmf(path);
}

Result VelbrookCore::loadSmfBytes(std::vector<uint8_t> bytes, std::u16string name)
{
    resetProgress();
    return engine.loadSmfBytes(std::move(bytes), name);
}

Result VelbrookCore::openProject(const std::u16string& path)
{
    resetProgress();
    return engine.openProject(path);
}

Result VelbrookCore::openXmlProject(const std::u16string& path)
{
    resetProgress();
    return engine.openXmlProject(path);
}

Result VelbrookCore::openXmlZlibProject(const std::u16string& path)
{
    resetProgress();
    return engine.openXmlZlibProject(path);
}

// An XML open through the mode list runs this read and then the open, and each restarts the count,
// so the user may see the progress begin twice.
Result VelbrookCore::readXmlProjectStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out)
{
    resetProgress();
    return engine.readXmlProjectStyleEnvPrm(path, out);
}

Result VelbrookCore::readXmlZlibProjectStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out)
{
    resetProgress();
    return engine.readXmlZlibProjectStyleEnvPrm(path, out);
}

Result VelbrookCore::saveXmlProject(const std::u16string& path)
{
    resetProgress();
    return engine.saveXmlProject(path);
}

Result VelbrookCore::restoreSnapshot(const CXmlTree& tree)
{
    // Raised before the restore and kept even if it fails, which costs at most a needless rebuild.
    styleDirty = true;
    return engine.restoreSnapshot(tree, true);
}

Result VelbrookCore::clearSection(uint32_t slot)
{
    styleDirty = true;
    return engine.clearSection(slot);
}

// The mode list calls this for each switch and again when it switches back, so a failed XML open
// can still leave the style marked for a rebuild.
void VelbrookCore::setStyleEnvPrm(const StyleEnvPrm& env)
{
    styleDirty = true;
    engine.setStyleEnvPrm(env);
}

Result VelbrookCore::analyze(uint32_t options, bool estimateMelody)
{
    styleDirty = true;
    return engine.analyzeSmf(options, estimateMelody);
}

// Runs with one fixed option value and no melody estimate, whereas analyze takes both from its
// caller and leaves the progress count alone.
Result VelbrookCore::reanalyze()
{
    constexpr uint32_t kReanalyzeOptions = 16;
    styleDirty = true;
    resetProgress();
    return engine.analyzeSmf(kReanalyzeOptions, false);
}

Result VelbrookCore::buildStyleImage(bool exportFlag, std::vector<uint8_t>& out)
{
    styleDirty = false;
    return engine.buildStyleImage(exportFlag, out);
}

Result VelbrookCore::buildAuditionStyle(const std::vector<CSection*>* reference, std::vector<uint8_t>& out)
{
    styleDirty = false;
    // Null means no reference, and the result is the ordinary non-export image. A non-null pointer
    // takes the audition path even when its vector is empty.
    return reference ? engine.buildAuditionStyleImage(reference, out) : engine.buildStyleImage(false, out);
}

Result VelbrookCore::setSectionInfo(int32_t index, const CSecInfo& sec)
{
    styleDirty = true;
    return engine.setSectionInfo(index, sec);
}

Result VelbrookCore::updateSection(uint32_t slot, uint32_t start, uint32_t end)
{
    styleDirty = true;
    return engine.updateSection(slot, start, end);
}

Result VelbrookCore::swapSections(uint32_t slotA, uint32_t slotB, uint8_t& reason)
{
    styleDirty = true;
    return engine.swapSections(slotA, slotB, reason);
}

void VelbrookCore::setSectionKey(uint32_t slot, uint8_t key)
{
    styleDirty = true;
    engine.setSectionKey(slot, key);
}

void VelbrookCore::applyKeyToSectionCtab(CSecInfo& sec)
{
    styleDirty = true;
    engine.applyKeyToSectionCtab(sec);
}

Result VelbrookCore::assignPart(uint32_t slot, uint8_t channel, uint8_t part, uint8_t flag, uint8_t& reason)
{
    styleDirty = true;
    return engine.assignPart(slot, channel, part, flag, reason);
}

Result VelbrookCore::swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, uint8_t& reason)
{
    styleDirty = true;
    return engine.swapParts(slot, channelA, channelB, reason);
}

// The engine method must have the same name as the one defined here. setTrackMelody(3, true)
// raises the mark and then calls engine.setTrackMelody(3, true).
#define TESS_TRACK_SETTER(NAME, TYPE)                                                                  \
    Result VelbrookCore::NAME(int32_t track, TYPE v)                                                   \
    {                                                                                                  \
        styleDirty = true;                                                                             \
        return engine.NAME(track, v);                                                                  \
    }
TESS_TRACK_SETTER(setTrackAtri, uint8_t)
TESS_TRACK_SETTER(setTrackQntEnable, uint8_t)
TESS_TRACK_SETTER(setTrackQntLen, uint8_t)
TESS_TRACK_SETTER(setTrackQntSlitRatio, uint8_t)
TESS_TRACK_SETTER(setTrackQntOffsetRatio, uint8_t)
TESS_TRACK_SETTER(setTrackEnabled, bool)
TESS_TRACK_SETTER(setTrackMelody, bool)
#undef TESS_TRACK_SETTER

int32_t VelbrookCore::findFirstSection() const
{
    // Slots are tried in ascending order and the range itself is dropped. If slots 0 and 1 have
    // none and slot 2 has one, the answer is 2.
    for (uint32_t slot = 0; slot < orvath::kSectionSlots; ++slot) {
        uint32_t start = 0, end = 0;
        if (engine.getSectionRange(slot, start, end))
            return static_cast<int32_t>(slot);
    }
    return -1;
}

void VelbrookCore::setEditTempo(uint16_t tempo, bool fix)
{
    styleDirty = true;
    engine.setEditTempo(tempo, fix);
}

// Changes only the fix flag; setEditTempo hands the tempo and the flag over together.
void VelbrookCore::setFixTempo(bool fix)
{
    styleDirty = true;
    engine.fixTempo = fix;
}

// Takes bytes, while the mode list answers in kilobytes with -1 for no fixed limit. Convert first
// and keep -1 out, as it would turn into 4294967295 here.
void VelbrookCore::setStyleSizeLimit(uint32_t bytes)
{
    styleDirty = true;
    engine.styleSizeLimit = bytes;
}

// Only stores the new bound; a song that is already loaded is not checked against it here.
void VelbrookCore::setMaxSumDeltaTime(int32_t ticks)
{
    styleDirty = true;
    engine.config.MaxSumDeltaTime = ticks;
}

// Passing null switches reporting off.
void VelbrookCore::setProgressCallback(ProgressCallback callback)
{
    g_progressCallback = callback;
}

void VelbrookCore::resetProgress()
{
    g_progressCounter = 0;
}

void VelbrookCore::reportProgress()
{
    if (!g_progressCallback)
        return;
    // Reports before counting up, so the first call after a reset gives (0, 45) and the second (1,
    // 45). Nothing stops the counter at the total: a 47th call gives (46, 45), and a callback has
    // to cope with that. With no callback set, the counter stands still.
    g_progressCallback(g_progressCounter, kProgressTotal);
    ++g_progressCounter;
}

} // namespace tess
