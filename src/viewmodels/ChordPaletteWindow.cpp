/*
 * Backs the palette page with four key lists, white and black for chord and bass, and one list of
 * chord types. The chord itself is not kept here: a click reads the live chord, replaces one of
 * its bytes, writes it back and emits chordUpdated, which the window passes on as
 * notifyChordUpdate. The click does not move the highlights; updateChordPaletteUI does, by reading
 * the chord again and updating all five lists. The models are children of the window and reach QML
 * as context properties.
 */
#include "viewmodels/ChordPaletteWindow.h"

#include <QQmlContext>
#include <QStringList>

#include <cstdint>

#include "devices/sequencer/MidiPortMapper.h"
#include "model/NameTables.h"
#include "viewmodels/LiveChord.h"
#include "viewmodels/LiveChordNames.h"

namespace tess {

namespace {

const QStringList& keyNames()
{
    // Built once. A name's position is its pitch class: the key models look names up by it and
    // onClick turns the text back with indexOf, so the order matters.
    static const QStringList names = [] {
        QStringList out;
        for (std::u16string_view name : kPaletteKeyNames)
            out << QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
        return out;
    }();
    return names;
}

std::vector<int> keysOf(ChordPaletteKeyModelType kind)
{
    // Chord and bass share one layout for each colour. Negative entries are gaps in the row of
    // keys.
    if (kind == ChordWhiteKeys || kind == BassWhiteKeys)
        return {kWhiteKeys.begin(), kWhiteKeys.end()};
    return {kBlackKeys.begin(), kBlackKeys.end()};
}

bool isChordKind(ChordPaletteKeyModelType kind)
{
    return kind == ChordWhiteKeys || kind == ChordBlackKeys;
}

struct Chord {
    uint8_t root = 0, type = 0, bassRoot = 0, bassType = 0;
};

Chord currentChord()
{
    Chord c;
    (void)LiveChord_GetChord(&c.root, &c.type, &c.bassRoot, &c.bassType); // no null pointers
    return c;
}

} // namespace

// ---- ChordPaletteListModel ----

ChordPaletteListModel::ChordPaletteListModel(bool withVisible, QObject* parent)
    : QAbstractListModel(parent), m_withVisible(withVisible)
{
}

void ChordPaletteListModel::appendRow(const QString& type, bool visible)
{
    const auto row = static_cast<int>(m_rows.size());
    // The append must stand between the begin and end calls, which tell attached views which row
    // is coming; without them the views would fall out of step.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append({type, false, visible});
    endInsertRows();
}

int ChordPaletteListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChordPaletteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TypeRole:
        return row.type;
    case EnableRole:
        return row.enable;
    case VisibleRole:
        // Only lists made with visibility answer this role, in line with roleNames().
        return m_withVisible ? QVariant(row.visible) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChordPaletteListModel::roleNames() const
{
    QHash<int, QByteArray> names{{TypeRole, "type"}, {EnableRole, "enable"}};
    if (m_withVisible)
        names.insert(VisibleRole, "visible");
    return names;
}

// ---- ChordPaletteKeyModel ----

ChordPaletteKeyModel::ChordPaletteKeyModel(ChordPaletteKeyModelType kind, QObject* parent)
    : ChordPaletteListModel(true, parent), m_kind(kind), m_keys(keysOf(kind))
{
    // A gap still gets a row, hidden and without text, so that row numbers match the positions in
    // m_keys, which update() relies on.
    for (int key : m_keys)
        appendRow(key >= 0 ? keyNames().at(key) : QString(), key >= 0);
}

void ChordPaletteKeyModel::onClick(const QString& text)
{
    const auto pitchClass = static_cast<int>(keyNames().indexOf(text));
    if (pitchClass < 0)
        return; // the gap, or no key name at all
    // The chord is read afresh so that the three bytes this click does not concern are written
    // back with their current values.
    Chord c = currentChord();
    if (isChordKind(m_kind))
        c.root = static_cast<uint8_t>(pitchClass);
    else
        c.bassRoot = static_cast<uint8_t>(pitchClass);
    (void)LiveChord_SetChord(c.root, c.type, c.bassRoot, c.bassType); // always 0
    emit chordUpdated();
}

void ChordPaletteKeyModel::update(int pitchClass)
{
    // Rows are compared by the key they hold, not by their number. A gap is negative and cannot
    // match a root taken from a chord byte.
    light([&](int row) { return m_keys[static_cast<size_t>(row)] == pitchClass; });
}

// ---- ChordPaletteChordTypeModel ----

ChordPaletteChordTypeModel::ChordPaletteChordTypeModel(QObject* parent) : ChordPaletteListModel(false, parent)
{
    // Types are added in order from 0 so that the row number is the type number, as update()
    // assumes.
    for (int type = 0; type < kPaletteTypeCount; ++type)
        appendRow(QString::fromLatin1(LiveChord_PaletteTypeName(type)), true);
}

void ChordPaletteChordTypeModel::onClick(const QString& text)
{
    Chord c = currentChord();
    const QByteArray name = text.toUtf8();
    const int type = LiveChord_FindPaletteType(name.constData());
    // Text that names no type leaves the chord alone and sends no signal.
    if (type < 0)
        return;
    (void)LiveChord_SetChord(c.root, static_cast<uint8_t>(type), c.bassRoot, c.bassType); // always 0
    emit chordUpdated();
}

void ChordPaletteChordTypeModel::update(int type)
{
    light([&](int row) { return row == type; });
}

// ---- ChordPaletteWindow ----

ChordPaletteWindow::ChordPaletteWindow(QQmlContext* context, QObject* parent)
    : QObject(parent),
      m_keys{new ChordPaletteKeyModel(ChordWhiteKeys, this), new ChordPaletteKeyModel(ChordBlackKeys, this),
             new ChordPaletteKeyModel(BassWhiteKeys, this), new ChordPaletteKeyModel(BassBlackKeys, this)},
      m_types(new ChordPaletteChordTypeModel(this))
{
    // Without a context nothing is published, but the models and their connections are still made.
    if (context) {
        uint8_t onBass = 0;
        (void)LiveChord_GetOnBass(&onBass); // always 0
        context->setContextProperty(QStringLiteral("chordPaletteWindow"), this);
        // The enum values index m_keys, so the order in which the constructor fills the array must
        // agree with them.
        context->setContextProperty(QStringLiteral("chordWhiteKeyModel"), m_keys[ChordWhiteKeys]);
        context->setContextProperty(QStringLiteral("chordBlackKeyModel"), m_keys[ChordBlackKeys]);
        context->setContextProperty(QStringLiteral("bassWhiteKeyModel"), m_keys[BassWhiteKeys]);
        context->setContextProperty(QStringLiteral("bassBlackKeyModel"), m_keys[BassBlackKeys]);
        context->setContextProperty(QStringLiteral("chordTypeModel"), m_types);
        // A starting text, in place until setChordPaletteChordText() sets the property again.
        context->setContextProperty(QStringLiteral("chordPaletteChordText"), QStringLiteral("CMaj"));
        context->setContextProperty(QStringLiteral("onBassEnabled"), onBass != 0);
        context->setContextProperty(QStringLiteral("isMidiInConnected"), isChordInputPortAssigned());
    }
    // All five models lead to the same slot, so a listener needs to connect only to the window.
    for (ChordPaletteKeyModel* model : m_keys)
        connect(model, &ChordPaletteKeyModel::chordUpdated, this, &ChordPaletteWindow::chordUpdated);
    connect(m_types, &ChordPaletteChordTypeModel::chordUpdated, this, &ChordPaletteWindow::chordUpdated);
    m_isOpen = false;
    emit chordPalleteOpenedChanged();
}

ChordPaletteWindow::~ChordPaletteWindow() = default; // the models are children

void ChordPaletteWindow::setIsOpen(bool open)
{
    // Only a real change is signalled here, unlike show() and hide(), which signal on every call.
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit chordPalleteOpenedChanged();
}

void ChordPaletteWindow::show()
{
    m_isOpen = true;
    emit chordPalleteOpenedChanged();
}

void ChordPaletteWindow::hide()
{
    m_isOpen = false;
    emit chordPalleteOpenedChanged();
}

void ChordPaletteWindow::setChordPaletteChordText(QQmlContext* context, const QString& text)
{
    // Setting the property under the same name replaces its value, and QML bindings that use it
    // are evaluated again. A null context is ignored.
    if (context)
        context->setContextProperty(QStringLiteral("chordPaletteChordText"), text);
}

void ChordPaletteWindow::setMidiInConnected(QQmlContext* context, bool connected)
{
    if (context)
        context->setContextProperty(QStringLiteral("isMidiInConnected"), connected);
}

void ChordPaletteWindow::updateChordPaletteUI()
{
    // One copy serves all five lists, so they agree with each other even if the live chord changes
    // meanwhile. Each root goes to both colours, and a list without that key finds no match.
    const Chord c = currentChord();
    m_keys[ChordWhiteKeys]->update(c.root);
    m_keys[ChordBlackKeys]->update(c.root);
    m_keys[BassWhiteKeys]->update(c.bassRoot);
    m_keys[BassBlackKeys]->update(c.bassRoot);
    m_types->update(c.type);
}

void ChordPaletteWindow::chordUpdated()
{
    // Only passes the news on; whoever receives it has to call updateChordPaletteUI() if the
    // highlights are to follow.
    emit notifyChordUpdate();
}

} // namespace tess
