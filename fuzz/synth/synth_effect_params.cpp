// Fuzzes the effect unit's parameter entry as songs drive it: the input is
// read as (kind, index, value) triples for setParameter, with an insertion
// call or a run of every block's own network now and then, so hostile types,
// parameters and levels reach the tables and the delay lines.
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/effects/CSuef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess::kvsyn;
    static std::vector<float> buses(8 * 64, 0.0f);
    static std::unique_ptr<pelmar::suef::CSuef> fx = [] {
        auto unit = std::make_unique<pelmar::suef::CSuef>();
        return unit->init(buses.data()) ? std::move(unit) : nullptr;
    }();
    if (!fx)
        return 0;
    static float in[2][64], out[2][64];
    fx->reset();
    for (size_t pos = 0; pos + 3 <= size; pos += 3) {
        const std::uint8_t kind = data[pos];
        const std::uint8_t index = data[pos + 1];
        const std::uint8_t value = data[pos + 2];
        switch (kind >> 5) {
        case 6: fx->setInsertionPan(index & 1, index >> 7, value); break;
        case 7:
            fx->setInsertionSend(0, 0, index & 3, value);
            for (int b = 0; b < 3; ++b) {
                for (int i = 0; i < 64; ++i)
                    in[0][i] = in[1][i] = static_cast<float>((value + i) % 17) * 0.05f;
                (void)fx->block(b)->process({in[0], in[1]}, {out[0], out[1]}, 1 + index % 64); // always 0
            }
            fx->processBlock();
            break;
        default: fx->setParameter(kind, index, value); break;
        }
    }
    return 0;
}
