/*
 * Carries the style player's calls to the main window in two layers. WindowEngineHost is the
 * object the player holds; its methods call the plain functions here, or for monitoring and
 * notifications the window itself. Only the mixer filter does more than forward: it translates the
 * window's answer into the player's verdict. install() sets the host object and also gives three
 * of the plain query functions straight to the MIDI accessor, which therefore does not go through
 * the host; remove() undoes both.
 */
#include "app/EngineHostHooks.h"

#include <cstdarg>
#include <cstdio>

#include "app/MainWindow.h"
#include "devices/sequencer/CMidiAccessor.h"

namespace tess::engineHostHooks {

bool filterMixerEvent(uint8_t section, uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2,
                      int32_t* action, int32_t* value)
{
    // Read once into a local, so the null test and the call use the same pointer value even if
    // another thread changes it in between. Without a window, action and value stay as the caller
    // set them.
    MainWindow* window = MainWindow::instance();
    return window && window->acmpFilterMixerEvent(section, channel, status, data1, data2, action, value);
}

void sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2)
{
    if (MainWindow* window = MainWindow::instance())
        discard(window->acmpSendShortMessage(statusNibble, channel, data1, data2), "hook");
}

int32_t sendSysEx(int32_t port, const uint8_t* bytes, uint32_t length)
{
    MainWindow* window = MainWindow::instance();
    if (!window)
        return port;
    return static_cast<int32_t>(window->acmpSendSysEx(port, bytes, length).code);
}

void sendParameterChange(int32_t port, uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data, uint32_t length)
{
    if (MainWindow* window = MainWindow::instance())
        window->acmpSendParameterChange(port, high, mid, low, data, length);
}

void setTempo(uint32_t microsPerQuarter)
{
    if (MainWindow* window = MainWindow::instance())
        window->acmpSetTempo(microsPerQuarter);
}

void debugPrint(const char* format, ...)
{
    MainWindow* window = MainWindow::instance();
    if (!window || !format)
        return;
    // Longer text is cut to 1023 characters plus the closing zero byte.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    window->acmpDebugPrint(text);
}

bool isStylePartEnabled(uint8_t channel)
{
    MainWindow* window = MainWindow::instance();
    return window && window->acmpIsStyleChannelEnabled(channel);
}

bool isSongSequenceMode()
{
    MainWindow* window = MainWindow::instance();
    return window && window->acmpIsExternalSeqMode() != 0;
}

bool isStylePlaying()
{
    MainWindow* window = MainWindow::instance();
    return window && window->isStylePlaying();
}

// Turns the window's action and value into a verdict: 1 drops the event, 2 and 3 both replace it,
// and a false answer or any other action keeps it. The three out bytes are written only for
// Replace, so the caller must not read them otherwise.
AccMixerVerdict WindowEngineHost::filterMixerEvent(uint8_t section, uint8_t part, uint8_t status, uint8_t data1,
                                                   uint8_t data2, uint8_t* out1, uint8_t* out2, uint8_t* out3)
{
    int32_t action = 0;
    int32_t value = 0;
    if (!engineHostHooks::filterMixerEvent(section, part, status, data1, data2, &action, &value))
        return AccMixerVerdict::Keep;
    if (action == 1)
        return AccMixerVerdict::Drop;
    if (action != 2 && action != 3)
        return AccMixerVerdict::Keep;
    // A voice comes packed as bank MSB, LSB and program; a level as one byte.
    const auto v = static_cast<uint32_t>(value);
    // Status 0xC3 with value 0x080105 gives the bytes 0x08, 0x01 and 0x05. Status 0xB3 with value
    // 0x64 gives 0x64, 0 and 0x64: a level must be in the first byte, where a voice has its top
    // byte.
    const bool voice = (status & 0xF0) == 0xC0;
    *out1 = static_cast<uint8_t>(voice ? v >> 16 : v);
    *out2 = static_cast<uint8_t>(v >> 8);
    *out3 = static_cast<uint8_t>(v);
    return AccMixerVerdict::Replace;
}

void WindowEngineHost::sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2)
{
    engineHostHooks::sendShortMessage(statusNibble, channel, data1, data2);
}

// The host interface has no port argument, so the player's messages go out with port 0.
void WindowEngineHost::sendSysEx(const uint8_t* payload, uint32_t length)
{
    (void)engineHostHooks::sendSysEx(0, payload, length); // the player has no use for the code
}

void WindowEngineHost::sendParameterChange(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data,
                                           uint32_t count)
{
    engineHostHooks::sendParameterChange(0, high, mid, low, data, count);
}

bool WindowEngineHost::isSongSequenceMode()
{
    return engineHostHooks::isSongSequenceMode();
}

void WindowEngineHost::setTempo(uint32_t microsPerQuarter)
{
    engineHostHooks::setTempo(microsPerQuarter);
}

uint8_t WindowEngineHost::monitorMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (MainWindow* window = MainWindow::instance())
        window->acmpMonitorMessage(status, data1, data2);
    // The player gets its status back unchanged, with or without a window.
    return status;
}

void WindowEngineHost::notifySectionReserve(uint8_t current, uint8_t next)
{
    if (MainWindow* window = MainWindow::instance())
        window->notifyStyleSectionReserve(current, next);
}

void WindowEngineHost::updatePlayTime(uint32_t sectTick, uint32_t beatTick, uint32_t beatLen, uint32_t barTick,
                                      uint32_t barLen)
{
    if (MainWindow* window = MainWindow::instance())
        window->acmpUpdatePlayTime(sectTick, beatTick, beatLen, barTick, barLen);
}

void WindowEngineHost::notifyStylePlay(uint8_t state)
{
    if (MainWindow* window = MainWindow::instance())
        window->notifyStylePlay(state);
}

// Built at the first call and kept until the program ends; remove() compares against this one
// fixed address to recognise its own host.
WindowEngineHost& windowEngineHost()
{
    static WindowEngineHost host;
    return host;
}

void install()
{
    acc_SetHost(&windowEngineHost());
    AccessorHostQueries queries;
    queries.isSongSequenceMode = &isSongSequenceMode;
    queries.isStylePlaying = &isStylePlaying;
    queries.isStylePartEnabled = &isStylePartEnabled;
    // The accessor may have no implementation; the queries are then not set, while the player's
    // host is installed all the same.
    if (CMioAccessor* impl = CMidiAccessor::instance().impl())
        impl->setHostQueries(queries);
}

void remove()
{
    if (acc_Host() == &windowEngineHost())
        acc_SetHost(nullptr);
    if (CMioAccessor* impl = CMidiAccessor::instance().impl())
        impl->setHostQueries({});
}

} // namespace tess::engineHostHooks
