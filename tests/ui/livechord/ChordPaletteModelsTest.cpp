// The chord palette's models without a page: rows and roles, clicks that
// change the live chord, the lit keys and type, and the window's open state.
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include "LiveChordFixture.h"
#include "viewmodels/ChordPaletteWindow.h"

namespace tess::test {
namespace {

class ChordPaletteModels : public LiveChordFixture {
protected:
    // Declared before the window, which is built on this engine's root context. Members are
    // destroyed in reverse order, so the context outlives the window.
    QQmlEngine qml;
    ChordPaletteWindow window{qml.rootContext()};

    ChordPaletteKeyModel* keys(ChordPaletteKeyModelType kind) { return window.keyModel(kind); }
    // Collects the names of the rows that are lit. Qt::UserRole is 256, so the two roles are 258,
    // "enable", and 257, "type".
    static QStringList lit(const QAbstractListModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row), Qt::UserRole + 2).toBool())
                out << model->data(model->index(row), Qt::UserRole + 1).toString();
        return out;
    }
    // Gives an invalid QVariant for a name that was never published, which is what the isValid
    // check on "isMidiInConnected" rests on.
    QVariant published(const char* name) { return qml.rootContext()->contextProperty(QString::fromLatin1(name)); }
};

TEST_F(ChordPaletteModels, PublishedRowsAndRoles)
{
    EXPECT_EQ(published("chordPaletteWindow").value<QObject*>(), &window);
    EXPECT_EQ(published("chordWhiteKeyModel").value<QObject*>(), keys(ChordWhiteKeys));
    EXPECT_EQ(published("bassBlackKeyModel").value<QObject*>(), keys(BassBlackKeys));
    EXPECT_EQ(published("chordTypeModel").value<QObject*>(), window.typeModel());
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("CMaj"));
    EXPECT_EQ(published("onBassEnabled").toBool(), false);
    EXPECT_TRUE(published("isMidiInConnected").isValid());
    EXPECT_FALSE(window.isOpen());

    const QHash<int, QByteArray> roles = keys(ChordBlackKeys)->roleNames();
    EXPECT_EQ(roles.value(257), "type");
    EXPECT_EQ(roles.value(258), "enable");
    EXPECT_EQ(roles.value(259), "visible");
    EXPECT_EQ(window.typeModel()->roleNames().value(257), "type");
    // The types have no "visible" role, because only the key rows contain a gap to hide.
    EXPECT_FALSE(window.typeModel()->roleNames().contains(259));

    struct Case {
        const QAbstractListModel* model;
        QStringList names;
    };
    // The black keys keep an empty third row where the piano has none, between E and F. It holds
    // the place in the layout and is reported as not visible.
    const Case cases[] = {
        {keys(ChordWhiteKeys), {"C", "D", "E", "F", "G", "A", "B"}},
        {keys(ChordBlackKeys), {"C#", "D#", "", "F#", "G#", "A#"}},
        {keys(BassWhiteKeys), {"C", "D", "E", "F", "G", "A", "B"}},
        {keys(BassBlackKeys), {"C#", "D#", "", "F#", "G#", "A#"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.model->rowCount(), c.names.size());
        for (int row = 0; row < c.model->rowCount(); ++row) {
            EXPECT_EQ(c.model->data(c.model->index(row), 257).toString(), c.names[row]);
            EXPECT_EQ(c.model->data(c.model->index(row), 259).toBool(), !c.names[row].isEmpty());
        }
        // One past the last row gives an invalid index, and the model has to answer it with an
        // invalid value instead of reading beyond its table.
        EXPECT_FALSE(c.model->data(c.model->index(c.model->rowCount()), 257).isValid());
        EXPECT_FALSE(c.model->data(c.model->index(0), Qt::DisplayRole).isValid());
    }
    // The rows run from 0 to 34, so asking for row 35 below is the first one out of range.
    ASSERT_EQ(window.typeModel()->rowCount(), 35);
    EXPECT_EQ(window.typeModel()->data(window.typeModel()->index(3), 257).toString(), QStringLiteral("M7(#11)"));
    EXPECT_EQ(window.typeModel()->data(window.typeModel()->index(34), 257).toString(), QStringLiteral("cc"));
    EXPECT_FALSE(window.typeModel()->data(window.typeModel()->index(35), 257).isValid());
}

