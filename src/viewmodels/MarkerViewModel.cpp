/*
 * Turns one of the song's event lists into parallel lists for the marker strip, where index i
 * describes the same label in each. The display mode picks the source; a rebuild first fills text,
 * x and length, then derives the overlap flags from neighbouring labels, and announces the lists
 * last. Changing the mode does not rebuild anything, so an update has to follow. The overlap
 * passes compare neighbours only and so count on positions that do not decrease along the list.
 */
#include "viewmodels/MarkerViewModel.h"

#include "document/CInfoSmf.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "viewmodels/LabelFont.h"
#include "viewmodels/PositionConverter.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace tess {

namespace {
constexpr int kMarkerPixelSize = 12;
constexpr int kFlagPadding = 25; // the flag's pole and margins around the text
} // namespace

MarkerViewModel::MarkerViewModel(VelbrookCore* core, PositionConverter* converter, QObject* parent)
    : QObject(parent), m_core(core), m_converter(converter), m_fontMetrics(boldLabelFont(kMarkerPixelSize))
{
}

// Setting an equal list emits nothing, which keeps a two-way QML binding from looping. The rebuild
// bypasses these setters and emits for itself.
#define TESS_LIST_SETTER(Name, Type, member, signal) \
    void MarkerViewModel::Name(const Type& v)        \
    {                                                \
        if (member == v)                             \
            return;                                  \
        member = v;                                  \
        emit signal();                               \
    }
TESS_LIST_SETTER(setMarkerTextList, QStringList, m_markerTextList, markerTextListChanged)
TESS_LIST_SETTER(setMarkerPositionList, QList<int>, m_markerPositionList, markerPositionListChanged)
TESS_LIST_SETTER(setMarkerLengthList, QList<int>, m_markerLengthList, markerLengthListChanged)
TESS_LIST_SETTER(setMarkerCoveredList, QList<bool>, m_markerCoveredList, markerCoveredListChanged)
TESS_LIST_SETTER(setMarkerVisibleList, QList<bool>, m_markerVisibleList, markerVisibleListChanged)
TESS_LIST_SETTER(setMarkerSameVisibleList, QList<bool>, m_markerSameVisibleList, markerSameVisibleListChanged)
#undef TESS_LIST_SETTER

bool MarkerViewModel::setDisplayMode(int mode)
{
    if (mode < kNone || mode > kChord)
        return false;
    m_displayMode = mode;
    return true;
}

QString MarkerViewModel::tempoText(uint32_t microsPerQuarter)
{
    // Zero would divide by zero below, so it gets a text of its own.
    if (microsPerQuarter == 0)
        return QStringLiteral("0");
    // Adding 0.5 before truncating rounds to the nearest whole tempo: 500000 gives 120, and 700000
    // gives 85.71, shown as 86.
    return QString::number(static_cast<int64_t>(std::trunc(60000000.0 / microsPerQuarter + 0.5)));
}

QString MarkerViewModel::rootName(uint8_t rootByte)
{
    static constexpr const char* kLetters[] = {"", "C", "D", "E", "F", "G", "A", "B"};
    static constexpr const char* kAccidentals[] = {"bbb", "bb", "b", "", "#", "##", "###"};
    const unsigned letter = rootByte & 0x0Fu;
    const unsigned accidental = rootByte >> 4;
    // The low four bits pick the letter, the high four the accidental, with 3 as natural: 0x31 is
    // "C", 0x41 "C#" and 0x23 "Eb". Values past either table give an empty text.
    if (letter >= 8 || accidental > 6)
        return {};
    return QString::fromLatin1(kLetters[letter]) + QString::fromLatin1(kAccidentals[accidental]);
}

QString MarkerViewModel::chordText(uint8_t root, uint8_t type, uint8_t bassRoot)
{
    const QString rootText = rootName(root);
    QString text = rootText;
    // A type outside the keyword table adds nothing, leaving the root alone.
    if (type < kChordTypeKeywords.size()) {
        const std::string_view name = kChordTypeKeywords[type];
        text += QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    const QString bass = rootName(bassRoot);
    // The bass is shown only when it has a name and differs from the root: root 0x31 with bass
    // 0x35 ends in "/G", with bass 0x31 there is no slash.
    if (!bass.isEmpty() && bass != rootText)
        text += QLatin1Char('/') + bass;
    return text;
}

void MarkerViewModel::updateMarkers()
{
    m_markerTextList.clear();
    m_markerPositionList.clear();
    m_markerLengthList.clear();
    const CInfoSmf* info = m_core->getSmfInfo();
    // A song repeats few chord texts: each distinct one is measured once.
    QHash<QString, int> lengths;
    const auto add = [this, &lengths](int64_t time, const QString& text) {
        auto length = lengths.constFind(text);
        if (length == lengths.cend())
            length = lengths.insert(text, m_fontMetrics.horizontalAdvance(text) + kFlagPadding);
        m_markerTextList.append(text);
        m_markerPositionList.append(m_converter->tickToX(time));
        m_markerLengthList.append(*length);
    };
    switch (m_displayMode) {
    case kMarker:
        for (const tMarkerInfo& m : info->marker)
            add(m.time, QString::fromUtf8(m.text.data(), static_cast<qsizetype>(m.text.size())));
        break;
    case kBeat:
        for (const tTimeSig& ts : info->TS)
            add(ts.time, QStringLiteral("%1/%2").arg(int{ts.numerator}).arg(int{ts.denominator}));
        break;
    case kTempo:
        for (const tTempoInfo& t : info->tempo)
            add(t.time, tempoText(t.tempo));
        break;
    case kChord:
        for (const tChordInfo& c : info->chord)
            add(c.time, chordText(c.root, c.type, c.bassRoot));
        break;
    // With no mode chosen the lists stay empty, and the signals below still clear the strip.
    default:
        break;
    }

    const qsizetype n = m_markerTextList.size();
    m_markerCoveredList = QList<bool>(n, false);
    m_markerVisibleList = QList<bool>(n, true);
    m_markerSameVisibleList = QList<bool>(n, false);
    // Covered: the label reaches past the x of the label after it.
    int64_t next = std::numeric_limits<int>::max();
    // Walking backwards keeps the following label's x at hand; the last label compares with the
    // largest int. At x 100 and 130 with length 40 each, the first ends at 140 and is covered,
    // while one ending exactly at 130 would not be.
    for (qsizetype i = n - 1; i >= 0; --i) {
        m_markerCoveredList[i] = next < int64_t{m_markerPositionList[i]} + m_markerLengthList[i];
        next = m_markerPositionList[i];
    }
    // Of several labels at one x only the last is drawn, with the stacked look.
    for (qsizetype i = 0; i + 1 < n; ++i)
        m_markerVisibleList[i] = m_markerPositionList[i] != m_markerPositionList[i + 1];
    // Positions 10, 10, 10, 50 give visible false, false, true, true, and stacked only for the
    // third.
    for (qsizetype i = 1; i < n; ++i)
        m_markerSameVisibleList[i] = !m_markerVisibleList[i - 1] && m_markerVisibleList[i];

    // Signals wait until all six lists are complete, so a handler that reads several of them finds
    // equal lengths.
    emit markerTextListChanged();
    emit markerPositionListChanged();
    emit markerLengthListChanged();
    emit markerCoveredListChanged();
    emit markerVisibleListChanged();
    emit markerSameVisibleListChanged();
}

} // namespace tess
