/*
 * Matches one exact drive name; root 0: becomes 0:\, ready for a file name.
 */
#include "transfer/LidwenDrive.h"

namespace Velbrook::FileTransfer {

bool LidwenDrive::isTarget(const tess::DriveEntry& drive) const
{
    return drive.name == "Flash Memory";
}

std::string LidwenDrive::styleFolder() const
{
    return m_root + "\\";
}

} // namespace Velbrook::FileTransfer
