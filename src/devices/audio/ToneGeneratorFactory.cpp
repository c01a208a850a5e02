/*
 * Adapts the synthesizer library to the interface the processor works with. The maker prepares the
 * wave-table image, builds the library's tone generator from it and wraps the result, answering
 * null at the first step that fails. The wrapper owns the library object and passes each call
 * straight through.
 */
#include "devices/audio/ToneGeneratorFactory.h"

#include "model/ResultCode.h"
#include "synth/CKvsynIF.h"

namespace tess {

namespace {

// The synthesizer library's tone generator behind the port's interface. Its
// calls always answer 0; what they could report is not the port's business.
class KvsynToneGenerator final : public ToneGeneratorIF {
public:
    explicit KvsynToneGenerator(std::unique_ptr<kvsyn::CKvsynIF> tg) : m_tg(std::move(tg)) {}
    void reset() override { discard(m_tg->reset(), "always-ok"); }
    void setSampleRate(float rate) override { discard(m_tg->setSampleRate(rate), "always-ok"); }
    void sendMidi(const uint8_t* bytes, int32_t length) override
    {
        discard(m_tg->sendMidi(bytes, length), "always-ok");
    }
    void render(float* left, float* right, int32_t frames) override
    {
        // The library takes its outputs as one array of channel pointers, left first.
        float* out[2] = {left, right};
        discard(m_tg->render(out, frames), "always-ok");
    }

private:
    std::unique_ptr<kvsyn::CKvsynIF> m_tg;
};

} // namespace

ToneGeneratorMaker defaultToneGeneratorMaker()
{
    return [](std::vector<uint8_t>& image) -> std::unique_ptr<ToneGeneratorIF> {
        // The size is narrowed to 32 bits below, so a larger image is refused rather than cut
        // short.
        if (image.empty() || image.size() > UINT32_MAX)
            return nullptr;
        kvsyn::WaveTableInfo info;
        if (!kvsyn::prepareWaveTable(image.data(), static_cast<uint32_t>(image.size()), &info))
            return nullptr;
        std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
        if (!tg)
            return nullptr;
        return std::make_unique<KvsynToneGenerator>(std::move(tg));
    };
}

} // namespace tess
