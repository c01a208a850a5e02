#include "viewmodels/ProgressInfo.h"

#include <QVariant>

#include <algorithm>
#include <limits>

namespace tess {

void ProgressInfo::report(int step, int total, int fileIndex, int fileCount)
{
    const auto clampInt = [](qint64 v) {
        return static_cast<int>(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max()));
    };
    // Through the property system, as the page binds the names.
    setProperty("curProgress", clampInt(qint64{step} + qint64{total} * fileIndex));
    setProperty("maxProgress", clampInt(qint64{total} * fileCount));
}

} // namespace tess
