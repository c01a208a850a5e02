// Style builds, style and sequence exports and the sequence import.
#include "engine/orvath.h"

#include "engine/CasmCombiner.h"
#include "engine/CasmSectionBuilders.h"
#include "document/timeSigMngr.h"
#include "model/CSmfWrapper.h"
#include "model/fileIO.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tess {

namespace {

// Style builds report this text too: buildFailureText falls back on it whenever it does not pass
// the builder's own message on.
constexpr char kBuildFailed[] = "export sequence file failed!";
constexpr char kNoSize[] = "export style file failed! No Size!";
constexpr char kImageFailed[] = "sty image creation failed!";
constexpr char kWriteError[] = "write SMF error!";
constexpr char kReadError[] = "read SMF error!";
constexpr char kSmfNoSize[] = "SMF no size!";
constexpr char kSmfError[] = "SMF read error!";
constexpr char kCreateCasm[] = "create CASM failed!";
constexpr char kCreateCasmRef[] = "create CASM(refer to sty) failed!";
constexpr char kCombineCasm[] = "combine CASM failed!";
// An imported sequence is a style track: a whole style's worth of bars.
constexpr uint32_t kMaxImportBytes = 3840000;
// A MIDI tempo is stored as microseconds per quarter note, so dividing this by it gives beats per
// minute: 60000000 / 500000 = 120.
constexpr double kMicrosPerMinute = 60000000.0;

// Exports go through a temporary file renamed into place, so a failed write
// never leaves a truncated file where the user looks. A failure to open the
// file is `openStep`, any later failure `writeStep`.
Result writeExport(const std::u16string& path, const std::vector<uint8_t>& bytes, uint32_t openStep,
                   uint32_t writeStep, std::string& errorString)
{
    std::string why;
    const fileIO::tWriteResult written =
        fileIO::writeFileReplacing(path, bytes, {.tempSuffix = ".part", .whyFailed = &why, .writeBody = {}});
    if (written == fileIO::tWriteResult::Ok)
        return kOk;
    errorString = fileIO::withReason(kWriteError, why);
    // The callers choose both step numbers so that they differ from the codes their build stage
    // returns, which lets one Result tell a failed build, a failed open and a failed write apart.
    if (written == fileIO::tWriteResult::OpenFailed)
        return fail(openStep);
    return fail(writeStep);
}

std::u16string baseNameOf(const std::u16string& path)
{
    std::u16string folder, extension, name;
    fileIO::splitPath(path, folder, extension, name);
    return name;
}

} // namespace

// The front part shared by the style builds and the sequence export: it resets the error text,
// runs the builder and turns its failures into codes 1 and 2. It works on the `mix` and `sections`
// passed in, so callers hand over copies. The engine's own secPickupTicks and errorString do
// change.
Result orvath::runBuildFrame(parseSMF& builder, uint8_t styleMode, uint8_t forceSff1, mixerMngr& mix,
                             CFabricateSec& sections, uint8_t exportMode, uint8_t smallFill,
                             std::vector<uint8_t>& out, tTempoPrm& tempo, bool sequenceExport)
{
    errorString.clear();
    tempo = tempoRecord();
    tStyleBuildPrm build;
    build.exportMode = exportMode;
    build.smallFill = smallFill;
    // Zeroed before the build, so after a failed one styleTimeToSectionTime works with no lead-in
    // instead of with those of an earlier build.
    secPickupTicks.fill(0);
    build.pickupTicks = secPickupTicks;
    if (failed(builderBuildStyle(builder, styleMode, forceSff1, srcImage, mix, out, sections, smfInfo, build,
                                 tempo))) {
        out.clear();
        errorString = buildFailureText(builder.getMessage(), sequenceExport);
        return fail(1);
    }
    if (out.empty()) {
        errorString = kNoSize;
        return fail(2);
    }
    // The builder worked on the copy inside `build`, so its lead-ins reach the engine here, after
    // both failure exits have been passed.
    secPickupTicks = build.pickupTicks;
    return kOk;
}

