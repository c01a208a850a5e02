#include "app/STYUiLogicExport.h"

#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

namespace tess {

namespace {

constexpr char kWriteError[] = "write SMF error!";

StyleWriteHook& writeHook()
{
    static StyleWriteHook hook;
    return hook;
}

// The style is built into a scratch folder of its own, read back through the
// style player's loader, and only then saved over the target: a style that
// would not load never takes the place of a good file, and no file beside
// the target (a user's "x.sty.new") is ever written or removed.
template <typename Write>
uint32_t exportVerified(VelbrookCore& core, const std::u16string& path, Write write)
{
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        core.engine.errorString = kWriteError;
        return fail(7).code;
    }
    const QString built = scratch.filePath(QStringLiteral("style.sty"));
    if (const uint32_t written = write(built.toStdU16String()); written != 0)
        return written;
    QFile in(built);
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const int32_t loaded = acmpWrapper().checkStyle(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                    static_cast<uint32_t>(bytes.size()));
    if (bytes.isEmpty() || loaded != 0) {
        core.engine.errorString = "The style was not saved: the style player does not load it (error " +
                                  std::to_string(bytes.isEmpty() ? -2 : loaded) + ").";
        return fail(6).code;
    }
    QSaveFile out(QString::fromStdU16String(path));
    const auto writeAll = [&out, &bytes] { return writeHook() ? writeHook()(out, bytes) : out.write(bytes); };
    if (!out.open(QIODevice::WriteOnly) || writeAll() != bytes.size() || !out.commit()) {
        core.engine.errorString = kWriteError;
        return fail(7).code;
    }
    return 0;
}

} // namespace

void STYUiLogic_setWriteHookForTesting(StyleWriteHook hook)
{
    writeHook() = std::move(hook);
}

uint32_t STYUiLogic_ExportSty(VelbrookCore& core, const std::u16string& path)
{
    return exportVerified(core, path, [&core](const std::u16string& to) { return core.exportStyle(to).code; });
}

int32_t STYUiLogic_TwoMainStyleLimitBytes()
{
    return ModelModeList::instance().styleSizeLimitKB(ModelModeList::kLidwen) * 1024;
}

uint32_t STYUiLogic_ExportStyAs(VelbrookCore& core, const std::u16string& path, const std::vector<tVariPair>& pairs)
{
    return exportVerified(core, path, [&core, &pairs](const std::u16string& to) {
        return core.exportStyleAs(to, pairs, STYUiLogic_TwoMainStyleLimitBytes()).code;
    });
}

bool STYUiLogic_PairsHaveFillRhythmConflict(VelbrookCore& core, const std::vector<tVariPair>& pairs)
{
    CFabricateSec chosen = core.getAnadInfo()->fabriSec;
    applyVariConvertInfo(pairs, chosen);
    return chosen.hasFillRhythmConflict();
}

} // namespace tess
