#pragma once
// The older binary project file ("QVRT"): the song bytes, the analysis
// information in a big-endian encoding and the engine's byte block. Written
// in version "T006"; "T002" to "T006" are read. Everything read is untrusted:
// every count and length is checked against what remains before it is used,
// so no allocation is larger than the file.
#include "engine/analysis/CAnadInfo.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tess {

class prjMngr {
public:
    static constexpr uint32_t kHeaderFieldValue = 40; // what the length field says
    static constexpr uint32_t kHeaderBytes = 32;      // what the header really is
    static constexpr uint32_t kAnadHeaderBytes = 24;
    static constexpr uint32_t kMaxTracks = 16;        // one record per MIDI channel

    // Track record layouts by version.
    enum class tVersion : uint8_t { T002, T003, T004, T005, T006 };

    prjMngr(std::vector<uint8_t>& smfBuf, CAnadInfo& anadInfo, std::vector<uint8_t>& prjBlock)
        : m_smfBuf(smfBuf), m_anadInfo(anadInfo), m_prjBlock(prjBlock)
    {
    }
    prjMngr(const prjMngr&) = delete;
    prjMngr& operator=(const prjMngr&) = delete;
    virtual ~prjMngr();

    virtual Result read(const std::u16string& path);
    virtual Result write(const std::u16string& path);
    // Why the last write could not put the file in place; empty when unknown.
    const std::string& writeFailure() const { return m_writeFailure; }

    // The file's bytes, as read() takes them from the file.
    Result readBytes(std::span<const uint8_t> file);
    // The whole file's bytes.
    Result writeBytes(std::vector<uint8_t>& file) const;

    Result encodeAnadInfo(std::vector<uint8_t>& out) const;
    static Result encodeAnadValues(const tAnadValues& values, std::vector<uint8_t>& out);
    static Result encodeSections(const CFabricateSec& sections, std::vector<uint8_t>& out);
    static void encodeTrkInfo(const CTrkInfo& trk, std::vector<uint8_t>& out);
    static void encodeChordRecord(const tChordInfo& chord, std::vector<uint8_t>& out);

    Result decodeAnadInfo(std::span<const uint8_t> block, tVersion version);
    static Result decodeAnadValues(std::span<const uint8_t> part, tAnadValues& values);
    static Result decodeSections(std::span<const uint8_t> part, tVersion version, CFabricateSec& sections);
    static void decodeTrkInfo(std::span<const uint8_t> record, tVersion version, CTrkInfo& trk);
    static uint32_t trkRecordSize(tVersion version);

private:
    std::vector<uint8_t>& m_smfBuf;
    CAnadInfo& m_anadInfo;
    std::vector<uint8_t>& m_prjBlock;
    std::string m_writeFailure;
};

} // namespace tess