// Adds the section data to a built image and then checks the size, so the limit covers the
// finished bytes and not just the builder's part. Each failure empties `out` and sets the error
// text.
Result orvath::finishStyleImage(int32_t selector, const CFabricateSec& sections, std::vector<uint8_t>& out,
                                int64_t limit, int sizeWording)
{
    const std::unique_ptr<CasmCombiner> combiner = CasmCombiner::create(selector);
    if (!combiner->combine(sections, out)) {
        errorString = combiner->getMessage();
        out.clear();
        return fail(4);
    }
    const int64_t size = static_cast<int64_t>(out.size());
    // A size equal to the limit is refused as well. The message shows whole kilobytes rounded
    // down, so both figures can look the same: with a limit of 1048576, a size of 1049000 is
    // reported as 1024KB against 1024KB.
    if (size >= limit) {
        const std::string s = std::to_string(size >> 10);
        if (sizeWording == 0) {
            errorString = "File size of the created Style (" + s + "KB) exceeds the limit (" +
                          std::to_string(limit >> 10) +
                          "KB). Reduce the size (for example, reduce the number of measures).";
        } else {
            errorString = "Style file size (" + s + "KB) exceeds the limit (" + std::to_string(limit / 1024) +
                          "KB). Please reduce the size (e.g., reduce the number of measures).";
        }
        out.clear();
        return fail(9);
    }
    return kOk;
}

// The builder's own message is passed on for a sequence export when it has one; a style build gets
// the fixed text in any case.
std::string orvath::buildFailureText(const std::string& builderMessage, bool sequenceExport)
{
    return sequenceExport && !builderMessage.empty() ? builderMessage : std::string(kBuildFailed);
}

// Version byte 1 gives selector 2 whatever the flag says; byte 0 gives 0 for an export and 1
// otherwise. Other bytes give -1, which the caller must catch before a combiner is created.
int32_t orvath::combinerSelector(uint8_t sffVersion, bool exportFlag)
{
    if (sffVersion == 1)
        return 2;
    if (sffVersion == 0)
        return exportFlag ? 0 : 1;
    return -1;
}

Result orvath::buildStyleImage(bool exportFlag, std::vector<uint8_t>& out)
{
    parseSMF builder(&config, &StyleEnvPrm);
    // The build gets copies of the section list and the mixer, so its changes to them end with
    // this call and do not reach the project.
    CFabricateSec sections = anadInfo.fabriSec;
    mixerMngr mix = mixer;
    tTempoPrm tempo;
    const uint8_t exportMode = exportFlag ? 1 : 0;
    if (const Result e = runBuildFrame(builder, 1, 0, mix, sections, exportMode, StyleEnvPrm.FillAcmp == 1 ? 1 : 0,
                                       out, tempo))
        return e;
    const int32_t selector = combinerSelector(StyleEnvPrm.SffVersion, exportMode != 0);
    // Returns without an error text, which is why exportStyle fills in a general one when it finds
    // errorString empty.
    if (selector < 0)
        return fail(3);
    // Compared wide: a limit past 2 GB would turn negative as an int32 and refuse every style.
    return finishStyleImage(selector, sections, out, static_cast<int64_t>(styleSizeLimit), 0);
}

Result orvath::buildAuditionStyleImage(const std::vector<CSection*>* reference, std::vector<uint8_t>& out)
{
    // Without a reference there is nothing to build for: refused before the build.
    if (!reference) {
        errorString.clear();
        out.clear();
        return fail(6);
    }
    parseSMF builder(&config, &StyleEnvPrm);
    CFabricateSec sections = anadInfo.fabriSec;
    mixerMngr mix = mixer;
    tTempoPrm tempo;
    if (const Result e = runBuildFrame(builder, 1, 0, mix, sections, 0, StyleEnvPrm.FillAcmp == 1 ? 1 : 0, out,
                                       tempo))
        return e;
    std::vector<CSection*> casm;
    // The vector holds plain owning pointers, so this has to run on each way out once a create
    // call may have filled it, including a create call that failed half way.
    const auto freeAll = [&casm] {
        for (CSection* s : casm)
            delete s;
        casm.clear();
    };
    // importSequenceBytes sets `referSty`. From then on the sections are created with the help of
    // the caller's reference list instead of from the section copy alone.
    if (!referSty) {
        if (const Result e = createCasmSections(sections, casm)) {
            freeAll();
            out.clear();
            errorString = kCreateCasm;
            return nest(e, 3);
        }
    } else {
        if (const Result e = createCasmSectionsByReference(*reference, sections, casm)) {
            freeAll();
            out.clear();
            errorString = kCreateCasmRef;
            return nest(e, 4);
        }
    }
    const Result spliced = spliceCasmIntoStyle(out, casm);
    // Freed before the result is looked at, so success and failure share one cleanup. The finished
    // style is in `out` as plain bytes.
    freeAll();
    if (failed(spliced)) {
        out.clear();
        errorString = kCombineCasm;
        return nest(spliced, 5);
    }
    return kOk;
}

