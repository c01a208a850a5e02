#include "app/AppPreference.h"

#include "app/OrvathSettings.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"

#include <algorithm>
#include <cstdint>

namespace tess {

namespace PreferenceKey {
const QString styleFileMaxSize = QStringLiteral("styleFileMaxSize");
const QString MaxSumDeltaTime = QStringLiteral("MaxSumDeltaTime");
const QString openChordPalleteAutomatically = QStringLiteral("openChordPalleteAutomatically");
const QString allowDataToBeSent = QStringLiteral("allowDataToBeSent");
const QString displayMarkerIndex = QStringLiteral("displayMarkerIndex");
const QString useSectionPartMarker = QStringLiteral("useSectionPartMarker");
} // namespace PreferenceKey

namespace {

// Stored as 1 for yes; any other number reads as no.
void readFlag(const OrvathSettings& settings, const QString& key, bool& flag)
{
    int stored = 0;
    if (settings.getInt(key, &stored))
        flag = stored == 1;
}

// Kilobytes from the file may be anything: below 0 counts as 0, and the
// byte count saturates instead of wrapping.
uint32_t limitBytes(int kilobytes)
{
    const uint64_t bytes = static_cast<uint64_t>(std::max(0, kilobytes)) * 1024u;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

void writeFlag(OrvathSettings& settings, const QString& key, bool flag)
{
    const int stored = flag ? 1 : 0;
    (void)settings.setInt(key, &stored);
}

} // namespace

AppPreference::AppPreference(VelbrookCore* coreIn, ModelModeList* modesIn, QObject* parent)
    : QObject(parent), core(coreIn ? coreIn : &VelbrookCore::instance()),
      modes(modesIn ? modesIn : &ModelModeList::instance())
{
}

#define TESS_PREF_SETTER(Name, Type, member)                                                                   \
    void AppPreference::set##Name(Type value)                                                                  \
    {                                                                                                          \
        if (member == value)                                                                                   \
            return;                                                                                            \
        member = value;                                                                                        \
        emit member##Changed();                                                                                \
    }

TESS_PREF_SETTER(StyleFileMaxSize, int, styleFileMaxSize)
TESS_PREF_SETTER(OpenChordPalleteAutomatically, bool, openChordPalleteAutomatically)
TESS_PREF_SETTER(AllowDataToBeSent, bool, allowDataToBeSent)
TESS_PREF_SETTER(DisplayMarkerIndex, int, displayMarkerIndex)
TESS_PREF_SETTER(UseSectionPartMarker, bool, useSectionPartMarker)
TESS_PREF_SETTER(IsMutableStyleFileMaxSize, bool, isMutableStyleFileMaxSize)
#undef TESS_PREF_SETTER

void AppPreference::applyStyleSizeLimit()
{
    isMutableStyleFileMaxSize = modes->isStyleSizeMutable();
    if (isMutableStyleFileMaxSize) {
        // The file is outside input: no number (or none above 0) is no choice
        // and keeps the default; a number is held to the settings page's range.
        int stored = 0;
        OrvathSettings settings;
        (void)settings.getInt(PreferenceKey::styleFileMaxSize, &stored);
        styleFileMaxSize = stored > 0 ? std::clamp(stored, kMinStyleFileMaxSizeKB, kMaxStyleFileMaxSizeKB)
                                      : kDefaultStyleFileMaxSizeKB;
    } else {
        styleFileMaxSize = modes->currentStyleSizeLimitKB();
    }
    // Always, so the page re-reads both even when nothing changed.
    emit styleFileMaxSizeChanged();
    emit isMutableStyleFileMaxSizeChanged();
    core->setStyleSizeLimit(limitBytes(styleFileMaxSize));
}

void AppPreference::updateStyleFileMaxSize()
{
    applyStyleSizeLimit();
}

void AppPreference::load()
{
    applyStyleSizeLimit();
    OrvathSettings settings;
    // The song-length bound in ticks. No number, or none above 0, would refuse
    // every song; past the default the builder would take songs longer than it
    // is made for. Either is no choice and keeps the default.
    int stored = MaxSumDeltaTime;
    if (settings.getInt(PreferenceKey::MaxSumDeltaTime, &stored))
        MaxSumDeltaTime = stored > 0 && stored <= kDefaultMaxSumDeltaTime ? stored : kDefaultMaxSumDeltaTime;
    core->setMaxSumDeltaTime(MaxSumDeltaTime);
    readFlag(settings, PreferenceKey::openChordPalleteAutomatically, openChordPalleteAutomatically);
    readFlag(settings, PreferenceKey::allowDataToBeSent, allowDataToBeSent);
    (void)settings.getInt(PreferenceKey::displayMarkerIndex, &displayMarkerIndex);
    readFlag(settings, PreferenceKey::useSectionPartMarker, useSectionPartMarker);
}

void AppPreference::save()
{
    OrvathSettings settings;
    if (modes->isStyleSizeMutable()) {
        core->setStyleSizeLimit(limitBytes(styleFileMaxSize));
        (void)settings.setInt(PreferenceKey::styleFileMaxSize, &styleFileMaxSize);
    }
    (void)settings.setInt(PreferenceKey::MaxSumDeltaTime, &MaxSumDeltaTime);
    writeFlag(settings, PreferenceKey::openChordPalleteAutomatically, openChordPalleteAutomatically);
    writeFlag(settings, PreferenceKey::allowDataToBeSent, allowDataToBeSent);
    (void)settings.setInt(PreferenceKey::displayMarkerIndex, &displayMarkerIndex);
    writeFlag(settings, PreferenceKey::useSectionPartMarker, useSectionPartMarker);
    emit allowDataToBeSentSaved();
    emit displayMarkerIndexSaved();
    emit useSectionPartMarkerSaved();
}

} // namespace tess
