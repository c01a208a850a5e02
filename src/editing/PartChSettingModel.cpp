/*
 * Keeps which style part is chosen for each song channel, with a part on at most one channel. The
 * choices are held as names, and the combo box indexes are worked out from them against the
 * candidate list. initPartList starts the channels on none, setChPartList moves a part, and the
 * two getters turn the names back into part numbers.
 */
#include "editing/PartChSettingModel.h"

#include <QHash>

#include "editing/DetailColumns.h"
#include "model/NameTables.h"

namespace tess {

namespace {
const QString kNone = QStringLiteral("-");

QString qs(std::string_view v)
{
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}
} // namespace

PartChSettingModel::PartChSettingModel()
{
    initPartList();
}

void PartChSettingModel::setCandidatesPartList(const QStringList& v)
{
    if (v == m_candidates)
        return;
    m_candidates = v;
    emit candidatesPartListChanged();
}

// Changes only the shown indexes; the choices stay as they are, and the next setChPartList
// rebuilds the indexes from them.
void PartChSettingModel::setComboBoxIndexList(const QList<int>& v)
{
    if (v == m_indexes)
        return;
    m_indexes = v;
    emit comboBoxIndexListChanged();
}

// The number is the name's place in kShortPartNames plus 8, so the first name gives 8 and the
// second 9. An unknown name gives kNoPart.
int PartChSettingModel::partNumberOfName(const QString& name)
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (size_t i = 0; i < kShortPartNames.size(); ++i)
            m.insert(qs(kShortPartNames[i]), static_cast<int>(i) + 8);
        return m;
    }();
    return map.value(name, kNoPart);
}

void PartChSettingModel::initPartList()
{
    m_candidates.clear();
    m_choices.clear();
    m_indexes.clear();
    for (std::string_view name : kShortPartNames)
        m_candidates.append(qs(name));
    for (int ch = 0; ch < DetailEdit::kRows; ++ch) {
        m_choices.append(kNone);
        m_indexes.append(kNoneIndex);
    }
    emit candidatesPartListChanged();
    emit comboBoxIndexListChanged();
}

// Choosing a part takes it from the channel that had it: if channel 2 holds a part and channel 5
// chooses it, channel 2 falls back to none. A channel or index out of range changes nothing.
void PartChSettingModel::setChPartList(int selectedCh, int selectedPartIndex)
{
    if (!DetailEdit::isChannel(selectedCh) || selectedPartIndex < 0 || selectedPartIndex >= m_candidates.size())
        return;
    const QString name = m_candidates.at(selectedPartIndex);
    m_indexes.clear();
    for (int ch = 0; ch < DetailEdit::kRows; ++ch) {
        if (ch == selectedCh)
            m_choices[ch] = name;
        else if (m_choices.at(ch) == name)
            m_choices[ch] = kNone;
        const qsizetype at = m_candidates.indexOf(m_choices.at(ch));
        m_indexes.append(at < 0 ? kNoneIndex : static_cast<int>(at));
    }
    emit comboBoxIndexListChanged();
}

QList<int> PartChSettingModel::getSelectedPartList() const
{
    QList<int> parts;
    for (const QString& choice : m_choices)
        if (choice != kNone)
            parts.append(partNumberOfName(choice));
    return parts;
}

// Indexed by channel, with kNoPart where nothing is chosen; getSelectedPartList leaves such
// channels out instead.
std::array<uint8_t, 16> PartChSettingModel::getChosenParts() const
{
    std::array<uint8_t, 16> parts{};
    for (int ch = 0; ch < DetailEdit::kRows; ++ch)
        parts[static_cast<size_t>(ch)] = static_cast<uint8_t>(partNumberOfName(m_choices.at(ch)));
    return parts;
}

} // namespace tess
