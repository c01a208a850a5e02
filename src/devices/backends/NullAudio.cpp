/*
 * Plays into memory through named slots that a caller pumps on its own thread. Opening a device
 * claims its slot and sizes the buffers; pump then asks the callback for blocks of at most that
 * size, places both channels in stereo frames and appends them to captured. The back-end's mutex
 * guards the slot list and is released before a slot's own mutex is taken. The slot's mutex is
 * held during render, so a callback must not close the device or read the same slot from there,
 * which would lock it twice.
 */
#include "devices/backends/NullAudio.h"

namespace tess {

using namespace DududaDezor;

struct NullAudio::Slot {
    std::string name;
    int32_t index = 0;
    // Guards the fields below; a pump runs while holding it, the way a device
    // thread owns its buffers while it refills them.
    mutable std::mutex mutex;
    // Null while the slot is free, otherwise the address of the device holding it, used only for
    // comparison.
    const void* openDevice = nullptr;
    std::weak_ptr<CaudioOutCallbackIF> callback;
    int32_t channelA = 0;
    int32_t channelB = 1;
    int32_t frames = 0;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    std::vector<int16_t> captured;
};

namespace {

class NullInfo final : public CaudioOutDeviceInfoIF {
public:
    NullInfo(const NullAudio* owner, std::string name, int32_t index)
        : m_owner(owner), m_name(std::move(name)), m_index(index) {}
    bool isValid() const override { return true; }
    std::string name() const override { return "Null: " + m_name; }
    int32_t channelCount() const override { return 2; }
    int32_t preferredBufferFrames() const override { return 1024; }
    int32_t largestBufferFrames() const override { return 65536; }
    int32_t deviceIndex() const override { return m_index; }
    const NullAudio* owner() const { return m_owner; }
    const std::string& slotName() const { return m_name; }

private:
    const NullAudio* m_owner;
    std::string m_name;
    int32_t m_index;
};

class NullDevice final : public CaudioOutDeviceIF {
public:
    NullDevice(std::shared_ptr<NullAudio::Slot> slot, std::weak_ptr<CaudioOutCallbackIF> cb)
        : m_slot(std::move(slot)), m_callback(std::move(cb)) {}
    ~NullDevice() override { (void)close(); }

    bool open(int32_t channelA, int32_t channelB, int32_t frames, double sampleRate) override
    {
        // The sample rate is checked but not kept: a slot has no clock and advances only as far as
        // pump is told. A positive frame count is what lets the loop in pump make progress.
        if (frames <= 0 || frames >= 0x3FFFFFFF || sampleRate <= 0)
            return false;
        std::lock_guard<std::mutex> lock(m_slot->mutex);
        // One device holds a slot at a time; a second open fails, even from the holder itself.
        if (m_slot->openDevice)
            return false;
        m_slot->openDevice = this;
        m_slot->callback = m_callback;
        m_slot->channelA = channelA;
        m_slot->channelB = channelB;
        m_slot->frames = frames;
        m_slot->left.assign(static_cast<size_t>(frames), 0);
        m_slot->right.assign(static_cast<size_t>(frames), 0);
        // The record is emptied at the open and not at the close, so a test can still read it
        // after the device is closed.
        m_slot->captured.clear();
        return true;
    }

    bool close() override
    {
        std::lock_guard<std::mutex> lock(m_slot->mutex);
        // A device that never opened, or has closed already, is not the holder, so its destructor
        // leaves another device's claim alone.
        if (m_slot->openDevice != this)
            return false;
        m_slot->openDevice = nullptr;
        m_slot->callback.reset();
        return true;
    }

private:
    std::shared_ptr<NullAudio::Slot> m_slot;
    std::weak_ptr<CaudioOutCallbackIF> m_callback;
};

} // namespace

std::shared_ptr<NullAudio> NullAudio::create()
{
    return std::shared_ptr<NullAudio>(new NullAudio());
}

void NullAudio::enumerateDevices(AudioOutInfoList& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& slot : m_slots) {
        // This is the position in the list being filled, not among the slots: with three entries
        // already there, the first null device gets index 3.
        const auto index = static_cast<int32_t>(list.size());
        list.push_back(std::make_shared<NullInfo>(this, slot->name, index));
    }
}

std::shared_ptr<CaudioOutDeviceIF> NullAudio::createDevice(
    const std::shared_ptr<CaudioOutDeviceInfoIF>& info, const std::shared_ptr<CaudioOutCallbackIF>& callback)
{
    auto* mine = dynamic_cast<NullInfo*>(info.get());
    if (!mine || mine->owner() != this)
        return {};
    auto slot = find(mine->slotName());
    if (!slot)
        return {};
    // The device shares ownership of the slot, so it can still be closed after the back-end is
    // gone.
    return std::make_shared<NullDevice>(slot, callback);
}

void NullAudio::addDevice(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto slot = std::make_shared<Slot>();
    slot->name = name;
    slot->index = static_cast<int32_t>(m_slots.size());
    m_slots.push_back(std::move(slot));
}

std::shared_ptr<NullAudio::Slot> NullAudio::find(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& slot : m_slots)
        if (slot->name == name)
            return slot;
    return {};
}

bool NullAudio::pump(const std::string& name, int32_t frames)
{
    auto slot = find(name);
    if (!slot)
        return false;
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (!slot->openDevice)
        return false;
    // When the callback is gone the device still runs and captures silence.
    auto cb = slot->callback.lock();
    int32_t done = 0;
    while (done < frames) {
        // The buffers hold slot->frames samples, so longer runs are split: with 1024, a pump of
        // 2500 frames makes blocks of 1024, 1024 and 452.
        const int32_t chunk = std::min(frames - done, slot->frames);
        int32_t n = cb ? cb->render(slot->left.data(), slot->right.data(), chunk) : 0;
        if (n < 0)
            n = 0;
        for (int32_t f = 0; f < chunk; ++f) {
            // Starts as silence, which remains for frames beyond the count render returned and for
            // a side no channel is mapped to. If both channels name the same side, the right one
            // overwrites the left.
            int16_t frame[2] = {0, 0};
            if (f < n) {
                if (slot->channelA >= 0 && slot->channelA < 2)
                    frame[slot->channelA] = slot->left[static_cast<size_t>(f)];
                if (slot->channelB >= 0 && slot->channelB < 2)
                    frame[slot->channelB] = slot->right[static_cast<size_t>(f)];
            }
            slot->captured.push_back(frame[0]);
            slot->captured.push_back(frame[1]);
        }
        done += chunk;
    }
    return true;
}

std::vector<int16_t> NullAudio::captured(const std::string& name) const
{
    auto slot = find(name);
    if (!slot)
        return {};
    std::lock_guard<std::mutex> lock(slot->mutex);
    return slot->captured;
}

void NullAudio::clearCaptured(const std::string& name)
{
    auto slot = find(name);
    if (!slot)
        return;
    std::lock_guard<std::mutex> lock(slot->mutex);
    slot->captured.clear();
}

bool NullAudio::isOpen(const std::string& name) const
{
    auto slot = find(name);
    if (!slot)
        return false;
    std::lock_guard<std::mutex> lock(slot->mutex);
    return slot->openDevice != nullptr;
}

int32_t NullAudio::openFrames(const std::string& name) const
{
    auto slot = find(name);
    if (!slot)
        return 0;
    std::lock_guard<std::mutex> lock(slot->mutex);
    // The slot keeps its last buffer size after a close, so openDevice decides whether it counts.
    return slot->openDevice ? slot->frames : 0;
}

} // namespace tess