// Builds the style for a fixed environment instead of the engine's own. The section copy is first
// converted in order: variation pairs, time signatures, fill and version changes, then fill
// conflicts. The mixer copy is recalculated once the list is final, and the build comes last. The
// project's own sections and mixer are not converted.
Result orvath::buildStyleImageAs(bool exportFlag, const std::vector<tVariPair>& pairs, std::vector<uint8_t>& out,
                                 int32_t limit)
{
    errorString.clear();
    // The builder receives the address of this object, so it has to outlive the build below.
    const tess::StyleEnvPrm local{0, 0, 1, 1};
    CFabricateSec sections = anadInfo.fabriSec;
    const mixerMngr firstCopy = mixer;
    // The second copy is bound to `sections`, so the mixer works with the list being converted
    // here and not with the engine's.
    mixerMngr mix(firstCopy, &sections);
    applyVariConvertInfo(pairs, sections);
    // With byte 0 each section may have a signature of its own. This block brings them all to the
    // song's signature, and is skipped when no section differs.
    if (StyleEnvPrm.indivTS == 0) {
        timeSigMngr tsm(&sections, &mix.getSetup());
        const tTimeSig song = tsm.getSongTimeSignature();
        if (sections.hasOtherTimeSignature(song)) {
            tsm.setSongTimeSignature(song);
            sections.setAllSecTimeSignature(song);
            for (uint32_t slot = 0; slot < kSectionSlots; ++slot) {
                uint32_t start = 0, end = 0;
                // An unused slot has no range and is passed over. A range that cannot be snapped
                // to the new signature is passed over too, so one such section does not stop the
                // export.
                if (!findSectionRange(sections, slot, start, end))
                    continue;
                if (failed(snapSectionRange(sections, slot, start, end)))
                    continue;
                discard(updateSectionInList(sections, mix, local, slot, start, end), "best-effort");
            }
        }
    }
    discard(applyFillAcmpChange(StyleEnvPrm, local, sections), "best-effort");
    discard(applySffVersionChange(StyleEnvPrm, local, sections), "best-effort");
    // Tested after both environment changes, so that it sees the list as they leave it. The part
    // keys are applied again because the fix has changed that list.
    if (sections.hasFillRhythmConflict()) {
        discard(sections.fixFillRhythmConflicts(false), "best-effort");
        discard(reapplyPartKeys(sections), "best-effort");
    }
    mix.recalcStyleMixerKeepRatio();
    parseSMF builder(&config, &local);
    tTempoPrm tempo;
    if (const Result e = runBuildFrame(builder, 1, 1, mix, sections, exportFlag ? 1 : 0, 1, out, tempo))
        return e;
    // Selector 0 is what combinerSelector gives for version byte 0 on an export. It is fixed here
    // even when `exportFlag` is false, and matches the forced version passed to the build above.
    return finishStyleImage(0, sections, out, limit, 1);
}

Result orvath::exportStyle(const std::u16string& path)
{
    errorString.clear();
    std::vector<uint8_t> bytes;
    if (const Result e = buildStyleImage(true, bytes)) {
        if (errorString.empty())
            errorString = kImageFailed;
        return nest(e, 1);
    }
    return writeExport(path, bytes, 2, 4, errorString);
}

Result orvath::exportStyleAs(const std::u16string& path, const std::vector<tVariPair>& pairs, int32_t limit)
{
    errorString.clear();
    std::vector<uint8_t> bytes;
    if (const Result e = buildStyleImageAs(true, pairs, bytes, limit)) {
        // The combiner's message is copied as it is and may be empty, so this makes sure the user
        // sees some text.
        if (errorString.empty())
            errorString = kImageFailed;
        return nest(e, 1);
    }
    return writeExport(path, bytes, 2, 4, errorString);
}

Result orvath::exportSequence(const std::u16string& path)
{
    // The builder may rewrite the fills of its list (small fills take their
    // Main's chords): it works on a copy, and only the lead-ins and Main A's
    // tempo come back.
    CFabricateSec sections = anadInfo.fabriSec;
    mixerMngr mix(mixer, &sections);
    tTempoPrm tempo;
    std::vector<uint8_t> bytes;
    // Runs on the engine's own parser with style mode 0, and no combiner follows: the builder's
    // bytes are written as they are. Its codes 1 and 2 are returned without nesting, so the write
    // below uses 3 and 5.
    if (const Result e = runBuildFrame(parser, 0, 0, mix, sections, 1, StyleEnvPrm.FillAcmp == 1 ? 1 : 0, bytes,
                                       tempo, true))
        return e;
    // Taken over once the build has succeeded and before the write, so it stays changed even if
    // the file cannot be written.
    tempoMainA = tempo.tempoMainA;
    return writeExport(path, bytes, 3, 5, errorString);
}

