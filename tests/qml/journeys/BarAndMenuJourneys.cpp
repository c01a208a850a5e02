// The top bar's meter button and the File menu as a new user meets them: the
// meter button on the selected section of a waltz, before and after the
// label menu's Meter…; Recent Files filling in the session that starts with
// an empty list (this run's home is fresh), looked at before the first song;
// and the questions that come straight after a file dialog taking Return and
// Escape.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <cstdlib>
#include <map>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "app/STYUiLogicExport.h"
#include "viewmodels/PlayerController.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "support/SongComposer.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

constexpr int kMainD = 3;

// Whether File → Recent Files was hovered while the list was empty, as a new
// user looks through the menus before opening anything.
bool g_hoveredEmptyRecent = false;

// The first meter event after each marker of the exported style, as "n/d";
// the head's (before any marker) under the empty name.
std::map<QString, QString> exportedMeters(const QString& folder)
{
    const QString path = folder + QStringLiteral("/bar journey.sty");
    QFile::remove(path);
    std::map<QString, QString> meters;
    if (STYUiLogic_ExportSty(core(), path.toStdU16String()) != 0)
        return meters;
    QFile file(path);
    const QByteArray b = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QString marker;
    forEachTrackEvent(b, [&](const TrackEvent& e) {
        if (e.status != 0xFF)
            return;
        if (e.type == 0x06)
            marker = QString::fromLatin1(e.data);
        else if (e.type == 0x58 && e.data.size() >= 2 && !meters.count(marker))
            meters[marker] = QStringLiteral("%1/%2").arg(uint8_t(e.data[0])).arg(1 << uint8_t(e.data[1]));
    });
    return meters;
}

// The menu bar's File menu by a click on its title; null when it did not open.
QMenu* openFileMenu(MainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window.menuFile->menuAction()).center());
    return Hands::waitFor([&] { return window.menuFile->isVisible(); }, 2000) ? window.menuFile : nullptr;
}

void closeMenus()
{
    for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        Hands::settle(100);
    }
}

// An entry of an open menu clicked as the pointer does: onto it, then a click.
void clickEntry(QMenu* menu, QAction* entry)
{
    const QPoint at = menu->actionGeometry(entry).center();
    QTest::mouseMove(menu, at);
    Hands::settle(100);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
}

// The file dialog that the command opens, answered by typing path and
// Return, or cancelled by Escape for an empty path.
void typeIntoFileDialog(Run& run, const QString& path)
{
    if (!Hands::waitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 20000)) {
        run.expect(false, "no file dialog");
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    run.expect(name != nullptr, "the file dialog has no name field");
    if (!name)
        return dialog->reject();
    Hands::settle(200);
    if (path.isEmpty())
        return QTest::keyClick(name, Qt::Key_Escape);
    QTest::keyClicks(name, path);
    QTest::keyClick(name, Qt::Key_Return);
}

// The file dialog's question before it replaces a file, answered by a click
// on Yes once it shows; gives up after ten seconds without one.
void answerReplaceQuestion(bool& asked)
{
    auto* poll = new QTimer;
    auto* ticks = new int(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, &asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
        if (!yes && ++*ticks < 200)
            return;
        poll->stop();
        poll->deleteLater();
        delete ticks;
        if (yes) {
            asked = true;
            QTest::mouseClick(yes, Qt::LeftButton);
        }
    });
    poll->start(50);
}

// A key as the window system gives it: to the window that has the focus.
void keyToFocus(int key)
{
    if (QWindow* focused = QGuiApplication::focusWindow())
        QTest::keyClick(focused, static_cast<Qt::Key>(key));
    Hands::settle();
}

