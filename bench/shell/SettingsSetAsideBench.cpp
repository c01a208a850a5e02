// A settings file far larger than the program writes: the window's start with
// one of 200,000 keys beside a clean start, and the set-aside alone of files
// up to the 64 MiB the program reads of one.
// A fresh program's allocator maps every block over 128 KiB afresh; here
// the benchmark's own large blocks have raised that bound by the time these
// run, which hides a cost per line of that kind. To see what a real start
// pays, run with GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072.
#include <QDir>
#include <QFile>
#include <QQuickWidget>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"

namespace {

// The settings of the benchmark's own data folder (the process's temporary
// one): the test-mode file is shared with whatever else runs.
class OwnSettings {
public:
    OwnSettings() { QStandardPaths::setTestModeEnabled(false); }
    ~OwnSettings()
    {
        QDir(tess::OrvathSettings::dataFolder()).removeRecursively();
        QStandardPaths::setTestModeEnabled(true);
    }
};

// A file with the program's keys written as the program writes them, and
// `unknownLines` foreign ones before its lists, some 22 bytes each, in the
// top level or in another program's section.
QByteArray settingsFile(qint64 unknownLines, bool foreignSection = false)
{
    QByteArray bytes = "[General]\nmodel_mode=Lidwen\nfile_path=/home/user/songs\n";
    if (foreignSection)
        bytes += "[Plugins]\n";
    bytes.reserve(static_cast<qsizetype>(unknownLines * 23 + 4096));
    for (qint64 i = 0; i < unknownLines; ++i)
        bytes += "unknownKey" + QByteArray::number(i).rightJustified(7, '0') + "=value\n";
    bytes += "\n[inputPortArray]\n1\\value=Loopback In\n2\\value=\nsize=2\n"
             "\n[recent_filepath_array]\n1\\value=/home/user/a.mid\n2\\value=/home/user/b.mid\nsize=2\n";
    return bytes;
}

void writeSettings(const QByteArray& bytes)
{
    QDir(tess::OrvathSettings::dataFolder()).removeRecursively();
    QDir().mkpath(tess::OrvathSettings::dataFolder());
    QFile file(tess::OrvathSettings::filePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Construction to the first drawn frame, the settings file written afresh
// before each start (arg 0: an empty file).
void BM_StartToFirstFrame_SettingsKeys(benchmark::State& state)
{
    OwnSettings own;
    const QByteArray bytes = state.range(0) > 0 ? settingsFile(state.range(0)) : QByteArray("[General]\n");
    {
        writeSettings("[General]\n"); // the first start also compiles the pages
        tess::MainWindow window;
        window.show();
        (void)window.quickWidget->grabFramebuffer();
    }
    for (auto _ : state) {
        state.PauseTiming();
        writeSettings(bytes);
        state.ResumeTiming();
        tess::MainWindow window;
        window.show();
        const QImage first = window.quickWidget->grabFramebuffer();
        benchmark::DoNotOptimize(first.constBits());
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartToFirstFrame_SettingsKeys)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first access to a file over the size cap: it is set aside and the
// program's keys kept, read to the file's end (args: foreign lines, and 1
// where they stand in a section of their own; 3,000,000 make 69 MB).
// "recent" counts the entries of the list kept from past them.
void BM_SettingsSetAside(benchmark::State& state)
{
    OwnSettings own;
    const QByteArray bytes = settingsFile(state.range(0), state.range(1) != 0);
    qsizetype kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeSettings(bytes);
        state.ResumeTiming();
        tess::OrvathSettings settings;
        QStringList recent;
        benchmark::DoNotOptimize(settings.getStringArray(QStringLiteral("recent_filepath_array"), &recent));
        kept = recent.size();
    }
    (void)tess::OrvathSettings::takeSetAsideFile();
    state.counters["recent"] = static_cast<double>(kept);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_SettingsSetAside)
    ->Args({200000, 0})
    ->Args({3000000, 0})
    ->Args({3000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
