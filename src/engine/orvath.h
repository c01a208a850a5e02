#pragma once
// The conversion engine: the whole state of one conversion (the song bytes and
// the images made from them, the song information, the analysis result, the
// mixers, the style environment and tempo settings) and the operations on it.
// One instance lives inside the core facade. GUI thread only; every public
// operation runs synchronously, returns a result code and, when it fails,
// leaves an English message in errorString.
#include "document/CInfoSmf.h"
#include "document/CVariConvert.h"
#include "document/CXmlTree.h"
#include "document/XmlLines.h"
#include "document/mixerMngr.h"
#include "engine/CSmfStyle.h"
#include "engine/OrvathConfig.h"
#include "engine/StyleEnvPrm.h"
#include "engine/analysis/CAnadInfo.h"
#include "engine/parseSMF.h"
#include "engine/parseSty.h"
#include "engine/tStyleBuildPrm.h"
#include "engine/orvathBuilderSeams.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/tSecCandidate.h"

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The out record of orvath::getTrackRow.
struct TrackTableRow {
    uint8_t atri = 0;
    uint8_t qntEnable = 0;
    uint32_t qntLen = 0;
    uint8_t qntSlitRatio = 0;
    uint8_t qntOffsetRatio = 0;
};

class orvath {
public:
    // Largest song file the engine takes, in bytes.
    static constexpr uint32_t kMaxSmfBytes = 768000;
    static constexpr uint16_t kDefaultTempo = 120;               // beats per minute
    static constexpr uint32_t kDefaultStyleSizeLimit = 131072;   // bytes
    static constexpr std::size_t kSectionSlots = 20;

    // Set by the sequence import: the style track comes from an imported
    // sequence, so the audition build takes channel tables by reference.
    bool referSty = false;
    OrvathConfig config;
    std::u16string FileName;       // base name of the loaded file
    std::vector<uint8_t> SmfBuf;   // the loaded file; a song is loaded while not empty
    CInfoSmf smfInfo;
    CAnadInfo anadInfo;
    std::vector<uint8_t> prjBlock; // third block of the binary project, carried unchanged
    std::vector<tSecCandidate> secCandidates;
    uint16_t editTempo = kDefaultTempo;
    bool fixTempo = false;
    uint16_t tempoMainA = kDefaultTempo;
    uint32_t styleSizeLimit = kDefaultStyleSizeLimit;
    parseSMF parser;
    parseSty styParser;
    CSmfStyle srcImage; // the song as parsed; also the style image the builders work on
    CSmf smf;           // working image, quantised with the configured default
    CSmf smfQnt;        // quantised with quantising forced on
    CSmf SmfForPlay;    // single-track copy of smf for the song sequencer
    mixerMngr mixer;
    tess::StyleEnvPrm StyleEnvPrm;
    std::vector<tVariPair> variConvertInfo;
    // Per section slot the lead-in of the last built style, ticks at 1920 per quarter.
    std::array<uint32_t, kSectionSlots> secPickupTicks{};
    std::string errorString; // message of the first failing step of the last operation

    orvath();
    orvath(const orvath&) = delete;
    orvath& operator=(const orvath&) = delete;
    virtual ~orvath();

    // Drops the song and all analysis and edit state; keeps the options, the
    // style environment, the size limit, referSty, the lead-ins and the message.
    void clear();
    // Removes the section of kind `slot` and refreshes what depends on the list.
    Result clearSection(uint32_t slot);
    bool isSmfLoaded() const noexcept { return !SmfBuf.empty(); }
    void rebuildVariConvertInfo();
    // True when the slot's section exists and starts before it ends
    // (unsigned); the outs are set whenever the section exists.
    static bool findSectionRange(const CFabricateSec& list, uint32_t slot, uint32_t& start, uint32_t& end);
    bool getSectionRange(uint32_t slot, uint32_t& start, uint32_t& end) const
    {
        return findSectionRange(anadInfo.fabriSec, slot, start, end);
    }
    // Takes a new style environment and brings the section list along.
    void setStyleEnvPrm(const tess::StyleEnvPrm& env);

