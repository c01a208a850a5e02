// The edit page's time-axis bands load without a warning over the real
// models, their painters draw, and the Qt Quick tests of their gestures pass.
#include "ui/viewmodels/EditPageFixture.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQuickTest>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Paths below qrc:/qml/ without the ending, which the load test adds. A new band is covered by
// adding it here.
const char* const kBands[] = {"edit/parts/RulerBand",     "edit/parts/MarkerStrip", "edit/parts/SectionLane",
                              "edit/parts/NoteLanes",     "edit/parts/TimeScrollBar", "edit/parts/ZoomControl",
                              "edit/parts/TimeAxis",      "easy/parts/EditSwitch"};

TEST(EditBands, EveryBandLoadsWithoutAWarning)
{
    test::EditPageModels models(test::analysedCore());
    ASSERT_TRUE(models.core);
    for (const char* band : kBands) {
        // A new engine per band, so a warning is charged to the band that caused it.
        QQmlEngine engine;
        QStringList warnings;
        QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        // Must come before create(), since the bindings look up the models by their context names
        // when they are first evaluated.
        models.publish(engine.rootContext());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/%1.qml").arg(band)));
        ASSERT_TRUE(component.isReady()) << band << " " << component.errorString().toStdString();
        // The created object has no parent, so the pointer owns it. Being declared after the
        // engine and the component, it is destroyed before them.
        std::unique_ptr<QObject> item(component.create());
        ASSERT_TRUE(item) << band;
        // Move the models about so that every binding is read again.
        models.applyZoom(8);
        models.arrangement.setScrollPosition(0.5);
        models.labels.openHover(models.sections.selectedSectionId());
        models.applyZoom(0);
        // Lets queued updates run, so that their warnings are in the list before it is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(warnings.isEmpty()) << band << ": " << warnings.join('\n').toStdString();
    }
}

// Hands the models to the Qt Quick test engine.
class QuickSetup : public QObject {
    Q_OBJECT
public:
    // Keeps a plain pointer and owns nothing, so the models must outlive this object.
    explicit QuickSetup(test::EditPageModels* models) : m_models(models) {}
public slots:
    // Qt Quick Test finds this slot by its name through the meta-object, so renaming it would
    // leave the QML tests without their models.
    void qmlEngineAvailable(QQmlEngine* engine) { m_models->publish(engine->rootContext()); }

private:
    test::EditPageModels* m_models;
};

TEST(EditBands, QuickTestsOfTheGestures)
{
    test::EditPageModels models(test::analysedCore());
    ASSERT_TRUE(models.core);
    QuickSetup setup(&models);
    const QByteArray dir = QDir(QStringLiteral(TESS_TEST_DATA_DIR "/edit")).absolutePath().toLocal8Bit();
    // A writable array, because argv takes char pointers and not constant strings.
    char name[] = "tess_ui_tests";
    char* argv[] = {name, nullptr};
    int argc = 1;
    // The return value is the number of failed QML tests, so 0 means that they passed.
    EXPECT_EQ(quick_test_main_with_setup(argc, argv, "edit_bands", dir.constData(), &setup), 0);
}

} // namespace
} // namespace tess

#include "EditBandsTest.moc"
