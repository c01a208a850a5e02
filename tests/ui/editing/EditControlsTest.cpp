// The edit page's transport, mixer, part and section controls load without
// a warning over the real models, and a Qt Quick test checks the order of
// the calls their gestures make.
#include "EditFixture.h"

#include "ui/viewmodels/EditPageFixture.h"
#include "ui/viewmodels/ViewModelTestSupport.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/StyleBeatEditorViewModel.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQuickTest>

namespace tess::test {
namespace {

// The area selection over bars 2 and 3, as a ruler drag leaves it.
class AreaStandIn : public AreaSelectorViewModel {
public:
    AreaStandIn() : AreaSelectorViewModel(nullptr)
    {
        // The times go straight into the base class's members, so no ruler and no drag is needed
        // to have a selection.
        begTime = 1920;
        endTime = 3840;
    }
};

// Records the calls of the section editor, the player controller and the
// shortcut distributor in one log, so their order shows.
class CallLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList styleVolumeList MEMBER lists CONSTANT)
    Q_PROPERTY(QVariantList hasStyleVolumeMultiValueList MEMBER flags CONSTANT)
    Q_PROPERTY(QVariantList styleSoloMuteList MEMBER zeros CONSTANT)
    Q_PROPERTY(QVariantList smfSoloMuteList MEMBER zeros CONSTANT)
    Q_PROPERTY(QVariantList voiceCategoryList MEMBER zeros CONSTANT)
    Q_PROPERTY(QList<bool> trackOnOffList MEMBER lamps CONSTANT)
public:
    // The lists are constant properties without a change signal, so a binding would not notice a
    // later change. They are filled here, before QML can see the object, with 16 entries each.
    CallLog()
    {
        for (int i = 0; i < 16; ++i) {
            lists << 100;
            flags << false;
            zeros << 0;
            lamps << false;
        }
    }
    QVariantList lists, flags, zeros;
    QList<bool> lamps;
    QStringList calls;
    // Reading the log also empties it, so the next check sees only the calls made after this one.
    Q_INVOKABLE QStringList takeCalls()
    {
        const QStringList out = calls;
        calls.clear();
        return out;
    }
    // One call becomes one line, the name and its arguments separated by spaces: swapSection(1, 4)
    // is logged as "swapSection 1 4", and a bool as "true" or "false".
    void add(const QString& name, std::initializer_list<QVariant> args)
    {
        QStringList parts{name};
        for (const QVariant& a : args)
            parts << a.toString();
        calls << parts.join(' ');
    }
    // QML finds these methods by name when a gesture runs. Name, spelling and parameters must
    // therefore match the calls in the QML files, and a mismatch shows only at run time.
    Q_INVOKABLE void beginEdit(int t, int s) { add("beginEdit", {t, s}); }
    Q_INVOKABLE void assignSection(int k, int c, int b, int e) { add("assignSection", {k, c, b, e}); }
    Q_INVOKABLE void swapSection(int s, int d) { add("swapSection", {s, d}); }
    Q_INVOKABLE void removeSection(int k) { add("removeSection", {k}); }
    Q_INVOKABLE void updateSectionArea(int k, int b, int e) { add("updateSectionArea", {k, b, e}); }
    Q_INVOKABLE void editSetctionKeySignature(int s, int k, bool m) { add("editSetctionKeySignature", {s, k, m}); }
    Q_INVOKABLE void swapPart(int k, int s, int d) { add("swapPart", {k, s, d}); }
    Q_INVOKABLE void editStyleVolume(int p, int v) { add("editStyleVolume", {p, v}); }
    Q_INVOKABLE void resetStyleVolume(int p) { add("resetStyleVolume", {p}); }
    Q_INVOKABLE void setStyleVolume(int p, int v, bool u) { add("setStyleVolume", {p, v, u}); }
    Q_INVOKABLE void setSequenceChEnabled(int c, int e) { add("setSequenceChEnabled", {c, e}); }
    Q_INVOKABLE void setSequenceChSolo(int c, int e) { add("setSequenceChSolo", {c, e}); }
    Q_INVOKABLE void setSequenceChEnabledAll(int c, int e) { add("setSequenceChEnabledAll", {c, e}); }
    Q_INVOKABLE void setStylePartEnabled(int c, int e) { add("setStylePartEnabled", {c, e}); }
    Q_INVOKABLE void setStylePartSolo(int c, int e) { add("setStylePartSolo", {c, e}); }
    Q_INVOKABLE void setStylePartEnabledAll(int c, int e) { add("setStylePartEnabledAll", {c, e}); }
    Q_INVOKABLE void seekToNormalizedPosition(double x) { add("seekToNormalizedPosition", {x}); }
    Q_INVOKABLE void controlZ() { add("controlZ", {}); }
    Q_INVOKABLE void controlShiftZ() { add("controlShiftZ", {}); }
    // Questions the panels ask the editor; they change nothing, so they log nothing.
    Q_INVOKABLE QString assignNote(int, int, int, int) const { return {}; }
    // The empty answers still have the types string and list, so a binding that reads them gets a
    // value and not undefined.
    Q_INVOKABLE QVariantList sectionSpan(int) const { return {}; }
};

