/*
 * Gives each window test a clean start and stands in for the person at the two places where the
 * window would wait for one. A test makes its MainWindow after SetUp, calls scriptChooser on it,
 * fills the queues and then calls the window. Questions take their reply from answers and leave a
 * line in messages; file dialogs take a path from paths and leave a record in chosen. The dialog
 * hook, the song and the mode outlive a single test, so TearDown resets them.
 */
#pragma once
// What the export area's window tests share: fresh settings, a scripted
// dialog bridge that records every message, a scripted file chooser that
// records what each dialog asked, composed songs opened through the window's
// open road, and the usage events sent.
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"
#include "ui/shell/ShellTestSupport.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace tess::test {

class ExportFixture : public ::testing::Test {
protected:
    struct Chosen {
        QString title;
        QString folder;
        QString filter;
    };

    void SetUp() override
    {
        freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::clearRecordedRequests();
        // The kind number and the text are joined, so a test compares one string such as "2:Save
        // Project completed.".
        QMLDialog::setAnswerHook([this](const QMLDialog::Request& r) {
            messages << QStringLiteral("%1:%2").arg(r.kind).arg(r.message);
            // With nothing scripted the last button is the reply, or an empty string for a dialog
            // without buttons, so an unexpected question never blocks a test.
            if (answers.empty())
                return r.buttons.isEmpty() ? QString() : r.buttons.last();
            const QString a = answers.front();
            answers.pop_front();
            return a;
        });
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley); // the start-up mode
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer and must be gone before the fixture is destroyed.
        QMLDialog::setAnswerHook({});
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley); // the start-up mode
    }

    // Every dialog of the window goes to the script: the next path, or ""
    // (cancelled) when the script is empty.
    void scriptChooser(MainWindow& w)
    {
        w.setFileChooser([this](const QString& title, const QString& start, const QString& filter) {
            chosen.push_back({title, start, filter});
            if (paths.empty())
                return QString();
            const QString p = paths.front();
            paths.pop_front();
            return p;
        });
    }
    QString path(const std::string& name) const { return QString::fromStdU16String(folder.file(name)); }
    QString write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return p;
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static std::vector<uint8_t> song()
    {
        return SongComposer()
            .section("Intro A", {"C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Fill In AA", {"G7"}, Groove::Fill)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .section("Ending A", {"C"}, Groove::Sparse)
            .smf();
    }
    void open(MainWindow& w, const QString& songPath)
    {
        // Placed in front so that it is the first reply taken. Both lists are emptied afterwards,
        // so a test must queue its own answers after open, not before.
        answers.push_front(QStringLiteral("YES")); // when a song is loaded already
        ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(songPath)}));
        answers.clear();
        messages.clear();
    }
    static int events(const std::string& name)
    {
        int n = 0;
        for (const UsageEvent& e : recordedUsageEvents())
            n += e.name == name ? 1 : 0;
        return n;
    }
    // Runs through the whole list so that the latest match wins; null when no event has the name.
    // The pointer leads into the recorded list, so use it before more events are recorded or
    // cleared.
    static const UsageEvent* lastEvent(const std::string& name)
    {
        const UsageEvent* found = nullptr;
        for (const UsageEvent& e : recordedUsageEvents())
            if (e.name == name)
                found = &e;
        return found;
    }
    static QString setting(const QString& key)
    {
        QString value;
        (void)OrvathSettings().getString(key, &value); // missing: empty
        return value;
    }

    TempFolder folder{"export"};
    std::deque<QString> answers;
    QStringList messages;
    std::deque<QString> paths;
    std::vector<Chosen> chosen;
};

} // namespace tess::test
