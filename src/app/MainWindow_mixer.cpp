// Mixer edits heard at once on the running player, the style-mixer output,
// the style-volume resets and the developer channel and part switches. GUI
// thread.
#include <QDebug>

#include "app/MainWindow.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "engine/VelbrookCore.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

namespace tess {

namespace {

// The low nibble of both status bytes is zero because the channel travels as a separate argument.
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
// One past the highest part number, 15, so a single comparison tells a channel that feeds no part
// from one that does.
constexpr uint8_t kNoPart = 16;
constexpr uint8_t kCcBankMsb = 0;
constexpr uint8_t kCcBankLsb = 32;

// Controllers of mixer kinds 1-5 (volume, pan, reverb, chorus, variation);
// kind 0 is the voice, anything above sends nothing.
constexpr uint8_t kKindController[6] = {0, 7, 10, 91, 93, 94};
constexpr uint8_t kVoiceKind = 0;
constexpr uint8_t kLastKind = 5;

// The channel messages of the style output; a refused note has no meaning here.
void sendStyle(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2)
{
    discard(CMidiAccessor::instance().sendChannelMessage(status, channel, 0, data1, data2), "live");
}

// Off is tested first, so a switched-off button is grey even while solo is active; solo only
// changes the colour of buttons that are on, from cyan to yellow.
QString switchSheet(bool on, bool solo)
{
    if (!on)
        return QStringLiteral("background-color: lightgray;\tcolor: gray;");
    return solo ? QStringLiteral("background-color: yellow;\tcolor: black;")
                : QStringLiteral("background-color: cyan;\tcolor: black;");
}

} // namespace

void MainWindow::slotEditFromSmfMixerToSmfPlay(char channel, char kind, char value1, char value2, char value3)
{
    // The cast comes before the range test so that one comparison covers both ends: a channel of
    // -1 becomes 255 and is rejected along with 16 and above.
    const auto ch = static_cast<uint8_t>(channel);
    if (ch > 15 || !midiMngrIsPlaying())
        return;
    midiMngrSendMixerValue(ch, static_cast<uint8_t>(kind), static_cast<uint8_t>(value1), static_cast<uint8_t>(value2),
                           static_cast<uint8_t>(value3));
}

// The song mixer counts in source channels, while the style output is addressed by part, so the
// edit is translated through the current section's channel-to-part table before it joins the path
// shared with the style mixer.
void MainWindow::slotEditFromSmfMixerToStylePlay(char channel, char kind, char value1, char value2, char value3)
{
    const auto ch = static_cast<uint8_t>(channel);
    if (ch > 15 || !CMidiAccessor::instance().isSequencerRunning())
        return;
    const uint8_t part =
        m_core->getAnadInfo()->fabriSec.getPartOfCh(static_cast<uint32_t>(m_currentStyleSection), ch);
    if (part == kNoPart)
        return; // this channel feeds no part of the auditioned section
    forwardStyleMixerEdit(part, static_cast<uint8_t>(kind), static_cast<uint8_t>(value1), static_cast<uint8_t>(value2),
                          static_cast<uint8_t>(value3));
}

void MainWindow::slotEditFromStyleMixerToStylePlay(char part, char kind, char value1, char value2, char value3)
{
    // The style mixer numbers its rows 0 to 7, while the shared path expects parts 8 to 15. Row 2,
    // for example, is forwarded as part 10. The limit is tested before the 8 is added, so a
    // negative row, which casts to 128 or more, is dropped.
    const auto p = static_cast<uint8_t>(part);
    if (p > 7 || !CMidiAccessor::instance().isSequencerRunning())
        return;
    forwardStyleMixerEdit(static_cast<uint8_t>(p + 8), static_cast<uint8_t>(kind), static_cast<uint8_t>(value1),
                          static_cast<uint8_t>(value2), static_cast<uint8_t>(value3));
}

// Turns one mixer edit into MIDI for the style output. The value goes through the override check
// for the current section and part first, and is unpacked only afterwards; the part number then
// serves as the output channel.
void MainWindow::forwardStyleMixerEdit(uint8_t part, uint8_t kind, uint8_t value1, uint8_t value2, uint8_t value3)
{
    // This must precede the table lookup: kKindController has six entries, so a kind above 5 would
    // read past its end.
    if (kind > kLastKind || part > 15)
        return;
    // A voice edit is checked as a program change with controller 0, the table's entry for kind 0;
    // the other kinds are checked as control changes with their own controller.
    const uint8_t status = kind == kVoiceKind ? kProgramChange : kControlChange;
    const uint8_t controller = kKindController[kind];
    // The bytes arrive unsigned, so the LSB cannot sign-extend into the MSB.
    uint32_t value = kind == kVoiceKind ? (uint32_t{value1} << 16) | (uint32_t{value2} << 8) | value3 : value1;
    // Only kOverrideDrop stops the message; with any other verdict the edit is sent.
    uint8_t verdict = 0;
    (void)m_core->checkMixerOverride(static_cast<uint32_t>(m_currentStyleSection), part, status, controller, true, verdict,
                                     value); // the action says all
    if (verdict == kOverrideDrop)
        return;
    // A voice is unpacked in the order it was packed: bytes 8, 3 and 5 form 0x080305, which gives
    // bank MSB 8, bank LSB 3 and program 5. The masks keep each data byte within MIDI's seven
    // bits.
    if (kind == kVoiceKind)
        sendStyleMixerEdit(kProgramChange, part, static_cast<uint8_t>((value >> 16) & 0x7F),
                           static_cast<uint8_t>((value >> 8) & 0x7F), static_cast<uint8_t>(value & 0x7F));
    else
        sendStyle(kControlChange, part, controller, static_cast<uint8_t>(value & 0x7F));
}

// For a program change the three data bytes are bank MSB, bank LSB and program, and they go out as
// three messages. For any other status data1 and data2 are sent as they are and data3 is ignored.
void MainWindow::sendStyleMixerEdit(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint8_t data3)
{
    if ((status & 0xF0) == kProgramChange) {
        // Both bank selects must go before the program change, because a MIDI receiver applies a
        // new bank only when the next program change arrives.
        sendStyle(kControlChange, channel, kCcBankMsb, data1);
        sendStyle(kControlChange, channel, kCcBankLsb, data2);
        sendStyle(kProgramChange, channel, data3, 0);
        return;
    }
    sendStyle(status, channel, data1, data2);
}

// Sends the stored mix of the current section: for each source channel that feeds a part, the
// voice first and then the five controllers, addressed to the part and not to the source channel.
// These values go straight out, without the override check that live edits pass.
void MainWindow::resendStyleMixer()
{
    const CFabricateSec& sections = m_core->getAnadInfo()->fabriSec;
    const auto kind = static_cast<uint32_t>(m_currentStyleSection);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint8_t part = sections.getPartOfCh(kind, ch);
        if (part >= kNoPart)
            continue;
        // 255 lies outside the MIDI data range, so a value that the lookup leaves unset fails the
        // tests below 128. The voice is sent only if all three numbers are present, since a
        // program without its bank could select another sound.
        uint8_t msb = 255;
        uint8_t lsb = 255;
        uint8_t program = 255;
        sections.getTrkMixVoice(kind, ch, msb, lsb, program);
        if (msb < 128 && lsb < 128 && program < 128)
            sendStyleMixerEdit(kProgramChange, part, msb, lsb, program);
        // Starts at 1 because kind 0, the voice, has been handled above. Each controller is judged
        // on its own, so one missing value does not hold back the others.
        for (uint8_t k = 1; k <= kLastKind; ++k) {
            uint8_t value = 255;
            sections.getTrkMixValue(kind, ch, kKindController[k], value);
            if (value < 128)
                sendStyle(kControlChange, part, kKindController[k], value);
        }
    }
}

