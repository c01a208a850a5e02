#pragma once
// The conversion engine: the whole state of one conversion (the song bytes and
// the images made from them, the song information, the analysis result, the
// mixers, the style environment and tempo settings) and the operations on it.
// One instance lives inside the core facade. GUI thread only; every public
// operation runs synchronously, returns a result code and, when it fails,
// leaves an English message in errorString.
#include "document/CInfoSmf.h"
#include "document/CVariConvert.h"
#include "document/mixerMngr.h"
#include "engine/CSmfStyle.h"
#include "engine/OrvathConfig.h"
#include "engine/StyleEnvPrm.h"
#include "engine/analysis/CAnadInfo.h"
#include "engine/parseSMF.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/tSecCandidate.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tess {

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
    // brings them (a file, a project, an imported sequence): 1..768000 bytes
    // (0x80000003) starting with "MThd" (0x80000005); `message` gets the text.
    static Result checkSongBytes(const std::vector<uint8_t>& bytes, std::string& message);
    // Division, tempo and time-signature bounds of a parsed song.
    Result checkSmfHeader(const CInfoSmf& info);
    // The song mixer's unedited values from the per-channel records.
    void rebuildSmfMixer();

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
};

} // namespace tess
