/*
 * Keeps the selected drive family in one atomic and derives the size limit and the drive object
 * from it; chooseDrive also needs the drive list that connecting fills in.
 */
#include "transfer/DriveKind.h"

#include <atomic>

#include "transfer/EmptyDrive.h"
#include "transfer/HoxleyDrive.h"
#include "transfer/LidwenDrive.h"

namespace tess {

namespace {

using namespace Velbrook::FileTransfer;

// Set on the GUI thread before a transfer, read by the transfer's thread.
std::atomic<int> g_driveKind{kHoxleyKind};

} // namespace

void FileTransfer_SetDriveKind(int kind)
{
    // Unknown values are folded into kEmptyKind, so a reader of the kind sees one of three values.
    g_driveKind.store(kind == kHoxleyKind || kind == kLidwenKind ? kind : kEmptyKind);
}

int fileTransferDriveKind()
{
    return g_driveKind.load();
}

uint32_t fileSizeLimit()
{
    switch (g_driveKind.load()) {
    case kHoxleyKind:
        // 200 x 1024 bytes; the other family gets 50 x 1024.
        return 204800;
    case kLidwenKind:
        return 51200;
    default:
        return 0;
    }
}

std::unique_ptr<IDrive> makeDrive()
{
    switch (g_driveKind.load()) {
    case kHoxleyKind:
        return std::make_unique<HoxleyDrive>();
    case kLidwenKind:
        return std::make_unique<LidwenDrive>();
    default:
        return std::make_unique<EmptyDrive>();
    }
}

std::unique_ptr<IDrive> chooseDrive()
{
    auto drive = makeDrive();
    const std::vector<DriveEntry> drives = instrumentInfo().drives;
    for (const DriveEntry& entry : drives) {
        if (drive->isTarget(entry)) {
            drive->setRoot(entry.root);
            return drive;
        }
    }
    // No reported drive matched, so the drive made above is dropped rather than returned without a
    // root.
    return std::make_unique<EmptyDrive>();
}

} // namespace tess
