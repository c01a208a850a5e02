// The edit screen as a user works it, offscreen with the real window and the
// loopback output: a dock pad starts the audition and a second tap stops it
// with nothing left marked "next"; Loop switches the loop choice; the top
// bar's badge names the family; the key popup sets the selected section's
// key and the undo button takes it back. Any QML warning fails the journey.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QUndoStack>

#include "ui/audition/AuditionFixture.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionPlayInfo.h"

namespace tess {
namespace {

class EditDockJourney : public test::AuditionFixture {
protected:
    void openEditScreen()
    {
        openWindow(true);
        QObject::connect(window->quickWidget->engine(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& list) {
                             for (const QQmlError& w : list)
                                 warnings << w.toString();
                         });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->screenArrangement()->setFtMode(1);
        settle();
    }
    // Every item under root in the visual tree (Repeater delegates included).
    static void walk(QQuickItem* root, QList<QQuickItem*>& out)
    {
        out << root;
        for (QQuickItem* child : root->childItems())
            walk(child, out);
    }
    QQuickItem* item(const QString& name, QQuickItem* within = nullptr) const
    {
        QList<QQuickItem*> all;
        walk(within ? within : window->quickWidget->quickWindow()->contentItem(), all);
        for (QQuickItem* i : all)
            if (i->objectName() == name && i->isVisible())
                return i;
        return nullptr;
    }
    // The section buttons shown in the dock.
    int padCount(QQuickItem* dock) const
    {
        QList<QQuickItem*> all;
        walk(dock, all);
        int n = 0;
        for (QQuickItem* i : all)
            n += i->objectName().startsWith(QLatin1String("section_")) && i->isVisible() ? 1 : 0;
        return n;
    }
    // A click in the middle of the item, through the widget as a mouse would.
    void click(QQuickItem* target)
    {
        ASSERT_NE(target, nullptr);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window->quickWidget, Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    QString text(QQuickItem* target) const { return target ? target->property("text").toString() : QString(); }

    QStringList warnings;
};

TEST_F(EditDockJourney, PadLoopBadgeAndKeyPopup)
{
    openEditScreen();
    QQuickItem* dock = item(QStringLiteral("sectionDock"));
    ASSERT_NE(dock, nullptr) << "the dock has no section buttons";
    SectionPlayInfo* play = window->sectionPlayInfo();

    // Fifteen buttons in the four-Main family; a tap on Main A auditions it.
    EXPECT_EQ(padCount(dock), 15);
    ASSERT_TRUE(play->loopMode);
    click(item(QStringLiteral("section_0"), dock));
    EXPECT_TRUE(play->isPlaying);
    EXPECT_TRUE(window->isStylePlaying());
    EXPECT_EQ(window->currentStyleSection(), 0);
    ASSERT_NE(lastEvent("style_play_start"), nullptr);

    // The playing pad tapped again stops, and nothing stays marked next.
    ASSERT_EQ(play->playSectionNo, 0) << "the engine reported the section";
    click(item(QStringLiteral("section_0"), dock));
    EXPECT_FALSE(play->isPlaying);
    EXPECT_FALSE(window->isStylePlaying());
    EXPECT_EQ(play->nextSectionNo, -1);
    EXPECT_EQ(play->playSectionNo, -1);

    // Two quick taps, before the engine reports the first: the second stops.
    {
        QQuickItem* pad = item(QStringLiteral("section_1"), dock);
        ASSERT_NE(pad, nullptr);
        const QPoint at = pad->mapToScene(QPointF(pad->width() / 2, pad->height() / 2)).toPoint();
        QTest::mouseClick(window->quickWidget, Qt::LeftButton, {}, at);
        EXPECT_TRUE(play->isPlaying);
        QTest::mouseClick(window->quickWidget, Qt::LeftButton, {}, at);
        EXPECT_FALSE(play->isPlaying) << "the second tap reserved the section instead of stopping";
        settle();
        EXPECT_EQ(play->nextSectionNo, -1);
    }

    // Loop off, then a tap plays Main B once through.
    click(item(QStringLiteral("dockLoopButton"), dock));
    EXPECT_FALSE(play->loopMode);
    click(item(QStringLiteral("section_1"), dock));
    EXPECT_TRUE(play->isPlaying);
    EXPECT_FALSE(play->loopMode);
    EXPECT_EQ(window->currentStyleSection(), 1);
    window->stopStylePlay();
    settle();

    // The badge follows the family.
    QQuickItem* badge = item(QStringLiteral("variModeText"), item(QStringLiteral("editPage")));
    EXPECT_EQ(text(badge), QStringLiteral("4 Main"));
    window->screenArrangement()->setVariMode(0);
    settle();
    EXPECT_EQ(text(badge), QStringLiteral("2 Main"));
    EXPECT_EQ(padCount(dock), 11) << "one intro and one ending in the two-Main family";
    window->screenArrangement()->setVariMode(1);
    settle();

    // Key popup: Main A becomes A minor (key 21), one undo step, undone by the button.
    VelbrookCore& core = VelbrookCore::instance();
    QObject* sections = window->quickWidget->engine()
                            ->rootContext()
                            ->contextProperty(QStringLiteral("sectionViewModel"))
                            .value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(sections, "selectSection", Q_ARG(int, 0)));
    settle();
    const uint8_t before = core.getSectionKey(0);
    ASSERT_NE(before, 21);
    QQuickItem* keyButton = item(QStringLiteral("keyButton"));
    const QString shownBefore = text(keyButton);
    click(keyButton);
    QQuickItem* minorA = item(QStringLiteral("minorKeyButton9"));
    ASSERT_NE(minorA, nullptr) << "the key popup did not open";
    const int steps = window->undoStack()->count();
    click(minorA);
    EXPECT_EQ(core.getSectionKey(0), 21);
    EXPECT_EQ(window->undoStack()->count(), steps + 1);
    EXPECT_EQ(text(keyButton), QStringLiteral("A Min"));
    click(item(QStringLiteral("undoButton")));
    EXPECT_EQ(core.getSectionKey(0), before);
    EXPECT_EQ(text(keyButton), shownBefore);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
} // namespace tess
