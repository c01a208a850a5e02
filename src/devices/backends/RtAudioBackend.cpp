/*
 * Lists and plays output devices through RtAudio, with one sound API per back-end object. A
 * description carries the device's raw name, and open searches for that name again in a fresh
 * RtAudio object, because device numbers can differ between probes. open readies the callback and
 * the buffers before it starts the stream; from then until close, RtAudio calls onAudio, which
 * pulls blocks from the callback and interleaves them. Exceptions during open and later stream
 * errors go to DeviceFaults.
 */
#include "devices/backends/RtAudioBackend.h"

#include <RtAudio.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "devices/backends/DeviceFaults.h"

namespace tess {

using namespace DududaDezor;

namespace {

RtAudio::Api toRt(RtAudioBackend::Api api)
{
    switch (api) {
    case RtAudioBackend::Api::Pulse:
        return RtAudio::LINUX_PULSE;
    case RtAudioBackend::Api::Jack:
        return RtAudio::UNIX_JACK;
    case RtAudioBackend::Api::Alsa:
        break;
    }
    return RtAudio::LINUX_ALSA;
}

// Put in front of device names, so a card listed by both ALSA and JACK can be told apart; it also
// serves as displayName.
const char* prefix(RtAudioBackend::Api api)
{
    switch (api) {
    case RtAudioBackend::Api::Pulse:
        return "Pulse";
    case RtAudioBackend::Api::Jack:
        return "JACK";
    case RtAudioBackend::Api::Alsa:
        break;
    }
    return "ALSA";
}

void onStreamError(RtAudioError::Type type, const std::string& text)
{
    // Warnings are dropped, so the fault handler hears only of errors.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING)
        return;
    DeviceFaults::report("audio", text);
}

struct Found {
    // The number at the time of listing; open does not use it and goes by rawName.
    unsigned id = 0;
    std::string rawName;
    unsigned channels = 0;
};

std::vector<Found> listDevices(RtAudioBackend::Api api)
{
    std::vector<Found> out;
    try {
        RtAudio rt(toRt(api));
        // Keeps RtAudio from printing warnings to stderr while it probes.
        rt.showWarnings(false);
        const unsigned n = rt.getDeviceCount();
        for (unsigned i = 0; i < n; ++i) {
            const RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
            // The other fields mean nothing unless probed is set. Devices with fewer than two
            // outputs are left out because open asks for a stereo stream.
            if (info.probed && info.outputChannels >= 2 && !info.name.empty())
                out.push_back(Found{i, info.name, info.outputChannels});
        }
    } catch (const std::exception&) {
        // A failure partway through gives an empty list, not a partial one.
        out.clear();
    }
    return out;
}

class RtAudioInfo final : public CaudioOutDeviceInfoIF {
public:
    RtAudioInfo(const RtAudioBackend* owner, RtAudioBackend::Api api, Found found, int32_t index)
        : m_owner(owner), m_api(api), m_found(std::move(found)), m_index(index) {}
    bool isValid() const override { return true; }
    std::string name() const override { return std::string(prefix(m_api)) + ": " + m_found.rawName; }
    int32_t channelCount() const override { return static_cast<int32_t>(m_found.channels); }
    int32_t preferredBufferFrames() const override { return 1024; }
    int32_t largestBufferFrames() const override { return 65536; }
    int32_t deviceIndex() const override { return m_index; }
    const RtAudioBackend* owner() const { return m_owner; }
    const std::string& rawName() const { return m_found.rawName; }

private:
    const RtAudioBackend* m_owner;
    RtAudioBackend::Api m_api;
    Found m_found;
    int32_t m_index;
};

class RtAudioDevice final : public CaudioOutDeviceIF {
public:
    RtAudioDevice(RtAudioBackend::Api api, std::string rawName, std::weak_ptr<CaudioOutCallbackIF> cb)
        : m_api(api), m_rawName(std::move(rawName)), m_callback(std::move(cb)) {}
    // The stream must end before the members go: they are destroyed in reverse order, so the
    // sample buffers would otherwise be freed while m_rt still ran the audio thread.
    ~RtAudioDevice() override { (void)close(); }