// The real editor, player and beat editor over the time-axis models, with
// stand-ins for the area selection and the shortcut distributor.
struct RealEditModels {
    // The members are built in this order and destroyed in reverse. The player needs the core
    // inside the models, the editor needs the player, and the beat editor needs the editor, so
    // none of them can move above what it points to.
    RecordingSeams seams;
    EditPageModels models{analysedCore()};
    QUndoStack stack;
    RecordingViews views;
    RecordingHost host;
    FixedPlayerViews playerViews;
    PlayerController player{&playerViews, &host, models.core.get()};
    SectionEditor editor{models.core.get(), &stack, &views, &player};
    StyleBeatEditorViewModel beats{models.core.get(), &editor};
    AreaStandIn area;
    CallLog shortcuts;

    RealEditModels()
    {
        // The player learns the song and its length first; the solo and mute lists are refreshed
        // after that, before any QML reads them.
        player.updateForSmf(QStringLiteral("pop.mid"), static_cast<unsigned>(models.core->getSongLength()));
        player.updateSmfSoloMuteList();
        player.updateStyleSoloMuteList();
    }
    // The context only borrows these objects. An engine or view that uses them has to be destroyed
    // before this struct, and they have to be published before the QML is loaded, or its bindings
    // meet unknown names.
    void publish(QQmlContext* c)
    {
        models.publish(c);
        c->setContextProperty(QStringLiteral("playerController"), &player);
        c->setContextProperty(QStringLiteral("transportInfo"), player.transportInfo());
        c->setContextProperty(QStringLiteral("sectionEditor"), &editor);
        c->setContextProperty(QStringLiteral("styleBeatEditorViewModel"), &beats);
        c->setContextProperty(QStringLiteral("areaSelectorViewModel"), &area);
        c->setContextProperty(QStringLiteral("shortCutDistributor"), &shortcuts);
    }
};

// The paths leave out the "qrc:/qml/" prefix and the ".qml" ending, which the test adds.
const char* const kControls[] = {"edit/parts/ChannelHeaders", "edit/parts/PartPanel", "edit/parts/SectionPanel",
                                 "edit/parts/SectionLabelMenu", "edit/parts/StyleVolumeStrips",
                                 "edit/parts/TransportCard", "edit/parts/UndoRedoButtons",
                                 "edit/view/StyleBeatEditor", "edit/view/EditPage"};

TEST(EditControls, EveryControlLoadsWithoutAWarningOverTheRealModels)
{
    RealEditModels real;
    ASSERT_TRUE(real.models.core);
    EditPageModels& models = real.models;
    PlayerController& player = real.player;
    for (const char* control : kControls) {
        // Each control gets its own engine, so a warning can be traced to the control that caused
        // it. The models are shared by all rounds and keep the state the previous round left.
        QQmlEngine engine;
        QStringList warnings;
        // Connected before anything is loaded, so warnings raised while the control is being
        // created are collected as well.
        QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        real.publish(engine.rootContext());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/%1.qml").arg(control)));
        ASSERT_TRUE(component.isReady()) << control << " " << component.errorString().toStdString();
        // The item is declared after the engine and the component, so it is destroyed before them.
        std::unique_ptr<QObject> item(component.create());
        ASSERT_TRUE(item) << control;
        // Move the models so that every binding is read again.
        PlayerController::trackOnCallback(2);
        player.setSequenceChSolo(3, 0);
        player.setStylePartEnabled(10, 0);
        models.sections.selectSection(0);
        models.panel.open(0, 1);
        real.beats.loadState();
        // Queued signals and deferred work run here; without this a warning they cause would come
        // after the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(warnings.isEmpty()) << control << ": " << warnings.join('\n').toStdString();
    }
}

