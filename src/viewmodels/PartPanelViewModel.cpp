#include "viewmodels/PartPanelViewModel.h"

#include "model/NameTables.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/SectionLabelViewModel.h"

#include <algorithm>

namespace tess {

namespace {
constexpr int kSlotCount = 20;
constexpr int kChannels = 16;
} // namespace

PartPanelViewModel::PartPanelViewModel(SectionLabelViewModel* labelLane, PositionConverter* converter,
                                       QObject* parent)
    : QObject(parent), m_labelLane(labelLane), m_converter(converter)
{
}

void PartPanelViewModel::open(int sectionID, int trackNo)
{
    // A stale page may ask for a slot or channel that does not exist.
    if (sectionID < 0 || sectionID >= kSlotCount || trackNo < 0 || trackNo >= kChannels)
        return;
    if (m_visible && sectionID == m_sectionID && trackNo == m_trackNo) {
        m_visible = false;
        emit visibleChanged();
        return;
    }
    m_visible = true;
    m_sectionID = sectionID;
    m_trackNo = trackNo;
    const SectionLabelViewModel::Label* label = m_labelLane->label(sectionID);
    const int64_t begX = label->begX;
    const int64_t endX = label->endX;
    const int64_t maxX = m_converter->timeToX(m_converter->songLength());
    // Right of the label, or left of it near the song end.
    m_x = static_cast<int>(endX + kWidth < maxX ? endX : begX - kWidth);
    m_y = std::min(kRowHeight * trackNo, kMaxY);
    // A channel without notes in the section has no track there that a part
    // could be cut from.
    const QVariantList valid = m_labelLane->sectionValidTrackList();
    const bool playsHere = sectionID >= valid.size() || valid.at(sectionID).toList().value(trackNo).toInt() != 0;
    const std::string_view name = sectionID < int(kSecSlotNames.size()) ? kSecSlotNames[size_t(sectionID)] : "";
    m_refusal = playsHere ? QString()
                          : QStringLiteral("Channel %1 has no notes in %2, so it cannot play a part there.")
                                .arg(trackNo + 1)
                                .arg(name.empty() ? QStringLiteral("this section")
                                                  : QString::fromLatin1(name.data(), qsizetype(name.size())));
    emit sectionIDChanged();
    emit xChanged();
    emit yChanged();
    emit visibleChanged();
}

void PartPanelViewModel::close()
{
    if (!m_visible)
        return;
    m_visible = false;
    emit visibleChanged();
}

void PartPanelViewModel::decidePart(int partID)
{
    if (m_assignPart && m_refusal.isEmpty())
        m_assignPart(m_sectionID, m_trackNo, partID);
    m_visible = false;
    emit visibleChanged();
}

} // namespace tess
