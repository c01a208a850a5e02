#pragma once
// The style sequence builder: reads a song into the engine's song images and
// song information, and builds the setup measure that opens every style track
// and every exported sequence. Keeps nothing between calls but its message.
#include "engine/CSetupMeasureMixerIF.h"
#include "engine/CSmfStyle.h"
#include "engine/OrvathConfig.h"
#include "engine/StyleEnvPrm.h"
#include "engine/tStyleBuildPrm.h"
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/CodeMaps.h"
#include "document/CSecInfo.h"
#include "document/mixerMngr.h"
#include "model/CSetupData.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tess {

class parseSMF {
public:
    // `config` and `env` are the engine's, not owned; they must outlive the
    // builder. Without a configuration only the setup measure can be built.
    explicit parseSMF(const StyleEnvPrm* env);
    parseSMF(OrvathConfig* config, const StyleEnvPrm* env);
    parseSMF(const parseSMF&) = delete;
    parseSMF& operator=(const parseSMF&) = delete;
    virtual ~parseSMF() = default;

    // Parses the song bytes into `srcImage` (division kept within 48..1920),
    // prepares and scans it into the master block of `info` and the mixer's
    // channel setup, quantises it into `smf` and `smfQnt` and estimates the
    // channels' melody roles. Failure codes name the failing step; what was
    // written before stays, the caller decides what happens then.
    virtual Result readSmf(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt,
                           CInfoSmf& info, mixerMngr& mixer);
    // The same for a binary project: the master block is not rescanned and
    // the melody estimation starts from a default setup.
    virtual Result remakeFromProject(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf,
                                     CSmf& smfQnt, CInfoSmf& info, mixerMngr& mixer);
    // The images only, for an XML project: the stored song information and
    // setup stay (the scan runs on copies), except that their tempos, which
    // the project keeps in whole beats per minute, take back the song's exact
    // values where the two round alike (as every restore of a document does).
    virtual Result remakeFromXmlProject(const std::vector<uint8_t>& songBytes, CInfoSmf& info,
                                        CSetupData& setup, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt);
    // Chooses the song's quantise grid into the configuration, then fills
    // `smf` with the configured setting and `smfQnt` with quantising forced on.
    Result quantizeImages(const CInfoSmf& info, const CSmf& srcImage, CSmf& smf, CSmf& smfQnt);

    // Song preparation: one format-1 image of 16 channel tracks, GM-mode bank
    // selects removed; with `scan` the master block and the setup are filled.
    Result prepareSongImage(bool scan, CSmf& image, CInfoSmf& master, CSetupData& setup);
    // The master facts of a one-track image, and the setup at its first note.
    Result scanSongInfo(CSmf& image, CInfoSmf& master, CSetupData& setup);
    // A tempo or time-signature event into the master lists as it stands.
    static void recordTempoOrMeter(const CEvnt& event, uint32_t time, CInfoSmf& master);
    static Result collectTrackPartMarkers(const CTrk& track, CInfoSmf& master);
    static Result addMarkerToInfo(const CEvnt& event, uint32_t time, CInfoSmf& master);
    static Result addSectionMarkerToInfo(const CEvnt& event, uint32_t time, CInfoSmf& master);
    static Result addPartMarkerToInfo(const CEvnt& event, uint8_t channel, CInfoSmf& master);
    // Which signature the setup carries as the song's.
    static void chooseSongTimeSignature(const std::vector<tTimeSig>& tsList, const std::vector<uint32_t>& barLines,
                                        int32_t firstNoteTime, CSetupData& setup);

    // The most bar lines a song may have: the bound of the per-bar records.
    static constexpr std::size_t kMaxBarLines = 1u << 16;

    // Builds the setup measure into `out` (cleared first): head events at
    // tick 0, then XG System On, voices, effect blocks and channel setups,
    // then the end-of-track on the first bar line after them. `styleFlag`
    // set puts all setup events on one tick (a style image); clear, they
    // stand 2 ticks apart (an exported sequence). `formatFlag` forces "SFF1".
    // `tempo` in beats per minute; of `info` only the division is read. On
    // failure `out` holds what was written.
    Result writeSetupMeasure(bool styleFlag, bool formatFlag, const tStyleBuildPrm& options, const CInfoSmf& info,
                             uint16_t tempo, const CSetupMeasureMixerIF& mixer, CSmf* out) const;
    // Head events all go at tick 0; the channel events start at *cursor and
    // advance it past what they wrote.
    Result writeSetupHeadEvents(bool formatFlag, bool exportFlag, uint32_t tempoUs, const CSetupData& smfSetup,
                                CTrk* track, CSetupData* written) const;
    Result writeSetupChannelEvents(bool exportFlag, uint32_t step, uint16_t division,
                                   const CSetupMeasureMixerIF& mixer, CTrk* track, CSetupData* written,
                                   uint32_t* cursor) const;

