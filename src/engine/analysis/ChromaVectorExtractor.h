#pragma once
// Pitch-class weights of every beat of the song, in three tables:
// accompaniment, melody and drums. A held note adds its weight to every beat
// it spans; a drum note adds it once, at its start. Volumes (channel and
// master) scale the weights as they stand when the note is counted.
#include "document/CInfoSmf.h"
#include "model/CSmf.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velbrook {

// 12 lists (C to B) of one signed value per beat.
struct tBeatChroma {
    std::array<std::vector<int32_t>, 12> pc;
    std::size_t beats() const { return pc[0].size(); }
};

class ChromaVectorExtractor {
public:
    // Beats of a table are capped here: far beyond the longest song the
    // loader accepts at the coarsest division (6912000 / 48 = 144000 beats).
    static constexpr std::size_t kMaxBeats = std::size_t{1} << 18;

    // Neither is owned; `song` may be null (all tables stay zero).
    ChromaVectorExtractor(const tess::CSmf* song, const tess::CInfoSmf* info) : m_song(song), m_info(info) {}
    virtual ~ChromaVectorExtractor() = default;

    void extract(tBeatChroma& accomp, tBeatChroma& melody, tBeatChroma& drums) const;

    // B = SongLength / division + 1, within [1, kMaxBeats].
    static std::size_t beatCount(const tess::CInfoSmf& info);

private:
    const tess::CSmf* m_song;
    const tess::CInfoSmf* m_info;
};

} // namespace Velbrook
