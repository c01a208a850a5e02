/*
 * Joins the back-ends' input ports into one list and, for a chosen info, asks the back-ends in the
 * same order until one returns a device.
 */
#include "devices/midi/CmidiInDeviceManager.h"

#include "devices/DeviceFactory.h"
#include "devices/backends/MidiBackend.h"

namespace tess {

bool CmidiInDeviceManager::enumerateDevices(DududaDezor::MidiInInfoList& list)
{
    list.clear();
    for (const auto& backend : DeviceFactory::instance()->midiBackends())
        backend->enumerateInputs(list);
    return true;
}

std::shared_ptr<DududaDezor::CmidiInDeviceIF> CmidiInDeviceManager::createDevice(
    const std::shared_ptr<DududaDezor::CmidiInDeviceInfoIF>& info,
    const std::shared_ptr<DududaDezor::CmidiInCallbackIF>& callback)
{
    if (!info)
        return {};
    // An empty pointer means the back-end did not make a device for this info, so the search goes
    // on.
    for (const auto& backend : DeviceFactory::instance()->midiBackends())
        if (auto device = backend->createInput(info, callback))
            return device;
    return {};
}

} // namespace tess