void MainWindow::slotEditFromSmfMixerCancelButton()
{
    // A playing song takes precedence over a running style; with neither active, cancelling sends
    // nothing.
    if (midiMngrIsPlaying()) {
        midiMngrInvalidateChase();
        midiMngrResendMixerSetup();
    } else if (CMidiAccessor::instance().isSequencerRunning()) {
        acmpWrapper().invalidateChannelSetup();
    }
}

void MainWindow::onActionResetStyleVolumeAll()
{
    // 16 lies past the last part and selects all of them; the actions below pass a single part
    // from 8 to 15.
    m_sectionEditor.resetStyleVolume(16);
}

void MainWindow::onActionResetStyleVolumeRhy1()
{
    m_sectionEditor.resetStyleVolume(8);
}

void MainWindow::onActionResetStyleVolumeRhy2()
{
    m_sectionEditor.resetStyleVolume(9);
}

void MainWindow::onActionResetStyleVolumeBass()
{
    m_sectionEditor.resetStyleVolume(10);
}

void MainWindow::onActionResetStyleVolumeChd1()
{
    m_sectionEditor.resetStyleVolume(11);
}

void MainWindow::onActionResetStyleVolumeChd2()
{
    m_sectionEditor.resetStyleVolume(12);
}

void MainWindow::onActionResetStyleVolumePad()
{
    m_sectionEditor.resetStyleVolume(13);
}

