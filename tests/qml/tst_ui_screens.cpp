// The real window under Xvfb with loopback devices: grabs the import page,
// the progress page, an open alert, the chord palette window, the device and
// settings sheets, the play page and the edit screen (zoom 0 and 8) with a
// small song, saves them for review by eye and compares them with
// tests/ui/baseline/ (at most 0.5 % of the pixels may differ by more than 8
// in a channel). TESS_UPDATE_BASELINE=1 rewrites the
// baseline instead.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <QQmlContext>
#include <QQmlEngine>
#include <QUndoStack>

#include "PageTestSupport.h"
#include "app/AppPreference.h"
#include "app/MidiDeviceWindow.h"
#include "app/QMLDialog.h"
#include "viewmodels/ChordPaletteWindow.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/backends/NullAudio.h"
#include "engine/VelbrookCore.h"
#include "support/SongComposer.h"
#include "viewmodels/SectionPlayInfo.h"

namespace {

int g_failures = 0;
int g_passes = 0;

double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const bool far = std::abs(qRed(p[col]) - qRed(q[col])) > 8 ||
                             std::abs(qGreen(p[col]) - qGreen(q[col])) > 8 ||
                             std::abs(qBlue(p[col]) - qBlue(q[col])) > 8;
            differing += far ? 1 : 0;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(x.width()) * x.height());
}

void compareWithBaseline(const QImage& shot, const QString& name, const QDir& baseline, const QDir& out)
{
    shot.save(out.filePath(name + QStringLiteral(".png")));
    const QString reference = baseline.filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariable("TESS_UPDATE_BASELINE") == QLatin1String("1")) {
        shot.save(reference);
        std::printf("wrote %s\n", qPrintable(reference));
        ++g_passes;
        return;
    }
    const QImage expected(reference);
    if (expected.isNull()) {
        std::printf("FAIL %s: no baseline at %s\n", qPrintable(name), qPrintable(reference));
        ++g_failures;
        return;
    }
    const double share = differingShare(shot, expected);
    const bool ok = share <= 0.005;
    std::printf("%s %s: %.3f %% of the pixels differ\n", ok ? "ok  " : "FAIL", qPrintable(name), share * 100.0);
    (ok ? g_passes : g_failures) += 1;
}

QImage settle(tess::MainWindow& window)
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
    return window.quickWidget->grabFramebuffer();
}

QObject* find(tess::MainWindow& window, const char* name)
{
    QObject* found = tess::MainWindow::findQmlObject(window.quickWidget->rootObject(), QString::fromLatin1(name));
    if (!found)
        found = window.quickWidget->quickWindow()->contentItem()->findChild<QObject*>(QString::fromLatin1(name));
    if (!found) {
        std::printf("FAIL no %s on the page\n", name);
        ++g_failures;
    }
    return found;
}

// Runs a method of a named page object (a button's clicked, a popup's open).
void call(tess::MainWindow& window, const char* name, const char* method)
{
    if (QObject* o = find(window, name))
        QMetaObject::invokeMethod(o, method);
}

