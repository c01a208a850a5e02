/*
 * Lists the back-ends' output ports with the synthesizer's added, and turns a chosen info back
 * into a device, either from the synthesizer holder or from the first back-end that returns one.
 */
#include "devices/midi/CmidiOutDeviceManager.h"

#include "devices/DeviceFactory.h"
#include "devices/audio/CmidiOutDeviceInfo_SoftSynth.h"
#include "devices/audio/CmidiOutDevice_SoftSynth.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/backends/MidiBackend.h"

namespace tess {

bool CmidiOutDeviceManager::enumerateDevices(DududaDezor::MidiOutInfoList& list)
{
    list.clear();
    for (const auto& backend : DeviceFactory::instance()->midiBackends())
        backend->enumerateOutputs(list);
    list.push_back(std::make_shared<CmidiOutDeviceInfo_SoftSynth>());
    return true;
}

std::shared_ptr<DududaDezor::CmidiOutDeviceIF> CmidiOutDeviceManager::createDevice(
    const std::shared_ptr<DududaDezor::CmidiOutDeviceInfoIF>& info)
{
    if (!info)
        return {};
    // Tested first because this port belongs to no back-end. The result is the holder's existing
    // port, not a new device per call.
    if (info->isSoftSynth())
        return SoftSynthHolder::get()->synthPort();
    for (const auto& backend : DeviceFactory::instance()->midiBackends())
        if (auto device = backend->createOutput(info))
            return device;
    return {};
}

} // namespace tess
