#include "transfer/support/SimInstrument.h"

#include <algorithm>
#include <cctype>

#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "transfer/CMidiRcvDtModule.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"

namespace tess::test {

namespace {

constexpr char kInPort[] = "Sim Instrument In";   // the program's input: our replies
constexpr char kOutPort[] = "Sim Instrument Out"; // the program's output: requests

void sendThroughDevice(const uint8_t* data, unsigned length)
{
    if (auto holder = MidiDevice::instance())
        holder->sendSysEx(data, static_cast<int32_t>(length), 0);
}

Bytes head(uint8_t group, uint8_t command, uint8_t type)
{
    return {0xF0, kMakerId, 0x50, 0x00, group, command, type};
}

void append14(Bytes& out, size_t value)
{
    out.push_back(static_cast<uint8_t>((value >> 7) & 0x7F));
    out.push_back(static_cast<uint8_t>(value & 0x7F));
}

void appendGroups(Bytes& out, uint64_t value, size_t groups)
{
    for (size_t i = groups; i-- > 0;)
        out.push_back(static_cast<uint8_t>((value >> (7 * i)) & 0x7F));
}

size_t groupsOf(uint64_t value)
{
    size_t n = 1;
    while (value >> (7 * n))
        ++n;
    return n;
}

Bytes packed(const std::string& text)
{
    Bytes raw(text.begin(), text.end());
    raw.push_back(0);
    Bytes out(packedLength(raw.size()));
    out.resize(pack(raw.data(), raw.size(), out.data()));
    return out;
}

// The instrument's file system ignores letter case, as FAT does.
bool samePath(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

Bytes finish(Bytes message)
{
    message.push_back(0xF7);
    return message;
}

std::string folderOf(const std::string& path)
{
    const size_t at = path.find_last_of('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string nameBlockText(const Bytes& request, size_t at)
{
    if (request.size() < at + 2)
        return {};
    const size_t p = read14(request.data() + at);
    if (request.size() < at + 2 + p)
        return {};
    return unpackText(request.data() + at + 2, p);
}

} // namespace

SimInstrument::SimInstrument() : m_thread([this] { deliveryLoop(); }) {}

SimInstrument::~SimInstrument()
{
    detach();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
    }
    m_queueWake.notify_all();
    m_thread.join();
}

void SimInstrument::attach()
{
    m_loopback = LoopbackMidi::create();
    m_loopback->addInputPort(kInPort);
    m_loopback->addOutputPort(kOutPort);
    auto factory = DeviceFactory::instance();
    factory->setMidiBackends({m_loopback});
    discard(MidiDevice::createInstance(), "once"); // init below gives the code
    auto holder = MidiDevice::instance();
    discard(holder->closeAll(), "cleanup");
    discard(holder->init(), "checked"); // the mapping below fails without the ports
    midiPortMapperInit(3);
    std::vector<int32_t> mapping = {-1, -1, 0};
    (void)changeMidiInPorts(3, mapping.data());
    (void)changeMidiOutPort(0);
    m_loopback->setResponder(kOutPort, kInPort, [this](const Bytes& request) { return answer(request); });
    setInstrumentInputSinks(&FileTransfer_OnMidiIn, MidiPortMapper::instance().identitySink.load());
    FileTransfer_SetSendFunction(&sendThroughDevice);
}

void SimInstrument::detach()
{
    if (!m_loopback)
        return;
    waitIdle();
    setInstrumentInputSinks(nullptr, MidiPortMapper::instance().identitySink.load());
    std::vector<int32_t> none = {-1, -1, -1};
    (void)changeMidiInPorts(3, none.data());
    (void)changeMidiOutPort(-1);
    if (auto holder = MidiDevice::instance())
        discard(holder->closeAll(), "cleanup");
    auto factory = DeviceFactory::instance();
    factory->setMidiBackends({factory->loopbackMidi()});
    m_loopback.reset();
}

void SimInstrument::addFile(const std::string& path, Bytes bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = File{std::move(bytes), false};
}

void SimInstrument::addFolder(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = File{{}, true};
}

void SimInstrument::removeFiles()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.clear();
}

std::optional<Bytes> SimInstrument::file(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_files.find(path);
    if (it == m_files.end() || it->second.folder)
        return std::nullopt;
    return it->second.bytes;
}

bool SimInstrument::inTransferMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return modeOn;
}

int SimInstrument::blockErrors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blockErrors;
}