    // Cuts one section out of `source` (16 channel tracks, quantised for the
    // section) into `out`: one track per source track, re-timed to start at
    // 0, with its marker, header, channel setups and held notes struck
    // again, closed at the section's length. `styleMode` 1 builds a style
    // image, 0 the exported sequence (section control changes, mixer
    // overrides). `chaseSetup` follows the song up to the section start.
    // `sections`, when given, tells whether every section shares the song's
    // time signature (then the header leaves it out). A range that is
    // empty, reversed or outside the song is refused with 0x8000000F.
    Result cutSection(uint8_t styleMode, const CSecInfo& secRecord, const CSmf& source, const CInfoSmf& info,
                      const mixerMngr& mixer, CSmf& out, CSetupData& chaseSetup, tStyleBuildPrm& buildPrm,
                      tTempoPrm& tempoPrm, const CFabricateSec* sections = nullptr) const;

    // Option bits of the per-section conversion.
    static constexpr uint32_t kOptClearTrkInfo = 0x01;
    static constexpr uint32_t kOptSkipAssign = 0x04;
    static constexpr uint32_t kOptNotToMelody = 0x10;
    static constexpr uint32_t kOptChords = 0x20;
    static constexpr uint32_t kOptKeepChConv = 0x40;
    // The engine's analysis adds 0x21; the style build passes this.
    static constexpr uint32_t kStyleBuildOptions = 0x42;

    // The song quantised once per distinct set of channel windows, shared by
    // the sections of one run (sections without quantise settings of their
    // own all use the same windows).
    struct tQuantCache {
        bool valid = false;
        std::array<tQntWindow, 16> windows{};
        CSmf image;
    };

    // Converts every section kind in sequence order into `images` (entry p =
    // the kind at place p), then adapts parts and chords and aligns each to
    // whole bars. Only the first section of each name is converted.
    virtual Result analyzeSections(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                   uint32_t options, std::span<CSmf> images, mixerMngr& mixer,
                                   CFabricateSec& sections, tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm);
    // Section `secIndex` into `image` (emptied first): quantised, cut, melody
    // judged, given chords and key by the options; the record is stored back.
    virtual Result convertSection(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                  uint32_t options, mixerMngr& mixer, int32_t secIndex, CFabricateSec& sections,
                                  CSmf& image, tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm,
                                  tQuantCache* cache = nullptr);
    // Key pass and chord adaptation of one converted section.
    virtual Result adaptSectionParts(const CInfoSmf& info, uint32_t flags, CSecInfo& secRecord, CSmf& image) const;
    // Section 0 of a one-section list converted, its parts assigned and its
    // image appended to `out`.
    virtual Result assignSectionTracks(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                       uint32_t options, mixerMngr& mixer, CFabricateSec& sections, CSmf& out,
                                       tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm);
    // Pads a section image to whole bars: at the front (intros, fills and a
    // section from tick 0, recording the lead-in in `pickupTicks`) or with a
    // later end-of-track. `frontPadding` gets the ticks moved at the front.
    Result alignSectionToBars(const CSecInfo& secRecord, uint16_t division, CSmf& image, tStyleBuildPrm& buildPrm,
                              uint32_t& frontPadding) const;

    // The style's track as file bytes: the setup measure, then every
    // section's image in sequence order. `styleMode` 0 is the sequence
    // export. `sections` and `mixer` are the caller's working copies.
    virtual Result buildStyle(uint8_t styleMode, uint8_t forceSff1, const CSmf& song, mixerMngr& mixer,
                              std::vector<uint8_t>& outBytes, CFabricateSec& sections, const CInfoSmf& info,
                              tTempoPrm& tempoPrm, tStyleBuildPrm& buildPrm);

    const std::string& getMessage() const noexcept { return m_message; }
    const OrvathConfig* getConfig() const noexcept { return m_config; }

    // Microseconds per quarter of a tempo in beats per minute, rounded half
    // up; 0 for 0 (no tempo).
    static uint32_t tempoMicros(uint16_t bpm);

private:
    // The melody roles of the song's channels into the track records of `info`.
    Result estimateMelody(const CSmf& image, const CSetupData& setup, CInfoSmf& info) const;
    // Parse (step 1) and division clamp (`clampStep`), codes already wrapped.
    static Result parseSongBytes(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, uint32_t clampStep);
    Result readSong(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt,
                    CInfoSmf& info, mixerMngr& mixer, bool freshSetupForMelody);
    // Bar lines from *barPos every `barTicks` while below `end`, within the bounds.
    static Result appendBarLines(uint64_t end, uint64_t barTicks, uint64_t& barPos, std::vector<uint32_t>& barLines);

    OrvathConfig* m_config = nullptr; // not owned
    const StyleEnvPrm* m_env;         // not owned
    std::string m_message;     // English text of the builder's last failure
};

} // namespace tess
