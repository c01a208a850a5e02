#include "app/STYUiLogicExport.h"

#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "model/fileIO.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <QByteArray>
#include <QFile>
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
// the target (a user's "x.sty.new") is ever written or removed. The save
// itself is the engine's: a link, a loop or a write-protected target is
// answered as every other save answers it.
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
    std::string why;
    const std::span<const uint8_t> style(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size()));
    if (fileIO::writeFileReplacing(path, style,
                                   {.tempSuffix = ".part", .whyFailed = &why, .writeBody = writeHook()}) !=
        fileIO::tWriteResult::Ok) {
        core.engine.errorString = fileIO::withReason(kWriteError, why);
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
