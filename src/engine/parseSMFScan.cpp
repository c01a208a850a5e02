// Song preparation and scan: the parsed song becomes one format-1 image of 16
// channel tracks, and its master facts go into the song information.
#include "engine/parseSMF.h"

#include "engine/seqBuildUtil.h"
#include "model/CEvntAccessor.h"
#include "model/CPartMarker.h"
#include "model/CSectionMarker.h"
#include "model/CSmfUtil.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace tess {

namespace {

constexpr uint16_t kFormat1 = 1;
constexpr uint16_t kChannelTracks = 16;
constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaInstrumentName = 0x04;
constexpr uint8_t kMetaMarker = 0x06;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr uint8_t kMetaKeySignature = 0x59;
constexpr uint8_t kMetaSequencerSpecific = 0x7F;
// Sequencer-specific chord event: 43 7B 01 cr ct bn bt.
constexpr uint8_t kChordHeader[3] = {0x43, 0x7B, 0x01};

// Ticks above the signed range are kept at its top: such a song fails the
// song-length check rather than reading as "no such note".
int32_t toTick(uint32_t t)
{
    return t > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                           : static_cast<int32_t>(t);
}

std::string_view textOf(const CEvnt& e)
{
    const uint8_t* d = e.dataPtr();
    if (!d || e.dataLength() == 0)
        return {};
    return {reinterpret_cast<const char*>(d), e.dataLength()};
}

// Ticks per bar of a signature, the division first, in unsigned arithmetic.
uint64_t barTicksOf(uint32_t division, const tTimeSig& ts)
{
    if (ts.denominator == 0)
        return 0;
    return uint64_t{division} * 4 / ts.denominator * ts.numerator;
}

bool isMeta(const CEvnt& e, uint8_t type)
{
    return e.status() == 0xFF && e.metaType() == type;
}

} // namespace

Result parseSMF::prepareSongImage(bool scan, CSmf& image, CInfoSmf& master, CSetupData& setup)
{
    if (image.getHead().getFormat() == kFormat1) {
        for (const CTrk* track : image.getTracks()) {
            if (!track)
                return fail(1);
            if (const Result e = collectTrackPartMarkers(*track, master))
                return nest(e, 1);
        }
    }
    if (const Result e = image.mergeTracks())
        return nest(e, 1);
    CTrk* merged = image.getTrack(0);
    if (!merged)
        return fail(0x12);

    // Bank selects sent while the tone generator is in GM mode mean nothing
    // to the style and would change its voices.
    bool gmMode = false;
    CEvntList& events = merged->getEvents();
    for (auto it = events.begin(); it != events.end();) {
        CEvntAccessor a(*it);
        if (a.isGmSystemOn())
            gmMode = true;
        else if (a.isXgSystemOn() || a.isGmSystemOff())
            gmMode = false;
        else if (gmMode && a.isBankSelect()) {
            delete *it;
            it = events.erase(it);
            continue;
        }
        ++it;
    }

    if (scan) {
        if (const Result e = scanSongInfo(image, master, setup))
            return nest(e, 3);
    }
    if (!m_config)
        return fail(9);
    if (const Result e = seqBuildUtil::checkSongLength(*m_config, master))
        return nest(e, 9);
    if (const Result e = image.splitByChannel())
        return nest(e, 4);
    if (const Result e = seqBuildUtil::removeZeroLengthNotesAll(image))
        return nest(e, 5);
    const uint16_t division = image.getHead().getDivision();
    if (const Result e = image.setHead(CHead(kFormat1, kChannelTracks, division)))
        return nest(e, 8);
    return kOk;
}

Result parseSMF::appendBarLines(uint64_t end, uint64_t barTicks, uint64_t& barPos, std::vector<uint32_t>& barLines)
{
    if (barTicks == 0)
        return fail(1);
    // Bar lines are 32-bit ticks and the song's length is a signed value.
    end = std::min<uint64_t>(end, uint64_t{static_cast<uint32_t>(std::numeric_limits<int32_t>::max())} + 1);
    while (barPos < end) {
        if (barLines.size() >= kMaxBarLines)
            return fail(2);
        barLines.push_back(static_cast<uint32_t>(barPos));
        barPos += barTicks;
    }
    return kOk;
}

