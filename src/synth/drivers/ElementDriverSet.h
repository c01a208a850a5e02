#pragma once

#include <cstdint>

#include "synth/control/NKEY_C.h"
#include "synth/control/PVD_C.h"
#include "synth/drivers/DriverTables.h"
#include "synth/drivers/ElementDrivers.h"
#include "synth/drivers/EqCoefficients.h"
#include "synth/control/RenderLink.h"

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;
class PART_C;
class RenderLink;

// One element: a wave of a voice played on one renderer channel record. The
// drivers turn the voice data, the part's parameters and its controllers into
// the record's start values and, on updates, into setter commands through the
// render link. Control side only.
class ElementDriverSet {
public:
    void attach(ToneGeneratorControl* control, RenderLink* link, int index);
    // Fills the record from the choice and starts it; false when the wave cannot play.
    // other: the element of the source key whose envelopes a legato start continues.
    bool start(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice,
               const ElementDriverSet* other = nullptr);
    // The two halves of an element pair (a two-channel wave): the first feeds
    // only the left gain; the second copies the first's drivers, plays its own
    // wave (the pair's second channel) and feeds only the right gain.
    bool startPairFirst(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice,
                        const ElementDriverSet* other = nullptr);
    bool startPairSecond(const ElementDriverSet& first, NKEY_C* key, PART_C* part, const NoteRequest& request,
                         const ElementChoice& choice);
    // Legato note change: new received key, pitch note and fine pitch; glide
    // from the old note when glide is set.
    void changeNote(int receivedKey, int pitchNote, int finePitch, bool glide);
    // A legato take-over hands the sounding element to the new note key.
    void moveToKey(NKEY_C* key) { m_key = key; }
    // Level offset of the control layer (attenuation steps), applied at once.
    void setVolumeOffset(std::int32_t offset);
    void release();
    void damp();
    void stop(int dampRate = -1); // -1: the element's own damp rate
    void update(int code);

    int index() const { return m_index; }
    NKEY_C* key() const { return m_key; }
    PART_C* part() const { return m_part; }
    std::uint8_t receivedKey() const { return m_receivedKey; }
    bool released() const { return m_released; }
    std::uint32_t serial() const { return m_serial; }
    const DriverSet& drivers() const { return m_drivers; }
    // Values of the last start or update (tests and the pool's scores).
    std::int32_t pitchCents() const { return m_pitch; }
    std::int32_t levelSteps() const { return m_level; }
    // The gains as written: a half of a pair silences the other side.
    std::int32_t panLeft() const { return m_elementKind == 2 || m_elementKind == 4 ? 255 : m_panLeft; }
    std::int32_t panRight() const { return m_elementKind == 1 || m_elementKind == 3 ? 255 : m_panRight; }
    std::int32_t basePitch() const { return m_basePitch; } // before the drum, tuning and controller steps

    // What the drivers read of the element.
    const ElementSections& sections() const { return m_sections; }
    const PVD_C& bank() const;
    int scalingKey() const { return m_pitchNote; }
    int velocity() const { return m_velocity; }
    bool drum() const { return m_drum; }
    int drumParam(int n) const;
    int waveLevel() const;
    std::int32_t volumeOffset() const { return m_volumeOffset; }
    std::uint32_t startValue() const { return m_startValue; }
    // 0 single, 1 and 3 first of a pair, 2 and 4 second of a pair.
    int elementKind() const { return m_elementKind; }
    const std::uint8_t* voiceRecord() const { return m_voice; }
    const ElementChoice& choice() const { return m_choice; }
    int pan() const { return m_pan; }
    int glideRate() const { return m_glideRate; }
    int mixerMode() const { return m_mixerMode; }
    int mixerFlags() const { return m_mixerFlags; }
    int voiceKind() const { return m_voiceKind; }
    // The record as the last start wrote it, and what the renderer reported after the last block.
    _VTG_CHNL& record();
    const _VTG_CHNL& record() const;
    const RecordStatus& status() const;
    RecordStatus liveStatus() const;
    void write(RenderOp op, std::int32_t value, int unit = 0);
    const DRV_AEG& aeg() const { return *m_aeg; }
    const DRV_PEG& peg() const { return m_peg; }
    const DRV_CEG& ceg() const { return *m_ceg; }
    const DRV_LFO& lfo() const { return *m_lfo; }
    const DRV_FILTER& filter() const { return m_filter; }
    const DRV_AMP& amp() const { return *m_amp; }
    // The record's key phase (0 idle to 3 release) and the envelope's level
    // query (variant 0: envelope level, 1: output level) for the pool.
    int channelStateClass() const { return status().keyPhase & 3; }
    std::int32_t envelopeLevelQuery(bool& out, int variant) const
    {
        return variant == 0 ? m_aeg->levelQueryA(out) : m_aeg->levelQueryB(out);
    }
    // The legato take-over of the last start (for the pool and tests).
    bool tookOver() const { return m_tookOver; }

