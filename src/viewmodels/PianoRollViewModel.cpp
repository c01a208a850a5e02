/*
 * Pairs each track's note-on and note-off events into notes, then scales them to pixel rectangles
 * for every zoom level. updateForSmf does all this work when the song changes and replaces the
 * whole nested list, so lane only looks up a stored result. The converter's zoom factors are read
 * only during that rebuild, so a later change of them needs another call of updateForSmf.
 */
#include "viewmodels/PianoRollViewModel.h"

#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "viewmodels/PositionConverter.h"

#include <algorithm>
#include <array>

namespace tess {

namespace {
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr int kMaxLevels = 16; // a page writing a huge maxZoom builds no more
} // namespace

PianoRollViewModel::PianoRollViewModel(PositionConverter* converter, QObject* parent)
    : QObject(parent), m_converter(converter)
{
}

std::vector<PianoRollViewModel::Note> PianoRollViewModel::collectNotes(const CTrk* track)
{
    std::vector<Note> notes;
    if (!track)
        return notes;
    constexpr uint32_t kClosed = ~0u;
    // There is one start tick per possible byte value, not per valid pitch, so even a data byte
    // above 127 stays inside the array.
    std::array<uint32_t, 256> open;
    open.fill(kClosed);
    for (const CEvnt* e : track->getEvents()) {
        const uint8_t status = e->status();
        if (status != kNoteOn && status != kNoteOff)
            continue;
        const uint8_t number = e->data1();
        // A note-on with velocity 0 ends the note, as MIDI allows, so it takes the other branch.
        if (status == kNoteOn && e->data2() > 0) {
            open[number] = e->time();
        } else if (open[number] != kClosed) {
            notes.push_back({open[number], e->time(), number});
            open[number] = kClosed;
        }
    }
    return notes;
}

void PianoRollViewModel::updateForSmf(const CSmf* song)
{
    m_noteCoordinateList.clear();
    std::array<std::vector<Note>, kChannels> tracks;
    for (int ch = 0; ch < kChannels; ++ch)
        tracks[static_cast<size_t>(ch)] = collectNotes(song ? song->getTrack(static_cast<uint32_t>(ch)) : nullptr);
    // A maxZoom of 3 gives levels 0 to 3; a negative one still gives one level, and 100 gives
    // sixteen.
    const int levels = std::clamp(m_converter->maxZoom(), 0, kMaxLevels - 1) + 1;
    for (int level = 0; level < levels; ++level) {
        const double factor = m_converter->factorOfLevel(level);
        QVariantList lanes;
        lanes.reserve(kChannels);
        for (const std::vector<Note>& notes : tracks) {
            QList<int> flat;
            flat.reserve(static_cast<qsizetype>(notes.size() * 4));
            for (const Note& n : notes) {
                if (n.number >= 128) {
                    // Four zeros keep the list in step with the notes, four ints each.
                    flat << 0 << 0 << 0 << 0;
                    continue;
                }
                const int x0 = m_converter->tickToX(n.start, factor);
                const int x1 = m_converter->tickToX(n.end, factor);
                // Both edges are scaled and truncated separately: pitch 60 gives y 9 and y2 10,
                // while pitch 127 gives 0 for both and needs the minimum height of 1.
                const int y = (127 - n.number) * kLaneHeight / 128;
                const int y2 = (128 - n.number) * kLaneHeight / 128;
                flat << x0 << y << (x1 > x0 ? x1 - x0 : 1) << (y2 == y ? 1 : y2 - y);
            }
            lanes.append(QVariant::fromValue(flat));
        }
        m_noteCoordinateList.append(QVariant(lanes));
    }
    emit noteCoordinateListChanged();
}

QList<int> PianoRollViewModel::lane(int zoom, int channel) const
{
    if (zoom < 0 || zoom >= m_noteCoordinateList.size() || channel < 0 || channel >= kChannels)
        return {};
    const QVariantList lanes = m_noteCoordinateList[zoom].toList();
    return channel < lanes.size() ? lanes[channel].value<QList<int>>() : QList<int>();
}

} // namespace tess
