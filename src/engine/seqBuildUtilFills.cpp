// Fill treatment of the section images before they are laid out.
#include "engine/seqBuildUtil.h"

#include "model/CEvntAccessor.h"
#include "model/CEvntListAccessor.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <new>

namespace tess {

namespace {

// Matches a marker meta event whose text equals `text` byte for byte. A null data pointer is
// swapped for the address of a literal, so the view starts from real memory.
bool isMarkerNamed(const CEvnt& e, std::string_view text)
{
    return e.status() == 0xFF && e.metaType() == 0x06
        && std::string_view(reinterpret_cast<const char*>(e.dataPtr() ? e.dataPtr() : reinterpret_cast<const uint8_t*>("")),
                            e.dataLength()) == text;
}

bool isEndOfTrack(const CEvnt& e)
{
    return e.status() == 0xFF && e.metaType() == 0x2F;
}

// The status is compared without a channel, so 0xF0 and up covers SysEx and meta events, and
// channel messages fall below it.
bool isSystem(const CEvnt& e)
{
    return e.status() >= 0xF0;
}

// The place of a section kind in the image list, or -1.
int32_t placeOf(const CSecInfo& sec, std::span<CSmf> images)
{
    const uint8_t place = secKindToOrder(sec.getSecKind());
    return place < images.size() ? int32_t(place) : -1;
}

// The Main a fill plays out of, as its name says: "Fill In AA".."Fill In DD"
// their own letter, the transition fills "Fill In AB", "Fill In BA",
// "Fill In CD" and "Fill In DC" their first letter.
const CSecInfo* mainOfFill(const CFabricateSec& sections, const CSecInfo& fill)
{
    // Kinds 4 to 7 and 16 to 19 lead to kinds 0 to 3: kind 17 gives 1, for instance. A kind marked
    // kNone gives null, which both callers turn into a failure.
    constexpr int8_t kNone = -1;
    // Per section kind 0..19 the kind of its Main.
    constexpr int8_t kMainOf[20] = {kNone, kNone, kNone, kNone, 0, 1, 2, 3, kNone, kNone,
                                    kNone, kNone, kNone, kNone, kNone, kNone, 0, 1, 2, 3};
    const tSecKind kind = fill.getSecKind();
    // The kNoKind test has to come before the table lookup, so that the marker for no kind is not
    // used as an index.
    if (kind >= CSecInfo::kNoKind || kMainOf[kind] == kNone)
        return nullptr;
    return sections.findSecInfo(uint32_t(kMainOf[kind]));
}

// The copy belongs to this function until appendEvent succeeds, and to the track from then on, so
// each failure path deletes it. The callers finish with sortByTime once their copies are in.
Result addCopy(const CEvnt& e, CTrk* to)
{
    auto* copy = new (std::nothrow) CEvnt;
    if (!copy)
        return fail(1);
    if (failed(copy->copyFrom(e)) || failed(to->appendEvent(copy))) {
        delete copy;
        return fail(2);
    }
    return kOk;
}

Result deleteChannelEvents(CTrk* track)
{
    auto& list = track->getEvents();
    for (auto it = list.begin(); it != list.end();) {
        CEvnt* e = *it;
        // Control change 3 is the section's own grid code, not song data.
        if (!isSystem(*e) && !(e->status() == 0xB0 && e->data1() == 3)) {
            // erase returns the next position, which keeps the loop valid. The list holds plain
            // pointers, so the event is deleted separately.
            it = list.erase(it);
            delete e;
        } else {
            ++it;
        }
    }
    return kOk;
}

} // namespace

// Works only on tracks that are neither rhythm nor tonal parts, and changes the section's image in
// place. The loop ends at the shorter of the track records and the image's tracks, so surplus
// entries on either side are ignored.
Result seqBuildUtil::stripUnassignedTracks(const CSecInfo& section, std::span<CSmf> images)
{
    const int32_t place = placeOf(section, images);
    if (place < 0)
        return fail(1);
    CSmf& image = images[size_t(place)];
    for (uint32_t n = 0; n < section.trkInfo.size() && n < image.getTrackCount(); ++n) {
        const CTrkInfo& rec = section.trkInfo[n];
        if (rec.isRhythmPart() || rec.isTonalPart())
            continue;
        CTrk* track = image.getTrack(n);
        if (!track)
            return fail(3);
        // Track 0 loses its channel events but keeps its system events, while the other unassigned
        // tracks are cut down to the section's marker.
        if (n == 0) {
            if (Result r = deleteChannelEvents(track))
                return nest(r, 4);
        } else if (Result r = CEvntListAccessor(&track->getEvents()).keepMarkerOnly(section.name)) {
            return nest(r, 5);
        }
    }
    return kOk;
}

// Rhythm tracks keep their channel events and lose the system events other than the marker; all
// other tracks are reduced to the marker. The checks run before the first track is touched, so a
// fill without a usable Main or with an empty time range leaves its image unchanged.
Result seqBuildUtil::stripFillTracks(const CFabricateSec& sections, const CSecInfo& fill, std::span<CSmf> images)
{
    const int32_t place = placeOf(fill, images);
    if (place < 0)
        return fail(1);
    const CSecInfo* main = mainOfFill(sections, fill);
    if (!main || fill.timeS >= fill.timeE)
        return fail(3);
    // The Main's image is not read here. Its place is checked because fillAccompanimentFromMain
    // needs it and fails with the same code without it.
    if (placeOf(*main, images) < 0)
        return fail(2);
    CSmf& image = images[size_t(place)];
    for (uint32_t n = 0; n < fill.trkInfo.size() && n < image.getTrackCount(); ++n) {
        CTrk* track = image.getTrack(n);
        if (!track)
            continue;
        CEvntListAccessor list(&track->getEvents());
        if (fill.trkInfo[n].isRhythmPart()) {
            if (Result r = list.removeSystemEventsExceptMarker(fill.name))
                return nest(r, 5);
        } else if (Result r = list.keepMarkerOnly(fill.name)) {
            return nest(r, 4);
        }
    }
    return kOk;
}

// With `fillsToo` false, fills go through the same treatment as the other sections. The first
// failure ends the loop, and images already stripped stay stripped.
Result seqBuildUtil::stripSectionTracks(bool fillsToo, const CFabricateSec& sections, std::span<CSmf> images)
{
    for (const CSecInfo& sec : sections.sections) {
        if (fillsToo && sec.isFillExceptBA()) {
            if (Result r = stripFillTracks(sections, sec, images))
                return nest(r, 1);
        } else if (Result r = stripUnassignedTracks(sec, images)) {
            return nest(r, 2);
        }
    }
    return kOk;
}

// Rebuilds the fill's track n from the first `length` ticks of the Main's track. Marker and
// end-of-track are written anew, and notes cut off by the end are closed there. A missing track is
// a failure here, unlike in copyMainSystemEvents.
Result seqBuildUtil::copyMainTonalTrack(const CSmf& main, uint32_t n, uint32_t length, std::string_view mainName,
                                        std::string_view fillName, CSmf& fill)
{
    const CTrk* from = main.getTrack(n);
    CTrk* to = fill.getTrack(n);
    if (!from || !to)
        return fail(1);
    if (Result r = to->clear())
        return nest(r, 2);
    std::array<uint8_t, 128> open{};
    std::array<uint8_t, 128> velocity{};
    for (const CEvnt* e : from->getEvents()) {
        // Leaving at the first late event relies on the Main's list being in time order.
        if (e->time() >= length)
            break;
        if (isMarkerNamed(*e, mainName)) {
            if (Result r = CSmfUtil::addMarkerMeta(fillName, e->time(), to, nullptr))
                return nest(r, 3);
            continue;
        }
        // If the Main is shorter than the fill, its own end-of-track would close the track too
        // early; the one added after the loop replaces it.
        if (isEndOfTrack(*e))
            continue;
        // In MIDI a note-on with velocity 0 means note-off, so both forms count as off.
        const bool on = e->status() == 0x90 && e->data2() > 0;
        const bool off = e->status() == 0x80 || (e->status() == 0x90 && e->data2() == 0);
        const uint8_t note = e->data1() & 0x7F;
        // An off with no open note is dropped before it is copied, which also keeps the count
        // below from going under zero.
        if (off && open[note] == 0)
            continue;
        if (Result r = addCopy(*e, to))
            return nest(r, 4);
        if (on && open[note]++ == 0)
            velocity[note] = e->data2();
        if (off)
            --open[note];
    }
    // One note-off is added for each note still open. With length 1920, a note 60 running from
    // 1800 to 2000 has its on copied but not its off, so open[60] is 1 and the off is placed at
    // 1920.
    for (uint8_t note = 0; note < 128; ++note)
        for (uint8_t i = 0; i < open[note]; ++i)
            if (Result r = CSmfUtil::addNoteOff(note, 0, uint8_t(n & 0x0F), length, to))
                return nest(r, 5);
    if (Result r = CSmfUtil::addEndOfTrackMeta(length, to, nullptr))
        return nest(r, 6);
    return to->sortByTime();
}

// Serves the tracks that are not tonal in the Main: only system events before `length` are taken,
// and the Main's marker is rewritten under the fill's name. If either track is missing there is
// nothing to do, and that counts as success.
Result seqBuildUtil::copyMainSystemEvents(const CSmf& main, uint32_t n, uint32_t length, std::string_view mainName,
                                          std::string_view fillName, CSmf& fill)
{
    const CTrk* from = main.getTrack(n);
    CTrk* to = fill.getTrack(n);
    if (!from || !to)
        return kOk;
    if (Result r = to->clear())
        return nest(r, 1);
    for (const CEvnt* e : from->getEvents()) {
        if (e->time() >= length)
            break;
        if (!isSystem(*e) || isEndOfTrack(*e))
            continue;
        if (isMarkerNamed(*e, mainName)) {
            if (Result r = CSmfUtil::addMarkerMeta(fillName, e->time(), to, nullptr))
                return nest(r, 2);
        } else if (Result r = addCopy(*e, to)) {
            return nest(r, 3);
        }
    }
    if (Result r = CSmfUtil::addEndOfTrackMeta(length, to, nullptr))
        return nest(r, 4);
    return to->sortByTime();
}

// Keeps the fill's own channel events in track 0 and exchanges the system events around them for
// those of the Main.
Result seqBuildUtil::replaceFillSystemEvents(const CSmf& main, uint32_t length, std::string_view mainName,
                                             std::string_view fillName, CSmf& fill)
{
    const CTrk* from = main.getTrack(0);
    CTrk* to = fill.getTrack(0);
    if (!from || !to)
        return kOk;
    if (Result r = CEvntListAccessor(&to->getEvents()).removeSystemEventsExceptMarker(fillName))
        return nest(r, 1);
    // The fill's own end-of-track goes with the rest: one at its length closes it.
    auto& list = to->getEvents();
    for (auto it = list.begin(); it != list.end();) {
        CEvnt* e = *it;
        if (isEndOfTrack(*e)) {
            it = list.erase(it);
            delete e;
        } else {
            ++it;
        }
    }
    for (const CEvnt* e : from->getEvents()) {
        if (e->time() >= length)
            break;
        // The Main's marker is skipped rather than renamed, because the removal above spares the
        // fill's own marker.
        if (isSystem(*e) && !isEndOfTrack(*e) && !isMarkerNamed(*e, mainName))
            if (Result r = addCopy(*e, to))
                return nest(r, 2);
    }
    if (Result r = CSmfUtil::addEndOfTrackMeta(length, to, nullptr))
        return nest(r, 3);
    return to->sortByTime();
}

// Takes each fill selected by isFillExceptBA and chooses a source per track: rhythm tracks stay
// the fill's own, the others are rebuilt from the Main. A failure leaves the tracks already
// handled in their new state.
Result seqBuildUtil::fillAccompanimentFromMain(const CFabricateSec& sections, std::span<CSmf> images)
{
    for (const CSecInfo& fill : sections.sections) {
        if (!fill.isFillExceptBA())
            continue;
        const int32_t fillPlace = placeOf(fill, images);
        if (fillPlace < 0)
            return fail(1);
        const CSecInfo* main = mainOfFill(sections, fill);
        if (!main)
            return fail(3);
        const int32_t mainPlace = placeOf(*main, images);
        if (mainPlace < 0)
            return fail(2);
        if (fill.timeS >= fill.timeE)
            return fail(4);
        // The check above makes this difference positive: a fill from 7680 to 9600 gives 1920, and
        // the Main's image is read from its tick 0 up to that length.
        const auto length = uint32_t(fill.timeE - fill.timeS);
        const CSmf& mainImage = images[size_t(mainPlace)];
        CSmf& fillImage = images[size_t(fillPlace)];
        for (uint32_t n = 0; n < fill.trkInfo.size(); ++n) {
            if (!fill.trkInfo[n].isRhythmPart()) {
                // The Main's record decides, not the fill's, since the notes come from there. A
                // track beyond the Main's records counts as not tonal.
                const bool tonal = n < main->trkInfo.size() && main->trkInfo[n].isTonalPart();
                if (tonal) {
                    if (Result r = copyMainTonalTrack(mainImage, n, length, main->name, fill.name, fillImage))
                        return nest(r, 6);
                } else if (Result r = copyMainSystemEvents(mainImage, n, length, main->name, fill.name, fillImage)) {
                    return nest(r, 7);
                }
            } else if (n == 0) {
                // Of the rhythm tracks only track 0 is changed, and only in its system events.
                if (Result r = replaceFillSystemEvents(mainImage, length, main->name, fill.name, fillImage))
                    return nest(r, 5);
            }
        }
    }
    return kOk;
}

} // namespace tess
