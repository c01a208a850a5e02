#pragma once
// The selected drive family (process-wide, 0 at start) and what follows from
// it: the largest file that may be sent and the drive it goes to.
#include <cstdint>
#include <memory>

#include "transfer/IDrive.h"

namespace tess {

// 0 upper family, 1 lower family, anything else none (2).
void FileTransfer_SetDriveKind(int kind);
int fileTransferDriveKind();
// Bytes: 204800, 51200, or 0 with no family.
uint32_t fileSizeLimit();
std::unique_ptr<Velbrook::FileTransfer::IDrive> makeDrive();
// The first reported drive of the selected family, with its root set; an
// EmptyDrive when there is none. Never null.
std::unique_ptr<Velbrook::FileTransfer::IDrive> chooseDrive();

} // namespace tess