void parseSMF::recordTempoOrMeter(const CEvnt& e, uint32_t time, CInfoSmf& master)
{
    if (e.status() != 0xFF)
        return;
    const uint32_t len = e.dataLength();
    const uint8_t* d = e.dataPtr();
    if (!d)
        return;
    if (e.metaType() == kMetaTempo && len == 3)
        master.tempo.push_back({toTick(time), uint32_t{d[0]} << 16 | uint32_t{d[1]} << 8 | d[2]});
    else if (e.metaType() == kMetaTimeSignature && len == 4)
        master.TS.push_back({time, d[0], d[1] < 8 ? static_cast<uint8_t>(1u << d[1]) : uint8_t{0}});
}

Result parseSMF::scanSongInfo(CSmf& image, CInfoSmf& master, CSetupData& setup)
{
    if (image.getTrackCount() != 1)
        return fail(1);
    const CTrk* track = image.getTrack(0);
    if (!track)
        return fail(2);
    if (!m_config)
        return fail(1);
    setup.setDefaults();

    const uint32_t division = master.division > 0 ? static_cast<uint32_t>(master.division) : 0;
    // No note may lie at or beyond MaxSumDeltaTime (the length check refuses
    // the song), so neither the song length nor its bar lines need to reach
    // further: a far end-of-track cannot grow the bar list without bound.
    const uint64_t bound = m_config->MaxSumDeltaTime > 0 ? static_cast<uint64_t>(m_config->MaxSumDeltaTime) : 0;
    tTimeSig current{0, 4, 4};
    uint64_t barPos = 0;
    bool noteOnSeen = false;
    int64_t firstOn = -1, lastOn = -1, lastOff = -1;
    uint32_t endOfTrack = 0;

    for (CEvnt* ev : track->getEvents()) {
        if (!ev)
            return fail(3);
        const CEvnt& e = *ev;
        const uint32_t time = e.time();
        const CEvntAccessor a(ev);
        const bool noteOn = a.isNoteOn();
        if (noteOn && !noteOnSeen)
            noteOnSeen = true;
        // The setup ends as the song's state at its first note: the other
        // channels' voices and controllers at that very tick belong to it,
        // whichever channel's note the merged track lists first.
        const bool atFirstNote =
            noteOnSeen && !noteOn && e.status() < 0xF0 && static_cast<int64_t>(time) == firstOn;
        if (!noteOnSeen || atFirstNote) {
            if (const Result r = CSmfUtil::applyEventToSetup(ev, setup)) {
                // A tempo or meter no later stage can count with: listed
                // first, so that the header check can say what is wrong.
                recordTempoOrMeter(e, time, master);
                return nest(r, 4);
            }
        }
        if (noteOn) {
            if (firstOn < 0)
                firstOn = time;
            lastOn = std::max<int64_t>(lastOn, time);
            continue;
        }
        if (a.isNoteOff()) {
            lastOff = std::max<int64_t>(lastOff, time);
            continue;
        }
        if (e.status() != 0xFF)
            continue;
        const uint32_t len = e.dataLength();
        const uint8_t* d = e.dataPtr();
        switch (e.metaType()) {
        case kMetaMarker:
            if (const Result r = addMarkerToInfo(e, time, master))
                return nest(r, 10);
            if (const Result r = addSectionMarkerToInfo(e, time, master))
                return nest(r, 11);
            break;
        case kMetaEndOfTrack:
            endOfTrack = std::max(endOfTrack, time);
            break;
        case kMetaTempo:
            recordTempoOrMeter(e, time, master);
            break;
        case kMetaTimeSignature: {
            if (const Result r = appendBarLines(std::min<uint64_t>(time, bound), barTicksOf(division, current),
                                                barPos, master.BarLine))
                return nest(r, 5);
            barPos = time;
            if (len != 4 || !d)
                break;
            const uint8_t numerator = d[0];
            const uint8_t denominator = d[1] < 8 ? static_cast<uint8_t>(1u << d[1]) : uint8_t{0};
            if (numerator == 0 || denominator == 0) {
                recordTempoOrMeter(e, time, master);
                return fail(0x67);
            }
            current = {time, numerator, denominator};
            master.TS.push_back(current);
            break;
        }
        case kMetaKeySignature: {
            if (len != 2 || !d)
                break;
            const int count = static_cast<int8_t>(d[0]);
            if (count < -7 || count > 7)
                return fail(0x58);
            // A flat is a fourth up: the number of flats, not its signed value.
            const int major = count >= 0 ? (7 * count) % 12 : (5 * -count) % 12;
            const uint8_t mode = d[1];
            const int root = mode == 1 ? (major + 9) % 12 : major;
            master.KS.push_back({toTick(time), static_cast<uint8_t>(root), mode});
            break;
        }
        case kMetaSequencerSpecific:
            if (len == 7 && d && d[0] == kChordHeader[0] && d[1] == kChordHeader[1] && d[2] == kChordHeader[2])
                master.chord.push_back({time, d[3], d[4], d[5], d[6]});
            break;
        default:
            break;
        }
    }

    master.FirstNoteOnTime = firstOn < 0 ? -1 : toTick(static_cast<uint32_t>(firstOn));
    master.LastNoteOnTime = lastOn < 0 ? -1 : toTick(static_cast<uint32_t>(lastOn));
    master.LastNoteOffTime = lastOff < 0 ? -1 : toTick(static_cast<uint32_t>(lastOff));

    // Bar lines run two bars past the song's end.
    const uint64_t barTicks = barTicksOf(division, current);
    const uint64_t songEnd = std::min<uint64_t>(endOfTrack, bound);
    if (const Result r = appendBarLines(songEnd + 2 * barTicks + 1, barTicks, barPos, master.BarLine))
        return nest(r, 5);
    if (master.BarLine.empty())
        master.BarLine.push_back(0);
    master.SongLength = toTick(master.BarLine.back());

    chooseSongTimeSignature(master.TS, master.BarLine, master.FirstNoteOnTime, setup);

    uint8_t key = 0;
    for (const tKeyInfo& k : master.KS)
        if (master.FirstNoteOnTime >= 0 && k.time <= master.FirstNoteOnTime)
            key = static_cast<uint8_t>(k.key + (k.mode != 0 ? 12 : 0));
    m_config->songKey = key;
    return kOk;
}

