// The four transfer dialogs load without a warning over their models, show
// and hide with visible_, and answer Return and Escape as the page needs.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

#include "app/transfer/ProgressBarDialogModel.h"
#include "editing/DialogModel.h"

namespace tess::test {
namespace {

struct Loaded {
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QObject> item;
    QStringList warnings;
};

std::unique_ptr<Loaded> load(const QString& file, DialogModel* model)
{
    auto loaded = std::make_unique<Loaded>();
    QObject::connect(loaded->engine.get(), &QQmlEngine::warnings, [l = loaded.get()](const QList<QQmlError>& list) {
        for (const QQmlError& e : list)
            l->warnings << e.toString();
    });
    QQmlComponent component(loaded->engine.get(), QUrl("qrc:/qml/FileTransferWindow/" + file + ".qml"));
    loaded->item.reset(component.createWithInitialProperties({{"model", QVariant::fromValue<QObject*>(model)}}));
    for (const QQmlError& e : component.errors())
        loaded->warnings << e.toString();
    return loaded;
}

TEST(FileTransferDialogs, KeysTable)
{
    struct Case {
        const char* file;
        int progress; // for the progress dialog
        const char* key;
        bool hidden;
        const char* signal; // emitted by the dialog, or ""
        bool cancels = false; // asks the window to cancel the transfer
    };
    const Case cases[] = {
        {"GeneralErrorDialog", 0, "returnPressed", true, ""},
        {"GeneralErrorDialog", 0, "escapePressed", true, ""},
        {"MidiPortErrorDialog", 0, "returnPressed", true, "openMidiSettings()"},
        {"MidiPortErrorDialog", 0, "escapePressed", true, ""},
        {"ProgressNotifyDialog", 1, "returnPressed", false, ""},
        {"ProgressNotifyDialog", 2, "escapePressed", false, "", true},
        {"ProgressNotifyDialog", 3, "returnPressed", true, ""},
        {"ProgressNotifyDialog", 3, "escapePressed", true, ""},
        {"SameFileNotifyDialog", 0, "returnPressed", true, "overwrite(QString)"},
        {"SameFileNotifyDialog", 0, "escapePressed", true, "keep()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.key);
        ProgressBarDialogModel model;
        model.setProgress(c.progress);
        model.setMessage("send error");
        auto loaded = load(c.file, &model);
        ASSERT_TRUE(loaded->item) << loaded->warnings.join('\n').toStdString();
        QObject* item = loaded->item.get();
        item->setProperty("fileName", "MyStyle");
        EXPECT_FALSE(item->property("visible").toBool());
        model.setVisible(true);
        EXPECT_TRUE(item->property("visible").toBool());
        QSignalSpy cancels(&model, &ProgressBarDialogModel::cancelRequested);
        std::unique_ptr<QSignalSpy> spy;
        if (*c.signal)
            spy = std::make_unique<QSignalSpy>(item, QByteArray("2") + c.signal);
        ASSERT_TRUE(QMetaObject::invokeMethod(item, c.key));
        EXPECT_EQ(model.visible(), !c.hidden);
        EXPECT_EQ(cancels.count(), c.cancels ? 1 : 0);
        EXPECT_EQ(item->property("visible").toBool(), !c.hidden);
        if (spy) {
            ASSERT_EQ(spy->count(), 1);
            if (std::string(c.signal) == "overwrite(QString)") {
                EXPECT_EQ(spy->at(0).at(0).toString(), "MyStyle.sty");
            }
        }
        EXPECT_TRUE(loaded->warnings.isEmpty()) << loaded->warnings.join('\n').toStdString();
    }
}

// Cancel while the transfer runs, OK once it finished; Cancel leaves the
// dialog to the window, which hides it as the transfer ends.
TEST(FileTransferDialogs, ProgressOffersCancelUntilItFinishes)
{
    for (const int progress : {0, 1, 2, 3}) {
        SCOPED_TRACE(progress);
        ProgressBarDialogModel model;
        model.setProgress(progress);
        auto loaded = load("ProgressNotifyDialog", &model);
        ASSERT_TRUE(loaded->item) << loaded->warnings.join('\n').toStdString();
        model.setVisible(true);
        QObject* cancel = loaded->item->findChild<QObject*>("fileTransferCancel");
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->property("visible").toBool(), progress < 3);
        EXPECT_EQ(cancel->property("text").toString(), "Cancel");
        if (progress < 3) {
            QSignalSpy cancels(&model, &ProgressBarDialogModel::cancelRequested);
            ASSERT_TRUE(QMetaObject::invokeMethod(cancel, "clicked"));
            EXPECT_EQ(cancels.count(), 1);
            EXPECT_TRUE(model.visible());
        }
        EXPECT_TRUE(loaded->warnings.isEmpty()) << loaded->warnings.join('\n').toStdString();
    }
}

// While the instrument's folder is listed the dialog counts its entries
// and says whether the instrument still answers; before the listing, after
// it and once finished it says nothing of it.
TEST(FileTransferDialogs, ProgressCountsTheListedEntries)
{
    const struct {
        int progress;
        int listed;
        const char* text; // "" hidden
    } cases[] = {
        {2, -1, ""},
        {2, 0, "Style folder entries read: 0\nThe instrument is answering."},
        {2, 4096, "Style folder entries read: 4096\nThe instrument is answering."},
        {3, 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.progress) + " " + std::to_string(c.listed));
        ProgressBarDialogModel model;
        model.setProgress(c.progress);
        model.setListed(c.listed);
        auto loaded = load("ProgressNotifyDialog", &model);
        ASSERT_TRUE(loaded->item) << loaded->warnings.join('\n').toStdString();
        model.setVisible(true);
        QObject* line = loaded->item->findChild<QObject*>("fileTransferListed");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->property("visible").toBool(), *c.text != 0);
        if (*c.text) {
            EXPECT_EQ(line->property("text").toString(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(loaded->item->property("cardHeight").toInt(), *c.text ? 192 : 152);
        EXPECT_TRUE(loaded->warnings.isEmpty()) << loaded->warnings.join('\n').toStdString();
    }
}

// An instrument that stops answering mid-listing: after a few seconds the
// dialog says how long it has been silent and that Cancel stops the
// transfer; its next answer makes it answering again.
TEST(FileTransferDialogs, ProgressSaysHowLongTheInstrumentIsSilent)
{
    ProgressBarDialogModel model;
    model.setProgress(2);
    model.setListed(5);
    auto loaded = load("ProgressNotifyDialog", &model);
    ASSERT_TRUE(loaded->item) << loaded->warnings.join('\n').toStdString();
    model.setVisible(true);
    QObject* line = loaded->item->findChild<QObject*>("fileTransferListed");
    ASSERT_TRUE(line);
    const auto text = [line] { return line->property("text").toString(); };
    EXPECT_TRUE(text().endsWith("The instrument is answering.")) << text().toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!text().contains("No answer for") && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(clock.elapsed(), 2000); // not before the instrument has been silent a while
    EXPECT_TRUE(text().endsWith(" s. Cancel stops the transfer.")) << text().toStdString();
    model.setListed(6);
    EXPECT_EQ(text(), QString::fromUtf8("Style folder entries read: 6\nThe instrument is answering."));
    EXPECT_TRUE(loaded->warnings.isEmpty()) << loaded->warnings.join('\n').toStdString();
}

} // namespace
} // namespace tess::test