    // Reads the song file at `path` and loads it (see loadSmfBytes). On any
    // failure the engine is left empty.
    Result openSmf(const std::u16string& path);
    // Loads a song from bytes: the size limit, the "MThd" check, the parse
    // with its division clamp, the header check, the initial tempo and the
    // song mixer. Every path that sets the song bytes comes through here.
    // `name` becomes FileName. Failure leaves the engine empty.
    Result loadSmfBytes(std::vector<uint8_t> bytes, const std::u16string& name);
    // The checks every song's bytes take before they become SmfBuf, whatever
    // brings them (a file, a project, an imported sequence): 1..`maxBytes`
    // bytes (0x80000003) starting with "MThd" (0x80000005); `message` gets the
    // text. An imported sequence has its own, larger limit.
    static Result checkSongBytes(const std::vector<uint8_t>& bytes, std::string& message,
                                 uint32_t maxBytes = kMaxSmfBytes);
    // Division, tempo and time-signature bounds of a parsed song.
    Result checkSmfHeader(const CInfoSmf& info);
    // The tempo (0x80000002) and time-signature (0x80000003) steps of it.
    Result checkTempoAndMeter(const CInfoSmf& info);
    // The song mixer's unedited values from the per-channel records.
    void rebuildSmfMixer();

    // Analysis (options word as the facade passes it).
    Result analyzeSmf(uint32_t options, bool estimateMelody);
    Result postAnalyzeParts(bool byMarkers, CFabricateSec& sections);
    // The key and low-limit passes of every section, the mixer left as it is.
    Result reapplyPartKeys(CFabricateSec& sections) const;
    Result reanalyzeSection(uint32_t slot, uint32_t options);

    // Style builds and exports. Every build works on copies of the sections
    // and the mixer; the bytes are a whole style file or empty on failure.
    Result buildStyleImage(bool exportFlag, std::vector<uint8_t>& out);
    // `reference`: the sections of a reference style as read from its file,
    // where a table that came from a style ("StyOriginated") is copied from.
    Result buildAuditionStyleImage(const std::vector<CSection*>* reference, std::vector<uint8_t>& out);
    Result buildStyleImageAs(bool exportFlag, const std::vector<tVariPair>& pairs, std::vector<uint8_t>& out,
                             int32_t limit);
    Result exportStyle(const std::u16string& path);
    Result exportStyleAs(const std::u16string& path, const std::vector<tVariPair>& pairs, int32_t limit);
    Result exportSequence(const std::u16string& path);
    Result importSequence(const std::u16string& path);
    // The same import from bytes already read (`name` becomes FileName).
    Result importSequenceBytes(std::vector<uint8_t> bytes, const std::u16string& name);
    uint32_t styleTimeToSectionTime(uint8_t slot, uint32_t time) const;
    // The text of a failed builder run: the builder's own only for the
    // sequence export, which has no other way to say what went wrong.
    static std::string buildFailureText(const std::string& builderMessage, bool sequenceExport);
    // The combiner of a style build: 0 "Ctab" export, 1 audition, 2 "Ctb2";
    // -1 for an unknown format.
    static int32_t combinerSelector(uint8_t sffVersion, bool exportFlag);
    // The tail of a style build: the "CASM" chunk by the combiner `selector`
    // into `out` (which holds the style track), then the size check against
    // `limit` with `sizeMessage` (0 the export wording, 1 the lower family's).
    Result finishStyleImage(int32_t selector, const CFabricateSec& sections, std::vector<uint8_t>& out,
                            int64_t limit, int sizeWording);