void MainWindow::onActionResetStyleVolumePhr1()
{
    m_sectionEditor.resetStyleVolume(14);
}

void MainWindow::onActionResetStyleVolumePhr2()
{
    m_sectionEditor.resetStyleVolume(15);
}

// Developer switches: the flags change through these two, with the guard
// set, so that the buttons and their colours follow the flags.
void MainWindow::setMuteRadio(int channel, bool on, bool guard)
{
    // setChecked() can emit toggled, which leads back into switchSequenceChannel(); a non-zero
    // guard makes that call return at once. The guard ends at 0 and not at its former value, so a
    // caller cannot hold it across this call.
    m_uiUpdateGuard = guard ? 1 : 0;
    if (channel >= 0 && channel < 16) {
        const auto index = static_cast<size_t>(channel);
        m_enableState.sequenceChEnabled[index] = on;
        QRadioButton* radio = muteRadios()[index];
        radio->setChecked(on);
        // The colour depends on the shared solo flag, so sequenceSolo must be up to date before
        // the buttons are refreshed.
        radio->setStyleSheet(switchSheet(on, m_enableState.sequenceSolo));
        midiMngrSetChannelEnabled(channel, on);
    }
    m_uiUpdateGuard = 0;
}

void MainWindow::setMuteRadio(bool on, bool guard)
{
    for (int channel = 0; channel < 16; ++channel)
        setMuteRadio(channel, on, guard);
}

void MainWindow::setPartEnableButton(int part, bool on, bool guard)
{
    if (part < 8 || part > 15) {
        m_uiUpdateGuard = 0;
        return;
    }
    m_uiUpdateGuard = guard ? 1 : 0;
    // Parts 8 to 15 occupy slots 0 to 7, so part 10 is stored in slot 2. The range test above
    // keeps the subtraction from going negative.
    m_enableState.stylePartEnabled[static_cast<size_t>(part - 8)] = on;
    setPartEnableButton(part, on);
    m_uiUpdateGuard = 0;
}

// Updates only the button's look and leaves the stored flag alone; the overload with a guard
// argument writes the flag and then calls this one.
void MainWindow::setPartEnableButton(int part, bool on)
{
    if (part < 8 || part > 15)
        return;
    QPushButton* button = partButtons()[static_cast<size_t>(part - 8)];
    // Blocks toggled while the check state changes, so this overload cannot re-enter
    // switchStylePart() even when the guard is clear.
    const QSignalBlocker blocker(button);
    button->setChecked(on);
    button->setStyleSheet(switchSheet(on, m_enableState.styleSolo));
}

std::array<QRadioButton*, 16> MainWindow::muteRadios() const
{
    // The position in the list is the zero-based channel, while the button names count from 1:
    // index 9 is rdoMute10. Reordering the list would attach flags to the wrong buttons.
    return {rdoMute01, rdoMute02, rdoMute03, rdoMute04, rdoMute05, rdoMute06, rdoMute07, rdoMute08,
            rdoMute09, rdoMute10, rdoMute11, rdoMute12, rdoMute13, rdoMute14, rdoMute15, rdoMute16};
}

// Part 8 is Rhythm1, the added drum; 9 the main drum.
std::array<QPushButton*, 8> MainWindow::partButtons() const
{
    return {btnSecPlayEnableAddDrum, btnSecPlayEnableMainDrum, btnSecPlayEnableBass, btnSecPlayEnableC1,
            btnSecPlayEnableC2,      btnSecPlayEnablePad,      btnSecPlayEnableP1,   btnSecPlayEnableP2};
}

