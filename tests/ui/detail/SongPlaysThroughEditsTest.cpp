// The song keeps playing through the detail windows' mixer edits, OK, undo,
// redo and Cancel: the sequencer thread reads the song mixer for every
// volume and program event meanwhile, so every write holds its state lock
// (this test runs under TSan too).
#include "DetailFixture.h"

#include <QElapsedTimer>

#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "document/CInfoSmf.h"
#include "editing/SMFMixerModel.h"
#include "model/CHead.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

namespace tess::test {
namespace {

constexpr uint32_t kSongTicks = 480 * 4 * 32;

// Volume and program events every 10 ticks on channels 1-4: each one makes
// the sequencer look up the song mixer.
std::unique_ptr<CSmf> mixerHeavySong()
{
    auto song = std::make_unique<CSmf>();
    discard(song->setHead(CHead(0, 1, 480)), "fixture");
    auto* track = new CTrk;
    for (uint32_t t = 0; t < kSongTicks; t += 10) {
        const auto ch = static_cast<uint8_t>((t / 10) % 4);
        discard(track->insertEvent(newEvent(t, 0xB0, ch, 7, static_cast<uint8_t>(t % 128))), "fixture");
        discard(track->insertEvent(newEvent(t, 0xC0, ch, static_cast<uint8_t>(t % 100), 0)), "fixture");
    }
    discard(song->push(track), "fixture");
    return song;
}

class SongPlaysThroughEdits : public DetailFixture {
protected:
    void SetUp() override
    {
        DetailFixture::SetUp();
        info.division = 480;
        song = mixerHeavySong();
        (void)LF_Smf_Init(song.get(), core.getSmfMixer(), &info); // no device here
        LF_Smf_SetEndTime(kSongTicks);
        (void)LF_Smf_Rewind(nullptr);
    }
    void TearDown() override
    {
        (void)LF_Smf_Stop();
        midiMngrDestroy();
        DetailFixture::TearDown();
    }
    CInfoSmf info;
    std::unique_ptr<CSmf> song;
};

TEST_F(SongPlaysThroughEdits, MixerEditsUndoAndCancel)
{
    ASSERT_EQ(LF_Smf_Start(), 0);
    ASSERT_TRUE(midiMngrIsPlaying());
    DetailEdit::SMFMixerModel& mixer = *detail->mixerModel();
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    while (round < 3 || clock.elapsed() < 300) {
        detail->open();
        for (int ch = 0; ch < 4; ++ch) {
            mixer.updateVolume(ch, (round * 7 + ch) % 128);
            mixer.updatePro(ch, 1 + (round + ch) % 128);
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
}

} // namespace
} // namespace tess::test
