/*
 * Matches a drive by exact name and ends the folder with a backslash for sendFile.
 */
#include "transfer/HoxleyDrive.h"

namespace Velbrook::FileTransfer {

bool HoxleyDrive::isTarget(const tess::DriveEntry& drive) const
{
    return drive.name == "USER"; // letter case counts
}

std::string HoxleyDrive::styleFolder() const
{
    return m_root + "\\STYLE\\";
}

} // namespace Velbrook::FileTransfer