int MainWindow::switchMode() const
{
    // Control is tested first, so it wins when both keys are held.
    if (m_controlHeld)
        return AppPlayer::kModeAll;
    return m_shiftHeld ? AppPlayer::kModeSolo : AppPlayer::kModeEnable;
}

void MainWindow::switchSequenceChannel(int channel, bool on)
{
    if (m_uiUpdateGuard)
        return;
    // The mode may be solo or all, so the flags of all sixteen channels are read back after the
    // call, not just the one that was clicked. Each setMuteRadio() call also passes its flag on to
    // the player.
    m_playerController.appPlayer().setSequenceCh(channel, on, switchMode());
    for (int ch = 0; ch < 16; ++ch)
        setMuteRadio(ch, m_enableState.sequenceChEnabled[static_cast<size_t>(ch)], true);
    m_playerController.updateSmfSoloMuteList();
}

void MainWindow::switchStylePart(int part, bool on)
{
    if (m_uiUpdateGuard)
        return;
    // Follows the same order as the channel switch: change the state, refresh all eight buttons
    // from the flags, then update the solo and mute list.
    m_playerController.appPlayer().setStylePart(part, on, switchMode());
    for (int p = 8; p < 16; ++p)
        setPartEnableButton(p, m_enableState.stylePartEnabled[static_cast<size_t>(p - 8)], true);
    m_playerController.updateStyleSoloMuteList();
}

void MainWindow::toggledBtnSecPlayEnableAddDrum(bool on)
{
    // The fixed numbers in these slots must match the order of partButtons(), where the first
    // button stands for part 8.
    switchStylePart(8, on);
}

void MainWindow::toggledBtnSecPlayEnableMainDrum(bool on)
{
    switchStylePart(9, on);
}

void MainWindow::toggledBtnSecPlayEnableBass(bool on)
{
    switchStylePart(10, on);
}

void MainWindow::toggledBtnSecPlayEnableC1(bool on)
{
    switchStylePart(11, on);
}

void MainWindow::toggledBtnSecPlayEnableC2(bool on)
{
    switchStylePart(12, on);
}

void MainWindow::toggledBtnSecPlayEnablePad(bool on)
{
    switchStylePart(13, on);
}

void MainWindow::toggledBtnSecPlayEnableP1(bool on)
{
    switchStylePart(14, on);
}

void MainWindow::toggledBtnSecPlayEnableP2(bool on)
{
    switchStylePart(15, on);
}

void MainWindow::toggledRdoMute01(bool on)
{
    // The radio slots pass the zero-based channel, one less than the number in their name,
    // matching the order of muteRadios().
    switchSequenceChannel(0, on);
}

void MainWindow::toggledRdoMute02(bool on)
{
    switchSequenceChannel(1, on);
}

void MainWindow::toggledRdoMute03(bool on)
{
    switchSequenceChannel(2, on);
}

void MainWindow::toggledRdoMute04(bool on)
{
    switchSequenceChannel(3, on);
}

void MainWindow::toggledRdoMute05(bool on)
{
    switchSequenceChannel(4, on);
}

void MainWindow::toggledRdoMute06(bool on)
{
    switchSequenceChannel(5, on);
}

void MainWindow::toggledRdoMute07(bool on)
{
    switchSequenceChannel(6, on);
}

void MainWindow::toggledRdoMute08(bool on)
{
    switchSequenceChannel(7, on);
}

void MainWindow::toggledRdoMute09(bool on)
{
    switchSequenceChannel(8, on);
}

void MainWindow::toggledRdoMute10(bool on)
{
    switchSequenceChannel(9, on);
}

void MainWindow::toggledRdoMute11(bool on)
{
    switchSequenceChannel(10, on);
}

void MainWindow::toggledRdoMute12(bool on)
{
    switchSequenceChannel(11, on);
}

void MainWindow::toggledRdoMute13(bool on)
{
    switchSequenceChannel(12, on);
}

void MainWindow::toggledRdoMute14(bool on)
{
    switchSequenceChannel(13, on);
}

void MainWindow::toggledRdoMute15(bool on)
{
    switchSequenceChannel(14, on);
}

void MainWindow::toggledRdoMute16(bool on)
{
    switchSequenceChannel(15, on);
}

} // namespace tess