    // Section edits.
    Result setSectionInfo(int32_t index, const CSecInfo& sec);
    Result updateSection(uint32_t slot, uint32_t start, uint32_t end);
    Result updateSectionInList(CFabricateSec& list, mixerMngr& mix, const tess::StyleEnvPrm& env, uint32_t slot,
                               uint32_t start, uint32_t end);
    Result snapSectionRange(const CFabricateSec& list, uint32_t slot, uint32_t& start, uint32_t& end) const;
    Result swapSections(uint32_t slotA, uint32_t slotB, uint8_t& reason);
    Result editAllBeat(const tTimeSig& ts);
    Result editAllBeatInList(const tTimeSig& ts, CFabricateSec& list, mixerMngr& mix, const tess::StyleEnvPrm& env);
    void setSectionKey(uint32_t slot, uint8_t key);
    void applyKeyToSectionCtab(CSecInfo& sec) const;
    Result applyFillAcmpChange(const tess::StyleEnvPrm& oldEnv, const tess::StyleEnvPrm& newEnv,
                               CFabricateSec& list) const;
    Result applySffVersionChange(const tess::StyleEnvPrm& oldEnv, const tess::StyleEnvPrm& newEnv,
                                 CFabricateSec& list) const;
    Result convertCtabToSff1(const tess::StyleEnvPrm& newEnv, CFabricateSec& list) const;
    // Tempo of the style as the user edits it, kept within 5..500.
    void setEditTempo(uint16_t tempo, bool fix);

    // Part edits; `reason` 1 a fill/main rhythm conflict, 2 any other refusal.
    Result assignPart(uint32_t slot, uint8_t channel, uint8_t part, uint8_t flag, uint8_t& reason);
    Result swapParts(uint32_t slot, uint8_t channelA, uint8_t channelB, uint8_t& reason);
    Result findChannelWithPart(uint32_t slot, uint8_t channel, uint8_t part, int32_t& other) const;

    // Song track settings; a track or value out of range changes nothing.
    Result setTrackAtri(int32_t track, uint8_t atri);
    Result setTrackQntEnable(int32_t track, uint8_t on);
    Result setTrackQntLen(int32_t track, uint8_t len);
    Result setTrackQntSlitRatio(int32_t track, uint8_t strength);
    Result setTrackQntOffsetRatio(int32_t track, uint8_t direction);
    Result setTrackEnabled(int32_t track, bool on);
    Result setTrackMelody(int32_t track, bool on);

    // Queries.
    bool isTrackEnabled(int32_t track) const;
    bool isTrackMelody(int32_t track) const;
    void getTrackRow(int32_t track, TrackTableRow& row) const;
    uint8_t getSectionTrackAtri(uint32_t slot, uint8_t channel) const;
    uint8_t getSectionKey(uint32_t slot) const;
    uint8_t getSectionPartVolume(uint32_t slot, uint8_t part) const;
    bool isSectionPartVolumeVaried(uint8_t part) const;
    const std::vector<tVariPair>& getVariConvertInfo();
    void getVariationInfo(CVariConvert& out) const;
    uint32_t getSmfEndTime() const;
    static std::string getPartName(int32_t index);
    static int32_t getPartIndex(std::string_view name);
    void getPartNameList(std::vector<std::string>& out) const;
    bool hasFillRhythmConflict() const { return anadInfo.fabriSec.hasFillRhythmConflict(); }
    bool hasPartMarkers() const { return smfInfo.hasPartMarker(); }
    bool hasSectionMarkers() const { return smfInfo.hasSectionMarker(StyleEnvPrm.VariCount); }

    // Mixer.
    mixerMngr& syncStyleMixer();
    bool checkMixerOverride(uint32_t kind, uint8_t part, uint8_t status, uint8_t controller, bool want,
                            uint8_t& outKind, uint32_t& value) const;
    uint8_t getStylePartVolume(uint8_t part) const { return mixer.getStyleVolume(part); }
    void setStylePartVolume(uint8_t part, uint8_t value) { mixer.setStyleVolume(part, value); }
    uint8_t isStylePartVolumeEdited(uint8_t part) const { return mixer.isStylePartEdited(part); }
    void resetStylePartVolume(uint8_t part) { mixer.resetStylePartVolume(part); }
    void resetMixerEdits() { mixer.resetStyleMixer(); }
    // New base values from the song and its mixer; the user's style edits stay.
    void recalcStyleMixer() { mixer.recalcStyleMixerKeepRatio(); }
    void setMixer(const mixerMngr& other) { mixer.copyMixers(other); }
    // Projects. The opens leave the engine as it was when they fail; the
    // saves write a temporary file and rename it into place.
    Result openProject(const std::u16string& path);
    Result openXmlProject(const std::u16string& path);
    Result openXmlZlibProject(const std::u16string& path);
    // Read only the style environment of a project; the engine is left empty.
    Result readXmlProjectStyleEnvPrm(const std::u16string& path, tess::StyleEnvPrm& out);
    Result readXmlZlibProjectStyleEnvPrm(const std::u16string& path, tess::StyleEnvPrm& out);
    Result saveProject(const std::u16string& path);
    Result saveXmlProject(const std::u16string& path);
    Result saveXmlZlibProject(const std::u16string& path);