std::vector<Bytes> SimInstrument::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

size_t SimInstrument::countRequests(uint8_t group, uint8_t command) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(), [&](const Bytes& r) {
        return r.size() > 5 && r[3] == 0x00 && r[4] == group && r[5] == command;
    }));
}

void SimInstrument::sendLater(std::chrono::milliseconds delay, Bytes message)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.emplace(std::chrono::steady_clock::now() + delay, std::move(message));
    }
    m_queueWake.notify_all();
}

void SimInstrument::dropPending()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    m_queueWake.notify_all();
}

void SimInstrument::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_queueWake.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void SimInstrument::deliveryLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (!m_stop) {
        if (m_queue.empty()) {
            m_queueWake.wait(lock);
            continue;
        }
        auto first = m_queue.begin();
        // A copy: the wait reads its deadline again after waking, and
        // dropPending may have freed the entry by then.
        const auto due = first->first;
        if (std::chrono::steady_clock::now() < due) {
            m_queueWake.wait_until(lock, due);
            continue;
        }
        Bytes message = std::move(first->second);
        m_queue.erase(first);
        m_busy = true;
        auto loopback = m_loopback;
        lock.unlock();
        if (loopback)
            (void)loopback->inject(kInPort, message);
        lock.lock();
        m_busy = false;
        m_queueWake.notify_all();
    }
}

std::vector<Bytes> SimInstrument::answer(const Bytes& request)
{
    std::vector<Bytes> replies;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        replies = answerLocked(request);
    }
    if (script)
        if (auto scripted = script(request, replies))
            replies = std::move(*scripted);
    if (latency.count() == 0)
        return replies;
    for (Bytes& reply : replies)
        sendLater(latency, std::move(reply));
    return {};
}

Bytes SimInstrument::keepWaiting()
{
    return {0xF0, kMakerId, 0x50, 0x00, 0x00, 0x05, 0x02, 0xF7};
}

Bytes SimInstrument::cancelNotice()
{
    return {0xF0, kMakerId, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7};
}

Bytes SimInstrument::acknowledgement(uint8_t code, uint64_t value, const Bytes& payload)
{
    Bytes m = {0xF0, kMakerId, 0x50, 0x00, 0x05, 0x7F, 0x01, code};
    if (code != 0) {
        const size_t groups = groupsOf(value);
        m.push_back(static_cast<uint8_t>(groups));
        appendGroups(m, value, groups);
        append14(m, payload.size());
        m.insert(m.end(), payload.begin(), payload.end());
    }
    return finish(m);
}

Bytes SimInstrument::modeError(uint8_t code)
{
    Bytes m = {0xF0, kMakerId, 0x50, 0x00, 0x00, 0x7F, 0x03, code};
    if (code != 0) {
        m.push_back(1);
        m.push_back(0x11);
        append14(m, 0);
    }
    return finish(m);
}

Bytes SimInstrument::transferStatus(uint8_t s)
{
    return {0xF0, kMakerId, 0x50, 0x00, 0x03, s, 0xF7};
}

std::vector<Bytes> SimInstrument::listNext()
{
    if (m_listed >= m_listing.size())
        return {acknowledgement(1, 0x42)};
    const auto& [path, file] = m_listing[m_listed++];
    Bytes m = folderEntry(path.substr(path.find_last_of('\\') + 1), file.bytes.size(), file.folder);
    if (m_listed == 1)
        m[5] = command::kFindFirst;
    return {m};
}