    bool open(int32_t channelA, int32_t channelB, int32_t frames, double sampleRate) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_rt is set only while the device is open, so a second open is refused here.
        if (m_rt || frames <= 0 || frames >= 0x3FFFFFFF || sampleRate <= 0)
            return false;
        try {
            auto rt = std::make_unique<RtAudio>(toRt(m_api));
            rt->showWarnings(false);
            int id = -1;
            const unsigned n = rt->getDeviceCount();
            // Stops at the first match; of two devices with the same name, the first is opened. If
            // the device has vanished since the listing, id stays -1 and the open fails.
            for (unsigned i = 0; i < n && id < 0; ++i) {
                const RtAudio::DeviceInfo info = rt->getDeviceInfo(i);
                if (info.probed && info.name == m_rawName)
                    id = static_cast<int>(i);
            }
            if (id < 0)
                return false;
            RtAudio::StreamParameters params;
            params.deviceId = static_cast<unsigned>(id);
            // The stream is stereo whatever the device offers; channelA and channelB only choose
            // the side of the frame each buffer goes to.
            params.nChannels = 2;
            params.firstChannel = 0;
            unsigned bufferFrames = static_cast<unsigned>(frames);
            m_channelA = channelA;
            m_channelB = channelB;
            // bufferFrames goes in as the wish and comes back as the size granted. A fractional
            // sample rate is cut off, so 44100.5 asks for 44100.
            rt->openStream(&params, nullptr, RTAUDIO_SINT16, static_cast<unsigned>(sampleRate), &bufferFrames,
                           &RtAudioDevice::onAudio, this, nullptr, &onStreamError);
            if (!rt->isStreamOpen())
                return false;
            // The server may choose its own period; the callback learns the
            // size before the stream runs.
            m_frames = static_cast<int32_t>(bufferFrames);
            if (auto cb = m_callback.lock())
                (void)cb->prepare(m_frames);
            // Sized for the largest block onAudio requests, and done before startStream, since a
            // later assign could move the samples away under the audio thread.
            m_left.assign(static_cast<size_t>(m_frames), 0);
            m_right.assign(static_cast<size_t>(m_frames), 0);
            rt->startStream();
            // Kept only once the stream has started. On an earlier exception or return, the local
            // object is destroyed with its stream and m_rt stays empty, so open can be tried
            // again.
            m_rt = std::move(rt);
            return true;
        } catch (const std::exception& e) {
            // m_mutex is still held here, so a fault handler must not open or close this same
            // device directly.
            DeviceFaults::report("audio", e.what());
            return false;
        }
    }

    bool close() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_rt)
            return false;
        try {
            // closeStream stops a running stream itself; RtAudio's JACK
            // stopStream waits on a condition without holding its mutex.
            if (m_rt->isStreamOpen())
                m_rt->closeStream();
        } catch (const std::exception&) {
        }
        // An error from closeStream is swallowed: the object is dropped either way and the device
        // can be opened again.
        m_rt.reset();
        return true;
    }