    // The project document; the snapshot form leaves out the version, the
    // file name and the song bytes.
    Result writeProjectXml(bool snapshotForm, tXmlLines& out) const;
    Result writeFileNameXml(tXmlLines& out) const;
    Result writeSmfBufXml(tXmlLines& out) const;
    Result writeStyleEnvPrmXml(tXmlLines& out) const;
    Result saveSnapshot(CXmlTree& tree) const;
    // The snapshot's document text alone, for callers that only pack it.
    Result saveSnapshotText(std::string& text) const;
    // Reads a parsed document into the engine; `clearFirst` resets the
    // per-channel mixer state, the sections and the mixers before.
    Result restoreSnapshot(const CXmlTree& tree, bool clearFirst);
    Result readSnapshot(const CXmlTree& tree, bool clearFirst);
    // What the document cannot hold comes back from the same song's setup
    // (the engine before a restore, or the song's scan when a project opens):
    // the exact tempo where the two round alike, and a bend of one byte.
    static void takeBackUnstored(CSetupData& setup, const CSetupData& exact);
    static Result readSnapshotStyleEnvPrm(const CXmlTree& tree, tess::StyleEnvPrm& out);
    static Result readStyleEnvPrmXml(const CXmlNode& element, tess::StyleEnvPrm& out);

    // Holds aside everything an open replaces and leaves the engine cleared
    // (keeping its options and style environment); unless disarmed, gives it
    // all back when it ends. Any road that may fail halfway (a song load and
    // its analysis, a project) runs under one, so a bad file costs nothing.
    struct tStateBackup; // what an open replaces
    class ProjectOpenGuard {
    public:
        explicit ProjectOpenGuard(orvath& owner);
        ProjectOpenGuard(const ProjectOpenGuard&) = delete;
        ProjectOpenGuard& operator=(const ProjectOpenGuard&) = delete;
        ~ProjectOpenGuard();
        void disarm() noexcept { m_armed = false; }

    private:
        orvath& m_owner;
        std::unique_ptr<tStateBackup> m_backup;
        bool m_armed = true;
    };

    // Clears the engine when a failing operation leaves it still armed.
    class errProc {
    public:
        explicit errProc(orvath& owner) noexcept : m_owner(owner) {}
        errProc(const errProc&) = delete;
        errProc& operator=(const errProc&) = delete;
        virtual ~errProc() = default;
        void disarm() noexcept { m_armed = false; }

    protected:
        orvath& m_owner;
        bool m_armed = true;
    };


private:
    // Parse and checks of SmfBuf, under the caller's guard.
    Result loadChecked();
    // The builder run shared by the style builds and the sequence export.
    Result runBuildFrame(parseSMF& builder, uint8_t styleMode, uint8_t forceSff1, mixerMngr& mix,
                         CFabricateSec& sections, uint8_t exportMode, uint8_t smallFill, std::vector<uint8_t>& out,
                         tTempoPrm& tempo, bool sequenceExport = false);
    tTempoPrm tempoRecord() const;
    // The key pass of a manual key.
    void runKeyPass(CSecInfo& sec) const;
    // After a project read has set SmfBuf: the song checks, the images and
    // the playback copy. `binary` selects the binary project's remake.
    Result remakeProject(bool binary);
    Result openXmlProjectAs(const std::u16string& path, bool compressed);
    Result readXmlProjectStyleEnvPrmAs(const std::u16string& path, bool compressed, tess::StyleEnvPrm& out);
    // Swaps every member an open replaces with the backup's.
    void exchangeState(tStateBackup& backup);
};

} // namespace tess
