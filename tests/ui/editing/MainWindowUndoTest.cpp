// The window's Edit menu over its own undo stack: after an open Ctrl+Z does
// nothing and is disabled; each use is reported once; an edit made through
// the published section editor is undone and redone. The edit page's
// section buttons stay the same objects through an edit and its undo.
#include <QQmlContext>
#include <QQmlEngine>
#include <QPointer>
#include <QQuickItem>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/ProjectState.h"
#include "viewmodels/ScreenArrangement.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess {
namespace {

int redoUndoEvents()
{
    int n = 0;
    for (const UsageEvent& e : recordedUsageEvents())
        n += e.name == "edit_redoundo" ? 1 : 0;
    return n;
}

// Fresh settings, dialogs answered OK, and the small song analysed in the core.
bool openSmallSong(VelbrookCore& core)
{
    test::freshSettings();
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
    const test::SongComposer song = test::smallSong();
    return core.loadSmfBytes(song.smf(), u"small.mid") == kOk && test::fillAnalysis(core.engine, song) == kOk;
}

TEST(MainWindowUndo, EditMenuFollowsTheStack)
{
    clearRecordedUsageEvents();
    VelbrookCore& core = VelbrookCore::instance();
    ASSERT_TRUE(openSmallSong(core));
    {
        MainWindow window;
        window.undoStack()->clear();
        window.slotUpdateEditMenu();
        EXPECT_FALSE(window.actionUndo->isEnabled());
        EXPECT_FALSE(window.actionRedo->isEnabled());
        CXmlTree opened;
        ASSERT_EQ(core.saveSnapshot(opened), kOk);
        window.actionUndo->trigger(); // disabled: nothing runs
        EXPECT_EQ(redoUndoEvents(), 0);
        window.slotUndo(); // reached anyway: nothing to undo, one report
        CXmlTree after;
        ASSERT_EQ(core.saveSnapshot(after), kOk);
        EXPECT_EQ(after.text, opened.text);
        EXPECT_EQ(redoUndoEvents(), 1);

        auto* editor = qobject_cast<SectionEditor*>(
            window.quickWidget->engine()->rootContext()->contextProperty("sectionEditor").value<QObject*>());
        ASSERT_NE(editor, nullptr);
        editor->removeSection(12); // Ending A
        ASSERT_EQ(window.undoStack()->count(), 1);
        window.slotUpdateEditMenu();
        EXPECT_TRUE(window.actionUndo->isEnabled());
        window.actionUndo->trigger();
        ASSERT_EQ(core.saveSnapshot(after), kOk);
        EXPECT_EQ(after.text, opened.text);
        window.slotUpdateEditMenu();
        EXPECT_TRUE(window.actionRedo->isEnabled());
        window.actionRedo->trigger();
        uint32_t s = 0, e = 0;
        EXPECT_FALSE(core.getSectionRange(12, s, e));
        EXPECT_EQ(redoUndoEvents(), 3);

        // The edit screen loads its page without a warning.
        QStringList warnings;
        QObject::connect(window.quickWidget->engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
            for (const QQmlError& w : list)
                warnings << w.toString();
        });
        window.screenArrangement()->setFtMode(1);
        QCoreApplication::processEvents();
        EXPECT_NE(window.quickWidget->rootObject()->findChild<QObject*>(QStringLiteral("editPage")), nullptr);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    QMLDialog::setAnswerHook({});
    core.clear();
}

void collectButtons(QQuickItem* item, std::map<QString, QPointer<QObject>>& out)
{
    if (item->objectName().startsWith(QStringLiteral("section_")))
        out[item->objectName()] = item;
    for (QQuickItem* child : item->childItems())
        collectButtons(child, out);
}

// The section buttons of the edit page's dock, by kind.
std::map<QString, QPointer<QObject>> dockButtons(MainWindow& window)
{
    std::map<QString, QPointer<QObject>> out;
    auto* dock = window.quickWidget->rootObject()->findChild<QQuickItem*>(QStringLiteral("sectionDock"));
    if (dock)
        collectButtons(dock, out);
    return out;
}

TEST(MainWindowUndo, SectionButtonsFollowTheFamilyThroughAnEditAndItsUndo)
{
    VelbrookCore& core = VelbrookCore::instance();
    ASSERT_TRUE(openSmallSong(core));
    {
        MainWindow window;
        window.screenArrangement()->setVariMode(1);
        window.screenArrangement()->setFtMode(1);
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<SectionEditor*>(
            window.quickWidget->engine()->rootContext()->contextProperty("sectionEditor").value<QObject*>());
        ASSERT_NE(editor, nullptr);
        const std::map<QString, QPointer<QObject>> before = dockButtons(window);
        ASSERT_EQ(before.size(), 15u);
        const int first = core.findFirstSection();
        editor->editSetctionKeySignature(first, 3, true);
        window.undoStack()->undo();
        editor->removeSection(12); // Ending A: still a column of this family
        QCoreApplication::processEvents();
        for (const auto& [name, button] : before)
            EXPECT_FALSE(button.isNull()) << name.toStdString() << " was built again";
        EXPECT_EQ(dockButtons(window).size(), 15u);

        // The two-Main family shows fewer columns: those are built anew.
        window.screenArrangement()->setVariMode(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(dockButtons(window).size(), 11u);
    }
    QMLDialog::setAnswerHook({});
    core.clear();
}

} // namespace
} // namespace tess