void barAndMenuJourneys(Scene& s)
{
    Run& run = s.run;
    MainWindow& window = s.window;
    const QTemporaryDir& home = s.home;
    QObject* alert = run.alert();
    const auto sectionId = [&] { return run.published("sectionViewModel")->property("selectedSectionId").toInt(); };
    TransportInfo* transport = window.playerController()->transportInfo();
        // Presses key on the alert once it shows; from a timer, as the
        // question waits in a loop of its own.
        struct Answer {
            bool shown = false, closed = false, mouse = false;
            QString message;
        };
        const auto answerWith = [&](int key, Answer& a, const std::function<void()>& gesture, const QString& shot) {
            QTimer poll;
            int ticks = 0;
            QObject::connect(&poll, &QTimer::timeout, &window, [&] {
                if (!alert->property("visible").toBool())
                    return;
                if (!a.shown) {
                    a.shown = true;
                    a.message = alert->property("message").toString();
                    if (!shot.isEmpty())
                        run.grab(shot);
                    return;
                }
                if (ticks++ == 0)
                    return keyToFocus(key);
                // The key was not taken: the mouse answers, so that the run
                // goes on, with what the key would have pressed.
                if (ticks == 20) {
                    a.mouse = true;
                    const QStringList buttons = alert->property("buttons").toStringList();
                    const QString want = key == Qt::Key_Escape && buttons.contains(QStringLiteral("No")) ? QStringLiteral("No")
                                         : key == Qt::Key_Escape && buttons.contains(QStringLiteral("NO")) ? QStringLiteral("NO")
                                                                                                          : buttons.value(buttons.size() - 1);
                    if (QQuickItem* b = run.hands.find([&](QQuickItem* i) {
                            return i->inherits("QQuickAbstractButton") && i->property("text").toString() == want;
                        }, qobject_cast<QQuickItem*>(alert)))
                        run.hands.click(b);
                }
            });
            poll.start(150);
            gesture();
            Hands::waitFor([&] { return !alert->property("visible").toBool(); }, 5000);
            a.closed = !a.mouse && !alert->property("visible").toBool();
            poll.stop();
        };

    run.journey("meter button: the selected section's meter, before and after the label menu's Meter…", [&] {
        // A waltz in F: four Mains in 3/4.
        const test::Bytes bytes = test::SongComposer()
                                      .tempo(132)
                                      .timeSignature(3, 4)
                                      .keySignature(-1, false)
                                      .section("Intro A", {"F", "C7"}, test::Groove::Sparse)
                                      .section("Main A", {"F", "Dm", "Bb", "C7"})
                                      .section("Main B", {"Bb", "C7", "F", "F"}, test::Groove::Busy)
                                      .section("Main C", {"Dm", "Bb", "C7", "F"})
                                      .section("Main D", {"Gm", "C7", "F", "F"}, test::Groove::Busy)
                                      .section("Ending A", {"F", "C7", "F"}, test::Groove::Sparse)
                                      .smf();
        run.expect(s.openOnEditScreen(writeFile(home.path(), QStringLiteral("waltz in F.mid"), bytes)),
                   "the waltz did not open on the edit screen");
        for (int k : {kMainA, kMainB, 2, kMainD})
            run.expect(range(k).second > 0 && sectionMeter(k) == std::pair(3, 4),
                       QStringLiteral("section %1 is missing or not 3/4").arg(k));
        const int steps = window.undoStack()->index();
        // The numerator's arrows clicked |delta| times.
        const auto step = [&](QQuickItem* numerator, int delta) {
            auto* arrow = numerator->property(delta < 0 ? "down" : "up").value<QObject*>();
            auto* indicator = arrow ? arrow->property("indicator").value<QQuickItem*>() : nullptr;
            run.expect(indicator != nullptr, "no arrow on the numerator");
            for (int i = 0; indicator && i < std::abs(delta); ++i)
                run.hands.click(indicator);
        };
        // Selects kind by its label, presses the top bar's meter, checks
        // what the editor shows, moves the numerator by delta and presses OK.
        const auto fromButton = [&](int kind, const QString& name, bool all, int delta) {
            if (QQuickItem* l = run.label(kind))
                run.hands.click(l);
            run.expect(sectionId() == kind, QStringLiteral("the click selected %1, not %2").arg(sectionId()).arg(kind));
            QQuickItem* button = run.need(QStringLiteral("meterButton"));
            if (!button)
                return;
            const auto [n, d] = sectionMeter(kind);
            run.expect(button->property("text").toString() == QStringLiteral("%1/%2").arg(n).arg(d),
                       QStringLiteral("the button reads %1 on %2").arg(button->property("text").toString(), name));
            run.hands.click(button);
            QQuickItem* allSwitch = run.need(QStringLiteral("allSwitch"));
            QQuickItem* chooser = run.need(QStringLiteral("sectionChooser"));
            QQuickItem* numerator = run.need(QStringLiteral("numerator"));
            if (!allSwitch || !chooser || !numerator)
                return;
            run.expect(allSwitch->property("checked").toBool() == all,
                       name + (all ? QStringLiteral(": a style of one meter opened on One section")
                                   : QStringLiteral(": the editor opened on All sections")));
            run.expect(chooser->property("displayText").toString() == name,
                       QStringLiteral("the chooser shows %1, not %2").arg(chooser->property("displayText").toString(), name));
            if (all) {
                run.hands.click(allSwitch); // the user switches to One section
                run.expect(!allSwitch->property("checked").toBool(), "the switch stayed on All sections");
                run.expect(chooser->property("displayText").toString() == name,
                           QStringLiteral("One section shows %1, not %2").arg(chooser->property("displayText").toString(), name));
            }
            run.expect(numerator->property("value").toInt() == n,
                       QStringLiteral("the numerator shows %1, %2 is %3/%4").arg(numerator->property("value").toInt()).arg(name).arg(n).arg(d));
            run.grab(QStringLiteral("journey_meter_button_") + QString(name).remove(QLatin1Char(' ')));
            step(numerator, delta);
            if (QQuickItem* ok = run.need(QStringLiteral("okButton")))
                run.hands.click(ok);
            Hands::settle(200);
        };
        const auto fromMenu = [&](int kind, int delta) {
            if (!run.fromLabelMenu(kind, QStringLiteral("Meter…")))
                return;
            if (QQuickItem* numerator = run.need(QStringLiteral("numerator")))
                step(numerator, delta);
            if (QQuickItem* ok = run.need(QStringLiteral("okButton")))
                run.hands.click(ok);
            Hands::settle(200);
        };
        const auto expectMeters = [&](const std::map<int, std::pair<int, int>>& want, const char* when) {
            const auto exported = exportedMeters(home.path());
            const char* names[] = {"Main A", "Main B", "Main C", "Main D"};
            for (const auto& [k, m] : want) {
                const QString text = QStringLiteral("%1/%2").arg(m.first).arg(m.second);
                run.expect(sectionMeter(k) == m, QStringLiteral("%1: %2 is %3/%4, not %5").arg(QLatin1String(when), QLatin1String(names[k]))
                                                     .arg(sectionMeter(k).first).arg(sectionMeter(k).second).arg(text));
                // A section without a meter of its own plays in the head's.
                auto e = exported.find(QLatin1String(names[k]));
                if (e == exported.end())
                    e = exported.find(QString());
                run.expect(e != exported.end() && e->second == text,
                           QStringLiteral("%1: the exported %2 is %3, not %4")
                               .arg(QLatin1String(when), QLatin1String(names[k]), e == exported.end() ? QStringLiteral("without a meter") : e->second, text));
            }
            run.expect(songMeter() == std::pair(3, 4), QStringLiteral("%1: the song's meter changed").arg(QLatin1String(when)));
        };
        // The toolbar first: the style is of one meter, so it opens on All.
        fromButton(kMainB, QStringLiteral("Main B"), true, -1);
        expectMeters({{kMainA, {3, 4}}, {kMainB, {2, 4}}, {2, {3, 4}}, {kMainD, {3, 4}}}, "after the button on Main B");
        run.expect(sectionId() == kMainB, QStringLiteral("the selection moved to %1").arg(sectionId()));
        // Main B from its own menu: 2/4 to 4/4.
        fromMenu(kMainB, +2);
        expectMeters({{kMainA, {3, 4}}, {kMainB, {4, 4}}, {2, {3, 4}}, {kMainD, {3, 4}}}, "after Main B's menu");
        // The toolbar after the menu: Main D, in a style of two meters.
        fromButton(kMainD, QStringLiteral("Main D"), false, -1);
        expectMeters({{kMainA, {3, 4}}, {kMainB, {4, 4}}, {2, {3, 4}}, {kMainD, {2, 4}}}, "after the button on Main D");
        run.expect(sectionId() == kMainD, QStringLiteral("OK moved the selection to %1").arg(sectionId()));
        while (window.undoStack()->index() > steps)
            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(sectionMeter(kMainB) == std::pair(3, 4) && sectionMeter(kMainD) == std::pair(3, 4), "undo left a meter changed");
    });

    run.journey("recent files in the first session: the song opened and the project saved are listed, a click opens one", [&] {
        const QString song = writeFile(home.path(), QStringLiteral("first session.mid"),
                                       test::SongComposer()
                                           .section("Intro A", {"C", "G"}, test::Groove::Sparse)
                                           .section("Main A", {"C", "Am", "F", "G7"})
                                           .section("Main B", {"F", "G7", "C", "C"}, test::Groove::Busy)
                                           .section("Ending A", {"C", "G", "C"}, test::Groove::Sparse)
                                           .smf());
        const QString project = home.path() + QStringLiteral("/first session.zqp");
        QFile::remove(project);
        Answer opened;
        answerWith(Qt::Key_Return, opened, [&] {
            if (QMenu* menu = openFileMenu(window))
                Hands::during([&] { clickEntry(menu, window.actionOpenSMF); }, [&] { typeIntoFileDialog(run, song); });
        }, {});
        Hands::waitFor([&] { return s.screen->uiStatus() == 0 && !s.screen->showEditViewProgress(); });
        s.toEditScreen();
        run.expect(transport->filename() == QFileInfo(song).fileName(), QStringLiteral("the window shows %1").arg(transport->filename()));
        Answer saved;
        answerWith(Qt::Key_Return, saved, [&] {
            if (QMenu* menu = openFileMenu(window))
                Hands::during([&] { clickEntry(menu, window.actionSaveXmlZlibProject); }, [&] { typeIntoFileDialog(run, project); });
        }, {});
        run.expect(saved.message == QStringLiteral("Save Project completed."), QStringLiteral("the save said \"%1\"").arg(saved.message));
        run.expect(QFileInfo::exists(project), "no project was written");
        // The user write-protects the project and saves onto it again: the
        // dialog asks before it replaces the file, the save is refused and
        // says why, and the file stays as it was.
        QFile written(project);
        const QByteArray before = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        written.close();
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(project, readOnly);
        Answer refused;
        bool askedToReplace = false;
        answerWith(Qt::Key_Return, refused, [&] {
            if (QMenu* menu = openFileMenu(window))
                Hands::during([&] { clickEntry(menu, window.actionSaveXmlZlibProject); }, [&] {
                    answerReplaceQuestion(askedToReplace);
                    typeIntoFileDialog(run, project);
                });
        }, QStringLiteral("journey_save_read_only_project"));
        run.expect(askedToReplace, "the file dialog did not ask before replacing the project");
        run.expect(refused.message == QStringLiteral("save project file failed! (permission denied)\n") + QFileInfo(project).fileName(),
                   QStringLiteral("the save onto a read-only project said \"%1\"").arg(refused.message));
        QFile kept(project);
        run.expect(kept.open(QIODevice::ReadOnly) && kept.readAll() == before && !before.isEmpty(), "the read-only project was changed");
        run.expect((QFile::permissions(project) & 0x7077) == readOnly, "the read-only project's mode changed");
        kept.close();
        QFile::setPermissions(project, readOnly | QFileDevice::WriteOwner);
        // The submenu by each of the user's ways, the File menu opened afresh
        // for each; it lists the project, then the song.
        run.expect(g_hoveredEmptyRecent, "Recent Files was not looked at before the first song");
        const QStringList want{QFileInfo(project).fileName(), QFileInfo(song).fileName()};
        QMenu* recent = window.menuRecent_Files;
        const auto listed = [&] {
            QStringList shown;
            for (QAction* a : recent->actions())
                if (a->isVisible() && a->isEnabled())
                    shown << a->text();
            return shown.mid(0, 2);
        };
        const auto submenu = [&](const QString& way) {
            QMenu* file = openFileMenu(window);
            run.expect(file != nullptr, way + QStringLiteral(": the File menu did not open"));
            if (!file)
                return false;
            const QPoint at = file->actionGeometry(recent->menuAction()).center();
            if (way == QLatin1String("hover")) {
                QTest::mouseMove(file, at - QPoint(0, file->actionGeometry(recent->menuAction()).height()));
                Hands::settle(100);
                QTest::mouseMove(file, at);
            } else if (way == QLatin1String("click")) {
                QTest::mouseClick(file, Qt::LeftButton, {}, at);
            } else {
                for (int i = 0; i < 20 && file->activeAction() != recent->menuAction(); ++i)
                    QTest::keyClick(file, Qt::Key_Down);
                QTest::keyClick(file, Qt::Key_Right);
            }
            // On the screen, not only shown to Qt: the window system exposed it.
            const bool up = Hands::waitFor([&] { return recent->isVisible() && recent->windowHandle() &&
                                                        recent->windowHandle()->isExposed(); }, 2000);
            run.expect(up, way + QStringLiteral(": no submenu on the screen"));
            run.expect(listed() == want, way + QStringLiteral(": the submenu lists ") + listed().join(QStringLiteral(", ")));
            return up;
        };
        for (const QString& way : {QStringLiteral("hover"), QStringLiteral("click"), QStringLiteral("Right")}) {
            const bool up = submenu(way);
            if (up && way == QLatin1String("Right")) {
                const QImage shot = recent->grab().toImage();
                shot.save(run.out.filePath(QStringLiteral("journey_recent_files.png")));
                // The song's entry opens it again, over the project.
                Answer again;
                answerWith(Qt::Key_Return, again, [&] { clickEntry(recent, recent->actions().at(1)); }, {});
                Hands::waitFor([&] { return s.screen->uiStatus() == 0 && !s.screen->showEditViewProgress(); });
                s.toEditScreen();
                run.expect(window.recentFiles().value(0) == song, "the song did not come to the top");
                run.expect(transport->filename() == QFileInfo(song).fileName(), QStringLiteral("the entry opened %1").arg(transport->filename()));
            }
            closeMenus();
        }
        Hands::settle(300);
    });

    run.journey("after a file dialog: the open's question and the no-output warning take Return and Escape", [&] {
        MidiDeviceWindow* devices = window.midiDeviceWindow();
        devices->onTapOKButton(devices->midiInListCurrentIndex(), -1, devices->audioOutListCurrentIndex());
        Hands::settle(200);
        run.expect(!isMidiOutSelected(), "an output is still chosen: the warning would not come");
        const QString song = writeSong(home.path());
        for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
            const QString keyName = key == Qt::Key_Return ? QStringLiteral("Return") : QStringLiteral("Escape");
            const QString before = transport->filename();
            // The keys sit on the window, not the page, as when the program
            // has just started.
            window.setFocus();
            // File → Open SMF over a song: the dialog, then the question
            // whether to drop the current data.
            Answer question;
            answerWith(key, question, [&] {
                QMenu* menu = openFileMenu(window);
                run.expect(menu != nullptr, "the File menu did not open");
                if (menu)
                    Hands::during([&] { clickEntry(menu, window.actionOpenSMF); }, [&] { typeIntoFileDialog(run, song); });
            }, key == Qt::Key_Return ? QStringLiteral("journey_question_after_file_dialog") : QString());
            run.expect(question.shown, keyName + QStringLiteral(": the open over a song asked nothing"));
            run.expect(question.closed, keyName + QStringLiteral(" did not answer \"") + question.message + QStringLiteral("\""));
            Hands::waitFor([&] { return s.screen->uiStatus() == 0 && !s.screen->showEditViewProgress(); });
            s.toEditScreen();
            Hands::settle(300);
            // Return is yes: the song opened; Escape is no: the song stays.
            const QString now = transport->filename();
            run.expect(key == Qt::Key_Return ? now == QFileInfo(song).fileName() : now == before,
                       QStringLiteral("%1: the window shows %2 (was %3)").arg(keyName, now, before));
            // File → Open SMF again, the dialog cancelled by Escape: no
            // question, and the keys back where they were. Then Space with no
            // output: the warning.
            window.setFocus();
            if (QMenu* menu = openFileMenu(window))
                Hands::during([&] { clickEntry(menu, window.actionOpenSMF); }, [&] { typeIntoFileDialog(run, {}); });
            Hands::settle(300);
            run.expect(transport->filename() == now, keyName + QStringLiteral(": the cancelled dialog opened something"));
            Answer warning;
            answerWith(key, warning, [&] { keyToFocus(Qt::Key_Space); },
                       key == Qt::Key_Return ? QStringLiteral("journey_warning_after_file_dialog") : QString());
            run.expect(warning.shown && warning.message.contains(QLatin1String("has not been set")),
                       keyName + QStringLiteral(": Space gave \"") + warning.message + QStringLiteral("\""));
            run.expect(warning.closed, keyName + QStringLiteral(" did not close the warning"));
            run.expect(!transport->isPlaying(), keyName + QStringLiteral(": the song plays without an output"));
        }
    });
}

const Topic kEmptyMenus(-10, [](Scene& s) {
    if (!s.window.recentFiles().isEmpty())
        return;
    if (QMenu* file = openFileMenu(s.window)) {
        QTest::mouseMove(file, file->actionGeometry(s.window.menuRecent_Files->menuAction()).center());
        Hands::settle(800); // longer than the submenu's delay
        g_hoveredEmptyRecent = true;
    }
    closeMenus();
});
const Topic kBarAndMenu(45, barAndMenuJourneys);

} // namespace
} // namespace tess::journey