Result orvath::importSequence(const std::u16string& path)
{
    errorString.clear();
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file.is_open()) {
        errorString = kReadError;
        return fail(1);
    }
    const uint64_t size = fileIO::getFileSize(&file);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    // This exit sets no error text.
    if (size == 0 || size > kMaxImportBytes)
        return fail(2);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    const std::streamsize got = file.gcount();
    if (got <= 0) {
        errorString = kSmfNoSize;
        return fail(3);
    }
    // A short read is accepted: the buffer is cut to the bytes that arrived, and the checks in
    // importSequenceBytes then decide whether they make a usable song.
    bytes.resize(static_cast<std::size_t>(got));
    file.close();
    return importSequenceBytes(std::move(bytes), path);
}

// Reads the sequence twice. The first pass fills local objects and tests each stage; the second
// repeats the reading into the engine. `name` may be a full path, as only its base name is kept.
Result orvath::importSequenceBytes(std::vector<uint8_t> bytes, const std::u16string& name)
{
    errorString.clear();
    if (bytes.empty() || bytes.size() > kMaxImportBytes)
        return fail(2);
    // What a song load refuses an import refuses too (the header), but an
    // edited sequence may be larger than a song.
    if (const Result e = checkSongBytes(bytes, errorString, kMaxImportBytes))
        return nest(e, 2);
    // Everything is read into scratch state first: a failed import leaves
    // the engine as it was.
    CSmfStyle newSrc;
    CSmf newSmf, newQnt, newPlay;
    CInfoSmf newInfo;
    CFabricateSec newSections = anadInfo.fabriSec;
    // Bound to the scratch section list, so this first reading does not reach the engine's mixer
    // or sections.
    mixerMngr newMixer(mixer, &newSections);
    if (const Result e = parser.readSmf(bytes, newSrc, newSmf, newQnt, newInfo, newMixer)) {
        errorString = kSmfError;
        return nest(e, 4);
    }
    if (const Result e = checkSmfHeader(newInfo))
        return nest(e, 4);
    if (const Result e = styParser.matchSequenceSections(newInfo, newSections)) {
        errorString = styParser.getStyMessage();
        return nest(e, 5);
    }
    // `newPlay` is thrown away; the conversion is run here to find a failure while the engine is
    // still unchanged.
    if (const Result e = CSmfWrapper(&newSmf).toSingleTrack(newPlay))
        return nest(e, 6);

    // Checked: now the same reading into the engine's own images (they
    // cannot be moved), which the dry run has shown to succeed.
    SmfBuf = std::move(bytes);
    referSty = true;
    FileName = baseNameOf(name);
    if (const Result e = parser.readSmf(SmfBuf, srcImage, smf, smfQnt, smfInfo, mixer)) {
        clear();
        errorString = kSmfError;
        return nest(e, 4);
    }
    anadInfo.fabriSec = std::move(newSections);
    if (const Result e = CSmfWrapper(&smf).toSingleTrack(SmfForPlay)) {
        clear();
        return nest(e, 6);
    }
    // The zero test avoids a division by zero and keeps the previous editTempo. Adding 0.5 before
    // the cast rounds to the nearest whole number: 700000 microseconds give 85.71, which becomes
    // 86.
    if (const uint32_t us = mixer.getSetup().tempo(); us != 0)
        editTempo = static_cast<uint16_t>(kMicrosPerMinute / us + 0.5);
    rebuildSmfMixer();
    mixer.resetStyleMixer();
    return kOk;
}

// Takes the section's lead-in, as left by the latest build, off a time in the style. With a
// lead-in of 480, time 1920 gives 1440. Times up to and including 480 give 0, which also keeps the
// unsigned subtraction from wrapping round. A slot out of range gives 0 as well.
uint32_t orvath::styleTimeToSectionTime(uint8_t slot, uint32_t time) const
{
    if (slot < kSectionSlots && secPickupTicks[slot] < time)
        return time - secPickupTicks[slot];
    return 0;
}

} // namespace tess
