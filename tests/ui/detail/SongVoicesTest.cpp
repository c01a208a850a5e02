// The detail-edit window shows each channel's voice and parts as the analysed
// document holds them, for songs whose only voice changes are at tick 0,
// where several channels' setups share the first note's tick.
#include "DetailFixture.h"

#include "editing/PartAssignTableModel.h"
#include "editing/SMFMixerModel.h"
#include "support/SongComposer.h"

namespace tess::test {
namespace {

struct Voice {
    uint8_t channel;
    int msb; // -1: no bank select in the song
    int lsb;
    uint8_t program;
};

struct SongCase {
    const char* name;
    std::vector<Voice> voices;
    bool drums;
};

class SongVoicesTest : public DetailFixture {
protected:
    void loadSong(const SongCase& c)
    {
        SongComposer song(480);
        SongComposer::Band band;
        band.drums = c.drums ? 9 : 255;
        song.band(band).tempo(120).timeSignature(4, 4).keySignature(0, false);
        for (const Voice& v : c.voices) {
            if (v.msb >= 0)
                song.event(0, uint8_t(0xB0 | v.channel), 0, uint8_t(v.msb));
            if (v.lsb >= 0)
                song.event(0, uint8_t(0xB0 | v.channel), 32, uint8_t(v.lsb));
            song.event(0, uint8_t(0xC0 | v.channel), v.program);
        }
        song.section("Main A", {"C", "Am", "F", "G7"});
        song.section("Fill In AA", {"G7"}, Groove::Fill);
        song.section("Main B", {"F", "G"});
        song.section("Ending A", {"C", "C"}, Groove::Sparse);
        ASSERT_EQ(core.loadSmfBytes(song.smf(), u"voices"), kOk) << core.getErrorString();
        ASSERT_EQ(core.analyze(0, true), kOk) << core.getErrorString();
        stack.clear();
    }
};

TEST_F(SongVoicesTest, EachChannelShowsTheDocumentsVoiceAndParts)
{
    const SongCase cases[] = {
        {"programs only", {{0, -1, -1, 65}, {1, -1, -1, 34}, {2, -1, -1, 57}, {3, -1, -1, 30}}, true},
        {"bank MSB and LSB", {{0, 8, 1, 65}, {1, 0, 112, 33}, {2, 104, 0, 48}, {3, 8, 0, 25}}, true},
        {"bank MSB only, drum kit", {{0, 0, -1, 26}, {1, 8, -1, 34}, {9, 127, 0, 25}}, true},
        {"no drums", {{0, -1, -1, 26}, {1, -1, -1, 66}, {2, -1, -1, 57}}, false},
    };
    for (const SongCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadSong(c);
        detail->open();
        const DetailEdit::SMFMixerModel* mixer = detail->mixerModel();
        const mixerEditorForSmf& doc = *core.getSmfMixer();
        for (const Voice& v : c.voices) {
            const int ch = v.channel;
            SCOPED_TRACE(ch);
            // What the song sets is what the document holds...
            EXPECT_EQ(doc.mixEdit[ch].pro, v.program);
            if (v.msb >= 0) {
                EXPECT_EQ(doc.mixEdit[ch].msb, v.msb);
            }
            if (v.lsb >= 0) {
                EXPECT_EQ(doc.mixEdit[ch].lsb, v.lsb);
            }
            // ...and one voice, not the default's and the song's.
            EXPECT_FALSE(mixer->haveVoiceMultipleValue().at(ch));
        }
        for (int ch = 0; ch < 16; ++ch) {
            SCOPED_TRACE(ch);
            // ...and what the window shows.
            EXPECT_EQ(mixer->voiceMsbList().at(ch), doc.mixEdit[ch].msb);
            EXPECT_EQ(mixer->voiceLsbList().at(ch), doc.mixEdit[ch].lsb);
            EXPECT_EQ(mixer->voiceProList().at(ch), doc.mixEdit[ch].pro + 1);
        }
        // The table shows every channel's part of each section it names.
        static const char* const kShort[8] = {"R1", "R2", "Bs", "C1", "C2", "Pd", "P1", "P2"};
        const QStringList& table = detail->tableModel()->partAssignTable();
        int shown = 0;
        for (const auto& [kind, column] : {std::pair{0, 3}, {1, 4}, {4, 7}, {12, 12}}) {
            for (int ch = 0; ch < 16; ++ch) {
                const CTrkInfo* t = core.getAnadInfo()->fabriSec.findTrkInfo(uint32_t(kind), uint8_t(ch));
                const int part = t ? t->asgn.part : 16;
                const QString want = part >= 8 && part <= 15 ? QString::fromLatin1(kShort[part - 8]) : QString();
                EXPECT_EQ(table.at(column + 15 * ch), want) << "kind " << kind << " channel " << ch;
                shown += want.isEmpty() ? 0 : 1;
            }
        }
        EXPECT_GT(shown, 0);
        detail->mixerModel()->onTapCancelButton();
    }
}

} // namespace
} // namespace tess::test