private:
    // Audio thread: nothing here allocates, locks or prints.
    static int onAudio(void* out, void*, unsigned nFrames, double, RtAudioStreamStatus, void* user)
    {
        auto* self = static_cast<RtAudioDevice*>(user);
        auto* dst = static_cast<int16_t*>(out);
        // Locked once for the whole period, so the callback stays alive across its blocks. If it
        // is gone, n stays 0 and silence is written.
        const auto cb = self->m_callback.lock();
        unsigned done = 0;
        while (done < nFrames) {
            // Keeps render within the buffers when RtAudio asks for more than m_frames: 1200
            // frames with m_frames at 512 are drawn as 512, 512 and 176.
            const unsigned chunk = std::min<unsigned>(nFrames - done, static_cast<unsigned>(self->m_frames));
            int32_t n = 0;
            if (cb)
                n = cb->render(self->m_left.data(), self->m_right.data(), static_cast<int32_t>(chunk));
            if (n < 0)
                n = 0;
            for (unsigned f = 0; f < chunk; ++f) {
                // Samples are interleaved in pairs: with done at 512 and f at 3, the frame starts
                // at dst + 1030.
                int16_t* frame = dst + 2 * (done + f);
                const bool have = static_cast<int32_t>(f) < n;
                // Frames past the count render returned become silence. A channel number other
                // than 0 or 1 is skipped, as it would point outside the stereo frame.
                if (self->m_channelA >= 0 && self->m_channelA < 2)
                    frame[self->m_channelA] = have ? self->m_left[f] : int16_t{0};
                if (self->m_channelB >= 0 && self->m_channelB < 2)
                    frame[self->m_channelB] = have ? self->m_right[f] : int16_t{0};
            }
            done += chunk;
        }
        // Zero tells RtAudio to keep the stream running.
        return 0;
    }

    RtAudioBackend::Api m_api;
    std::string m_rawName;
    std::weak_ptr<CaudioOutCallbackIF> m_callback;
    std::mutex m_mutex; // open and close; never taken by the audio thread
    std::unique_ptr<RtAudio> m_rt;
    // Set before the stream starts, read by the audio thread only after.
    int32_t m_channelA = 0;
    int32_t m_channelB = 1;
    int32_t m_frames = 0;
    std::vector<int16_t> m_left;
    std::vector<int16_t> m_right;
};

bool pulseServerReachable()
{
    // A server named here may be on another machine with no local socket to look for, so a
    // non-empty value counts as reachable without a connection attempt.
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as absent and does not
    // throw.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        if (std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", ec))
            return true;
    // The usual place of the user's socket, tried when XDG_RUNTIME_DIR is unset or has no socket
    // below it.
    const std::string perUser = "/run/user/" + std::to_string(getuid()) + "/pulse/native";
    return std::filesystem::exists(perUser, ec);
}

} // namespace

std::shared_ptr<RtAudioBackend> RtAudioBackend::create(Api api)
{
    return std::shared_ptr<RtAudioBackend>(new RtAudioBackend(api));
}

std::string RtAudioBackend::name() const
{
    switch (m_api) {
    case Api::Pulse:
        return "pulse";
    case Api::Jack:
        return "jack";
    case Api::Alsa:
        break;
    }
    return "alsa";
}

std::string RtAudioBackend::displayName() const
{
    return prefix(m_api);
}

bool RtAudioBackend::available() const
{
    // RtAudio's PulseAudio side always reports one device, server or not.
    if (m_api == Api::Pulse)
        return pulseServerReachable();
    // Each call probes the devices afresh, so the answer can change as they come and go.
    return !listDevices(m_api).empty();
}

void RtAudioBackend::enumerateDevices(AudioOutInfoList& list)
{
    // Tested here as well, since a caller may list devices without asking available first.
    if (m_api == Api::Pulse && !pulseServerReachable())
        return;
    for (auto& found : listDevices(m_api)) {
        // The position in the list being filled, which may already hold other entries; it is not
        // RtAudio's device number.
        const auto index = static_cast<int32_t>(list.size());
        list.push_back(std::make_shared<RtAudioInfo>(this, m_api, std::move(found), index));
    }
}

std::shared_ptr<CaudioOutDeviceIF> RtAudioBackend::createDevice(
    const std::shared_ptr<CaudioOutDeviceInfoIF>& info, const std::shared_ptr<CaudioOutCallbackIF>& callback)
{
    auto* mine = dynamic_cast<RtAudioInfo*>(info.get());
    // The cast alone is not enough: back-ends for different APIs share RtAudioInfo, and a JACK
    // name would otherwise be searched for under ALSA.
    if (!mine || mine->owner() != this)
        return {};
    return std::make_shared<RtAudioDevice>(m_api, mine->rawName(), callback);
}

} // namespace tess
