#pragma once
// Everything that decides the style's mixer values: the song's initial
// channel setup, the song mixer, the style mixer and the channel conversion,
// over the engine's section list (not owned). Answers the edited setup of the
// song or of a section, whether a song event is overridden by an edit, and the
// style's part volumes. No locks: GUI thread, plus read-only override queries
// from the style playback's callbacks.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/chConv.h"
#include "document/mixerEditor.h"
#include "document/mixerEditorForSmf.h"
#include "model/CSetupData.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <vector>

namespace tess {

class CFabricateSec;

class mixerMngr {
public:
    static constexpr uint32_t kWholeStyle = 20; // section kind of the whole style
    static constexpr uint8_t kAllParts = 16;     // part code that means every part

    explicit mixerMngr(CFabricateSec* sections);
    // Copies setup, mixers and conversion, pointing at another section list
    // (a style built from rearranged copies of the sections).
    mixerMngr(const mixerMngr& other, CFabricateSec* sections);
    mixerMngr(const mixerMngr& other);
    // Also assigns the other manager's section list to the one this points at.
    mixerMngr& operator=(const mixerMngr& other);
    virtual ~mixerMngr();

    CFabricateSec* getSections() const { return m_sections; }
    CSetupData& getSetup() { return m_setup; }
    const CSetupData& getSetup() const { return m_setup; }
    mixerEditor& getStyleMixer() { return m_styleMixer; }
    const mixerEditor& getStyleMixer() const { return m_styleMixer; }
    mixerEditorForSmf& getSmfMixer() { return m_smfMixer; }
    const mixerEditorForSmf& getSmfMixer() const { return m_smfMixer; }
    chConv& getChConv() { return m_conv; }
    const chConv& getChConv() const { return m_conv; }

    // Takes the other manager's song- and style-mixer edits only.
    void copyMixers(const mixerMngr& other);
    Result reset();
    Result initChConv();
    Result updateChConvPartAssgn();

    // The song's setup with the song mixer's edits.
    CSetupData& buildSmfSetup(CSetupData& out) const;
    // `base` with the style volumes and the song mixer's edits of the channels
    // that carry a style part in the section kind.
    CSetupData& buildSectionSetup(CSetupData& out, const CSetupData& base, uint32_t kind) const;
    // Kinds: 0 use the event, 1 leave it out, 2 and 3 use `value` instead.
    bool getSmfOverride(uint32_t channel, uint8_t status, uint8_t controller, bool want, uint8_t& kind,
                        uint32_t& value) const;
    bool getEventOverride(uint32_t kind, uint8_t part, uint8_t status, uint8_t controller, bool want,
                          uint8_t& outKind, uint32_t& value) const;

    // Style parts are codes 8..15 (0..7 name the same columns); 16 means all
    // parts where a query or reset allows it. Other codes are ignored.
    uint8_t getStyleVolume(uint8_t part) const;
    void setStyleVolume(uint8_t part, uint8_t value);
    uint8_t getStyleVolumeForSection(uint32_t kind, uint8_t part) const;
    uint8_t isStylePartEdited(uint8_t part) const;
    void resetStylePartVolume(uint8_t part);
    void calcStyleMixerOrg();
    // Every style-mixer edit dropped: for a new song, a new analysis, an
    // opened project and the mixer's own reset.
    void resetStyleMixer();
    // New base values after the sections or their parts changed; an edited
    // volume keeps its ratio to the part's base (as set where the base stayed,
    // or where there was none), the voice, pan and send edits stay.
    void recalcStyleMixerKeepRatio();

    // The "Mixer" element.
    Result writeXml(tXmlLines& out) const;
    Result readXml(const std::vector<CXmlNode>& children);

private:
    uint8_t findChOfPart(uint32_t kind, uint8_t part) const;
    void applySmfEdits(CSetupData& out, uint8_t channel, bool withVolume) const;

    CFabricateSec* m_sections; // the engine's; not owned
    CSetupData m_setup{true};
    mixerEditor m_styleMixer;
    mixerEditorForSmf m_smfMixer;
    chConv m_conv;
};

} // namespace tess
