#pragma once
// The marker strip of the edit page: one flag per item of the chosen song
// list (markers, meters, tempos or chords) at the item's time, with flags
// telling the strip how labels overlap. Published as "markerViewModel".
#include <QFontMetrics>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace tess {

class PositionConverter;
class VelbrookCore;

class MarkerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList markerTextList READ markerTextList WRITE setMarkerTextList NOTIFY markerTextListChanged)
    Q_PROPERTY(QList<int> markerPositionList READ markerPositionList WRITE setMarkerPositionList NOTIFY
                   markerPositionListChanged)
    Q_PROPERTY(QList<int> markerLengthList READ markerLengthList WRITE setMarkerLengthList NOTIFY
                   markerLengthListChanged)
    Q_PROPERTY(QList<bool> markerCoveredList READ markerCoveredList WRITE setMarkerCoveredList NOTIFY
                   markerCoveredListChanged)
    Q_PROPERTY(QList<bool> markerVisibleList READ markerVisibleList WRITE setMarkerVisibleList NOTIFY
                   markerVisibleListChanged)
    Q_PROPERTY(QList<bool> markerSameVisibleList READ markerSameVisibleList WRITE setMarkerSameVisibleList NOTIFY
                   markerSameVisibleListChanged)

public:
    enum DisplayMode { kNone = 0, kMarker = 1, kBeat = 2, kTempo = 3, kChord = 4 };

    MarkerViewModel(VelbrookCore* core, PositionConverter* converter, QObject* parent = nullptr);

    const QStringList& markerTextList() const { return m_markerTextList; }
    const QList<int>& markerPositionList() const { return m_markerPositionList; }
    const QList<int>& markerLengthList() const { return m_markerLengthList; }
    const QList<bool>& markerCoveredList() const { return m_markerCoveredList; }
    const QList<bool>& markerVisibleList() const { return m_markerVisibleList; }
    const QList<bool>& markerSameVisibleList() const { return m_markerSameVisibleList; }
    void setMarkerTextList(const QStringList& v);
    void setMarkerPositionList(const QList<int>& v);
    void setMarkerLengthList(const QList<int>& v);
    void setMarkerCoveredList(const QList<bool>& v);
    void setMarkerVisibleList(const QList<bool>& v);
    void setMarkerSameVisibleList(const QList<bool>& v);

    int displayMode() const { return m_displayMode; }
    // The preference's value; outside 0..4 it leaves the mode as it is.
    // True when the mode was taken.
    bool setDisplayMode(int mode);

    void updateMarkers();
    void updateForSmf() { updateMarkers(); }

    // Texts of the items, shared with tests and the benchmarks.
    static QString tempoText(uint32_t microsPerQuarter);
    static QString rootName(uint8_t rootByte);
    static QString chordText(uint8_t root, uint8_t type, uint8_t bassRoot);

signals:
    void markerTextListChanged();
    void markerPositionListChanged();
    void markerLengthListChanged();
    void markerCoveredListChanged();
    void markerVisibleListChanged();
    void markerSameVisibleListChanged();

private:
    VelbrookCore* m_core;
    PositionConverter* m_converter;
    QFontMetrics m_fontMetrics;
    QStringList m_markerTextList;
    QList<int> m_markerPositionList;
    QList<int> m_markerLengthList;
    QList<bool> m_markerCoveredList;
    QList<bool> m_markerVisibleList;
    QList<bool> m_markerSameVisibleList;
    int m_displayMode = kNone;
};

} // namespace tess
