// The song mixer of the detail-edit window: what each channel shows, the
// live edits and their announcements, the resets and the voice list.
#include "DetailFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include "editing/MixerForSmf.h"
#include "editing/SMFMixerModel.h"

namespace tess::test {
namespace {

using DetailEdit::SMFMixerModel;

// Drives the mixer model against the song mixer held by the core, and checks what an edit or reset
// leaves in the song's tables, in the lists the window shows and in the announcing signals. A test
// first fills the original and the edit table, then calls updateModels, because the model ignores
// edits and resets until that first update. Programs are stored from 0 but shown and passed in
// from 1. An announcement starts with channel, kind and value; kind 0 is a voice with its MSB as
// value, 1 volume, 2 pan and 3 reverb.
class SongMixerModelTest : public DetailFixture {
protected:
    void SetUp() override
    {
        // The base must run first, since the next line already dereferences detail.
        DetailFixture::SetUp();
        mixer = detail->mixerModel();
    }
    mixerEditorForSmf& song() { return *core.getSmfMixer(); }
    // Sets both tables of a channel, as a song would.
    void setChannel(int ch, uint8_t msb, uint8_t lsb, uint8_t pro, uint8_t volume)
    {
        // Equal values in both tables make the channel start out unedited, so a later difference
        // comes from the model. Pan, reverb and the edited flags are left as they were.
        for (tMixTable* t : {&song().mixOrg, &song().mixEdit}) {
            mixerChSetting& r = (*t)[static_cast<size_t>(ch)];
            r.msb = msb, r.lsb = lsb, r.pro = pro, r.volume = volume;
        }
    }
    SMFMixerModel* mixer = nullptr;
};

TEST_F(SongMixerModelTest, UnsetValuesShowTheirDefaults)
{
    // The value 255 means unset here. Channel index 9 then shows bank MSB 127, while index 3 shows
    // 0; the other defaults are the same for both.
    setChannel(9, 255, 255, 255, 255);
    setChannel(3, 255, 255, 255, 255);
    setChannel(4, 8, 1, 20, 90);
    QSignalSpy order(mixer, &SMFMixerModel::volumeEditedChanged);
    detail->updateModels();
    // One signal covers the refresh of the whole list, not one for each channel.
    EXPECT_EQ(order.count(), 1);
    struct Case {
        int ch, msb, lsb, pro, volume;
    };
    for (const Case& c : {Case{9, 127, 0, 1, 100}, Case{3, 0, 0, 1, 100}, Case{4, 8, 1, 21, 90}}) {
        EXPECT_EQ(mixer->voiceMsbList().at(c.ch), c.msb) << c.ch;
        EXPECT_EQ(mixer->voiceLsbList().at(c.ch), c.lsb) << c.ch;
        EXPECT_EQ(mixer->voiceProList().at(c.ch), c.pro) << c.ch;
        EXPECT_EQ(mixer->volumeList().at(c.ch), c.volume) << c.ch;
    }
}

TEST_F(SongMixerModelTest, ProgramEditWritesAnnouncesAndReports)
{
    setChannel(3, 0, 0, 5, 100);
    detail->updateModels();
    QSignalSpy edits(detail.get(), &DetailEdit::DetailEditWindow::signalEdit);
    // The argument is the shown program number, so 1 is stored as 0 and announced as 0. The usage
    // log below keeps the shown 1.
    mixer->updatePro(3, 1);
    EXPECT_EQ(song().mixEdit[3].pro, 0);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(editOf(edits.at(0)), (std::array<int, 5>{3, 0, 0, 0, 0}));
    EXPECT_TRUE(mixer->isVoiceEditedList().at(3));
    const UsageEvent* e = seamLog().lastEvent(QStringLiteral("detail_edit_update_pro"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->keys, (QStringList{"Method", "TrkNo", "MSB", "LSB", "PC"}));
    EXPECT_EQ(e->values, (QStringList{"SMFMixerModel::updatePro", "3", "0", "0", "1"}));
    // The arguments are MSB, LSB and the stored program, so the last one is 0 and not 1.
    EXPECT_EQ(mixer->chVoiceIndexList().at(3), VoiceListReader::findVoice(mixer->voiceList(), 0, 0, 0));
}

TEST_F(SongMixerModelTest, ValuesOutsideTheirRangeChangeNothing)
{
    // Without this update the model would ignore the calls for that reason alone, and the range
    // checks would not be tested.
    detail->updateModels();
    // A copy, not a reference, because song() returns the live object that the calls below work
    // on.
    const mixerEditorForSmf before = song();
    QSignalSpy edits(detail.get(), &DetailEdit::DetailEditWindow::signalEdit);
    // Programs run from 1 to 128, bank and volume values from 0 to 127, channels from 0 to 15 and
    // voice indexes from 0 to the list size less one. Several of these calls miss their range by
    // just one.
    mixer->updatePro(3, -1);
    mixer->updatePro(3, 0);
    mixer->updatePro(3, 129);
    mixer->updateMsb(3, 128);
    mixer->updateLsb(3, -1);
    mixer->updateVolume(3, 200);
    mixer->updateVolume(16, 100);
    mixer->updateMsb(-1, 1);
    mixer->updateVoiceName(3, -1);
    mixer->updateVoiceName(3, mixer->allVoiceListSize());
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_edit_update_pro")), 0);
    EXPECT_EQ(song().mixEdit, before.mixEdit);
    EXPECT_EQ(song().editedPro, before.editedPro);
    // The bounds themselves are values.
    mixer->updatePro(3, 128);
    mixer->updateVolume(3, 0);
    EXPECT_EQ(song().mixEdit[3].pro, 127);
    EXPECT_EQ(song().mixEdit[3].volume, 0);
    EXPECT_EQ(edits.count(), 2);
}

TEST_F(SongMixerModelTest, VolumeFlagStaysOnceEdited)
{
    setChannel(2, 0, 0, 0, 90);
    detail->updateModels();
    // Writing the value the song already has is no edit. Once 70 has been set, going back to 90
    // keeps the flag, so it cannot be derived by comparing the two tables.
    mixer->updateVolume(2, 90);
    EXPECT_FALSE(mixer->isVolumeEditedList().at(2));
    mixer->updateVolume(2, 70);
    mixer->updateVolume(2, 90);
    EXPECT_TRUE(mixer->isVolumeEditedList().at(2));
}

// Pan and reverb the song leaves unset come back as the instrument's own
// defaults, centre and 40, when an edited channel is reset.
TEST_F(SongMixerModelTest, AResetChannelAnnouncesThePanAndReverbDefaults)
{
    for (tMixTable* t : {&song().mixOrg, &song().mixEdit}) {
        (*t)[3].pan = kMixUnset;
        (*t)[3].revSend = kMixUnset;
    }
    detail->updateModels();
    // The edits and their flags are written straight into the song, because this test is about the
    // reset and not about the model's update calls.
    song().mixEdit[3].pan = 10;
    song().mixEdit[3].revSend = 90;
    song().editedPan[3] = 1;
    song().editedRevSend[3] = 1;
    QSignalSpy edits(mixer->mixer(), &DetailEdit::MixerForSmf::signalEdit);
    mixer->mixer()->resetChannel(3);
    ASSERT_EQ(edits.count(), 2);
    // Pan is announced before reverb, each with the value the instrument falls back to and not
    // with kMixUnset.
    EXPECT_EQ(editOf(edits.at(0)), (std::array<int, 5>{3, 2, 64, 0, 0}));
    EXPECT_EQ(editOf(edits.at(1)), (std::array<int, 5>{3, 3, 40, 0, 0}));
}

TEST_F(SongMixerModelTest, ResetsAnnounceOnlyTheEditedValues)
{
    setChannel(2, 0, 0, 0, 255);
    setChannel(5, 0, 0, 0, 80);
    detail->updateModels();
    mixer->updateVolume(2, 60);
    mixer->updateVolume(5, 60);
    // Created after the two edits, so it records only what follows them.
    QSignalSpy edits(mixer->mixer(), &DetailEdit::MixerForSmf::signalEdit);
    mixer->updateReset(2);
    ASSERT_EQ(edits.count(), 1);
    // Channel 2 has volume 255 in the song, so the reset announces the default 100. takeFirst also
    // empties the spy for the next part.
    EXPECT_EQ(editOf(edits.takeFirst()), (std::array<int, 5>{2, 1, 100, 0, 0}));
    EXPECT_FALSE(mixer->isVolumeEditedList().at(2));

    // Two volume edits: two announcements, each with its own song value.
    mixer->updateVolume(2, 60);
    edits.clear();
    // Channel 5 still carries its first edit, since updateReset(2) touched only channel 2. Both
    // are therefore announced here, in channel order.
    mixer->resetAllCh();
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(editOf(edits.at(0)), (std::array<int, 5>{2, 1, 100, 0, 0}));
    EXPECT_EQ(editOf(edits.at(1)), (std::array<int, 5>{5, 1, 80, 0, 0}));
    EXPECT_EQ(song().mixEdit, song().mixOrg);

    // A voice edit is announced as the voice; channel 10's unset bank is 127.
    setChannel(9, 255, 255, 255, 100);
    detail->updateModels();
    // Each channel gets a single bank edit, yet the reset announces one whole voice for it and no
    // separate bank values.
    mixer->updateMsb(5, 8);
    mixer->updateLsb(9, 3);
    QSignalSpy voices(mixer->mixer(), &DetailEdit::MixerForSmf::signalEdit); // the new mixer object's
    mixer->resetAllCh();
    ASSERT_EQ(voices.count(), 2);
    EXPECT_EQ(editOf(voices.at(0)), (std::array<int, 5>{5, 0, 0, 0, 0}));
    EXPECT_EQ(editOf(voices.at(1)), (std::array<int, 5>{9, 0, 127, 0, 0}));
}

TEST_F(SongMixerModelTest, VoiceListLoads)
{
    detail->updateModels();
    const QStringList names = mixer->allVoiceListStr();
    ASSERT_FALSE(names.isEmpty());
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope at the return, so the bytes are on disk
        // before the loader opens the path.
        f.write(bytes);
        return f.fileName();
    };
    QSignalSpy changed(mixer, &SMFMixerModel::allVoiceListStrChanged);
    // A result of 1 means refused: a text without patch lines, a missing file, and a file one byte
    // over the limit. In each case the old list stays and no change is signalled.
    EXPECT_EQ(mixer->loadVoiceList(write("none.txt", "[g1]Piano\n[end]\n")), 1);
    EXPECT_EQ(mixer->loadVoiceList(dir.filePath("missing.txt")), 1);
    EXPECT_EQ(mixer->loadVoiceList(write("huge.txt", QByteArray(SMFMixerModel::kMaxVoiceListBytes + 1, '['))), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(mixer->allVoiceListStr(), names);

    setChannel(6, 0, 0, 4, 100);
    detail->updateModels();
    EXPECT_EQ(detail->importVoiceList(write("mine.txt", "[g1]Keys\n[g2]EP\n[p3,4,0,0]Live Tine Piano\n"
                                                        "[p2,4,0,0]Live Second\n")),
              0);
    // The first word after the bracket is dropped, so "Live Tine Piano" becomes "Tine Piano". The
    // two group levels are joined with a space.
    EXPECT_EQ(mixer->allVoiceListStr(), (QStringList{"Tine Piano", "Second"}));
    EXPECT_EQ(mixer->allCategoryListStr(), (QStringList{"Keys EP", "Keys EP"}));
    // Both entries have program 4 in bank 0/0, which channel 6 uses, so the first one is reported.
    // Channel 7 matches neither and gets -1.
    EXPECT_EQ(mixer->chVoiceIndexList().at(6), 0);
    EXPECT_EQ(mixer->chVoiceIndexList().at(7), -1);

    mixer->updateVoiceName(7, 1);
    EXPECT_EQ(mixer->voiceProList().at(7), 5);
    EXPECT_EQ(mixer->chVoiceIndexList().at(7), 0); // the first entry with those numbers
}

TEST_F(SongMixerModelTest, NothingBeforeTheFirstUpdate)
{
    QSignalSpy edits(detail.get(), &DetailEdit::DetailEditWindow::signalEdit);
    mixer->updateVolume(0, 10);
    mixer->updateReset(0);
    mixer->resetAllCh();
    EXPECT_EQ(edits.count(), 0);
    // The lists are filled by updateModels, so they are still empty here and must not be indexed.
    EXPECT_TRUE(mixer->volumeList().isEmpty());
}

} // namespace
} // namespace tess::test
