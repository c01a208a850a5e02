#pragma once
// Readers of the song's lists in the project document, one entry per line
// written as time ":" value. Each empties its output first, appends one entry
// per accepted line, skips lines whose time is negative and stops with false at
// the first malformed line, keeping the entries read before it.
#include "model/SongTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

struct CSmfUtilSongLists {
    using Lines = std::vector<std::string>;

    static bool parseMarkerList(const Lines& lines, std::vector<tMarkerInfo>& out);
    // One line of comma-separated ticks; always true.
    static bool parseBarLineList(std::string_view text, std::vector<uint32_t>& out);
    // time ":" root "," type "," bass "," bass type; unknown names give 127.
    static bool parseChordList(const Lines& lines, std::vector<tChordInfo>& out);
    // time ":" key name; a name outside the key table gives C major.
    static bool parseKeySigList(const Lines& lines, std::vector<tKeyInfo>& out);
    // Values are beats per minute; entries hold microseconds per quarter note.
    static bool parseTempoList(const Lines& lines, std::vector<tTempoInfo>& out);
    static bool parseTimeSigList(const Lines& lines, std::vector<tTimeSig>& out);
};

} // namespace tess
