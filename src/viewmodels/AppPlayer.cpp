/*
 * Carries the page's mixer and transport actions to the core, the host window and the table of
 * outside calls. The switch flags live in one PlayerEnableState, the host's when there is one, so
 * the mute and solo code below reads and writes the same state the host sees. Style parts change
 * only flags there, while song channels go through setChannel, which also tells the sequencer.
 * Both solo machines copy the flags on entry and bring the copy back on leaving. Voice categories
 * are worked out from bank and program numbers and kept for each channel.
 */
#include "viewmodels/AppPlayer.h"

#include <QDebug>
#include <QStringList>

#include "document/CInfoSmf.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"

namespace tess {

namespace {
constexpr int kFirstStylePart = 8;
constexpr int kLastStylePart = 15;
constexpr char kMixVolume = 1;
} // namespace

uint16_t AppPlayer::getTimebase() const
{
    // Without a core the result is 0, so a caller that divides by the timebase must check it
    // first.
    return m_core ? static_cast<uint16_t>(m_core->getSmfInfo()->division) : uint16_t{0};
}

int AppPlayer::getStyleVolume(int part) const
{
    return m_core ? m_core->getStylePartVolume(static_cast<uint8_t>(part)) : 0;
}

bool AppPlayer::hasStyleVolumeMultiValue(int part) const
{
    if (!m_core)
        return false;
    const auto p = static_cast<uint8_t>(part);
    // An edited part reports false even while the section's volumes vary, since both conditions
    // must hold.
    return m_core->isSectionPartVolumeVaried(p) && !m_core->isStylePartVolumeEdited(p);
}

bool AppPlayer::isStylePartEnabled(int part) const
{
    // The low three bits pick the slot: part 10 uses slot 2, and so would part 2.
    return state().stylePartEnabled[static_cast<size_t>(part & 7)];
}

bool AppPlayer::isSequenceChEnabled(int channel) const
{
    return state().sequenceChEnabled[static_cast<size_t>(channel & 15)];
}

// Solo mode does not read `on`: it enters solo, adds a part to it, or leaves it, depending on the
// flags. In the default mode `on` counts only while solo is off.
void AppPlayer::setStylePart(int part, bool on, int mode)
{
    PlayerEnableState& s = state();
    auto& e = s.stylePartEnabled;
    const auto p = static_cast<size_t>(part & 7);
    switch (mode) {
    case kModeAll:
        // Solo ends here without bringing the saved flags back; the next entry into solo
        // overwrites them.
        s.styleSolo = false;
        e.fill(on);
        break;
    case kModeSolo:
        if (!s.styleSolo) {
            s.styleSolo = true;
            // The copy must be taken before the fill below, or leaving solo would restore a row of
            // switched-off parts.
            s.stylePartEnabledSaved = e;
            e.fill(false);
            e[p] = true;
        } else if (!e[p]) {
            // A further part joins the solo, and the saved flags stay as they were on entry.
            e[p] = true;
            if (m_host)
                m_host->setPartEnableButton(part, true);
        } else {
            // Solo on a part that is already soloed ends solo altogether, even when other parts
            // are soloed with it.
            s.styleSolo = false;
            e = s.stylePartEnabledSaved;
        }
        break;
    default:
        if (!s.styleSolo) {
            e[p] = on;
            break;
        }
        e[p] = false;
        // One part still on is enough to keep solo going.
        for (bool other : e)
            if (other)
                return;
        // The last soloed part went off: leave solo.
        s.styleSolo = false;
        e = s.stylePartEnabledSaved;
        // This must follow the restore, as the copy may hold the part as on. With all parts on
        // before, soloing part 10 and then switching it off leaves every part on but 10.
        e[p] = false;
        break;
    }
}

void AppPlayer::setChannel(PlayerEnableState& s, int channel, bool on)
{
    // The channel is not masked here, so callers pass 0 to 15. Flag and sequencer are set together
    // to keep them alike.
    s.sequenceChEnabled[static_cast<size_t>(channel)] = on;
    appSeams().setChannelEnabled(channel, on);
}

void AppPlayer::setSequenceCh(int channel, bool on, int mode)
{
    PlayerEnableState& s = state();
    const int ch = channel & 15;
    // Restoring goes channel by channel through setChannel; copying the array alone would leave
    // the sequencer playing the solo selection.
    const auto restore = [&] {
        for (int i = 0; i < 16; ++i)
            setChannel(s, i, s.sequenceChEnabledSaved[static_cast<size_t>(i)]);
    };
    switch (mode) {
    case kModeAll:
        s.sequenceSolo = false;
        for (int i = 0; i < 16; ++i)
            setChannel(s, i, on);
        break;
    case kModeSolo:
        if (!s.sequenceSolo) {
            s.sequenceSolo = true;
            // Saved before the loop below clears the flags it copies.
            s.sequenceChEnabledSaved = s.sequenceChEnabled;
            for (int i = 0; i < 16; ++i)
                setChannel(s, i, false);
            setChannel(s, ch, true);
        } else if (!s.sequenceChEnabled[static_cast<size_t>(ch)]) {
            setChannel(s, ch, true);
        } else {
            s.sequenceSolo = false;
            restore();
        }
        break;
    default:
        if (!s.sequenceSolo) {
            setChannel(s, ch, on);
            break;
        }
        setChannel(s, ch, false);
        for (bool other : s.sequenceChEnabled)
            if (other)
                return;
        s.sequenceSolo = false;
        restore();
        // Comes after the restore for the same reason as with the style parts: the saved flag may
        // be on.
        setChannel(s, ch, false);
        break;
    }
}

void AppPlayer::setStyleVolume(int part, int volume)
{
    // The core gets the part number as given, the host only its low three bits: part 9 reaches the
    // host as 1.
    if (m_core)
        m_core->setStylePartVolume(static_cast<uint8_t>(part), static_cast<uint8_t>(volume));
    if (m_host)
        m_host->slotEditFromStyleMixerToStylePlay(static_cast<char>(part & 7), kMixVolume,
                                                   static_cast<char>(volume), 0, 0);
}

void AppPlayer::resetStyleVolume(int sectionKind, int part)
{
    // The value is read from the core and delivered through the host, so both are needed.
    if (!m_core || !m_host)
        return;
    const uint8_t v = m_core->getSectionPartVolume(static_cast<uint32_t>(sectionKind), static_cast<uint8_t>(part));
    // 255 (no channel holds the part) leaves the slot's 7-bit mask as 127.
    m_host->slotEditFromStyleMixerToStylePlay(static_cast<char>(part & 7), kMixVolume, static_cast<char>(v), 0, 0);
}

void AppPlayer::setPlayPosition(uint32_t tick)
{
    appSeams().smfSetPlayPosition(tick);
}

void AppPlayer::setSequencePlayArea(uint32_t begin, uint32_t end)
{
    // An empty range becomes a plain move of the position, and no play area is set.
    if (begin == end) {
        appSeams().smfSetPlayPosition(begin);
        logUsageEventKeyValue(QStringLiteral("set_position_for_smf_player"), QStringLiteral("Method"),
                              QStringLiteral("AppPlayer call LF_Smf_SetPlayPosition"));
        return;
    }
    appSeams().smfSetPlayArea(begin, end);
    logUsageEventKeyValue(QStringLiteral("set_range_for_smf_player_and_section_select"), QStringLiteral("Method"),
                          QStringLiteral("AppPlayer call LF_Smf_SetPlayArea"));
}

void AppPlayer::stopAndRewind()
{
    // The player is stopped first, so that the move to tick 0 comes after playback has ended.
    appSeams().smfStop();
    if (m_host)
        m_host->resetStylePlay();
    appSeams().smfSetPlayPosition(0);
}

void AppPlayer::stylePlayStop()
{
    if (m_host)
        m_host->stopStylePlay();
}

uint8_t AppPlayer::categoryOf(int msb, int lsb, int program)
{
    // The bank MSB decides first, and the program counts only for banks not listed. MSB 8 with LSB
    // 40 gives 17; MSB 0 with program 40 gives 40 / 8 = 5. A program outside 0 to 127 gives
    // kOthers.
    switch (msb) {
    case 8:
        return lsb < 32 ? 16 : lsb < 64 ? 17 : 18;
    case 10:
        return 19;
    case 11:
        return 20;
    case 126:
        return lsb == 0 ? 21 : lsb == 8 ? 22 : kOthers;
    case 127:
        return lsb == 0 ? 23 : lsb == 8 ? 24 : lsb == 9 ? 25 : kOthers;
    case 120:
        return 23;
    default:
        return program >= 0 && program <= 127 ? static_cast<uint8_t>(program / 8) : kOthers;
    }
}

void AppPlayer::updateVoiceCategory(int channel, int msb, int lsb, int program)
{
    // The tenth channel plays drums without a bank select: a program change
    // played there with bank 0/0 keeps the kit the song gives it.
    if ((channel & 15) == kDrumChannel && msb == 0 && lsb == 0 && m_core) {
        uint8_t songMsb = 0, songLsb = 0, songProgram = 0;
        m_core->getSmfInfo()->getTrkProgram(kDrumChannel, songMsb, songLsb, songProgram);
        // With the LSB still 0, this leads to category 23 instead of program / 8.
        if (songMsb == 127)
            msb = 127;
    }
    const uint8_t category = categoryOf(msb, lsb, program);
    uint8_t& stored = m_voiceCategory[static_cast<size_t>(channel & 15)];
    if (category == stored)
        return;
    stored = category;
    qDebug() << "trk:" << channel << "MSB:" << msb << "LSB:" << lsb << "PC:" << program << "category:" << category;
}

void AppPlayer::updateForSong()
{
    // Keys and values grow in step, as the event needs lists of equal length: one "Method" pair
    // and one pair for each of the 16 channels.
    QStringList keys{QStringLiteral("Method")};
    QStringList values{QStringLiteral("AppPlayer::updateForSong")};
    for (int i = 0; i < 16; ++i) {
        // These zeros stand when there is no core, which puts the channel in category 0.
        uint8_t msb = 0, lsb = 0, program = 0;
        if (m_core)
            m_core->getSmfInfo()->getTrkProgram(i, msb, lsb, program);
        updateVoiceCategory(i, msb, lsb, program);
        keys << QStringLiteral("TrkNo%1").arg(i);
        values << QStringLiteral("#%1-%2-%3").arg(msb).arg(lsb).arg(program);
    }
    logUsageEvent(QStringLiteral("smf_info"), keys, values);
}

} // namespace tess
