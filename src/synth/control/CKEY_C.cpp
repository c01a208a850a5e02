/*
 * Binds one element's driver set to a key while the element sounds. start() records the key, part
 * and choice, works out the pitch from the wave entry and starts the drivers; moveTo() carries the
 * sounding element over to another key; release() silences the channel, returns the drivers to the
 * control and clears the binding. init() must come first, since the drivers are used unchecked.
 */
#include "synth/control/KEY_C.h"

#include "synth/control/NKEY_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/DriverTables.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

namespace {
// Renderer damp rates: a cut for mode 0 and for an element taken without a
// release, the element's own short fade for the others (the channel is free
// right after).
constexpr int kCutRate = 127;
constexpr int kOwnFade = -1;
} // namespace

void CKEY_C::init(ToneGeneratorControl* control, int index, ElementDriverSet* drivers)
{
    m_control = control;
    m_index = index;
    m_drivers = drivers;
    m_key = nullptr;
    m_part = nullptr;
    m_flags = 0;
    m_lastReleaseMode = kNoRelease;
}

bool CKEY_C::start(NKEY_C* key, const NoteRequest& request, const ElementChoice& choice, const CKEY_C* other,
                   int levelOffset, bool pair, const CKEY_C* pairFirst)
{
    using namespace layout;
    if (!key || !key->owner() || !choice.waveEntry)
        return false;
    m_key = key;
    m_part = key->owner()->part();
    m_note = request.note;
    m_data = choice;
    m_flags = static_cast<std::uint8_t>(request.keyFlags & (LegatoKindA | LegatoKindB));
    if (request.legato)
        m_flags |= LegatoStart;
    if (choice.waveEntry[kWFlags] & 0x80)
        m_flags |= WaveAsks;
    int n = 0, h = 0;
    keyFollowPitch(choice.waveEntry[kWKeyFollow], choice.waveEntry[kWCentre], request.pitchNote, n, h);
    m_pitchNote = n;
    m_pitchHundredths = h;
    // Set ahead of the start calls, so the offset is already in place when the drivers start.
    m_drivers->setVolumeOffset(levelOffset);
    const ElementDriverSet* source = other ? other->m_drivers : nullptr;
    bool started;
    // pairFirst takes precedence over pair, and in that case source is not used: the second
    // element of a pair starts from the first one's drivers.
    if (pairFirst)
        started = m_drivers->startPairSecond(*pairFirst->m_drivers, key, m_part, request, choice);
    else if (pair)
        started = m_drivers->startPairFirst(key, m_part, request, choice, source);
    else
        started = m_drivers->start(key, m_part, request, choice, source);
    // A failed start clears the key and part again, so the element does not look bound; the note,
    // choice and pitch keep the new values.
    if (!started) {
        m_key = nullptr;
        m_part = nullptr;
        return false;
    }
    return true;
}

void CKEY_C::moveTo(NKEY_C* key, const NoteRequest& request, bool glide)
{
    using namespace layout;
    // Needs an earlier successful start(), because the pitch is worked out from the wave entry
    // saved there. The part and the choice stay as they were.
    m_key = key;
    m_note = request.note;
    int n = 0, h = 0;
    keyFollowPitch(m_data.waveEntry[kWKeyFollow], m_data.waveEntry[kWCentre], request.pitchNote, n, h);
    m_pitchNote = n;
    m_pitchHundredths = h;
    m_drivers->moveToKey(key);
    m_drivers->changeNote(request.note, request.pitchNote, 0, glide);
}

int CKEY_C::driverReleaseMode(int kind)
{
    switch (kind) {
    case 1: return 3;
    case 2: return 4;
    case 3: return kNoRelease;
    case 5: return 0;
    default: return 2;
    }
}

void CKEY_C::release(int kind)
{
    // Kind 5 maps to mode 0 and kind 3 to no release, so both cut at rate 127; kind 1 maps to mode
    // 3 and uses the element's own fade. The stop comes before releaseElement, while the drivers
    // still belong to this element.
    m_lastReleaseMode = driverReleaseMode(kind);
    // Without a release stage the channel is still cut: an unbound element
    // left sounding would play on until the pool reused it.
    m_drivers->stop(m_lastReleaseMode == 0 || m_lastReleaseMode == kNoRelease ? kCutRate : kOwnFade);
    m_control->releaseElement(m_drivers);
    m_key = nullptr;
    m_part = nullptr;
    m_flags = 0;
}

void CKEY_C::setLevelOffset(int offset) { m_drivers->setVolumeOffset(offset); }

} // namespace tess::kvsyn::pelmar