// A modal Widgets box (the About box) grabbed while it is up, then closed.
void grabModalSoon(const QString& name, const QDir& baseline, const QDir& out)
{
    QTimer::singleShot(400, [=] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            std::printf("FAIL no %s box\n", qPrintable(name));
            ++g_failures;
            return;
        }
        compareWithBaseline(box->grab().toImage(), name, baseline, out);
        box->close();
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The folders below are this tool's arguments, not songs for the window.
    const tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Display);
    const QTemporaryDir& home = program.home();
    const QDir baseline(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const QDir out(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath());

    // No hardware: the loopback MIDI ports and the silent audio device.
    auto factory = tess::DeviceFactory::instance();
    factory->setMidiBackends({factory->loopbackMidi()});
    factory->setAudioBackends({factory->nullAudio()});
    factory->loopbackMidi()->addInputPort("USB Keyboard");
    factory->loopbackMidi()->addOutputPort("Tavo A3 MIDI Out");
    factory->nullAudio()->addDevice("Speakers");

    tess::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("FAIL the window was never shown\n");
        return 1;
    }
    window.fitAllWindowToPrimaryDisplay(QRect(0, 0, 1920, 1080));

    compareWithBaseline(settle(window), QStringLiteral("import"), baseline, out);

    window.progressInfo()->setMaxProgress(45);
    window.progressInfo()->setCurProgress(23);
    window.screenArrangement()->setEasyPageNo(2);
    compareWithBaseline(settle(window), QStringLiteral("progress"), baseline, out);

    window.screenArrangement()->setEasyPageNo(1);
    (void)tess::QMLDialog::ShowMessageDialog(
        tess::QMLDialog::kError, "Tessaline",
        "File path is too long.\nSave the file in a higher folder or shorten the file name.", "OK", "OK");
    compareWithBaseline(settle(window), QStringLiteral("alert"), baseline, out);

    // The chord palette's own window with a slash chord picked: Am7/G.
    tess::ChordPaletteWindow* palette = window.chordPaletteWindow();
    QObject* loader = tess::MainWindow::findQmlObject(window.quickWidget->rootObject(),
                                                      QStringLiteral("chordPaletteLoader"));
    auto* paletteView = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
    if (!palette || !paletteView) {
        std::printf("FAIL no chord palette window\n");
        ++g_failures;
    } else {
        palette->keyModel(tess::ChordWhiteKeys)->onClick(QStringLiteral("A"));
        palette->typeModel()->onClick(QStringLiteral("m7"));
        window.slotOnClickedOnBassButton();
        palette->keyModel(tess::BassWhiteKeys)->onClick(QStringLiteral("G"));
        palette->show();
        paletteView->setWidth(436);
        if (!QTest::qWaitForWindowExposed(paletteView)) {
            std::printf("FAIL the chord palette was never shown\n");
            ++g_failures;
        } else {
            (void)settle(window);
            compareWithBaseline(paletteView->grabWindow(), QStringLiteral("chordpalette"), baseline, out);
        }
        palette->hide();
    }

    // The device sheet over the import page, with stored choices.
    if (QObject* alert = tess::MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog")))
        alert->setProperty("visible", false);
    window.midiSetup();
    // The choices as the sheet shows them (settings stay untouched: test-mode
    // settings outlive the run).
    if (tess::MidiDeviceWindow* devices = window.midiDeviceWindow()) {
        devices->setMidiInListCurrentIndex(
            static_cast<int>(devices->midiInDeviceList().indexOf(QStringLiteral("USB Keyboard"))));
        devices->setMidiOutListCurrentIndex(
            static_cast<int>(devices->midiOutDeviceList().indexOf(QStringLiteral("Tavo A3 MIDI Out"))));
        devices->setAudioOutListCurrentIndex(
            static_cast<int>(devices->audioOutDeviceList().indexOf(QStringLiteral("Null: Speakers"))));
    }
    compareWithBaseline(settle(window), QStringLiteral("devices"), baseline, out);
    window.screenArrangement()->closeStyModalView();

    // The settings sheet over the import page, on fixed preferences (the
    // test-mode store is shared, so they are set, not saved).
    tess::AppPreference* preference = window.appPreference();
    preference->setIsMutableStyleFileMaxSize(true);
    preference->setStyleFileMaxSize(128);
    preference->setDisplayMarkerIndex(1);
    preference->setOpenChordPalleteAutomatically(true);
    preference->setUseSectionPartMarker(false);
    preference->setAllowDataToBeSent(false);
    window.screenArrangement()->openStyModalView(2, 0);
    compareWithBaseline(settle(window), QStringLiteral("settings"), baseline, out);
    window.screenArrangement()->closeStyModalView();

    // The instrument check: connecting (the offer comes once a song is open).
    (void)tess::QMLDialog::ShowMIDIDeviceConnectionDialog("", 0);
    compareWithBaseline(settle(window), QStringLiteral("connecting"), baseline, out);
    QObject* connection =
        tess::MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("deviceConnectionDialog"));
    if (connection)
        connection->setProperty("visible", false);

    // The play page with a small song opened: Main A plays, Main B is next.
    {
        const std::vector<uint8_t> song = tess::test::SongComposer()
                                              .section("Intro A", {"C", "G"}, tess::test::Groove::Sparse)
                                              .section("Main A", {"C", "Am", "F", "G"})
                                              .section("Fill In AA", {"G7"}, tess::test::Groove::Fill)
                                              .section("Main B", {"F", "G", "Em", "Am"})
                                              .section("Ending A", {"C"}, tess::test::Groove::Sparse)
                                              .smf();
        QFile file(home.filePath(QStringLiteral("small song.mid")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size())) !=
                static_cast<qint64>(song.size())) {
            std::printf("FAIL the song could not be written\n");
            ++g_failures;
        }
        file.close();
        // Any question while opening is answered at once and reported.
        tess::QMLDialog::setAnswerHook([](const tess::QMLDialog::Request& r) {
            std::printf("asked while opening: %s\n", qPrintable(r.message));
            std::fflush(stdout);
            return r.buttons.isEmpty() ? QString() : r.buttons.constLast();
        });
        if (!window.processOpenFiles(0, {QUrl::fromLocalFile(file.fileName())})) {
            std::printf("FAIL the song did not open\n");
            ++g_failures;
        }
        tess::SectionPlayInfo* play = window.sectionPlayInfo();
        play->setIsPlaying(true);
        play->setPlaySectionNo(0);
        play->setNextSectionNo(1);
        tess::QMLDialog::setAnswerHook({});
        // The offer to switch families over the song it would convert; the
        // grab waits for the sheet, and a grab without it fails.
        QTimer::singleShot(0, &window, [&] {
            const bool shown = QTest::qWaitFor([&] { return connection && connection->property("visible").toBool(); });
            if (!shown) {
                std::printf("FAIL modeoffer: the sheet never showed\n");
                ++g_failures;
            } else {
                compareWithBaseline(settle(window), QStringLiteral("modeoffer"), baseline, out);
            }
            if (connection)
                QMetaObject::invokeMethod(connection, "press", Q_ARG(QVariant, 1));
        });
        if (tess::QMLDialog::ShowMIDIDeviceConnectionDialog("Tavo A3", 2) != 1) {
            std::printf("FAIL the mode offer did not keep the mode\n");
            ++g_failures;
        }
        play->setStyleOpacity(1.0);
        compareWithBaseline(settle(window), QStringLiteral("play"), baseline, out);
        window.screenArrangement()->setVariMode(0);
        compareWithBaseline(settle(window), QStringLiteral("play_2main"), baseline, out);
        window.screenArrangement()->setVariMode(1);
        play->setIsPlaying(false);
        play->setPlaySectionNo(-1);
        play->setNextSectionNo(-1);

        // The side drawer over its scrim, and the Save Style sheet.
        if (QObject* menu = find(window, "sideMenu")) {
            menu->setProperty("opened", true);
            compareWithBaseline(settle(window), QStringLiteral("sidemenu"), baseline, out);
            menu->setProperty("opened", false);
        }
        window.screenArrangement()->openStyModalView(3, 0);
        compareWithBaseline(settle(window), QStringLiteral("export"), baseline, out);
        window.screenArrangement()->closeStyModalView();

        // The edit screen over the same song, at the widest zoom and at the
        // level where one bar fills the view, set through the zoom control.
        const QSize easySize = window.size();
        window.screenArrangement()->setFtMode(1);
        window.resize(1280, 742); // as a user would drag it: whatever width earlier runs stored
        for (int level : {0, 8}) {
            (void)settle(window);
            QObject* zoom =
                tess::MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("zoomControl"));
            if (!zoom || !QMetaObject::invokeMethod(zoom, "apply", Q_ARG(QVariant, level))) {
                std::printf("FAIL no zoom control on the edit screen\n");
                ++g_failures;
                break;
            }
            compareWithBaseline(settle(window), QStringLiteral("edit_zoom%1").arg(level), baseline, out);
        }
        // The whole window with its menu bar, then the edit page's popups.
        (void)settle(window);
        compareWithBaseline(window.grab().toImage(), QStringLiteral("window_edit"), baseline, out);
        call(window, "keyButton", "clicked");
        compareWithBaseline(settle(window), QStringLiteral("edit_keypopup"), baseline, out);
        call(window, "keyPopup", "close");
        call(window, "meterButton", "clicked");
        compareWithBaseline(settle(window), QStringLiteral("beateditor"), baseline, out);
        if (QObject* chooser = find(window, "sectionChooser"))
            QMetaObject::invokeMethod(chooser->property("popup").value<QObject*>(), "open");
        compareWithBaseline(settle(window), QStringLiteral("beateditor_list"), baseline, out);
        call(window, "styleBeatEditor", "close");
        call(window, "reanalyzeSettingButton", "clicked");
        compareWithBaseline(settle(window), QStringLiteral("reanalyze"), baseline, out);
        call(window, "reanalyzePopup", "close");

        // Three labels in one stack at the widest zoom (Fill In AA stretched
        // over Main A and B), then the hover that spreads them out.
        if (QObject* zoom = find(window, "zoomControl"))
            QMetaObject::invokeMethod(zoom, "apply", Q_ARG(QVariant, 0));
        QObject* editor = window.quickWidget->engine()
                              ->rootContext()
                              ->contextProperty(QStringLiteral("sectionEditor"))
                              .value<QObject*>();
        QObject* labels = window.quickWidget->engine()
                              ->rootContext()
                              ->contextProperty(QStringLiteral("sectionLabelViewModel"))
                              .value<QObject*>();
        uint32_t begin = 0, end = 0;
        const int undoSteps = window.undoStack()->index();
        if (editor && labels && tess::VelbrookCore::instance().getSectionRange(1, begin, end)) {
            QMetaObject::invokeMethod(editor, "beginEdit", Q_ARG(int, 1), Q_ARG(int, 4));
            QMetaObject::invokeMethod(editor, "updateSectionArea", Q_ARG(int, 4), Q_ARG(int, static_cast<int>(begin)),
                                      Q_ARG(int, static_cast<int>(end)));
            compareWithBaseline(settle(window), QStringLiteral("edit_stack"), baseline, out);
            bool opened = false;
            for (int kind : {0, 1, 4})
                if (!opened)
                    QMetaObject::invokeMethod(labels, "openHover", Q_RETURN_ARG(bool, opened), Q_ARG(int, kind));
            compareWithBaseline(settle(window), QStringLiteral("edit_hover"), baseline, out);
            QMetaObject::invokeMethod(labels, "closeHover");
            while (window.undoStack()->index() > undoSteps)
                window.undoStack()->undo();
        } else {
            std::printf("FAIL no section editor for the stack\n");
            ++g_failures;
        }
        window.screenArrangement()->setVariMode(0);
        compareWithBaseline(settle(window), QStringLiteral("edit_2main"), baseline, out);
        window.screenArrangement()->setVariMode(1);

        // The detail-edit window beside the main one.
        window.slotOpenDetailEditWindow();
        QObject* detailLoader = find(window, "detailEditLoader");
        auto* detail = detailLoader ? qobject_cast<QQuickWindow*>(detailLoader->property("item").value<QObject*>())
                                    : nullptr;
        if (detail && QTest::qWaitForWindowExposed(detail)) {
            detail->setWidth(1180);
            (void)settle(window);
            compareWithBaseline(detail->grabWindow(), QStringLiteral("detailedit"), baseline, out);
            detail->hide();
        } else {
            std::printf("FAIL the detail-edit window was never shown\n");
            ++g_failures;
        }
        grabModalSoon(QStringLiteral("about"), baseline, out);
        window.about();

        // The smallest edit window, then the size it had (the test-mode
        // settings keep the width for the next run).
        const QSize editSize = window.size();
        window.resize(window.minimumSize());
        compareWithBaseline(settle(window), QStringLiteral("edit_small"), baseline, out);
        window.resize(editSize);
        // Back on the easy screen at its own width: the edit screen's limits
        // must not have been taken for the user's width.
        window.screenArrangement()->setFtMode(0);
        (void)settle(window);
        if (window.size() != easySize) {
            std::printf("FAIL the easy screen came back at %dx%d, not %dx%d\n", window.width(), window.height(),
                        easySize.width(), easySize.height());
            ++g_failures;
        }
        window.resize(window.minimumSize());
        compareWithBaseline(settle(window), QStringLiteral("play_small"), baseline, out);
        window.resize(easySize);
        (void)settle(window);
    }

    std::printf("%d passed, %d failed\n", g_passes, g_failures);
    return g_failures == 0 ? 0 : 1;
}
