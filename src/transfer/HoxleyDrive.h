#pragma once
// The upper family: styles go to the STYLE folder of the drive named "USER".
#include "transfer/IDrive.h"

namespace Velbrook::FileTransfer {

class HoxleyDrive final : public IDrive {
public:
    bool isTarget(const tess::DriveEntry& drive) const override;
    void setRoot(const std::string& root) override { m_root = root; }
    std::string styleFolder() const override;
    int kind() const override { return kHoxleyKind; }

private:
    std::string m_root;
};

} // namespace Velbrook::FileTransfer