    // Element list of the part (singly linked).
    ElementDriverSet* nextInPart = nullptr;
    std::uint8_t poolState = 0; // bit 7 released

private:
    bool bind(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice, int kind);
    void setupOscillator(int variant);
    void startDrivers(const NoteRequest& request, const ElementDriverSet* other);
    void copyDrivers(const ElementDriverSet& first);
    void finishStart();
    void applyPairGains();
    int glideRateNow() const;
    bool randomPanNow() const;
    std::int32_t computeBasePitch() const;
    std::int32_t pitchFromBase(std::int32_t base) const;
    void computePan(bool draw);
    void computeSends(std::int16_t* sends) const;
    std::int32_t computeCutoff() const;
    std::int32_t lfoPitchDepth() const;
    void setupDrivers();
    void refreshMixer();
    EqStage equaliserStage(int band) const;

    ToneGeneratorControl* m_control = nullptr;
    RenderLink* m_link = nullptr;
    int m_index = 0;
    NKEY_C* m_key = nullptr;
    PART_C* m_part = nullptr;
    ElementChoice m_choice;
    const std::uint8_t* m_drumData = nullptr;
    bool m_drum = false;
    int m_voiceKind = 0;
    DriverSet m_drivers{};
    std::uint8_t m_receivedKey = 60;
    std::uint8_t m_pitchNote = 60;
    std::uint8_t m_velocity = 100;
    bool m_released = false;
    bool m_random = false;
    int m_pan = 64;
    std::uint32_t m_serial = 0;
    std::int32_t m_basePitch = 0;
    std::int32_t m_pitch = 0;
    std::int32_t m_level = 0;
    std::int32_t m_panLeft = 0;
    std::int32_t m_panRight = 0;
    ElementSections m_sections;
    // One driver of each kind; the pointer names the variant the voice kind chose.
    DRV_AMP m_ampPlain;
    DRV_AMP_NTRL m_ampNtrl;
    DRV_AMP* m_amp = &m_ampPlain;
    DRV_AEG m_aegPlain;
    DRV_AEG_NTRL m_aegNtrl;
    DRV_AEG_GS m_aegGs;
    DRV_AEG* m_aeg = &m_aegPlain;
    DRV_PEG m_peg;
    DRV_CEG m_cegPlain;
    DRV_CEG_GS m_cegGs;
    DRV_CEG* m_ceg = &m_cegPlain;
    DRV_LFO m_lfoPlain;
    DRV_LFO_GS m_lfoGs;
    DRV_LFO* m_lfo = &m_lfoPlain;
    DRV_FILTER m_filter;
    bool m_tookOver = false;
    int m_mixerMode = 1;
    int m_mixerFlags = 0;
    int m_elementKind = 0;
    const std::uint8_t* m_voice = nullptr;
    std::int32_t m_volumeOffset = 0;
    std::uint32_t m_startValue = 0;
    // Portamento unit: previous note, flag, start and reference offsets (cents), mode.
    int m_finePitch = 0;
    int m_prevNote = 60;
    bool m_glide = false;
    int m_glideStart = 0;
    int m_glideReference = 0;
    int m_portamentoMode = 0;
    int m_glideRate = 127;
};

} // namespace tess::kvsyn::pelmar
