/*
 * Builds the setup measure, a one-track song image that brings a tone generator into a known state
 * before the music starts. Control runs from writeSetupMeasure to the head events at tick 0, on to
 * the channel events, and back for the end-of-track on a bar line. Two things are handed from step
 * to step: `written`, the record of settings put into the track, and `cursor`, the tick for what
 * comes next. The order matters, because a system reset sent after voices, effects or channel
 * settings would wipe them. A failing step ends the build at once, with its step number nested
 * into the result.
 */
#include "engine/parseSMF.h"

#include "document/CodeMaps.h"
#include "model/CSmfUtil.h"

#include <cmath>
#include <memory>
#include <new>

namespace tess {

namespace {

constexpr uint8_t kWholeStyle = 20; // section kind of the whole style
constexpr uint8_t kNoPart = 16;

} // namespace

parseSMF::parseSMF(const StyleEnvPrm* env) : m_env(env) {}

parseSMF::parseSMF(OrvathConfig* config, const StyleEnvPrm* env) : m_config(config), m_env(env) {}

uint32_t parseSMF::tempoMicros(uint16_t bpm)
{
    if (bpm == 0)
        return 0;
    // Floor after adding one half rounds to nearest: 130 gives 461538.46 and so 461538, while 70
    // gives 857142.86 and so 857143.
    return static_cast<uint32_t>(std::floor(60000000.0 / bpm + 0.5));
}

Result parseSMF::writeSetupMeasure(bool styleFlag, bool formatFlag, const tStyleBuildPrm& options,
                                   const CInfoSmf& info, uint16_t tempo, const CSetupMeasureMixerIF& mixer,
                                   CSmf* out) const
{
    if (!out)
        return fail(1);
    // The header holds 16 bits; a loaded song has 48..1920.
    if (info.division <= 0 || info.division > 0xFFFF)
        return fail(5);
    const uint16_t division = static_cast<uint16_t>(info.division);
    CSetupData written(true);  // what the measure has set so far
    CSetupData smfSetup(true); // the song's setup with the song-mixer edits
    if (const Result e = mixer.buildSmfSetup(smfSetup))
        return nest(e, 1);

    if (const Result e = out->clear())
        return nest(e, 2);
    discard(out->setHead(CHead(0, 1, division)), "infallible");
    CTrk* track = new (std::nothrow) CTrk;
    if (!track)
        return fail(1);
    // From here the image owns the track, so the error returns below must not delete it.
    discard(out->push(track), "infallible");

    const uint32_t step = styleFlag ? 0 : 2;
    uint32_t cursor = 0;
    const bool exportFlag = options.exportMode != 0;
    if (const Result e = writeSetupHeadEvents(formatFlag, exportFlag, tempoMicros(tempo), smfSetup, track, &written))
        return nest(e, 2);
    // The head events left the cursor at 0; this gap keeps the channel events off the tick of the
    // reset.
    cursor += ticksPer50ms(division, smfSetup.tempo());
    if (const Result e = writeSetupChannelEvents(exportFlag, step, division, mixer, track, &written, &cursor))
        return nest(e, 3);

    // The end-of-track goes on the first bar line strictly after the cursor.
    const tTimeSig& sig = smfSetup.timeSig();
    // With division 480, a 6/8 signature gives 480 * 4 / 8 * 6 = 1440 ticks. The zero test guards
    // the division.
    const uint64_t bar = sig.denominator ? uint64_t(division) * 4 / sig.denominator * sig.numerator : 0;
    if (bar == 0)
        return fail(5); // no bar length: a zero numerator or a denominator above four times the division
    // With a bar of 1920, a cursor of 700 ends at 1920, but a cursor of exactly 1920 ends at 3840.
    const uint64_t end = (cursor / bar + 1) * bar;
    if (end > 0xFFFFFFFFu)
        return fail(5);
    if (const Result e = CSmfUtil::addEndOfTrackMeta(static_cast<uint32_t>(end), track, &written))
        return nest(e, 4);
    return kOk;
}

Result parseSMF::writeSetupHeadEvents(bool formatFlag, bool exportFlag, uint32_t tempoUs,
                                      const CSetupData& smfSetup, CTrk* track, CSetupData* written) const
{
    if (!track)
        return fail(1);
    tTimeSig sig = smfSetup.timeSig();
    sig.time = 0;
    if (const Result e = CSmfUtil::addTimeSigMeta(sig, 0, track, written))
        return nest(e, 2);
    tTempoInfo tempo;
    tempo.time = 0;
    tempo.tempo = tempoUs;
    if (const Result e = CSmfUtil::addTempoMeta(tempo, 0, track, written))
        return nest(e, 3);
    if (const Result e = CSmfUtil::addNoticeMeta("made by Velbrook", 0, track, written))
        return nest(e, 4);
    // Without an environment only `formatFlag` can choose SFF1. With one, version 0 chooses it
    // too, but only for an export.
    const bool sff1 = formatFlag || (m_env && m_env->SffVersion == 0 && exportFlag);
    if (const Result e = CSmfUtil::addMarkerMeta(sff1 ? "SFF1" : "SFF2", 0, track, written))
        return nest(e, 5);
    if (const Result e = CSmfUtil::addTrackNameMeta("Sequence Name", 0, track, written))
        return nest(e, 6);
    if (const Result e = CSmfUtil::addMarkerMeta("SInt", 0, track, written))
        return nest(e, 7);
    if (const Result e = CSmfUtil::addGmSystemOn(0, track, written))
        return nest(e, 8);
    return kOk;
}

Result parseSMF::writeSetupChannelEvents(bool exportFlag, uint32_t step, uint16_t division,
                                         const CSetupMeasureMixerIF& mixer, CTrk* track, CSetupData* written,
                                         uint32_t* cursor) const
{
    if (!track || !written || !cursor)
        return fail(1);
    // The writers write what differs from a tone generator just reset.
    const CSetupData defaults(true);
    const CSetupData& target = mixer.getSetup();

    if (const Result e = CSmfUtil::addXgSystemOn(*cursor, track, *written))
        return nest(e, 1);
    *cursor += ticksPer50ms(division, target.tempo());

    for (uint8_t ch = 0; ch < 16; ++ch) {
        // A unique part is masked to 0..7, so it can't be mistaken for kNoPart, which is 16.
        uint8_t part = kNoPart;
        if (mixer.getUniquePartAssgn(ch, &part))
            part &= 0x07;
        else
            part = kNoPart;
        if (const Result e = mixer.addVoiceSelectEvents(exportFlag, kWholeStyle, defaults, target, ch, step, part,
                                                        track, written, cursor))
            return nest(e, 2);
    }
    *cursor += 10;

    using Block = CSetupMeasureMixerIF::EffectBlock;
    const Block blocks[] = {Block::Variation, Block::Insertion, Block::Reverb,
                            Block::Chorus,    Block::MultiPart, Block::DrumSetup};
    // The six blocks take codes 3 to 8 in list order. Another block would collide with the 9 used
    // by the channel loop below.
    uint32_t code = 3;
    for (const Block block : blocks) {
        if (const Result e = mixer.addEffectParams(block, step, track, written, cursor))
            return nest(e, code);
        ++code;
    }

    // This needs a pass of its own: all sixteen voices and the effect blocks stand in the track
    // before the first channel setting.
    for (uint8_t ch = 0; ch < 16; ++ch)
        if (const Result e = mixer.addChannelSetupEvents(exportFlag, kWholeStyle, defaults, target, ch, step,
                                                         kNoPart, kWholeStyle, track, written, cursor))
            return nest(e, 9);
    return kOk;
}

} // namespace tess
