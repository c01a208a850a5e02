#pragma once
// The lower family: styles go to the root of the drive named "Flash Memory".
#include "transfer/IDrive.h"

namespace Velbrook::FileTransfer {

class LidwenDrive final : public IDrive {
public:
    bool isTarget(const tess::DriveEntry& drive) const override;
    void setRoot(const std::string& root) override { m_root = root; }
    std::string styleFolder() const override;
    int kind() const override { return kLidwenKind; }

private:
    std::string m_root;
};

} // namespace Velbrook::FileTransfer
