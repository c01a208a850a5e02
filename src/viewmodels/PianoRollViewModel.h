#pragma once
// The notes of the loaded song as rectangles for the sixteen channel lanes,
// precomputed for every zoom level so that a zoom change only picks another
// list. Published as "pianoRollViewModel"; GUI thread.
#include <QList>
#include <QObject>
#include <QVariantList>

#include <cstdint>
#include <vector>

namespace tess {

class CSmf;
class CTrk;
class PositionConverter;

class PianoRollViewModel : public QObject {
    Q_OBJECT
    // [zoom level][channel lane] -> flat ints, four per note: x, y, width, height.
    Q_PROPERTY(QVariantList noteCoordinateList READ noteCoordinateList NOTIFY noteCoordinateListChanged)

public:
    static constexpr int kChannels = 16;
    static constexpr int kLaneHeight = 19; // pixels under the top, 128 pitches high

    // One sounding note of a track, in ticks.
    struct Note {
        uint32_t start;
        uint32_t end;
        uint8_t number;
    };

    explicit PianoRollViewModel(PositionConverter* converter, QObject* parent = nullptr);

    QVariantList noteCoordinateList() const { return m_noteCoordinateList; }
    // The lane of one level, or an empty list outside the levels and lanes.
    QList<int> lane(int zoom, int channel) const;

    void updateForSmf(const CSmf* song);

    // The notes of a track in the order they end; a second note-on of a
    // pitch restarts it, unmatched note-offs and notes left open give nothing.
    static std::vector<Note> collectNotes(const CTrk* track);

signals:
    void noteCoordinateListChanged();
    void zoomChanged(); // declared for the page; nothing emits it

private:
    PositionConverter* m_converter;
    QVariantList m_noteCoordinateList;
};

} // namespace tess
