#pragma once
// A simulated instrument on the loopback MIDI back-end: it answers the
// file-transfer requests with scripted drives, folders, free space, model
// name, name list and limits; checks every data block and stores the file
// it received at end of data. Replies come back at once through the
// loopback's responder, or from the simulator's own thread after a latency;
// tests may also script any request's answer and send notices of their own.
//
// attach() puts the program's MIDI devices on the simulator: its input port
// mapped to the instrument's logical slot 2, its output port selected, the
// transfer receiver installed and MidiDevice::sendSysEx as the send function.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tess {
class LoopbackMidi;
}

namespace tess::test {

using Bytes = std::vector<uint8_t>;

// A stand-in style file of `size` bytes: every byte value, no long runs.
inline Bytes styleBytes(size_t size)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<uint8_t>(i * 31 + 7 + (i >> 9));
    return b;
}

class SimInstrument {
public:
    struct Drive {
        std::string name;
        uint64_t freeBytes = 1u << 24;
    };
    struct File {
        Bytes bytes;
        bool folder = false;
    };
    // A scripted answer: given the request and the replies the simulator
    // would send (its state already moved on), the replies to send instead
    // (possibly none), or nullopt for the usual ones.
    using Script = std::function<std::optional<std::vector<Bytes>>(const Bytes& request, const std::vector<Bytes>& usual)>;

    SimInstrument();
    ~SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Wires the MIDI devices and the transfer layer to this simulator.
    void attach();
    void detach();

    // Scripted set-up (before a transfer runs).
    uint8_t state = 1;
    std::vector<Drive> drives{{"Flash Memory"}, {"USER"}};
    uint8_t flag0 = 0x00;             // 0x20: answers the name-list query
    std::string nameList = "alpha;beta;;gamma";
    std::optional<std::string> modelName = std::string("SIM-1");
    uint32_t maxPath = 254;
    uint32_t maxName = 250;
    uint32_t replyTimeoutMs = 300;
    uint32_t maxBlock = 4096;
    uint32_t maxFileSize = 1u << 20;
    bool modeOn = false;
    // How mode on is answered: 1 (normal, on), 0 (normal, stays off), or a
    // mode error code (0x100 + code).
    int modeOnAnswer = 1;
    std::chrono::milliseconds latency{0};
    Script script;

    // Files by full path ("1:\STYLE\x.sty"); folders are entries too.
    void addFile(const std::string& path, Bytes bytes);
    void addFolder(const std::string& path);
    void removeFiles();
    std::optional<Bytes> file(const std::string& path) const;
    bool inTransferMode() const;
    int blockErrors() const;
    // Every request received, in order.
    std::vector<Bytes> requests() const;
    size_t countRequests(uint8_t group, uint8_t command) const;

    // From the simulator's own thread, after a delay.
    void sendLater(std::chrono::milliseconds delay, Bytes message);
    // Drops what sendLater has not sent yet.
    void dropPending();
    void waitIdle();

    // Message builders for scripts and notices.
    static Bytes keepWaiting();
    static Bytes cancelNotice();
    static Bytes acknowledgement(uint8_t code, uint64_t value = 0, const Bytes& payload = {});
    static Bytes modeError(uint8_t code);
    static Bytes transferStatus(uint8_t state);
    // The answer to find next naming one entry.
    static Bytes folderEntry(const std::string& name, size_t size, bool folder = false);

private:
    std::vector<Bytes> answer(const Bytes& request);
    std::vector<Bytes> answerLocked(const Bytes& request);
    std::vector<Bytes> listNext();
    void deliveryLoop();

    mutable std::mutex m_mutex;
    std::map<std::string, File> m_files;
    std::vector<Bytes> m_requests;
    std::vector<std::pair<std::string, File>> m_listing; // the running find
    size_t m_listed = 0;
    // The file being written.
    std::string m_writePath;
    uint32_t m_writeSize = 0;
    Bytes m_packed;
    uint32_t m_nextBlock = 0;
    int m_blockErrors = 0;

    std::shared_ptr<LoopbackMidi> m_loopback;
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::multimap<std::chrono::steady_clock::time_point, Bytes> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace tess::test