TEST_F(ChordPaletteModels, ClicksChangeTheLiveChord)
{
    // Each row: the chord before, on-bass, the model and name clicked, then
    // the chord text and whether the click counted.
    struct Case {
        // Root, type, bass root and bass type, with roots counted in semitones from C: 9 is A and
        // 7 is G.
        LiveChordValue before;
        bool onBass;
        int model; // 0..3 key kinds, 4 the types
        const char* clicked;
        const char* text;
        bool counts;
    };
    // With on-bass set, a new type leaves the bass alone: A over G becomes "Am7/G". With it off,
    // the bass follows the root, so a click on C turns {2, 0, 2, 0} into "CMaj" with no slash. The
    // last four rows are refused: the empty gap, a name in the wrong case and two names the
    // palette doesn't have.
    const Case cases[] = {
        {{0, 0, 0, 0}, false, ChordBlackKeys, "F#", "F#Maj", true},
        {{0, 0, 0, 0}, true, BassWhiteKeys, "G", "CMaj/G", true},
        {{9, 0, 9, 0}, false, 4, "m7", "Am7", true},
        {{9, 0, 7, 0}, true, 4, "m7", "Am7/G", true},
        {{0, 0, 0, 0}, false, ChordWhiteKeys, "B", "BMaj", true},
        {{2, 0, 2, 0}, false, ChordWhiteKeys, "C", "CMaj", true},
        {{0, 0, 0, 0}, false, ChordBlackKeys, "", "CMaj", false},
        {{0, 0, 0, 0}, false, ChordWhiteKeys, "c", "CMaj", false},
        {{0, 0, 0, 0}, false, 4, "Min", "CMaj", false},
        {{0, 0, 0, 0}, false, 4, "M7b5", "CMaj", false},
    };
    // The live chord and the on-bass switch are shared state, so each case sets both before it
    // clicks.
    for (const Case& c : cases) {
        (void)LiveChord_SetOnBass(c.onBass);
        (void)LiveChord_SetChord(static_cast<uint8_t>(c.before.root), static_cast<uint8_t>(c.before.type),
                                 static_cast<uint8_t>(c.before.bassRoot), static_cast<uint8_t>(c.before.bassType));
        // Created after the chord is set and anew for each case, so it counts the signals of this
        // click alone.
        QSignalSpy notified(&window, &ChordPaletteWindow::notifyChordUpdate);
        const QString clicked = QString::fromLatin1(c.clicked);
        if (c.model == 4)
            window.typeModel()->onClick(clicked);
        else
            keys(static_cast<ChordPaletteKeyModelType>(c.model))->onClick(clicked);
        EXPECT_EQ(name(), c.text) << c.clicked;
        EXPECT_EQ(notified.count(), c.counts ? 1 : 0) << c.clicked;
    }
    // A click also hands the chord to the engine while an audition style exists.
    (void)LiveChord_SetOnBass(false);
    keys(ChordWhiteKeys)->onClick(QStringLiteral("D"));
    // D is 2 semitones above C. With on-bass off, the engine gets it as the bass root too.
    EXPECT_EQ(engine(), (LiveChordValue{2, 0, 2, 0}));
}

TEST_F(ChordPaletteModels, LitKeysAndType)
{
    (void)LiveChord_SetChord(6, 10, 7, 0);
    // The models don't follow the live chord by themselves here; this call brings them up to date.
    // The chord is root 6, F#, type 10, m7, over bass root 7, G.
    window.updateChordPaletteUI();
    EXPECT_EQ(lit(keys(ChordBlackKeys)), QStringList{"F#"});
    EXPECT_EQ(lit(keys(ChordWhiteKeys)), QStringList{});
    EXPECT_EQ(lit(keys(BassWhiteKeys)), QStringList{"G"}) << "lit by the bass root even with on-bass off";
    EXPECT_EQ(lit(window.typeModel()), QStringList{"m7"});

    QSignalSpy changed(keys(ChordWhiteKeys), &QAbstractItemModel::dataChanged);
    (void)LiveChord_SetChord(12, 127, 12, 127);
    window.updateChordPaletteUI();
    // One signal spans all seven white keys, rows 0 to 6, instead of one for each row.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 6);
    // A root of 12 lies outside the twelve keys 0 to 11, and type 127 has no row, so nothing is
    // lit in any of the five models.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_TRUE(lit(keys(static_cast<ChordPaletteKeyModelType>(kind))).isEmpty());
    EXPECT_TRUE(lit(window.typeModel()).isEmpty());

    // A detected "M7b5" lights the palette's "M7(#11)".
    report(0, 35, 0, 35);
    (void)LiveChord_Poll();
    // The reported chord has to be polled into the live chord before this update can show it. Its
    // type number 35 lights row 3, so type numbers are not row numbers.
    window.updateChordPaletteUI();
    EXPECT_EQ(lit(window.typeModel()), QStringList{"M7(#11)"});
    EXPECT_EQ(lit(keys(ChordWhiteKeys)), QStringList{"C"});
}

TEST_F(ChordPaletteModels, OpenState)
{
    QSignalSpy opened(&window, &ChordPaletteWindow::chordPalleteOpenedChanged);
    window.setIsOpen(true);
    window.setIsOpen(true);
    EXPECT_EQ(opened.count(), 1) << "a write emits only on a change";
    window.show();
    EXPECT_EQ(opened.count(), 2) << "show while open still emits";
    window.hide();
    window.hide();
    // Each hide emits, even the second one on a closed window: one from the write, one from show
    // and two from here. Only writing the property checks for a change.
    EXPECT_EQ(opened.count(), 4);
    EXPECT_FALSE(window.isOpen());
    // setProperty returns true only for a declared property, so this also shows that QML can reach
    // "isOpen" under that name.
    EXPECT_TRUE(window.setProperty("isOpen", true));
    EXPECT_TRUE(window.isOpen());

    // Both setters are static and take the context, so the text and the connection state can be
    // published without a window at hand.
    ChordPaletteWindow::setChordPaletteChordText(qml.rootContext(), QStringLiteral("Am7"));
    ChordPaletteWindow::setMidiInConnected(qml.rootContext(), true);
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("Am7"));
    EXPECT_TRUE(published("isMidiInConnected").toBool());
}

} // namespace
} // namespace tess::test
