// The synthesizer port on the real tone generator, built from a tiny wave
// table made in code.
#include "DeviceTestSupport.h"

#include <cmath>

#include "devices/audio/CmidiOutDevice_SoftSynth.h"
#include "devices/audio/SoftSynthCallBack.h"
#include "devices/audio/iSTGProcessor.h"
#include "synth/TinyImage.h"

namespace tess::test {
namespace {

class RealToneGeneratorTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the maker chosen on the next line is the one in force
        // when the test body builds its port.
        DeviceFixture::SetUp();
        DeviceFactory::instance()->setToneGeneratorMaker(nullptr); // the program's own maker
    }
};

TEST_F(RealToneGeneratorTest, ANoteSoundsAfterTheDelayAndNotBefore)
{
    const std::vector<uint8_t> image = synthtest::buildTinyImage();
    CmidiOutDevice_SoftSynth port(image.data(), image.size());
    ASSERT_TRUE(port.loaded());
    // A note-on for key 69 at velocity 100, sent before the first render, so frame 0 is the start
    // the delay is measured from.
    ASSERT_TRUE(port.sendShortMessage(0x90, 69, 100, 0));
    SoftSynthCallBack cb(port.processor());
    std::vector<int16_t> l(2048), r(2048);
    int64_t frame = 0;
    int64_t firstSound = -1;
    // Ten renders of 2048 frames, 20480 in all. If the port stays silent, firstSound keeps its -1
    // and the lower bound below fails.
    while (frame < 8 * 2048 + 4096) {
        ASSERT_EQ(cb.render(l.data(), r.data(), 2048), 2048);
        // The test on firstSound stops the scan at the first loud sample, so later ones can't
        // overwrite it. Adding i to frame turns the buffer index into a position since the start.
        for (int i = 0; i < 2048 && firstSound < 0; ++i)
            if (std::abs(l[static_cast<size_t>(i)]) > 64)
                firstSound = frame + i;
        frame += 2048;
    }
    EXPECT_GE(firstSound, iSTGProcessor::kSynthLatencyBlocks * iSTGProcessor::kBlockFrames);
    // The tone needs time to rise above the threshold of 64, hence the window of 2048 frames after
    // the delay.
    EXPECT_LT(firstSound, iSTGProcessor::kSynthLatencyBlocks * iSTGProcessor::kBlockFrames + 2048);
}

TEST_F(RealToneGeneratorTest, ADamagedWaveTableGivesNoSynthesizer)
{
    std::vector<uint8_t> image = synthtest::buildTinyImage();
    // Flipping all eight bits changes the byte whatever its value was.
    image[0] ^= 0xFF; // the magic
    EXPECT_FALSE(SoftSynthHolder::get()->loadWaveTable(image));
    const std::vector<uint8_t> shortImage(10, 0);
    EXPECT_FALSE(SoftSynthHolder::get()->loadWaveTable(shortImage));
    // Asked after both refusals, so neither may leave a port behind.
    EXPECT_EQ(SoftSynthHolder::get()->synthPort(), nullptr);
}

} // namespace
} // namespace tess::test