Bytes SimInstrument::folderEntry(const std::string& name, size_t size, bool folder)
{
    Bytes m = head(group::kFile, command::kFindNext, 0x01);
    m.push_back(folder ? 0x10 : 0x00);
    for (int i = 0; i < 14; ++i)
        m.push_back(static_cast<uint8_t>('0' + i % 10)); // a date text we never read
    const size_t groups = groupsOf(size);
    m.push_back(static_cast<uint8_t>(groups));
    appendGroups(m, size, groups);
    const Bytes p = packed(name);
    append14(m, p.size());
    m.insert(m.end(), p.begin(), p.end());
    return finish(m);
}

std::vector<Bytes> SimInstrument::answerLocked(const Bytes& r)
{
    if (r.size() < 6 || r[0] != 0xF0 || r[1] != kMakerId || r[2] != 0x50)
        return {};
    if (r[3] == 0x01) { // a data block
        const size_t n = r.size() >= 11 ? r.size() - 11 : 0;
        uint32_t sum = 0;
        for (size_t i = 6; i + 1 < r.size(); ++i)
            sum += r[i];
        const bool good = r.size() >= 11 && read14(r.data() + 4) == n + 3 && r[6] == 2 && r[7] == 2 &&
                          r[8] == (m_nextBlock & 0x7F) && sum % 128 == 0 && !m_writePath.empty();
        if (!good) {
            ++m_blockErrors;
            return {transferStatus(2)};
        }
        m_packed.insert(m_packed.end(), r.begin() + 9, r.begin() + 9 + static_cast<std::ptrdiff_t>(n));
        ++m_nextBlock;
        return {transferStatus(0)};
    }
    const uint8_t grp = r[4];
    const uint8_t cmd = r[5];
    if (grp == group::kInstrument && r.size() >= 8) {
        Bytes m = head(grp, cmd, 0x02);
        switch (cmd) {
        case command::kStatus:
            m.push_back(state);
            m.push_back(static_cast<uint8_t>(drives.size()));
            return {finish(m)};
        case command::kCapability: {
            Bytes body(4, 0);
            body.push_back(0); // no reserved words
            for (int i = 0; i < 8; ++i)
                body.push_back(i == 0 ? flag0 : 0);
            body.push_back(0);
            appendGroups(body, maxPath, 4);
            appendGroups(body, maxName, 4);
            body.insert(body.end(), 12, 0);
            appendGroups(body, replyTimeoutMs, 4);
            appendGroups(body, maxBlock, 4);
            body.push_back(static_cast<uint8_t>(groupsOf(maxFileSize)));
            appendGroups(body, maxFileSize, groupsOf(maxFileSize));
            m.push_back(static_cast<uint8_t>(body.size()));
            m.insert(m.end(), body.begin(), body.end());
            return {finish(m)};
        }
        case command::kNameList: {
            const Bytes p = packed(nameList);
            append14(m, p.size());
            m.insert(m.end(), p.begin(), p.end());
            return {finish(m)};
        }
        case command::kModelName: {
            if (!modelName)
                return {};
            const Bytes p = packed(*modelName);
            m.push_back(static_cast<uint8_t>(p.size()));
            m.insert(m.end(), p.begin(), p.end());
            return {finish(m)};
        }
        case command::kMode:
            if (r[6] == 0x01) {
                m.push_back(modeOn ? 1 : 0);
                return {finish(m)};
            }
            if (r[7] == 0) { // mode off: not answered
                modeOn = false;
                return {};
            }
            if (modeOnAnswer >= 0x100)
                return {modeError(static_cast<uint8_t>(modeOnAnswer - 0x100))};
            modeOn = modeOnAnswer == 1;
            m.push_back(modeOn ? 1 : 0);
            return {finish(m)};
        default:
            return {};
        }
    }
    if (!modeOn)
        return {acknowledgement(1, 0x01)};
    if (grp == group::kFile && r.size() >= 8) {
        Bytes m = head(grp, cmd, 0x01);
        switch (cmd) {
        case command::kDriveInfo: {
            if (r[7] >= drives.size())
                return {acknowledgement(1, 0x02)};
            m.push_back(0x01);
            m.push_back(0x02);
            const Bytes p = packed(drives[r[7]].name);
            append14(m, p.size());
            m.insert(m.end(), p.begin(), p.end());
            return {finish(m)};
        }
        case command::kFreeSpace: {
            if (r[7] >= drives.size())
                return {acknowledgement(1, 0x02)};
            const uint64_t free = drives[r[7]].freeBytes;
            m.push_back(static_cast<uint8_t>(groupsOf(free)));
            appendGroups(m, free, groupsOf(free));
            return {finish(m)};
        }
        case command::kFindFirst: {
            std::string pattern = nameBlockText(r, 8);
            if (pattern.size() < 3 || pattern.compare(pattern.size() - 3, 3, "*.*") != 0)
                return {acknowledgement(1, 0x03)};
            const std::string folder = pattern.substr(0, pattern.size() - 3);
            const std::string parent = folder.substr(0, folder.size() - 1);
            const bool isRoot = folder.size() == 3; // "N:\"
            if (!isRoot && (!m_files.count(parent) || !m_files[parent].folder))
                return {acknowledgement(1, 0x03)};
            m_listing.clear();
            m_listed = 0;
            m_listing.push_back({folder + ".", File{{}, true}});
            m_listing.push_back({folder + "..", File{{}, true}});
            for (const auto& [path, file] : m_files)
                if (folderOf(path) == folder)
                    m_listing.push_back({path, file});
            return listNext();
        }
        case command::kFindNext:
            return listNext();
        case command::kDelete: {
            const std::string path = nameBlockText(r, 8);
            auto it = std::find_if(m_files.begin(), m_files.end(), [&](const auto& f) { return samePath(f.first, path); });
            if (it == m_files.end() || it->second.folder)
                return {acknowledgement(1, 0x04)};
            const uint32_t d = static_cast<uint32_t>(path[0] - '0');
            if (d < drives.size())
                drives[d].freeBytes += it->second.bytes.size();
            m_files.erase(it);
            return {acknowledgement(0)};
        }
        default:
            return {acknowledgement(1, 0x05)};
        }
    }
    if (grp == group::kWriteHeader && r.size() >= 21) {
        uint64_t size = 0;
        if (!readGroups(r.data() + 8, 5, 5, size))
            return {acknowledgement(1, 0x06)};
        const Bytes zero = {0x05, 0, 0, 0, 0, 0};
        if (!std::equal(zero.begin(), zero.end(), r.begin() + 13))
            ++m_blockErrors;
        m_writePath = nameBlockText(r, 19);
        m_writeSize = static_cast<uint32_t>(size);
        m_packed.clear();
        m_nextBlock = 0;
        return {transferStatus(0)};
    }
    if (grp == group::kTransfer && cmd == 0x02) { // end of data
        Bytes data(unpackedLength(m_packed.size()));
        data.resize(unpack(m_packed.data(), m_packed.size(), data.data()));
        if (m_writePath.empty() || data.size() != m_writeSize) {
            ++m_blockErrors;
            return {transferStatus(2)};
        }
        const uint32_t d = static_cast<uint32_t>(m_writePath[0] - '0');
        if (d < drives.size())
            drives[d].freeBytes -= std::min<uint64_t>(drives[d].freeBytes, data.size());
        std::erase_if(m_files, [&](const auto& f) { return samePath(f.first, m_writePath); });
        m_files[m_writePath] = File{std::move(data), false};
        m_writePath.clear();
        return {transferStatus(3)};
    }
    return {};
}

} // namespace tess::test
