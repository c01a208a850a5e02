#pragma once
// What the connected instrument told us on the last connection: its state,
// limits and drives. One process-wide record, refreshed by each connection
// and kept across calls (a send before any connection finds no drive).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tess {

struct DriveEntry {
    std::array<uint8_t, 2> info{}; // bytes 7 and 8 of the drive reply, kept as they came
    std::string name;              // Latin-1
    std::string root;              // "<index>:"
};

struct InstrumentInfo {
    uint8_t state = 0xFF; // 1 = ready for file transfer
    uint8_t driveCount = 0xFF;
    std::array<uint8_t, 8> flags{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t maxPathLength = 0;  // characters, without the terminating zero
    uint32_t maxNameLength = 0;  // characters after the last separator
    uint32_t maxBlockLength = 0; // bytes of one data-block message
    uint32_t maxFileSize = 0;    // bytes
    std::vector<std::string> names; // the instrument's name list; nothing reads it
    std::vector<DriveEntry> drives; // in drive-index order
};

InstrumentInfo& instrumentInfo();
// Back to the state before the first connection (and the start time-out).
void resetTransferStateForTesting();

} // namespace tess
