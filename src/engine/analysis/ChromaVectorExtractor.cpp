/*
 * Fills the three beat tables in one pass over the song's tracks and events. Volumes and held
 * notes are kept across the track loop, so a controller met in one track also affects tracks read
 * after it. A drum note is added as soon as it starts; another note waits on a stack for its
 * release, which supplies its length and applies the volumes of that moment.
 */
#include "engine/analysis/ChromaVectorExtractor.h"

#include <algorithm>

namespace Velbrook {

namespace {

struct Pending {
    uint8_t velocity;
    uint32_t tick;
};

void add(tBeatChroma& t, int pitchClass, std::size_t beat, double x)
{
    int32_t& cell = t.pc[static_cast<std::size_t>(pitchClass)][beat];
    // The sum is cut to a whole number at every addition, so fractions do not build up: 10 plus
    // 0.9, done twice, stays 10.
    cell = static_cast<int32_t>(cell + x);
}

} // namespace

std::size_t ChromaVectorExtractor::beatCount(const tess::CInfoSmf& info)
{
    const int64_t division = std::max<int32_t>(info.division, 1);
    const int64_t length = std::max<int32_t>(info.SongLength, 0);
    // The extra beat covers the song's end tick: length 1920 at division 480 gives 5 beats.
    return static_cast<std::size_t>(std::min<int64_t>(length / division + 1, static_cast<int64_t>(kMaxBeats)));
}

void ChromaVectorExtractor::extract(tBeatChroma& accomp, tBeatChroma& melody, tBeatChroma& drums) const
{
    const std::size_t B = beatCount(*m_info);
    for (tBeatChroma* t : {&accomp, &melody, &drums})
        for (auto& list : t->pc)
            list.assign(B, 0);
    if (m_song == nullptr)
        return;
    const auto division = static_cast<uint32_t>(std::max<int32_t>(m_info->division, 1));
    double master = 127.0;
    std::array<double, 16> volume;
    volume.fill(100.0);
    std::vector<std::vector<Pending>> pending(16 * 128);

    for (const tess::CTrk* track : m_song->getTracks()) {
        if (track == nullptr)
            continue;
        for (const tess::CEvnt* ev : track->getEvents()) {
            const uint8_t status = ev->status();
            const uint8_t ch = ev->channel();
            if (status == 0xF0) {
                // Universal master volume: 7F 7F 04 01 ll mm F7.
                const uint8_t* d = ev->dataPtr();
                if (d != nullptr && ev->dataLength() == 7 && d[0] == 0x7F && d[1] == 0x7F && d[2] == 0x04 &&
                    d[3] == 0x01 && d[6] == 0xF7 && d[5] < 128)
                    master = d[5];
                continue;
            }
            if (ch >= 16)
                continue;
            if (status == 0xB0) {
                if (ev->data1() == 7 && ev->data2() < 128)
                    volume[ch] = ev->data2();
                continue;
            }
            const uint8_t note = ev->data1(), velocity = ev->data2();
            // The range checks also keep the pending index below 16 * 128.
            if ((status != 0x90 && status != 0x80) || note >= 128 || velocity >= 128)
                continue;
            auto& stack = pending[static_cast<std::size_t>(ch) * 128 + note];
            const uint32_t tick = ev->time();
            if (status == 0x90 && velocity > 0) {
                if (m_info->isTrkDrumVoice(ch)) {
                    const double x = volume[ch] * velocity / 127.0 * master / 127.0;
                    const std::size_t beat = tick / division;
                    if (beat < B)
                        add(drums, note % 12, beat, x);
                } else {
                    stack.push_back({velocity, tick});
                }
                continue;
            }
            // A release ends the latest start still held on that channel and note. Notes without a
            // valid release add nothing to the tables.
            if (stack.empty() || stack.back().tick >= tick)
                continue; // nothing held, or a release not after its start
            const Pending p = stack.back();
            stack.pop_back();
            const double x = volume[ch] * p.velocity / 127.0 * master / 127.0;
            const bool melo = m_info->isTrkMelo(ch);
            tBeatChroma& table = melo ? melody : accomp;
            // Melody weight grows with pitch: the factor is 1 at note 60 and 2 at note 72.
            const double value = melo ? x * ((note - 60) / 12.0 + 1.0) : x;
            // Steps by one division from the note's own start, with the end tick excluded: at 480
            // ticks, a note from 0 to 960 counts in beats 0 and 1.
            for (uint32_t t = p.tick; t < tick; t += division) {
                const std::size_t beat = t / division;
                if (beat >= B)
                    break;
                add(table, note % 12, beat, value);
                // Without this stop the tick could wrap past zero and the loop would start over at
                // early beats.
                if (t > UINT32_MAX - division)
                    break;
            }
        }
    }
}

} // namespace Velbrook
