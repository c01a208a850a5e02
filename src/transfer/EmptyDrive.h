#pragma once
// Stands for "no suitable drive": the send refuses it.
#include "transfer/IDrive.h"

namespace Velbrook::FileTransfer {

class EmptyDrive final : public IDrive {
public:
    bool isTarget(const tess::DriveEntry&) const override { return false; }
    void setRoot(const std::string&) override {}
    std::string styleFolder() const override { return {}; }
    int kind() const override { return kEmptyKind; }
};

} // namespace Velbrook::FileTransfer
