/*
 * Combines the initial setup, the song mixer and the style mixer into the values to be output,
 * either as a whole setup or as an answer for a single event. The sections translate between a
 * part and its channel within a section kind; without them no part has a channel. Song edits are
 * held per channel and style volumes per part column, and in sections an edit of either kind makes
 * the style mixer supply the volume. calcStyleMixerOrg carries song values and song edits into the
 * style tables, so it has to run again before style volumes follow a changed song mixer.
 */
#include "document/mixerMngr.h"

#include "document/CFabricateSec.h"
#include "model/MidiBytes.h"

#include <initializer_list>

namespace tess {

namespace {

constexpr uint8_t kNoChannel = 255;

// Parts 8..15 land on columns 0..7, for example part 10 on column 2. Parts 0..7 share the same
// columns, so part 2 gives column 2 as well.
uint32_t columnOf(uint8_t part)
{
    return part & 7u;
}

bool isDataByte(uint8_t v)
{
    return v < 128;
}

// The static object outlives the call, so a reference to it can be handed out when the manager has
// no sections.
const CFabricateSec& noSections()
{
    static const CFabricateSec empty;
    return empty;
}

} // namespace

mixerMngr::mixerMngr(CFabricateSec* sections)
    : m_sections(sections)
{
}

// Copies the mixers by value but works on the sections passed in. They are only pointed to and not
// freed by the destructor, so they must outlive the manager.
mixerMngr::mixerMngr(const mixerMngr& other, CFabricateSec* sections)
    : m_sections(sections)
    , m_setup(other.m_setup)
    , m_styleMixer(other.m_styleMixer)
    , m_smfMixer(other.m_smfMixer)
    , m_conv(other.m_conv)
{
}

// Both managers then point to the same sections, unlike after an assignment, which copies the
// contents.
mixerMngr::mixerMngr(const mixerMngr& other)
    : mixerMngr(other, other.m_sections)
{
}

mixerMngr& mixerMngr::operator=(const mixerMngr& other)
{
    if (this == &other)
        return *this;
    // The pointer itself is kept and the contents are copied through it. If either side has no
    // sections, or both share them, the sections stay as they are.
    if (m_sections != nullptr && other.m_sections != nullptr && m_sections != other.m_sections)
        *m_sections = *other.m_sections;
    m_setup.copyFrom(other.m_setup);
    m_styleMixer = other.m_styleMixer;
    m_smfMixer = other.m_smfMixer;
    m_conv = other.m_conv;
    return *this;
}

mixerMngr::~mixerMngr() = default;

// Only the edits travel: the setup, the channel conversion and the base values of both mixers
// stay.
void mixerMngr::copyMixers(const mixerMngr& other)
{
    m_smfMixer.copyEditsFrom(other.m_smfMixer);
    m_styleMixer.copyEditsFrom(other.m_styleMixer);
}

Result mixerMngr::reset()
{
    m_setup.reset();
    m_smfMixer.reset();
    m_styleMixer.reset();
    // Comes last because the conversion is derived from the setup, which has to be reset by then.
    // The style mixer holds plain defaults until calcStyleMixerOrg runs.
    return m_conv.initFromSetup(m_setup);
}

Result mixerMngr::initChConv()
{
    const Result r = m_conv.initFromSetup(m_setup);
    return failed(r) ? nest(r, 1) : kOk;
}

Result mixerMngr::updateChConvPartAssgn()
{
    return m_conv.updatePartAssgn(m_sections != nullptr ? *m_sections : noSections());
}

uint8_t mixerMngr::findChOfPart(uint32_t kind, uint8_t part) const
{
    return m_sections != nullptr ? m_sections->findChOfPart(kind, part) : kNoChannel;
}

// Writes the flagged edits of channel c over what out already holds. withVolume is false for
// sections, where the volume is worked out separately.
void mixerMngr::applySmfEdits(CSetupData& out, uint8_t c, bool withVolume) const
{
    const mixerEditorForSmf& s = m_smfMixer;
    const mixerChSetting& e = s.mixEdit[c];
    // An edit whose value is unset (255) is not a MIDI value: leave it out.
    auto cc = [&](uint8_t flag, uint8_t controller, uint8_t value) {
        if (flag != 0 && isDataByte(value))
            out.setControlChange(c, controller, value);
    };
    if (withVolume)
        cc(s.editedVolume[c], 7, e.volume);
    // The voice is set as a whole, so one unset byte leaves out all three.
    if (s.editedPro[c] != 0 && isDataByte(e.msb) && isDataByte(e.lsb) && isDataByte(e.pro))
        out.setVoice(c, e.msb, e.lsb, e.pro);
    cc(s.editedPan[c], 10, e.pan);
    cc(s.editedRevSend[c], 91, e.revSend);
    cc(s.editedChoSend[c], 93, e.choSend);
    cc(s.editedVarSend[c], 94, e.varSend);
}

CSetupData& mixerMngr::buildSmfSetup(CSetupData& out) const
{
    out.copyFrom(m_setup);
    for (uint8_t c = 0; c < kMixChannels; ++c)
        applySmfEdits(out, c, true);
    return out;
}

CSetupData& mixerMngr::buildSectionSetup(CSetupData& out, const CSetupData& base, uint32_t kind) const
{
    out.copyFrom(base);
    if (m_sections == nullptr)
        return out;
    for (uint8_t c = 0; c < kMixChannels; ++c) {
        const uint8_t p = m_sections->getPartOfCh(kind, c);
        // A channel that carries no part in this kind keeps the base values, without any song
        // edits.
        if (p >= kAllParts)
            continue;
        // An edit on either side is enough. The song's edited volume is not written directly here;
        // the section volume from the style mixer is used, or 0 if the part is found on no
        // channel.
        if (m_styleMixer.editedVolume[columnOf(p)] != 0 || m_smfMixer.editedVolume[c] != 0) {
            const uint8_t v = findChOfPart(kind, p) == kNoChannel ? 0
                                                                  : m_styleMixer.getSectionVolume(kind, columnOf(p));
            out.setControlChange(c, 7, v);
        }
        // Volume is left out, or a song edit would overwrite the section volume just set.
        applySmfEdits(out, c, false);
    }
    return out;
}

bool mixerMngr::getSmfOverride(uint32_t channel, uint8_t status, uint8_t controller, bool want, uint8_t& kind,
                               uint32_t& value) const
{
    return m_smfMixer.getOverride(channel, status, controller, want, kind, value);
}

bool mixerMngr::getEventOverride(uint32_t kind, uint8_t part, uint8_t status, uint8_t controller, bool want,
                                 uint8_t& outKind, uint32_t& value) const
{
    const uint8_t c = findChOfPart(kind, part);
    if (c == kNoChannel) {
        // A part no channel carries is left out, except in the whole style
        // and for the two rhythm parts.
        outKind = (kind == kWholeStyle || part == 8 || part == 9) ? kOverrideNone : kOverrideDrop;
        // True is returned even when outKind is kOverrideNone, so the caller has to look at
        // outKind as well.
        return true;
    }
    const mixerEditorForSmf& s = m_smfMixer;
    // The range check keeps a channel number of 16 or more from reading past the flags; it counts
    // as not edited.
    auto flagOf = [c](const std::array<uint8_t, kMixChannels>& flags) { return c < kMixChannels && flags[c] != 0; };
    auto smfAnswer = [&](bool flagged) {
        if (!flagged) {
            outKind = kOverrideNone;
            return false;
        }
        // getOverride tests the flag again and also rejects unset values, so a flagged edit can
        // still end as kOverrideNone.
        return s.getOverride(c, status, controller, want, outKind, value);
    };
    switch (status & midi::kStatusTypeMask) {
    case midi::kControlChange:
        switch (controller) {
        case midi::kCcBankSelect:
        case midi::kCcBankSelectLsb: return smfAnswer(flagOf(s.editedPro));
        case midi::kCcVolume:
            // The column's flag is shared by all section kinds, so a style volume edit affects the
            // part's volume events in each kind where it has a channel.
            if (m_styleMixer.editedVolume[columnOf(part)] == 0 && !flagOf(s.editedVolume)) {
                outKind = kOverrideNone;
                return false;
            }
            if (!want) {
                outKind = kOverrideDrop;
                return true;
            }
            // Volume is answered here with kOverrideValue, whereas getSmfOverride reports it as
            // kOverrideLevel.
            outKind = kOverrideValue;
            value = getStyleVolumeForSection(kind, part);
            return true;
        case midi::kCcPan: return smfAnswer(flagOf(s.editedPan));
        case midi::kCcReverbSend: return smfAnswer(flagOf(s.editedRevSend));
        case midi::kCcChorusSend: return smfAnswer(flagOf(s.editedChoSend));
        case midi::kCcVariationSend: return smfAnswer(flagOf(s.editedVarSend));
        default: return false;
        }
    case midi::kProgramChange: return smfAnswer(flagOf(s.editedPro));
    default: return false;
    }
}

uint8_t mixerMngr::getStyleVolume(uint8_t part) const
{
    // Parts outside the range answer 100, and setStyleVolume ignores them.
    return part < kAllParts ? m_styleMixer.getPartVolume(columnOf(part)) : 100;
}

void mixerMngr::setStyleVolume(uint8_t part, uint8_t value)
{
    if (part < kAllParts)
        m_styleMixer.setPartVolume(columnOf(part), value);
}

uint8_t mixerMngr::getStyleVolumeForSection(uint32_t kind, uint8_t part) const
{
    // A part without a channel in this kind is silent, whatever its column holds.
    if (findChOfPart(kind, part) == kNoChannel)
        return 0;
    return m_styleMixer.getSectionVolume(kind, columnOf(part));
}

uint8_t mixerMngr::isStylePartEdited(uint8_t part) const
{
    // kAllParts asks whether at least one column has an edited volume.
    if (part == kAllParts) {
        for (const uint8_t f : m_styleMixer.editedVolume) {
            if (f != 0)
                return 1;
        }
        return 0;
    }
    return part < kAllParts ? m_styleMixer.editedVolume[columnOf(part)] : 0;
}

void mixerMngr::resetStylePartVolume(uint8_t part)
{
    if (part == kAllParts) {
        for (uint32_t j = 0; j < kStyleMixParts; ++j)
            m_styleMixer.resetPartVolume(j);
    } else if (part < kAllParts) {
        m_styleMixer.resetPartVolume(columnOf(part));
    }
}

// Fills the section rows from the tracks, with song edits taking precedence, and derives the
// whole-style volume from them. Cells without a valid value are left alone, so callers reset the
// style mixer first to get rid of old ones.
void mixerMngr::calcStyleMixerOrg()
{
    if (m_sections == nullptr)
        return;
    mixerEditor& sm = m_styleMixer;
    for (uint8_t p = 8; p < 16; ++p) {
        // Gives the same column as columnOf(p) for these parts.
        const uint32_t j = p - 8u;
        // 255 means that no section has given a volume yet.
        uint8_t m = 255;
        for (uint32_t k = 0; k < kStyleMixWholeRow; ++k) {
            const uint8_t c = m_sections->findChOfPart(k, p);
            if (c >= kMixChannels)
                continue;
            // Starts as unset, so a track without a volume is skipped by the data byte test below
            // unless a song edit supplies one.
            uint8_t v = 255;
            m_sections->getTrkMixValue(k, c, midi::kCcVolume, v);
            uint8_t kind = 0;
            uint32_t value = 0;
            if (m_smfMixer.getOverride(c, midi::kControlChange, midi::kCcVolume, true, kind, value) &&
                (kind == kOverrideValue || kind == kOverrideLevel))
                v = static_cast<uint8_t>(value);
            if (isDataByte(v)) {
                sm.mixOrg[k][j].volume = v;
                sm.mixEdit[k][j].volume = v;
                // Keeps the maximum: section volumes of 90, 110 and 70 leave m at 110.
                if (m == 255 || m < v)
                    m = v;
            }
            uint8_t msb = 255, lsb = 255, pro = 255;
            m_sections->getTrkMixVoice(k, c, msb, lsb, pro);
            if (m_smfMixer.getOverride(c, midi::kProgramChange, 0, true, kind, value) && kind == kOverrideValue) {
                // Undoes the packing of getOverride; each cast keeps the low byte, so 28677 gives
                // msb 0, lsb 112 and program 5.
                msb = static_cast<uint8_t>(value >> 16);
                lsb = static_cast<uint8_t>(value >> 8);
                pro = static_cast<uint8_t>(value);
            }
            if (isDataByte(msb) && isDataByte(lsb) && isDataByte(pro)) {
                for (tStyleMixTable* t : {&sm.mixOrg, &sm.mixEdit}) {
                    (*t)[k][j].msb = msb;
                    (*t)[k][j].lsb = lsb;
                    (*t)[k][j].pro = pro;
                }
            }
        }
        // The whole-style volume of a part is the loudest of its sections.
        if (m != 255) {
            sm.mixOrg[kStyleMixWholeRow][j].volume = m;
            // This also overwrites a volume the user set on the whole-style row, which is why
            // recalcStyleMixerKeepRatio saves the edits beforehand.
            sm.mixEdit[kStyleMixWholeRow][j].volume = m;
        }
    }
}

// Drops all style edits and returns to the values found in the song.
void mixerMngr::resetStyleMixer()
{
    m_styleMixer.reset();
    calcStyleMixerOrg();
}

void mixerMngr::recalcStyleMixerKeepRatio()
{
    // What the user set on the whole-style row outlives the new base values.
    const mixerEditor before = m_styleMixer;
    // The copy above must be taken before this, since the reset clears both the old bases and the
    // flags needed below.
    m_styleMixer.reset();
    calcStyleMixerOrg();
    mixerEditor& sm = m_styleMixer;
    for (uint32_t j = 0; j < kStyleMixParts; ++j) {
        const mixerChSetting& was = before.mixEdit[kStyleMixWholeRow][j];
        if (before.editedVolume[j] != 0) {
            const uint32_t oldBase = before.mixOrg[kStyleMixWholeRow][j].volume;
            // The edit keeps its proportion to the base: with an old base of 100, a set volume of
            // 80 and a new base of 120, the result is 120 * 80 / 100 = 96. Multiplying first
            // matters, as 80 / 100 alone would be 0 in integers.
            const uint32_t newBase = sm.mixOrg[kStyleMixWholeRow][j].volume;
            // Without an old base there is no ratio: the value stays as set.
            uint32_t v = oldBase == 0 ? was.volume : newBase * was.volume / oldBase;
            // A ratio above 1 can carry the volume past the MIDI range.
            if (v > 127)
                v = 127;
            sm.setPartVolume(j, static_cast<uint8_t>(v));
        }
        mixerChSetting& cell = sm.mixEdit[kStyleMixWholeRow][j];
        // The other groups are carried over unscaled. The lambda writes the cell directly instead
        // of through a setter, so it has to raise the group's flag and edited itself.
        const auto keep = [&](std::array<uint8_t, kStyleMixParts> mixerEditor::*flags,
                              std::initializer_list<uint8_t mixerChSetting::*> fields) {
            if ((before.*flags)[j] == 0)
                return;
            for (uint8_t mixerChSetting::*f : fields)
                cell.*f = was.*f;
            (sm.*flags)[j] = 1;
            sm.edited = 1;
        };
        // One flag stands for three fields, so they are restored together.
        keep(&mixerEditor::editedPro, {&mixerChSetting::msb, &mixerChSetting::lsb, &mixerChSetting::pro});
        keep(&mixerEditor::editedPan, {&mixerChSetting::pan});
        keep(&mixerEditor::editedRevSend, {&mixerChSetting::revSend});
        keep(&mixerEditor::editedChoSend, {&mixerChSetting::choSend});
        keep(&mixerEditor::editedVarSend, {&mixerChSetting::varSend});
    }
}

Result mixerMngr::writeXml(tXmlLines& out) const
{
    out.open("Mixer");
    tXmlLines child;
    Result r = m_setup.writeXml(child);
    // The numbers 1 to 4 name the failing element and match the steps in readXml.
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    child.clear();
    r = m_smfMixer.writeXml(child);
    if (failed(r))
        return nest(r, 2);
    xmllines::appendIndented(out, std::move(child));
    child.clear();
    r = m_styleMixer.writeXml(child);
    if (failed(r))
        return nest(r, 3);
    xmllines::appendIndented(out, std::move(child));
    child.clear();
    r = m_conv.writeXml(child);
    if (failed(r))
        return nest(r, 4);
    xmllines::appendIndented(out, std::move(child));
    out.close("Mixer");
    return kOk;
}

Result mixerMngr::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        // Elements without children are skipped, and the component they belong to keeps its
        // current state, as it does when the element is absent.
        if (child.children.empty())
            continue;
        Result r = kOk;
        uint32_t step = 0;
        if (child.name == "InitialSetup") {
            r = m_setup.readXml(child.children);
            step = 1;
        } else if (child.name == "SmfMixer") {
            r = m_smfMixer.readXml(child.children);
            step = 2;
        } else if (child.name == "StyleMixer") {
            r = m_styleMixer.readXml(child.children);
            step = 3;
        } else if (child.name == "chConv") {
            r = m_conv.readXml(child.children);
            step = 4;
        }
        // An unknown element leaves r at kOk, so step 0 is never reported.
        if (failed(r))
            return nest(r, step);
    }
    return kOk;
}

} // namespace tess