void parseSMF::chooseSongTimeSignature(const std::vector<tTimeSig>& tsList, const std::vector<uint32_t>& barLines,
                                       int32_t firstNoteTime, CSetupData& setup)
{
    if (tsList.size() < 2)
        return;
    const auto barsOf = [&](std::size_t i) {
        const std::size_t from = CSmfUtil::getBarIndex(tsList[i].time, barLines);
        const std::size_t to = CSmfUtil::getBarIndex(tsList[i + 1].time, barLines);
        return to > from ? to - from : 0;
    };
    const tTimeSig& now = setup.timeSig();
    for (std::size_t i = 0; i < tsList.size(); ++i) {
        if (tsList[i].numerator != now.numerator || tsList[i].denominator != now.denominator)
            continue;
        if (i + 1 == tsList.size() || barsOf(i) > 1)
            return;
    }
    std::size_t chosen = 1;
    for (std::size_t i = 0; i < tsList.size(); ++i) {
        if (firstNoteTime >= 0 && tsList[i].time <= static_cast<uint32_t>(firstNoteTime))
            continue;
        if (i + 1 == tsList.size()) {
            chosen = i;
            break;
        }
        if (barsOf(i) <= 1)
            return;
    }
    setup.setTimeSig(tsList[chosen]);
}

Result parseSMF::collectTrackPartMarkers(const CTrk& track, CInfoSmf& master)
{
    bool found = false;
    uint8_t channel = 0;
    for (CEvnt* ev : track.getEvents()) {
        if (!ev)
            return fail(1);
        CEvntAccessor a(ev);
        if (a.isNoteOn() || a.isNoteOff()) {
            channel = ev->channel();
            found = true;
            break;
        }
    }
    if (!found)
        return kOk;
    for (const CEvnt* ev : track.getEvents()) {
        if (isMeta(*ev, kMetaTrackName) || isMeta(*ev, kMetaInstrumentName)) {
            if (const Result e = addPartMarkerToInfo(*ev, channel, master))
                return nest(e, 2);
        }
    }
    return kOk;
}

Result parseSMF::addMarkerToInfo(const CEvnt& event, uint32_t time, CInfoSmf& master)
{
    master.marker.push_back({toTick(time), std::string(textOf(event))});
    return kOk;
}

Result parseSMF::addSectionMarkerToInfo(const CEvnt& event, uint32_t time, CInfoSmf& master)
{
    const std::string_view text = textOf(event);
    if (text.empty())
        return kOk;
    const CSectionMarker marker(time, text);
    if (marker.code != 0)
        master.sectionMarkers.push_back(marker);
    return kOk;
}

Result parseSMF::addPartMarkerToInfo(const CEvnt& event, uint8_t channel, CInfoSmf& master)
{
    const std::string_view text = textOf(event);
    if (text.empty())
        return kOk;
    // A marker the list refuses (taken channel or part, no part) is not an error.
    const CPartMarker marker(channel, text);
    if (master.partMarkers.canAdd(marker))
        master.partMarkers.add(marker);
    return kOk;
}

} // namespace tess
