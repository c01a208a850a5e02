// The settings file grown past what the program ever writes while the
// window runs: the next read of the settings (here the settings sheet's
// Cancel) sets it aside, and the page tells the user where, once.
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWidget>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// Saves one known key through OrvathSettings, pads the file on disk to over a megabyte, then has
// the settings sheet's Cancel make the running window read it. From there it follows the result in
// three places: the alert's message, the ".oversized" file and the small file left at the old
// path. The bytes written are kept in memory, so the set-aside file can be compared in full. A
// file that can't be opened reads as empty here, which fails that comparison.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const Topic kSettingsNotice(96, [](Scene& s) {
    Run& run = s.run;
    run.journey("settings notice: a file grown past the cap is set aside, the page says where once, OK closes it", [&] {
        const QString path = OrvathSettings::filePath();
        // canonicalFilePath resolves symbolic links and gives an empty string for a file that does
        // not exist, so the settings file must already be there.
        const QString aside = QFileInfo(path).canonicalFilePath() + QStringLiteral(".oversized");
        if (QFileInfo::exists(aside))
            return run.expect(false, "a set-aside file before the journey");
        (void)OrvathSettings().setString(QStringLiteral("file_path"), QStringLiteral("/journey/songs"));
        // Read after setString so that the big file holds file_path too; the last checks look for
        // that key in what is kept.
        QByteArray bytes = bytesOf(path) + "\n[Plugins]\n";
        // Each line is 21 bytes, for example plugin000007\on=true and its newline, so 60000 of
        // them add 1,260,000 bytes.
        for (int i = 0; i < 60000; ++i)
            bytes += "plugin" + QByteArray::number(i).rightJustified(6, '0') + "\\on=true\n";
        {
            // The inner block closes the file, which flushes it, before the window is made to read
            // it.
            QFile f(path);
            run.expect(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), "the settings file not written");
        }

        // ☰ → Settings, then Cancel, which reads the store back.
        if (QQuickItem* menu = run.need(QStringLiteral("sideMenuButton")))
            run.hands.click(menu);
        QQuickItem* entry = run.need(QStringLiteral("settingsEntry"));
        if (!entry)
            return;
        run.hands.click(entry);
        QQuickItem* sheet = run.need(QStringLiteral("settingsSheet"));
        if (!sheet || !Hands::waitFor([&] { return sheet->property("open").toBool(); }))
            return run.expect(false, "the settings sheet did not open");
        Hands::settle(300);
        QQuickItem* cancel = run.hands.named(QStringLiteral("cancelButton"), sheet);
        if (!cancel)
            return run.expect(false, "no Cancel on the settings sheet");
        run.hands.click(cancel);

        QObject* alert = run.alert();
        run.expect(alert && Hands::waitFor([&] { return alert->property("visible").toBool(); }),
                   "no notice that the settings were set aside");
        // A failed expect does not leave the journey, so a missing alert has to be caught here
        // before its message is read.
        if (!alert || !alert->property("visible").toBool())
            return;
        const QString message = alert->property("message").toString();
        run.expect(message.contains(QStringLiteral("set aside")) && message.contains(aside),
                   "the notice does not say where: " + message);
        Hands::settle(300);
        run.grab(QStringLiteral("settings_set_aside_notice"));
        run.hands.key(Qt::Key_Return);
        run.expect(Hands::waitFor([&] { return !alert->property("visible").toBool(); }), "OK left the notice up");

        run.expect(bytesOf(aside) == bytes, "the set-aside file is not the whole file");
        // With the padding still in place the size would be over 1,260,000, far above this limit.
        run.expect(QFileInfo(path).size() < 4096, "the file left in place is not the program's keys alone");
        QString folder;
        (void)OrvathSettings().getString(QStringLiteral("file_path"), &folder);
        run.expect(folder == QStringLiteral("/journey/songs"), "the kept settings lost file_path: " + folder);
        // Once: later reads and ticks bring no second notice.
        (void)OrvathSettings().contains(QStringLiteral("model_mode"));
        Hands::settle(600);
        run.expect(!alert->property("visible").toBool(), "the notice came back");
        run.expect(s.screen->ftMode() == 1, "the edit screen is no longer up");
    });
});

} // namespace
} // namespace tess::journey
