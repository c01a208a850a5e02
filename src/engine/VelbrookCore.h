#pragma once
// The core facade: the one object through which the application reaches the
// engine. It holds the engine by value, remembers whether the audition style
// must be rebuilt and owns the process-wide progress hook. GUI thread only.
#include "engine/orvath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class VelbrookCore {
public:
    using ProgressCallback = void (*)(int32_t done, int32_t total);
    // The fixed total shown to the user.
    static constexpr int32_t kProgressTotal = 45;

    orvath engine;
    bool styleDirty = true; // an edit happened since the last style build

    VelbrookCore() = default;
    VelbrookCore(const VelbrookCore&) = delete;
    VelbrookCore& operator=(const VelbrookCore&) = delete;
    virtual ~VelbrookCore();

    // The process-wide instance.
    static VelbrookCore& instance();

    // Engine operations.
    Result loadSmf(std::u16string path);
    // Song bytes already in memory (sequence import, projects, tests) take
    // the same checks as a file.
    Result loadSmfBytes(std::vector<uint8_t> bytes, std::u16string name);
    void clear() { engine.clear(); }
    // Projects: the opens and the environment reads and the plain XML save
    // start the progress count again; a restored snapshot needs a new style.
    Result openProject(const std::u16string& path);
    Result openXmlProject(const std::u16string& path);
    Result openXmlZlibProject(const std::u16string& path);
    Result readXmlProjectStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out);
    Result readXmlZlibProjectStyleEnvPrm(const std::u16string& path, StyleEnvPrm& out);
    Result saveProject(const std::u16string& path) { return engine.saveProject(path); }
    Result saveXmlProject(const std::u16string& path);
    Result saveXmlZlibProject(const std::u16string& path) { return engine.saveXmlZlibProject(path); }
    Result saveSnapshot(CXmlTree& tree) const { return engine.saveSnapshot(tree); }
    Result saveSnapshotText(std::string& text) const { return engine.saveSnapshotText(text); }
    Result restoreSnapshot(const CXmlTree& tree);
    Result readSnapshotStyleEnvPrm(const CXmlTree& tree, StyleEnvPrm& out) const
    {
        return orvath::readSnapshotStyleEnvPrm(tree, out);
    }
    Result clearSection(uint32_t slot);
    void setStyleEnvPrm(const StyleEnvPrm& env);
    // The developer views' debug exports write nothing.
    Result debugExport(std::u16string path)
    {
        path.clear();
        return kOk;
    }
    bool isSmfLoaded() const { return engine.isSmfLoaded(); }
    bool getSectionRange(uint32_t slot, uint32_t& start, uint32_t& end) const
    {
        return engine.getSectionRange(slot, start, end);
    }

    // Analysis.
    Result analyze(uint32_t options, bool estimateMelody);
    Result reanalyze();
    Result reanalyzeSection(uint32_t slot, uint32_t options) { return engine.reanalyzeSection(slot, options); }

    // Style builds, exports and the sequence import.
    Result buildStyleImage(bool exportFlag, std::vector<uint8_t>& out);
    Result buildAuditionStyle(const std::vector<CSection*>* reference, std::vector<uint8_t>& out);
    Result exportStyle(std::u16string path) { return engine.exportStyle(path); }
    Result exportStyleAs(std::u16string path, const std::vector<tVariPair>& pairs, int32_t limit)
    {
        return engine.exportStyleAs(path, pairs, limit);
    }
    Result exportSequence(std::u16string path) { return engine.exportSequence(path); }
    Result importSequence(std::u16string path) { return engine.importSequence(path); }
    uint32_t styleTimeToSectionTime(uint8_t slot, uint32_t time) const
    {
        return engine.styleTimeToSectionTime(slot, time);
    }

    // Edits ("set" forwarders mark the style dirty).
    Result setSectionInfo(int32_t index, const CSecInfo& sec);
    Result updateSection(uint32_t slot, uint32_t start, uint32_t end);
    Result swapSections(uint32_t slotA, uint32_t slotB, uint8_t& reason);
    Result editAllBeat(const tTimeSig& ts) { return engine.editAllBeat(ts); }
    void setSectionKey(uint32_t slot, uint8_t key);
    void applyKeyToSectionCtab(CSecInfo& sec);
    Result assignPart(uint32_t slot, uint8_t channel, uint8_t part, uint8_t flag, uint8_t& reason);
    Result swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, uint8_t& reason);
    Result findChannelWithPart(uint32_t slot, uint8_t channel, uint8_t part, int32_t& other) const
    {
        return engine.findChannelWithPart(slot, channel, part, other);
    }
    Result setTrackAtri(int32_t track, uint8_t v);
    Result setTrackQntEnable(int32_t track, uint8_t v);
    Result setTrackQntLen(int32_t track, uint8_t v);
    Result setTrackQntSlitRatio(int32_t track, uint8_t v);
    Result setTrackQntOffsetRatio(int32_t track, uint8_t v);
    Result setTrackEnabled(int32_t track, bool v);
    Result setTrackMelody(int32_t track, bool v);

    // Queries.
    bool isTrackEnabled(int32_t track) const { return engine.isTrackEnabled(track); }
    bool isTrackMelody(int32_t track) const { return engine.isTrackMelody(track); }
    void getTrackRow(int32_t track, TrackTableRow& row) const { engine.getTrackRow(track, row); }
    uint8_t getSectionTrackAtri(uint32_t slot, uint8_t channel) const
    {
        return engine.getSectionTrackAtri(slot, channel);
    }
    uint8_t getSectionKey(uint32_t slot) const { return engine.getSectionKey(slot); }
    uint8_t getSectionPartVolume(uint32_t slot, uint8_t part) const { return engine.getSectionPartVolume(slot, part); }
    bool isSectionPartVolumeVaried(uint8_t part) const { return engine.isSectionPartVolumeVaried(part); }
    // The engine's own pair list, built from the sections when empty; the
    // two-Main export and the mode switch replace its contents.
    std::vector<tVariPair>& getVariConvertInfo()
    {
        (void)engine.getVariConvertInfo(); // fills the list when empty
        return engine.variConvertInfo;
    }
    void getVariationInfo(CVariConvert& out) const { engine.getVariationInfo(out); }
    uint32_t getSmfEndTime() const { return engine.getSmfEndTime(); }
    static std::string getPartName(int32_t index) { return orvath::getPartName(index); }
    static int32_t getPartIndex(std::string_view name) { return orvath::getPartIndex(name); }
    void getPartNameList(std::vector<std::string>& out) const { engine.getPartNameList(out); }
    bool hasPartMarkers() const { return engine.hasPartMarkers(); }
    bool hasSectionMarkers() const { return engine.hasSectionMarkers(); }
    bool hasFillRhythmConflict() const { return engine.hasFillRhythmConflict(); }

    // Mixer.
    bool checkMixerOverride(uint32_t kind, uint8_t part, uint8_t status, uint8_t controller, bool want,
                            uint8_t& outKind, uint32_t& value) const
    {
        return engine.checkMixerOverride(kind, part, status, controller, want, outKind, value);
    }
    mixerMngr& syncStyleMixer() { return engine.syncStyleMixer(); }
    // Takes a mixer copy's song and style edits back (a cancelled window);
    // the audition style then needs a rebuild.
    void setMixer(const mixerMngr& mixer)
    {
        engine.setMixer(mixer);
        styleDirty = true;
    }
    // Drops the style mixer's edits and rebuilds it from the song and the
    // song mixer's edits.
    void resetMixerEdits()
    {
        engine.resetMixerEdits();
        styleDirty = true;
    }
    void recalcStyleMixer()
    {
        engine.recalcStyleMixer();
        styleDirty = true;
    }
    uint8_t getStylePartVolume(uint8_t part) const { return engine.getStylePartVolume(part); }
    void setStylePartVolume(uint8_t part, uint8_t value) { engine.setStylePartVolume(part, value); }
    uint8_t isStylePartVolumeEdited(uint8_t part) const { return engine.isStylePartVolumeEdited(part); }
    void resetStylePartVolume(uint8_t part) { engine.resetStylePartVolume(part); }

    // Read-outs.
    std::string getErrorString() const { return engine.errorString; }
    std::u16string getFileName() const { return engine.FileName; }
    CSmf* getSmf() { return &engine.smf; }
    CSmf* getSmfForPlay() { return &engine.SmfForPlay; }
    CInfoSmf* getSmfInfo() { return &engine.smfInfo; }
    CAnadInfo* getAnadInfo() { return &engine.anadInfo; }
    std::vector<tSecCandidate>* getSectionCandidates() { return &engine.secCandidates; }
    mixerMngr* getMixer() { return &engine.mixer; }
    mixerEditorForSmf* getSmfMixer() { return &engine.mixer.getSmfMixer(); }
    StyleEnvPrm* getStyleEnvPrm() { return &engine.StyleEnvPrm; }
    // Still points at the engine's section list.
    mixerMngr copyMixer() const { return engine.mixer; }
    int32_t getSongLength() const { return engine.smfInfo.SongLength; }
    int32_t getTrackCount() const { return engine.smfInfo.getTrkInfoCount(); }
    uint16_t getEditTempo() const { return engine.editTempo; }
    bool getFixTempo() const { return engine.fixTempo; }
    uint16_t getTempoMainA() const { return engine.tempoMainA; }
    bool isStyleDirty() const { return styleDirty; }
    // First slot 0..19 with a non-empty section range; -1 when none.
    int32_t findFirstSection() const;

    // Settings.
    void setEditTempo(uint16_t tempo, bool fix);
    void setFixTempo(bool fix);
    void setStyleSizeLimit(uint32_t bytes);
    void setMaxSumDeltaTime(int32_t ticks);

    // Progress: one callback of two integers, each call of the setter
    // replacing it; reportProgress does nothing without one, otherwise it
    // reports (counter, 45) and counts up.
    static void setProgressCallback(ProgressCallback callback);
    static void resetProgress();
    static void reportProgress();
};

} // namespace tess
