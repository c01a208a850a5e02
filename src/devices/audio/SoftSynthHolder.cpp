/*
 * Keeps the one synthesizer port and the audio device that plays it. Loading builds a port from a
 * wave-table image; opening audio then finds a device by name and gives it that port's callback,
 * so a port must be loaded first. The mutex guards the stored pointers, while opening and explicit
 * closing of a device run outside it.
 */
#include "devices/audio/SoftSynthHolder.h"

#include <QFile>
#include <QtGlobal>

#include "devices/DeviceFactory.h"
#include "devices/audio/CmidiOutDevice_SoftSynth.h"
#include "devices/audio/SoftSynthCallBack.h"
#include "devices/audio/iSTGProcessor.h"

namespace tess {

std::shared_ptr<SoftSynthHolder> SoftSynthHolder::get()
{
    static const std::shared_ptr<SoftSynthHolder> holder(new SoftSynthHolder());
    return holder;
}

SoftSynthHolder::~SoftSynthHolder()
{
    clear();
}

bool SoftSynthHolder::loadWaveTable(const std::string& fileName)
{
    const QString path = QStringLiteral(":/voice/") + QString::fromStdString(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("error");
        return false;
    }
    const QByteArray data = file.readAll();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path.toStdString();
    }
    return loadWaveTable(std::vector<uint8_t>(data.begin(), data.end()));
}

bool SoftSynthHolder::loadWaveTable(std::vector<uint8_t> bytes)
{
    // The processor copies the image while loading, so bytes may end with this call.
    auto port = std::make_shared<CmidiOutDevice_SoftSynth>(bytes.data(), bytes.size());
    if (!port->loaded())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A device opened earlier was given the old port's callback; openAudioOut must be called again
    // to hear the new port.
    m_port = std::move(port);
    return true;
}

std::shared_ptr<CmidiOutDevice_SoftSynth> SoftSynthHolder::synthPort() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port;
}

bool SoftSynthHolder::openAudioOut(const std::string& deviceName)
{
    auto port = synthPort();
    if (!port)
        return false;
    auto manager = DeviceFactory::instance()->createAudioOutDeviceManager();
    DududaDezor::AudioOutInfoList list;
    if (!manager || !manager->enumerateDevices(list))
        return false;
    for (const auto& info : list) {
        if (!info || info->name() != deviceName)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_audioOut.reset(); // the old device closes before the new one opens
        }
        auto device = manager->createDevice(info, port->audioCallback());
        if (!device)
            return false;
        const auto processor = port->processor();
        // The callback's capacity starts at the same maxFrames, so a full device block fits its
        // buffers.
        const bool opened = device->open(0, 1, processor->maxFrames(), static_cast<double>(processor->sampleRate()));
        std::lock_guard<std::mutex> lock(m_mutex);
        // Kept even if it did not open; closeAudioOut or the next matching open releases it.
        m_audioOut = std::move(device);
        return opened;
    }
    return false;
}

void SoftSynthHolder::closeAudioOut()
{
    std::shared_ptr<DududaDezor::CaudioOutDeviceIF> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken out under the lock but closed outside it, so a slow close does not hold up threads
        // asking for the port.
        device = std::move(m_audioOut);
    }
    if (device)
        (void)device->close();
}

void SoftSynthHolder::closeSynthPort()
{
    if (auto port = synthPort())
        (void)port->close();
}

void SoftSynthHolder::clear()
{
    closeAudioOut();
    closeSynthPort();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_port.reset();
}

} // namespace tess
