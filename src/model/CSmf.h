#pragma once
// In-memory Standard MIDI File: a header and a list of owned tracks, read from
// and written to bytes, with the whole-image transformations the analysis uses.
#include "model/CChunkBase.h"
#include "model/CHead.h"
#include "model/CTrk.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class CSmf : public CChunkBase {
public:
    CSmf() = default;
    CSmf(const CSmf&) = delete;
    CSmf& operator=(const CSmf&) = delete;
    ~CSmf() override;

    // Style images delete their section objects here; a song has none.
    virtual Result clearSections() { return kOk; }

    // Deletes the tracks first; the header and the raw chunks are kept (call
    // clear() for a fresh image). Whatever was read before a failure stays.
    Result readFromBytes(const std::vector<uint8_t>& bytes);
    // The header and one "MTrk" per track; raw chunks are not written. The
    // output is empty on failure.
    Result writeToBytes(std::vector<uint8_t>& out) const;

    // Null when the index is out of range.
    CTrk* getTrack(uint32_t index) const;
    std::vector<CTrk*>& getTracks() noexcept { return m_tracks; }
    const std::vector<CTrk*>& getTracks() const noexcept { return m_tracks; }
    uint32_t getTrackCount() const noexcept { return static_cast<uint32_t>(m_tracks.size()); }
    // Takes ownership; the header's track count is not changed.
    Result push(CTrk* track);

    // Deletes every object of a vector of owned pointers and empties it.
    template <class T>
    static Result deleteTracks(std::vector<T*>& owned)
    {
        for (T* p : owned)
            delete p;
        owned.clear();
        return kOk;
    }

    Result clear();
    // Exchanges the whole image with another (a cheap backup and restore).
    void swapContent(CSmf& other) noexcept
    {
        std::swap(m_head, other.m_head);
        m_tracks.swap(other.m_tracks);
        std::swap(m_runningStatus, other.m_runningStatus);
        m_rawChunks.swap(other.m_rawChunks);
    }
    Result setHead(const CHead& head);
    const CHead& getHead() const noexcept { return m_head; }
    CHead& getHead() noexcept { return m_head; }
    bool isRunningStatus() const noexcept { return m_runningStatus; }
    // Every chunk that reading did not interpret, with its 8-byte header.
    const std::vector<uint8_t>& getRawChunks() const noexcept { return m_rawChunks; }

    // Position just after a four-byte chunk ID.
    Result storeRawChunk(const uint8_t* data, uint32_t size, uint32_t* pos);
    Result mergeTracks();
    Result splitByChannel();

private:
    CHead m_head;
    std::vector<CTrk*> m_tracks; // owned, file order
    bool m_runningStatus = true;
    std::vector<uint8_t> m_rawChunks;
};

} // namespace tess
