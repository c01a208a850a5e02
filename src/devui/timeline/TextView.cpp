/*
 * Draws texts at their song ticks and answers a mouse press with the text in effect there. The
 * base lane paints whatever its item list holds; the label lane fills that list in setKind by
 * running collect over the core's analysis. labelAt runs collect again into a list of its own, so
 * a tooltip follows the present analysis and combo text while the painted items date from the last
 * setKind call.
 */
#include "devui/timeline/TextView.h"

#include "devui/timeline/LanePaint.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilChordNames.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>

namespace tess {

TextView::TextView(QWidget* parent) : SmfView(parent) {}

QString TextView::labelAt(uint32_t) const
{
    return {};
}

void TextView::refresh()
{
    if (m_core)
        repaint();
}

void TextView::drawItems(QPainter& p, const QRect& exposed)
{
    const int h1 = height() - 1;
    for (const TextItem& item : m_items) {
        const int x = tickToX(item.tick);
        // A text starts at its line: nothing right of the exposed area shows.
        if (x > exposed.right())
            continue;
        p.drawLine(x, 0, x, h1);
        p.drawText(x + 2, h1 - 2, item.text);
    }
}

void TextView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    drawItems(p, event->rect());
    drawOpenFrame(p, width() - 1, height() - 1);
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // An empty text shows nothing (and hides a tooltip already shown).
    QToolTip::showText(mapToGlobal(at), labelAt(xToTick(at.x())));
}

namespace {

QString chordName(const tChordInfo& chord)
{
    std::string text;
    discard(CSmfUtilChordNames::getChordName(chord, text), "best-effort");
    return QString::fromStdString(text);
}

void appendChords(const std::vector<tChordInfo>& chords, std::vector<TextItem>& out)
{
    for (const tChordInfo& c : chords)
        out.push_back({c.time, chordName(c)});
}

QString rhythmMatchText(uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("S");
    case 2: return QStringLiteral("M");
    case 3: return QStringLiteral("E");
    case 4: return QStringLiteral("F");
    default: return {};
    }
}

} // namespace

LabelTextView::LabelTextView(QComboBox* sectionCombo, QWidget* parent) : TextView(parent), m_sectionCombo(sectionCombo)
{
}

void LabelTextView::setKind(int kind)
{
    m_kind = kind;
    // A kind out of range leaves the old items painted, but labelAt then finds no text.
    if (kind < 0 || kind >= KindCount)
        return;
    m_items.clear();
    // With no section of that name kind 5 shows the song's chords.
    collect(kind, m_items);
    repaint();
}

bool LabelTextView::collect(int kind, std::vector<TextItem>& out) const
{
    if (!m_core)
        return true;
    const CInfoSmf& info = *m_core->getSmfInfo();
    const CAnadInfo& anad = *m_core->getAnadInfo();
    const std::vector<uint32_t>& bars = info.BarLine;
    // Bar i takes record i of a per-bar list; bars past the list's end get nothing.
    auto perBar = [&](const auto& list, auto text) {
        const size_t n = std::min(bars.size(), list.size());
        for (size_t i = 0; i < n; ++i)
            out.push_back({bars[i], text(list[i])});
    };
    switch (kind) {
    case RhythmLabel:
        perBar(anad.drumBarLabels, [](const CNoteAlncLabel& l) {
            // A sub label is shown one lower than stored: label 3 with subLabel 1 reads 3.0, while
            // subLabel 0 reads plain 3.
            return l.subLabel != 0 ? QStringLiteral("%1.%2").arg(l.label).arg(l.subLabel - 1) : QString::number(l.label);
        });
        return true;
    case ChSuite:
        perBar(anad.chSuiteList, [](const tBarChSuite& s) {
            // The super label comes first here: superLabel 2 with label 1 reads 2.1, and
            // superLabel 0 leaves just 1.
            return s.superLabel != 0 ? QStringLiteral("%1.%2").arg(s.superLabel).arg(s.label) : QString::number(s.label);
        });
        return true;
    case RhythmMatch:
        perBar(anad.rhythmFillMarks, rhythmMatchText);
        return true;
    case Melody:
        // These records carry their own tick in r[2], so they are not tied to the bar list.
        for (const tLabelRecord& r : anad.labelRecords)
            out.push_back({static_cast<uint32_t>(r[2]), QStringLiteral("%1.%2").arg(r[0]).arg(r[1])});
        return true;
    case ChordOrg:
        appendChords(info.chord, out);
        return true;
    case ChordSection: {
        const std::string name = m_sectionCombo ? m_sectionCombo->currentText().toStdString() : std::string();
        const CFabricateSec& secs = anad.fabriSec;
        for (int32_t i = 0; i < static_cast<int32_t>(secs.sections.size()); ++i) {
            // A zero result counts as the match; the first section that matches ends the search.
            if (!secs.compareSecName(i, name)) {
                std::vector<tChordInfo> chords;
                secs.getSecChords(i, chords);
                appendChords(chords, out);
                return true;
            }
        }
        appendChords(info.chord, out);
        return false;
    }
    default:
        return false;
    }
}

QString LabelTextView::labelAt(uint32_t tick) const
{
    if (m_kind < 0 || m_kind >= KindCount)
        return {};
    std::vector<TextItem> source;
    // False comes back when kind 5 finds no section: the lane still paints the song's chords, yet
    // a press shows nothing.
    if (!collect(m_kind, source))
        return {};
    QString text;
    // The last item in list order at or before the tick wins, so with items at 0, 1920 and 3840
    // tick 2000 gets the one at 1920. Before the first item the text stays empty.
    for (const TextItem& item : source)
        if (item.tick <= tick)
            text = item.text;
    return text;
}

} // namespace tess
