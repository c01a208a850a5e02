#pragma once
// The drive family a style is written to: which of the instrument's drives
// it is, and the folder a file name is appended to.
#include <string>

#include "transfer/InstrumentInfo.h"

namespace Velbrook::FileTransfer {

// Drive kinds: the upper family, the lower family, none.
inline constexpr int kHoxleyKind = 0;
inline constexpr int kLidwenKind = 1;
inline constexpr int kEmptyKind = 2;

class IDrive {
public:
    virtual ~IDrive() = default;
    virtual bool isTarget(const tess::DriveEntry& drive) const = 0;
    virtual void setRoot(const std::string& root) = 0;
    virtual std::string styleFolder() const = 0;
    virtual int kind() const = 0;
};

} // namespace Velbrook::FileTransfer
