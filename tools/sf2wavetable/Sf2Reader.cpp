/*
 * Parses a SoundFont 2 image held in memory into samples, instruments and presets. readSf2 walks
 * the RIFF chunks, opens the sample-data and preset-data lists, checks the record tables and then
 * decodes them, with zonesOf resolving the index ranges of instruments and presets alike. Chunks
 * are views into the caller's bytes, and the sample data is handed out the same way, so that
 * buffer must outlive the result's use of it. Record sizes are checked before any table is
 * decoded, because the later counts and offsets depend on them. A failure returns false with a
 * message in error and may leave the output partly filled.
 */
#include "Sf2Reader.h"

#include <cstring>

namespace tess::tools {

namespace {

// Little-endian regardless of the host. The top byte is cast before its shift because 0x80 or more
// moved up by 24 does not fit a signed int.
std::uint32_t rd32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A view that owns nothing. The fifth id byte stays zero, so the four copied characters remain a
// terminated string.
struct Chunk {
    char id[5] = {};
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

// Reads the chunk at pos inside [0, end); false when its header or body runs past end.
bool chunkAt(const std::uint8_t* base, std::size_t pos, std::size_t end, Chunk& c)
{
    // Testing pos > end first keeps the unsigned subtraction from wrapping, and comparing the
    // remainder avoids an overflowing pos + 8.
    if (pos > end || end - pos < 8)
        return false;
    std::memcpy(c.id, base + pos, 4);
    c.size = rd32(base + pos + 4);
    // At least 8 bytes remain here, so the right side cannot go below zero; a body ending exactly
    // at end is accepted.
    if (c.size > end - pos - 8)
        return false;
    c.data = base + pos + 8;
    return true;
}

std::string name20(const std::uint8_t* p)
{
    // The field may fill all 20 bytes without a terminator. Copying it into a string first adds
    // one, so strlen stops at 20 at the latest; bytes after an earlier zero are dropped.
    std::string s(reinterpret_cast<const char*>(p), 20);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Finds the sub-chunks of a LIST body.
bool listChunks(const Chunk& list, const char* form, std::vector<Chunk>& out)
{
    if (list.size < 4 || std::memcmp(list.data, form, 4) != 0)
        return false;
    // The first four bytes are the form type just compared; sub-chunks follow it.
    std::size_t pos = 4;
    while (pos + 8 <= list.size) {
        Chunk c;
        if (!chunkAt(list.data, pos, list.size, c))
            return false;
        out.push_back(c);
        // Bodies are padded to an even length that the size field leaves out: a size of 5 advances
        // 8 + 5 + 1 = 14 bytes. Fewer than 8 bytes left at the end are ignored.
        pos += 8 + c.size + (c.size & 1);
    }
    return true;
}

// Returns the first match, or null. The pointer refers into the vector, so the vector must not
// grow while it is in use.
const Chunk* find(const std::vector<Chunk>& v, const char* id)
{
    for (const Chunk& c : v)
        if (std::memcmp(c.id, id, 4) == 0)
            return &c;
    return nullptr;
}

// Bag -> zones with their generators and modulators; bags[i] gives the first
// generator and the first modulator of zone i (no modulator chunk: none).
bool zonesOf(const Chunk& bag, const Chunk& gen, const Chunk* mod, std::uint32_t first, std::uint32_t last,
             std::vector<Sf2Zone>& zones, std::string& error)
{
    const std::uint32_t modCount = mod ? mod->size / 10 : 0;
    const std::uint32_t bagCount = bag.size / 4;
    const std::uint32_t genCount = gen.size / 4;
    // Zone z ends where bag record z + 1 begins, so record last must exist although it is not a
    // zone itself. With first 2 and last 4, zones 2 and 3 are built and record 4 is read; equal
    // indexes give no zones.
    if (first > last || last >= bagCount) {
        error = "zone index outside the bag chunk";
        return false;
    }
    for (std::uint32_t z = first; z < last; ++z) {
        const std::uint32_t g0 = rd16(bag.data + 4 * z);
        const std::uint32_t g1 = rd16(bag.data + 4 * (z + 1));
        // Equal indexes are allowed and give a zone without generators; g1 may equal genCount
        // because it is an exclusive end.
        if (g0 > g1 || g1 > genCount) {
            error = "generator index outside the generator chunk";
            return false;
        }
        Sf2Zone zone;
        for (std::uint32_t g = g0; g < g1; ++g)
            zone.gens.push_back({rd16(gen.data + 4 * g), static_cast<std::int16_t>(rd16(gen.data + 4 * g + 2))});
        const std::uint32_t m0 = rd16(bag.data + 4 * z + 2);
        const std::uint32_t m1 = rd16(bag.data + 4 * (z + 1) + 2);
        // Without a modulator chunk the stored indexes are neither checked nor followed.
        if (mod && (m0 > m1 || m1 > modCount)) {
            error = "modulator index outside the modulator chunk";
            return false;
        }
        for (std::uint32_t m = m0; mod && m < m1; ++m) {
            const std::uint8_t* p = mod->data + 10 * m;
            zone.mods.push_back({rd16(p), rd16(p + 2), static_cast<std::int16_t>(rd16(p + 4)), rd16(p + 6), rd16(p + 8)});
        }
        zones.push_back(std::move(zone));
    }
    return true;
}

} // namespace

bool readSf2(const std::uint8_t* bytes, std::size_t size, Sf2File& out, std::string& error)
{
    // Clears results of an earlier call, so that the push_backs below start from empty lists.
    out = Sf2File{};
    Chunk riff;
    // The short-circuit order matters: riff is filled by chunkAt, and its first four body bytes
    // may be compared only once the size is known to reach 4. Bytes after the RIFF body are not
    // looked at.
    if (!bytes || !chunkAt(bytes, 0, size, riff) || std::memcmp(riff.id, "RIFF", 4) != 0 || riff.size < 4 ||
        std::memcmp(riff.data, "sfbk", 4) != 0) {
        error = "not a SoundFont 2 file (no RIFF sfbk header)";
        return false;
    }
    std::vector<Chunk> top;
    std::size_t pos = 4;
    while (pos + 8 <= riff.size) {
        Chunk c;
        if (!chunkAt(riff.data, pos, riff.size, c)) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        top.push_back(c);
        pos += 8 + c.size + (c.size & 1);
    }
    std::vector<Chunk> sdta;
    std::vector<Chunk> pdta;
    for (const Chunk& c : top) {
        // Other chunks, and lists too short to hold a form type, are skipped without an error.
        if (std::memcmp(c.id, "LIST", 4) != 0 || c.size < 4)
            continue;
        if (std::memcmp(c.data, "sdta", 4) == 0 && !listChunks(c, "sdta", sdta)) {
            error = "damaged sample-data list";
            return false;
        }
        if (std::memcmp(c.data, "pdta", 4) == 0 && !listChunks(c, "pdta", pdta)) {
            error = "damaged preset-data list";
            return false;
        }
    }
    const Chunk* smpl = find(sdta, "smpl");
    if (!smpl) {
        error = "no sample data (smpl chunk)";
        return false;
    }
    out.sampleData = smpl->data;
    // Counts 16-bit samples, so an odd trailing byte is not counted.
    out.sampleCount = smpl->size / 2;

    struct Need {
        const char* id;
        std::uint32_t record;
        const Chunk* chunk;
    };
    // The order is fixed by the need[0] to need[6] references below; a new entry in the middle
    // would shift them.
    Need need[] = {{"phdr", 38, nullptr}, {"pbag", 4, nullptr}, {"pgen", 4, nullptr}, {"inst", 22, nullptr},
                   {"ibag", 4, nullptr},  {"igen", 4, nullptr}, {"shdr", 46, nullptr}};
    for (Need& n : need) {
        n.chunk = find(pdta, n.id);
        // Two records is the minimum, one real and one terminal, which also keeps the "- 1" counts
        // below from wrapping. A phdr of 76 bytes passes and yields one preset.
        if (!n.chunk || n.chunk->size % n.record != 0 || n.chunk->size < 2 * n.record) {
            error = std::string("missing or malformed ") + n.id + " chunk";
            return false;
        }
    }
    const Chunk& phdr = *need[0].chunk;
    const Chunk& pbag = *need[1].chunk;
    const Chunk& pgen = *need[2].chunk;
    const Chunk& inst = *need[3].chunk;
    const Chunk& ibag = *need[4].chunk;
    const Chunk& igen = *need[5].chunk;
    const Chunk& shdr = *need[6].chunk;
    // Modulator lists are optional here: a file without them has none.
    const Chunk* pmod = find(pdta, "pmod");
    const Chunk* imod = find(pdta, "imod");
    // An empty modulator chunk passes, but then zonesOf accepts only zero modulator indexes.
    if ((pmod && pmod->size % 10 != 0) || (imod && imod->size % 10 != 0)) {
        error = "malformed modulator chunk";
        return false;
    }

    const std::uint32_t sampleHeaders = shdr.size / 46 - 1; // the last is the terminal record
    for (std::uint32_t i = 0; i < sampleHeaders; ++i) {
        const std::uint8_t* p = shdr.data + 46 * i;
        Sf2Sample s;
        s.name = name20(p);
        s.start = rd32(p + 20);
        s.end = rd32(p + 24);
        s.loopStart = rd32(p + 28);
        s.loopEnd = rd32(p + 32);
        s.rate = rd32(p + 36);
        s.originalKey = p[40];
        // Signed, so a stored 0xFF reads as -1.
        s.correction = static_cast<std::int8_t>(p[41]);
        s.link = rd16(p + 42);
        s.type = rd16(p + 44);
        out.samples.push_back(s);
    }
    const std::uint32_t instCount = inst.size / 22 - 1;
    for (std::uint32_t i = 0; i < instCount; ++i) {
        Sf2Instrument in;
        in.name = name20(inst.data + 22 * i);
        // The zone range runs from this record's bag index to the next record's. For the last
        // instrument the next one is the terminal record, which is why it is left out of instCount
        // yet still read.
        if (!zonesOf(ibag, igen, imod, rd16(inst.data + 22 * i + 20), rd16(inst.data + 22 * (i + 1) + 20), in.zones, error))
            return false;
        out.instruments.push_back(std::move(in));
    }
    const std::uint32_t presetCount = phdr.size / 38 - 1;
    for (std::uint32_t i = 0; i < presetCount; ++i) {
        const std::uint8_t* p = phdr.data + 38 * i;
        Sf2Preset pr;
        pr.name = name20(p);
        pr.program = rd16(p + 20);
        pr.bank = rd16(p + 22);
        // Same scheme as for instruments, with the bag index at offset 24 and the preset tables in
        // place of the instrument ones.
        if (!zonesOf(pbag, pgen, pmod, rd16(p + 24), rd16(phdr.data + 38 * (i + 1) + 24), pr.zones, error))
            return false;
        out.presets.push_back(std::move(pr));
    }
    return true;
}

} // namespace tess::tools
