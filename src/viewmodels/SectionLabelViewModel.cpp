/*
 * Turns the sections' times into label rectangles and publishes them as lists that QML reads by
 * position. updateSectionInfoList() is the main path: it converts times to pixels, stacks
 * overlapping labels, marks the first section of each group, and derives the drawing order and the
 * key order. The overlap matrix and counts it leaves behind are what openHover() and labelRow()
 * work from, so those two describe the last layout. The part and track lists are built separately
 * from the core and do not depend on the layout.
 */
#include "viewmodels/SectionLabelViewModel.h"

#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/SectionViewModel.h"
#include "viewmodels/ViewModelLog.h"

#include <algorithm>
#include <tuple>

namespace tess {

namespace {

constexpr int kChannels = 16;

// Stacking order inside a group of labels: (kind group, order within it).
// Intro D, Ending D and the cross fills AB, CD, DC sort first.
struct KindRank {
    // Groups compare first and order only within a group, so slot 17 with {3, 0} sorts after the
    // fills of group 2 and before the endings of group 4.
    int group;
    int order;
};
// Indexed by slot, so the rows must keep the slot order. The five {-1, -1} entries tie with each
// other, and the stable sort then leaves them in ascending slot order.
constexpr std::array<KindRank, 20> kKindRank = {{
    {1, 0},   {1, 1},   {1, 2},  {1, 3},   // Main A..D
    {2, 0},   {2, 1},   {2, 2},  {2, 3},   // Fill In AA..DD
    {0, 0},   {0, 1},   {0, 2},  {-1, -1}, // Intro A..C, Intro D
    {4, 0},   {4, 1},   {4, 2},  {-1, -1}, // Ending A..C, Ending D
    {-1, -1}, {3, 0},   {-1, -1}, {-1, -1}, // Fill In AB, BA, CD, DC
}};

// A track attribute of 1 to 11 counts as a track in updateValidTrackList(); 0 and anything from 12
// up does not.
constexpr uint8_t kAtriNone = 0;
constexpr uint8_t kAtriLast = 11;

} // namespace

// Only stores the pointers; the lists stay empty until an update method runs. partPanel may be
// null, while sections, core and converter are used without a test.
SectionLabelViewModel::SectionLabelViewModel(SectionViewModel* sections, VelbrookCore* core,
                                             PositionConverter* converter, ScreenArrangement* arrangement,
                                             PartPanelViewModel* partPanel, QObject* parent)
    : QObject(parent), m_sections(sections), m_core(core), m_converter(converter), m_arrangement(arrangement),
      m_partPanel(partPanel)
{
}

// The pointer leads into m_labels, so its contents change with the next layout. A slot whose
// section is absent keeps its earlier values; ask the section model for presence.
const SectionLabelViewModel::Label* SectionLabelViewModel::label(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return &m_labels[static_cast<size_t>(slot)];
}

// QML reads these values by index: 1 begX, 2 endX, 3 areaEndX, 4 sectionId, 5 yPos, with a filler
// at 0. A new value belongs at the end, and updateKeyOrder() already uses index 6. drawPriority is
// not passed on; the order of the list expresses it.
QVariantList SectionLabelViewModel::entry(const Label& l)
{
    return {QStringLiteral("dummy"), l.begX, l.endX, l.areaEndX, l.sectionId, l.yPos};
}

int SectionLabelViewModel::sectionStart(int slot) const
{
    const SectionViewModel::Slot* s = m_sections->slot(slot);
    return s ? s->start : 0;
}

// The first member becomes the top row. At an equal start the kind decides: Main B {1, 1} comes
// before Fill In AA {2, 0}. Members index kKindRank directly and must lie in 0..19.
void SectionLabelViewModel::orderStack(std::vector<int>& members) const
{
    qCDebug(lcViewModels) << "sortLayeredSection" << members.size();
    std::stable_sort(members.begin(), members.end(), [this](int a, int b) {
        const KindRank& ra = kKindRank[static_cast<size_t>(a)];
        const KindRank& rb = kKindRank[static_cast<size_t>(b)];
        return std::tuple(sectionStart(a), ra.group, ra.order) < std::tuple(sectionStart(b), rb.group, rb.order);
    });
}

// Two labels overlap when each ends past the other's begin (touching does
// not count). Each overlap found widens both to their common extent, so a
// label bridging two others joins them into one group.
void SectionLabelViewModel::computeOverlap(bool useAreaEnd, Matrix& m, std::array<int, kSlotCount>& count) const
{
    std::array<unsigned, kSlotCount> begin{};
    std::array<unsigned, kSlotCount> end{};
    std::array<bool, kSlotCount> present{};
    for (size_t i = 0; i < kSlotCount; ++i) {
        begin[i] = m_labels[i].begX;
        // Label ends include the minimum width and serve for stacking the names; area ends are the
        // true section ends and serve for the shared frame.
        end[i] = useAreaEnd ? m_labels[i].areaEndX : m_labels[i].endX;
        present[i] = m_sections->isPresent(static_cast<int>(i));
    }
    m = Matrix{};
    count = {};
    for (size_t i = 0; i < kSlotCount; ++i) {
        bool changed = true;
        // A widened extent can reach a label already passed in this scan, so the row is scanned
        // again until nothing is added. With slot 0 at 0..60, slot 1 at 100..160 and slot 2 at
        // 50..110, the first scan misses slot 1, joins slot 2 and grows slot 0 to 0..110; the
        // second scan then joins slot 1.
        while (changed) {
            changed = false;
            for (size_t k = 0; k < kSlotCount; ++k) {
                if (!present[i] || !present[k])
                    continue;
                // A present label counts itself, so a count of 1 means alone and 0 means absent.
                if (k == i) {
                    m[i][i] = 1;
                    continue;
                }
                // The test for 0 ends the loop: each pair can be joined only once, so a row
                // changes a limited number of times.
                if (end[k] > begin[i] && end[i] > begin[k] && m[i][k] == 0) {
                    m[i][k] = m[k][i] = 1;
                    const unsigned b = std::min(begin[i], begin[k]);
                    const unsigned e = std::max(end[i], end[k]);
                    begin[i] = begin[k] = b;
                    end[i] = end[k] = e;
                    changed = true;
                }
            }
        }
    }
    for (size_t i = 0; i < kSlotCount; ++i)
        for (size_t k = 0; k < kSlotCount; ++k)
            count[i] += m[i][k];
}

// Sets yPos and drawPriority for labels that overlap; single ones keep the 0 that
// updateSectionInfoList() gave them, so it has to run after that reset.
void SectionLabelViewModel::stackLabels()
{
    computeOverlap(false, m_labelOverlap, m_labelCount);
    m_groupFirst = {};
    std::array<bool, kSlotCount> placed{};
    for (size_t i = 0; i < kSlotCount; ++i) {
        if (m_labelCount[i] <= 1 || placed[i])
            continue;
        std::vector<int> members;
        for (size_t j = 0; j < kSlotCount; ++j)
            if (m_labelOverlap[i][j])
                members.push_back(static_cast<int>(j));
        orderStack(members);
        // The number of gaps between the rows, which excludes the bottom label. Four labels give n
        // = 3 and a step of 22 / 3 = 7, so the rows lie at 0, 7 and 14, and the bottom one at 22.
        const auto n = static_cast<unsigned>(members.size() - 1);
        if (n > 0) {
            const unsigned step = kLaneHeight / n;
            for (unsigned j = 0; j < n; ++j) {
                Label& l = m_labels[static_cast<size_t>(members[j])];
                l.yPos = step * j;
                // The top label gets the highest priority and is drawn last of its stack, over the
                // lower ones; the bottom label keeps 0.
                l.drawPriority = n - j;
                placed[static_cast<size_t>(members[j])] = true;
            }
        }
        // The bottom label stays unplaced: a later walk may seed from it.
        m_labels[static_cast<size_t>(members.back())].yPos = kLaneHeight;
    }
}

// Decides by the true section ends, so two sections whose labels overlap only through the minimum
// width each get their own flag. Absent sections stay false.
void SectionLabelViewModel::markGroupFirst()
{
    computeOverlap(true, m_areaOverlap, m_areaCount);
    m_groupFirst = {};
    std::array<bool, kSlotCount> done{};
    for (size_t i = 0; i < kSlotCount; ++i) {
        if (!m_sections->isPresent(static_cast<int>(i)))
            continue;
        if (m_areaCount[i] <= 1) {
            m_groupFirst[i] = true;
            continue;
        }
        if (done[i])
            continue;
        std::vector<int> members;
        for (size_t j = 0; j < kSlotCount; ++j)
            if (m_areaOverlap[i][j])
                members.push_back(static_cast<int>(j));
        // Sorts by start alone, without the kind rank. At equal starts the lower slot remains in
        // front and gets the flag.
        std::stable_sort(members.begin(), members.end(),
                         [this](int a, int b) { return sectionStart(a) < sectionStart(b); });
        for (size_t k = 0; k < members.size(); ++k) {
            done[static_cast<size_t>(members[k])] = true;
            m_groupFirst[static_cast<size_t>(members[k])] = k == 0;
        }
    }
}

// The steps depend on each other: the pixel positions feed the overlaps, the stacking sets the
// priorities, and only then can the selection override them and the drawing order be sorted.
void SectionLabelViewModel::updateSectionInfoList()
{
    m_minLabelWidth = m_converter->sectionLabelMinWidth();
    std::vector<int> present;
    for (int i = 0; i < kSlotCount; ++i) {
        const SectionViewModel::Slot* s = m_sections->slot(i);
        if (!s->present)
            continue;
        present.push_back(i);
        Label& l = m_labels[static_cast<size_t>(i)];
        // The fields are unsigned, so a negative x is raised to 0 first; converted directly it
        // would wrap to a huge position.
        l.begX = static_cast<unsigned>(std::max(m_converter->timeToX(s->start), 0));
        l.areaEndX = static_cast<unsigned>(std::max(m_converter->timeToX(s->end), 0));
        const auto minWidth = static_cast<unsigned>(std::max(m_minLabelWidth, 0));
        // With a minimum width of 60, a section at 100..130 gets a label end of 160 while its area
        // end stays 130.
        l.endX = l.areaEndX < l.begX + minWidth ? l.begX + minWidth : l.areaEndX;
        l.yPos = 0;
        l.drawPriority = 0;
        l.sectionId = i;
    }
    stackLabels();
    markGroupFirst();
    // Must follow stackLabels(), which would overwrite it. 100 lies above any stack priority, as
    // 20 labels reach 19 at most.
    for (Label& l : m_labels)
        if (l.sectionId == m_sections->selectedSectionId())
            l.drawPriority = kSelectedPriority;
    // Ascending, so the selected label comes last. Labels of equal priority keep their slot order.
    std::stable_sort(present.begin(), present.end(), [this](int a, int b) {
        return m_labels[static_cast<size_t>(a)].drawPriority < m_labels[static_cast<size_t>(b)].drawPriority;
    });
    // The hover rows are copies of the old labels and would no longer match the new layout.
    closeHover();
    // Each entry is wrapped in a QVariant before it is appended; a bare QVariantList would be
    // spread out into its single values.
    m_sectionInfoList.clear();
    for (int slot : present)
        m_sectionInfoList.append(QVariant(entry(m_labels[static_cast<size_t>(slot)])));
    emit sectionInfoListChanged();
    // Holds one flag for each of the 20 slots and is indexed by slot, whereas sectionInfoList
    // contains present sections only.
    m_groupFirstFlagList.clear();
    for (bool b : m_groupFirst)
        m_groupFirstFlagList.append(b);
    emit groupFirstFlagListChanged();
    updateKeyOrder(present);
}

// The drawing order puts the selected label last, so it changes with every
// selection; the keys keep to time and row, whatever was selected.
void SectionLabelViewModel::updateKeyOrder(const std::vector<int>& drawn)
{
    // Holds places in drawn, not slots, because the place is what the seventh value has to report.
    std::vector<size_t> order(drawn.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto key = [&](size_t i) {
        const int slot = drawn[i];
        // The slot at the end makes each key unique, so the unstable std::sort still gives a fixed
        // order.
        return std::tuple(sectionStart(slot), m_labels[static_cast<size_t>(slot)].yPos, slot);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    m_labelKeyOrderList.clear();
    for (size_t i : order) {
        QVariantList e = entry(m_labels[static_cast<size_t>(drawn[i])]);
        // For drawn slots 4, 2, 7 the entry of slot 7 carries a 2, wherever the key order puts it.
        e.append(static_cast<int>(i));
        m_labelKeyOrderList.append(QVariant(e));
    }
    emit labelKeyOrderListChanged();
}

// Opens the spread only for a label that counts at least three including itself; otherwise it
// closes an open one and returns false.
bool SectionLabelViewModel::openHover(int inSectionID)
{
    // A slot outside 0..19 comes from a stale page: nothing to spread.
    if (inSectionID < 0 || inSectionID >= kSlotCount)
        return false;
    const auto id = static_cast<size_t>(inSectionID);
    qCDebug(lcViewModels) << "calcHoverPosition" << m_labelCount[id];
    bool opened = false;
    if (m_labelCount[id] >= 3) {
        m_sectionHoverList.clear();
        m_hoverEntries.clear();
        std::vector<int> members;
        for (size_t i = 0; i < kSlotCount; ++i)
            if (m_labelOverlap[id][i] || i == id)
                members.push_back(static_cast<int>(i));
        orderStack(members);
        // The largest unsigned value, so the first label's begX replaces it.
        unsigned left = ~0u;
        unsigned right = 0;
        for (size_t j = 0; j < members.size(); ++j) {
            // A copy, so that the hover row does not overwrite the resting yPos in m_labels.
            Label l = m_labels[static_cast<size_t>(members[j])];
            l.yPos = kHoverRowHeight * static_cast<unsigned>(j);
            m_hoverEntries.push_back(l);
            m_sectionHoverList.append(QVariant(entry(l)));
            left = std::min(left, l.begX);
            right = std::max(right, l.endX);
        }
        m_hoverRectX = static_cast<int>(left);
        m_hoverRectWidth = static_cast<int>(right - left);
        // Three rows start at 0, 22 and 44, and the rectangle is 3 * 23 = 69 high.
        m_hoverRectHeight = kHoverRowPitch * static_cast<int>(members.size());
        emit hoverRectXChanged();
        emit hoverRectWidthChanged();
        emit hoverRectHeightChanged();
        emit sectionHoverListChanged();
        opened = true;
    }
    m_hoverOn = opened;
    if (!opened) {
        emit sectionInfoListChanged();
        m_sectionHoverList.clear();
        m_hoverEntries.clear();
    }
    emit hoverOnChanged();
    // Sent once the hover entries are final, so a directly connected handler that calls
    // isHovered() gets the new answer.
    emit sectionInfoListChanged();
    return m_hoverOn;
}

// Can be called with no hover open; the signals are sent regardless. The rectangle keeps its last
// values, so hoverOn decides whether it applies.
void SectionLabelViewModel::closeHover()
{
    qCDebug(lcViewModels) << "closeHover";
    emit sectionInfoListChanged();
    m_hoverOn = false;
    m_sectionHoverList.clear();
    m_hoverEntries.clear();
    emit hoverOnChanged();
}

// False for any id while no hover is open, since the entries are empty then.
bool SectionLabelViewModel::isHovered(int inSectionID) const
{
    return std::any_of(m_hoverEntries.begin(), m_hoverEntries.end(),
                       [inSectionID](const Label& l) { return l.sectionId == inSectionID; });
}

QVariantList SectionLabelViewModel::labelRow(int inSectionID) const
{
    constexpr int kRows = 2 * static_cast<int>(kLaneHeight);
    if (inSectionID < 0 || inSectionID >= kSlotCount || m_labelCount[static_cast<size_t>(inSectionID)] <= 1)
        return {0, static_cast<int>(kLaneHeight)};
    // The whole stack: every label linked to this one through overlaps.
    std::vector<int> stack{inSectionID};
    // Walks the vector while it grows. It uses an index because push_back can invalidate
    // iterators.
    for (size_t next = 0; next < stack.size(); ++next)
        for (int k = 0; k < kSlotCount; ++k)
            if (m_labelOverlap[static_cast<size_t>(stack[next])][static_cast<size_t>(k)] &&
                std::find(stack.begin(), stack.end(), k) == stack.end())
                stack.push_back(k);
    // Sorting by slot first settles equal yPos values, as the stable sort after it keeps that
    // order.
    std::sort(stack.begin(), stack.end());
    std::stable_sort(stack.begin(), stack.end(), [this](int a, int b) {
        return m_labels[static_cast<size_t>(a)].yPos < m_labels[static_cast<size_t>(b)].yPos;
    });
    const int rows = static_cast<int>(stack.size());
    const int row = static_cast<int>(std::find(stack.begin(), stack.end(), inSectionID) - stack.begin());
    const int height = kRows / rows;
    const int y = row * height;
    // The last row takes the remainder of the division: three labels get 44 / 3 = 14, so the rows
    // start at 0, 14 and 28 and the last is 16 high.
    return {y, row == rows - 1 ? kRows - y : height};
}

// Gives each slot a list of 16 parts, or an empty list if its section is missing or has no bars,
// so the outer index is always the slot.
void SectionLabelViewModel::updatePartList()
{
    const CFabricateSec& list = m_core->getAnadInfo()->fabriSec;
    const auto count = static_cast<int32_t>(list.sections.size());
    m_sectionPartList.clear();
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        QVariantList parts;
        for (int32_t pos = 0; pos < count; ++pos) {
            if (list.compareSecName(pos, kSecKindNames[slot])) // true when the name differs
                continue;
            // Only the first section of the name counts, and only when it has bars.
            if (list.getSecTimeS(pos) < list.getSecTimeE(pos))
                for (uint8_t ch = 0; ch < kChannels; ++ch)
                    parts.append(int{list.getTrkPart(pos, ch)});
            break;
        }
        m_sectionPartList.append(QVariant(parts));
    }
    emit sectionPartListChanged();
    if (m_partPanel)
        m_partPanel->close();
}

// Asks the core by slot number, not by section name as updatePartList() does, and yields 1 or 0
// for each of the 16 channels.
void SectionLabelViewModel::updateValidTrackList()
{
    m_sectionValidTrackList.clear();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        QVariantList valid;
        for (uint8_t ch = 0; ch < kChannels; ++ch) {
            const uint8_t atri = m_core->getSectionTrackAtri(slot, ch);
            valid.append(atri != kAtriNone && atri <= kAtriLast ? 1 : 0);
        }
        m_sectionValidTrackList.append(QVariant(valid));
    }
    emit sectionValidTrackListChanged();
}

void SectionLabelViewModel::updatePartAndTrackLists()
{
    updatePartList();
    updateValidTrackList();
}

void SectionLabelViewModel::updateForSmf(int /*firstSection*/)
{
    updateSectionInfoList();
    updatePartAndTrackLists();
}

// Leaves the labels and their positions as they are; use updateForSection() when sections may have
// moved.
void SectionLabelViewModel::resetHoverAndLists()
{
    closeHover();
    updatePartAndTrackLists();
}

void SectionLabelViewModel::updateForSection()
{
    closeHover();
    updatePartAndTrackLists();
    updateSectionInfoList();
}

} // namespace tess
