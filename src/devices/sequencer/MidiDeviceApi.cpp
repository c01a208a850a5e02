/*
 * Offers the MIDI ports to the window as plain functions that take a kind and an index. Indexes
 * refer to copies of the device holder's lists, so a count or select, which refreshes them, should
 * come before names are read. Selecting works on the holder itself and reports the failed step as
 * a number. Only changeMidiOutPort records whether an output has been chosen.
 */
#include "devices/sequencer/MidiDeviceApi.h"

#include <QString>

#include <atomic>
#include <cstring>
#include <mutex>

#include "devices/midi/MidiDevice.h"

namespace tess {

namespace {

// The sequencer layer's copies of the holder's lists, as the window last
// counted them. GUI thread.
struct ListCopies {
    DududaDezor::MidiInInfoList in;
    DududaDezor::MidiOutInfoList out;
};

ListCopies& copies()
{
    static ListCopies c;
    return c;
}

// Atomic, so it can be read outside the GUI thread, unlike the lists.
std::atomic<bool> g_outSelected{false};

void refreshCopies()
{
    auto holder = MidiDevice::instance();
    // Without a holder the lists are emptied, so old entries cannot be named any more.
    if (!holder) {
        copies().in.clear();
        copies().out.clear();
        return;
    }
    copies().in = holder->inputInfos();
    copies().out = holder->outputInfos();
}

std::string nameAt(int32_t kind, int32_t index, bool& found)
{
    // Reported separately because a device's name may itself be empty. A null list entry counts as
    // not found.
    found = false;
    if (index < 0)
        return {};
    const auto i = static_cast<size_t>(index);
    if (kind == kMidiIn && i < copies().in.size() && copies().in[i]) {
        found = true;
        return copies().in[i]->name();
    }
    if (kind == kMidiOut && i < copies().out.size() && copies().out[i]) {
        found = true;
        return copies().out[i]->name();
    }
    return {};
}

} // namespace

int32_t midiDeviceGetCount(int32_t kind)
{
    refreshCopies();
    return static_cast<int32_t>(kind == kMidiIn ? copies().in.size() : copies().out.size());
}

Result midiDeviceGetName(int32_t kind, int32_t index, int32_t bufferSize, char* buffer)
{
    if (!buffer || bufferSize <= 0)
        return fail(1);
    buffer[0] = '\0';
    bool found = false;
    const std::string name = nameAt(kind, index, found);
    if (!found)
        return fail(1);
    // One byte is kept for the terminator. With a buffer of 4 and the bytes 61 62 C3 A9, n starts
    // at 3, lands on A9 and drops to 2, leaving 61 62.
    size_t n = std::min(name.size(), static_cast<size_t>(bufferSize - 1));
    // Do not cut a UTF-8 sequence: back off to the start of its lead byte.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return kOk;
}

int32_t midiDeviceFindByName(int32_t kind, const char16_t* name)
{
    if (!name)
        return -1;
    const std::string wanted = QString::fromUtf16(name).toStdString();
    const int32_t count = midiDeviceGetCount(kind);
    for (int32_t i = 0; i < count; ++i) {
        bool found = false;
        // The first of several equal names wins. Testing found keeps an empty wanted name from
        // matching a null entry.
        if (nameAt(kind, i, found) == wanted && found)
            return i;
    }
    return -1;
}

int32_t midiDeviceSelect(int32_t kind, int32_t device)
{
    // Input fails with 2 on open or 3 on start; output with 4 on close, 5 on open or 6 on start or
    // a bad index.
    auto holder = MidiDevice::instance();
    if (kind == kMidiIn) {
        refreshCopies();
        if (!holder)
            return 3;
        if (device >= 0 && static_cast<size_t>(device) < copies().in.size())
            if (failed(holder->openInput(device)))
                return 2;
        if (device < 0 || device > 255 || failed(holder->startInput(static_cast<uint8_t>(device))))
            return 3;
        return 0;
    }
    refreshCopies();
    if (!holder)
        return device == -1 ? 0 : 6;
    // The old output is closed before the index is checked, so a bad index leaves none open.
    // Device -1 asks for just that.
    if (failed(holder->closeOutput()))
        return 4;
    if (device == -1)
        return 0;
    if (device >= 0 && static_cast<size_t>(device) < copies().out.size())
        if (failed(holder->openOutput(device)))
            return 5;
    // The negative test must precede the cast, which would turn a negative index into a huge one.
    if (device < -1 || static_cast<size_t>(device) >= copies().out.size() || failed(holder->startOutput()))
        return 6;
    return 0;
}

int32_t midiDeviceClose(int32_t kind, int32_t device)
{
    auto holder = MidiDevice::instance();
    if (!holder)
        return kind == kMidiIn ? 1 : 4;
    if (kind == kMidiIn)
        return failed(holder->closeInput(static_cast<uint8_t>(device))) ? 1 : 0;
    // The index is not used for output, as the holder closes its one output.
    return failed(holder->closeOutput()) ? 4 : 0;
}

int32_t changeMidiOutPort(int32_t device)
{
    // Nothing counts as chosen until the select has succeeded: a failed one
    // leaves no output, so an audition reports it instead of playing silence.
    g_outSelected.store(false);
    const int32_t r = midiDeviceSelect(kMidiOut, device);
    // Device -1 can succeed, yet it does not count as chosen.
    g_outSelected.store(r == 0 && device >= 0);
    if (r != 0) {
        if (auto holder = MidiDevice::instance()) {
            // Closes the inputs as well, then sets the holder up anew. The caller still gets the
            // code of the failed select.
            discard(holder->closeAll(), "rebuild");
            discard(holder->init(), "rebuild"); // its code says only which ports are missing
        }
    }
    return r;
}

bool isMidiOutSelected()
{
    return g_outSelected.load();
}

bool isMidiOutClosed()
{
    auto holder = MidiDevice::instance();
    // Tells the real state of the port, while isMidiOutSelected tells the outcome of the last
    // change.
    return !holder || !holder->isOutputOpen();
}

bool isMidiOutSoftSynth()
{
    auto holder = MidiDevice::instance();
    auto device = holder ? holder->outputDevice() : nullptr;
    return device && device->isSoftSynth();
}

int64_t rescanMidiDevices()
{
    auto holder = MidiDevice::instance();
    if (!holder)
        return -1;
    // Refreshes the holder's lists only; the copies here follow at the next count or select.
    return holder->refreshDeviceLists();
}

} // namespace tess
