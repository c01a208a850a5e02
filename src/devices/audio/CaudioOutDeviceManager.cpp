/*
 * Presents the factory's audio back-ends as one device list and finds the one that can make a
 * device for a chosen entry, asking the factory for its back-ends anew on every call.
 */
#include "devices/audio/CaudioOutDeviceManager.h"

#include "devices/DeviceFactory.h"
#include "devices/backends/AudioBackend.h"

namespace tess {

bool CaudioOutDeviceManager::enumerateDevices(DududaDezor::AudioOutInfoList& list)
{
    list.clear();
    for (const auto& backend : DeviceFactory::instance()->audioBackends())
        backend->enumerateDevices(list);
    return true;
}

std::shared_ptr<DududaDezor::CaudioOutDeviceIF> CaudioOutDeviceManager::createDevice(
    const std::shared_ptr<DududaDezor::CaudioOutDeviceInfoIF>& info,
    const std::shared_ptr<DududaDezor::CaudioOutCallbackIF>& callback)
{
    if (!info)
        return {};
    // The first back-end that answers a device wins; null passes the info on to the next.
    for (const auto& backend : DeviceFactory::instance()->audioBackends())
        if (auto device = backend->createDevice(info, callback))
            return device;
    return {};
}

} // namespace tess
