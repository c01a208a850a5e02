#pragma once
// The core facade: the one object through which the application reaches the
// engine. It holds the engine by value, remembers whether the audition style
// must be rebuilt and owns the process-wide progress hook. GUI thread only.
#include "engine/orvath.h"

#include <cstdint>
#include <string>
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
