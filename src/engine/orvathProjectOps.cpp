// Opening and saving projects. An open reads into a cleared engine and then
// remakes the song images from the stored song bytes with the same checks a
// song load runs; when anything fails the engine gets back the state it had
// before, so a bad file never costs the user the work that was open.
#include "engine/orvath.h"

#include "engine/prjMngr.h"
#include "engine/xmlPrjMngr.h"
#include "engine/xmlZlibPrjMngr.h"
#include "model/CSmfWrapper.h"
#include "model/fileIO.h"

#include <memory>
#include <utility>

namespace tess {

namespace {

constexpr char kOpenError[] = "open project file failed!";
constexpr char kRemakeError[] = "remake by project file failed!";
constexpr char kPlayCopyError[] = "remake SmfForPlay by project file failed!";
constexpr char kSaveError[] = "save project file failed!";
constexpr double kMicrosPerMinute = 60000000.0;

} // namespace

// Everything an open replaces, held aside until the open has succeeded.
struct orvath::tStateBackup {
    std::u16string FileName;
    std::vector<uint8_t> SmfBuf;
    CInfoSmf smfInfo;
    CAnadInfo anadInfo;
    std::vector<uint8_t> prjBlock;
    std::vector<tSecCandidate> secCandidates;
    uint16_t editTempo = kDefaultTempo;
    bool fixTempo = false;
    uint16_t tempoMainA = kDefaultTempo;
    CSmfStyle srcImage;
    CSmf smf;
    CSmf smfQnt;
    CSmf SmfForPlay;
    // No section list of its own: assigning to or from it leaves the
    // engine's sections alone.
    mixerMngr mixer{nullptr};
    tess::StyleEnvPrm StyleEnvPrm;
    std::vector<tVariPair> variConvertInfo;
    OrvathConfig config;
};

void orvath::exchangeState(tStateBackup& b)
{
    std::swap(FileName, b.FileName);
    std::swap(SmfBuf, b.SmfBuf);
    std::swap(smfInfo, b.smfInfo);
    std::swap(anadInfo, b.anadInfo);
    std::swap(prjBlock, b.prjBlock);
    std::swap(secCandidates, b.secCandidates);
    std::swap(editTempo, b.editTempo);
    std::swap(fixTempo, b.fixTempo);
    std::swap(tempoMainA, b.tempoMainA);
    srcImage.swapContent(b.srcImage);
    smf.swapContent(b.smf);
    smfQnt.swapContent(b.smfQnt);
    SmfForPlay.swapContent(b.SmfForPlay);
    const mixerMngr held(mixer, nullptr);
    mixer = b.mixer;
    b.mixer = held;
    std::swap(StyleEnvPrm, b.StyleEnvPrm);
    std::swap(variConvertInfo, b.variConvertInfo);
    std::swap(config, b.config);
}

orvath::ProjectOpenGuard::ProjectOpenGuard(orvath& owner) : m_owner(owner), m_backup(std::make_unique<tStateBackup>())
{
    m_owner.exchangeState(*m_backup);
    // The options and the style environment are settings, not the project's.
    m_owner.config = m_backup->config;
    m_owner.StyleEnvPrm = m_backup->StyleEnvPrm;
    m_owner.clear();
}

orvath::ProjectOpenGuard::~ProjectOpenGuard()
{
    if (!m_armed)
        return;
    m_owner.clear();
    m_owner.exchangeState(*m_backup);
}

Result orvath::remakeProject(bool binary)
{
    // Project bytes get the checks a loaded song gets: size, "MThd", and
    // after the parse the division, tempo and signature bounds.
    std::string message;
    if (const Result e = checkSongBytes(SmfBuf, message)) {
        errorString = kRemakeError;
        return nest(e, 3);
    }
    const Result remade = binary ? parser.remakeFromProject(SmfBuf, srcImage, smf, smfQnt, smfInfo, mixer)
                                 : parser.remakeFromXmlProject(SmfBuf, smfInfo, mixer.getSetup(), srcImage,
                                                               smf, smfQnt);
    if (remade) {
        errorString = kRemakeError;
        return nest(remade, 3);
    }
    // The stored song information is what later stages divide by.
    if (const Result e = checkSmfHeader(smfInfo)) {
        errorString = kRemakeError;
        return nest(e, 3);
    }
    if (variConvertInfo.empty())
        rebuildVariConvertInfo();
    if (const Result e = CSmfWrapper(&smf).toSingleTrack(SmfForPlay)) {
        if (!binary)
            errorString = kPlayCopyError;
        return nest(e, 4);
    }
    return kOk;
}

Result orvath::openProject(const std::u16string& path)
{
    errorString.clear();
    ProjectOpenGuard guard(*this);
    prjMngr reader(SmfBuf, anadInfo, prjBlock);
    if (reader.read(path)) {
        errorString = kOpenError;
        return fail(2);
    }
    if (const Result e = remakeProject(true))
        return (e & 0xF) == 4 ? e : fail(3);
    // The header check has bounded the tempo to 5..500 BPM.
    const uint32_t us = mixer.getSetup().tempo();
    if (us != 0)
        editTempo = static_cast<uint16_t>(kMicrosPerMinute / us + 0.5);
    rebuildSmfMixer();
    mixer.resetStyleMixer();
    guard.disarm();
    return kOk;
}

Result orvath::openXmlProjectAs(const std::u16string& path, bool compressed)
{
    errorString.clear();
    ProjectOpenGuard guard(*this);
    const Result read = compressed ? xmlZlibPrjMngr(*this).read(path) : xmlPrjMngr(*this).read(path);
    if (read) {
        errorString = kOpenError;
        return fail(2);
    }
    if (const Result e = remakeProject(false))
        return (e & 0xF) == 4 ? e : fail(3);
    guard.disarm();
    return kOk;
}

Result orvath::openXmlProject(const std::u16string& path)
{
    return openXmlProjectAs(path, false);
}

Result orvath::openXmlZlibProject(const std::u16string& path)
{
    return openXmlProjectAs(path, true);
}

Result orvath::readXmlProjectStyleEnvPrmAs(const std::u16string& path, bool compressed, tess::StyleEnvPrm& out)
{
    errorString.clear();
    clear();
    const Result read = compressed ? xmlZlibPrjMngr(*this).readStyleEnvPrm(path, out)
                                   : xmlPrjMngr(*this).readStyleEnvPrm(path, out);
    if (read) {
        errorString = kOpenError;
        clear();
        return fail(1);
    }
    return kOk;
}

Result orvath::readXmlProjectStyleEnvPrm(const std::u16string& path, tess::StyleEnvPrm& out)
{
    return readXmlProjectStyleEnvPrmAs(path, false, out);
}

Result orvath::readXmlZlibProjectStyleEnvPrm(const std::u16string& path, tess::StyleEnvPrm& out)
{
    return readXmlProjectStyleEnvPrmAs(path, true, out);
}

Result orvath::saveProject(const std::u16string& path)
{
    errorString.clear();
    prjMngr writer(SmfBuf, anadInfo, prjBlock);
    if (writer.write(path)) {
        errorString = fileIO::withReason(kSaveError, writer.writeFailure());
        return fail(1);
    }
    return kOk;
}

Result orvath::saveXmlProject(const std::u16string& path)
{
    errorString.clear();
    xmlPrjMngr writer(*this);
    if (writer.write(path)) {
        errorString = fileIO::withReason(kSaveError, writer.writeFailure());
        return fail(1);
    }
    return kOk;
}

Result orvath::saveXmlZlibProject(const std::u16string& path)
{
    errorString.clear();
    xmlZlibPrjMngr writer(*this);
    if (writer.write(path)) {
        errorString = fileIO::withReason(kSaveError, writer.writeFailure());
        return fail(1);
    }
    return kOk;
}

} // namespace tess
