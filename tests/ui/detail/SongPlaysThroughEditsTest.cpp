// The song keeps playing through the detail windows' mixer edits, OK, undo,
// redo and Cancel: the sequencer thread reads the song mixer meanwhile, so
// every write holds its state lock (this test runs under TSan too).
#include "DetailFixture.h"

#include <QElapsedTimer>

#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "editing/SMFMixerModel.h"
#include "model/CSmfWrapper.h"

namespace tess::test {
namespace {

class SongPlaysThroughEdits : public DetailFixture {
protected:
    void SetUp() override
    {
        DetailFixture::SetUp();
        ASSERT_EQ(CSmfWrapper(&core.engine.smf).toSingleTrack(core.engine.SmfForPlay), kOk);
        (void)LF_Smf_Init(core.getSmfForPlay(), core.getSmfMixer(), core.getSmfInfo()); // no device here
        LF_Smf_SetEndTime(static_cast<uint32_t>(core.getSongLength()));
        (void)LF_Smf_Rewind(nullptr);
    }
    void TearDown() override
    {
        (void)LF_Smf_Stop();
        midiMngrDestroy();
        DetailFixture::TearDown();
    }
};

TEST_F(SongPlaysThroughEdits, MixerEditsUndoAndCancel)
{
    ASSERT_EQ(LF_Smf_Start(), 0);
    ASSERT_TRUE(midiMngrIsPlaying());
    DetailEdit::SMFMixerModel& mixer = *detail->mixerModel();
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    while (clock.elapsed() < 400) {
        detail->open();
        for (int ch = 0; ch < 16; ++ch) {
            mixer.updateVolume(ch, (round * 7 + ch) % 128);
            mixer.updatePro(ch, 1 + (round + ch) % 128);
            midiMngrInvalidateChase(); // every channel is chased again, reading the mixer
        }
        if (round % 3 == 2) {
            mixer.onTapCancelButton();
        } else {
            mixer.onTapOKButton();
            stack.undo();
            stack.redo();
        }
        mixer.resetAllCh();
        ++round;
    }
    EXPECT_TRUE(midiMngrIsPlaying()); // the song played on throughout
    EXPECT_GT(round, 1);
}

} // namespace
} // namespace tess::test