// The section panel as the user sees it, saved next to the test program for
// review (the screen tests run this under Xvfb as well).
TEST(EditControls, SectionPanelRenders)
{
    RecordingSeams seams;
    EditPageModels models(analysedCore());
    ASSERT_TRUE(models.core);
    // Only the section editor is replaced by the log here; the other models are the real ones. The
    // view is declared after all of them and so goes first.
    CallLog log;
    QQuickView view;
    models.publish(view.rootContext());
    view.rootContext()->setContextProperty(QStringLiteral("sectionEditor"), &log);
    // The property is set by name, so the string must match the declared spelling exactly. A name
    // that does not match would only add a dynamic property, and the panel would not react.
    models.arrangement.setProperty("setctionSelectPanelVisible", true);
    view.setSource(QUrl(QStringLiteral("qrc:/qml/edit/parts/SectionPanel.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    // The root object exists only after a successful load, which the status check above ensures.
    view.rootObject()->setProperty("chosenKind", 0); // Main A chosen
    view.show();
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    // This check has to stop the test, since the pixels read below would lie outside a smaller or
    // empty image.
    ASSERT_EQ(image.size(), QSize(360, 320));
    EXPECT_TRUE(image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("section_panel.png"))));
    // The card's own colour inside its border, and a lighter button face.
    EXPECT_EQ(image.pixelColor(8, 300), QColor(QStringLiteral("#1e2024")));
    EXPECT_NE(image.pixelColor(60, 60), QColor(QStringLiteral("#1e2024")));
}

// The whole edit screen over the real models, saved for review.
TEST(EditControls, EditPageRenders)
{
    RealEditModels real;
    ASSERT_TRUE(real.models.core);
    // The solo is set before the page loads, so the page's first reading of the model already
    // contains it.
    real.player.setSequenceChSolo(9, 0);
    QQuickView view;
    real.publish(view.rootContext());
    view.setSource(QUrl(QStringLiteral("qrc:/qml/edit/view/EditPage.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    // The test never sizes the view; by default a QQuickView takes the size of its root item, so
    // this checks the page's own dimensions.
    ASSERT_EQ(image.size(), QSize(1600, 900));
    // Saving is a check too: the test fails if the program's directory cannot be written.
    EXPECT_TRUE(image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("edit_page.png"))));
}

class QuickSetup : public QObject {
    Q_OBJECT
public:
    // The pointers are borrowed, so the models, the log and the area must outlive the test run.
    QuickSetup(EditPageModels* models, CallLog* log, AreaStandIn* area) : m_models(models), m_log(log), m_area(area) {}
public slots:
    // Qt Quick Test looks this slot up by name and calls it with the engine before the test file
    // is loaded. Under another name it would not be called, and the QML would find none of these
    // objects.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        m_models->publish(engine->rootContext());
        QQmlContext* c = engine->rootContext();
        // The same log stands under four names. Calls that a gesture makes on the player, the
        // editor and the distributor end up in one sequence, and the QML tests read it through
        // callLog.
        c->setContextProperty(QStringLiteral("playerController"), m_log);
        c->setContextProperty(QStringLiteral("sectionEditor"), m_log);
        c->setContextProperty(QStringLiteral("shortCutDistributor"), m_log);
        c->setContextProperty(QStringLiteral("callLog"), m_log);
        c->setContextProperty(QStringLiteral("transportInfo"), &m_transport);
        c->setContextProperty(QStringLiteral("areaSelectorViewModel"), m_area);
    }

private:
    EditPageModels* m_models;
    CallLog* m_log;
    AreaStandIn* m_area;
    TransportInfo m_transport;
};

TEST(EditControls, QuickTestsOfTheCallOrders)
{
    EditPageModels models(analysedCore());
    ASSERT_TRUE(models.core);
    CallLog log;
    AreaStandIn area;
    // Part assignments go through the panel model and not through the logged objects, so they are
    // written into the same log by hand to keep their place in the order.
    models.panel.setPartAssigner([&](int s, int t, int p) { log.add("assignPart", {s, t, p}); });
    QuickSetup setup(&models, &log, &area);
    // The byte array is a named variable because the call below uses its raw pointer, which a
    // temporary would leave dangling.
    const QByteArray dir = QDir(QStringLiteral(TESS_TEST_DATA_DIR "/editing")).absolutePath().toLocal8Bit();
    // argv needs writable strings and a closing null pointer, so the name is an array and not a
    // literal.
    char name[] = "tess_ui_tests";
    char* argv[] = {name, nullptr};
    int argc = 1;
    // The result is 0 only if all QML tests found in the directory pass; this one test stands for
    // all of them.
    EXPECT_EQ(quick_test_main_with_setup(argc, argv, "edit_controls", dir.constData(), &setup), 0);
}

} // namespace
} // namespace tess::test

#include "EditControlsTest.moc"
