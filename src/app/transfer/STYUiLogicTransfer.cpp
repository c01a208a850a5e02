/*
 * Puts a text-returning face on the file-transfer layer, whose functions answer with numeric
 * codes; an empty text means success. An export passes its name through the rules in a fixed
 * order, and only a name that survives them all reaches the send, as Latin-1 bytes. Connecting and
 * disconnecting place pauses around the transfer calls and stop at the first failure. The
 * transfer's own messages go out through the registered sender, which looks up the current MIDI
 * device for each one.
 */
#include "app/transfer/STYUiLogicTransfer.h"

#include <array>
#include <chrono>
#include <regex>
#include <thread>

#include "devices/midi/MidiDevice.h"
#include "services/UsageLog.h"
#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferChannel.h"

namespace tess {

namespace {

constexpr qsizetype kMaxNameLength = 254; // UTF-16 units

// Built once at start: the transfer layer's text of every code.
const std::array<std::string, transfercode::kCount>& resultTable()
{
    // A local static is initialized once even when several threads arrive together, and is only
    // read afterwards, so lookups need no lock.
    static const std::array<std::string, transfercode::kCount> table = [] {
        std::array<std::string, transfercode::kCount> t;
        for (int32_t code = 0; code < transfercode::kCount; ++code)
            t[static_cast<size_t>(code)] = std::string(fileTransferResultText(code));
        return t;
    }();
    return table;
}

// The instrument needs a breath between the steps of a connection. A sleep,
// not a spin: the transfer's threads have nothing else to do meanwhile.
void pause50ms()
{
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
}

void sendThroughMidiDevice(const uint8_t* data, unsigned length)
{
    STYUiLogic_SendSysEx(data, length);
}

} // namespace

// Both outcomes refer to static strings, so the returned reference stays valid after the call.
const std::string& STYUiLogic_ResultMessages(int32_t code)
{
    static const std::string none;
    return code >= 0 && code < transfercode::kCount ? resultTable()[static_cast<size_t>(code)] : none;
}

void STYUiLogic_RegisterSysExSender()
{
    (void)resultTable(); // the table exists before any transfer thread reads it
    FileTransfer_SetSendFunction(&sendThroughMidiDevice);
}

// With no current device the message is dropped, and the caller is not told.
void STYUiLogic_SendSysEx(const uint8_t* data, uint32_t length)
{
    // The reference keeps the device alive while another thread may replace it.
    if (const std::shared_ptr<MidiDevice> device = MidiDevice::instance())
        device->sendSysEx(data, static_cast<int32_t>(length), 0);
}

std::string STYUiLogic_GetModelName(char* buffer)
{
    const int32_t code = FileTransfer_GetModelName(buffer);
    if (code == transfercode::kOk)
        LF_Log_Event("model_name", {"Method", "ModelName"}, {"STYUiLogic_GetModelName", std::string(buffer)});
    return STYUiLogic_ResultMessages(code);
}

// Any failure of the model-name query is answered with the one unsupported-instrument text, which
// replaces the query's own. The model name itself is discarded here; only the success of the query
// counts.
std::string STYUiLogic_ConnectInstrument()
{
    pause50ms();
    if (const int32_t code = FileTransfer_Connect(); code != transfercode::kOk)
        return STYUiLogic_ResultMessages(code);
    pause50ms();
    std::array<char, 256> name{};
    if (!STYUiLogic_GetModelName(name.data()).empty())
        return kInstrumentNotSupported;
    pause50ms();
    return {};
}

std::string STYUiLogic_DisconnectInstrument()
{
    pause50ms();
    if (const int32_t code = FileTransfer_Disconnect(); code != transfercode::kOk)
        return STYUiLogic_ResultMessages(code);
    pause50ms();
    return {};
}

// Works on UTF-16 units. Surrogate halves have a category of their own, so characters outside the
// basic plane pass through whole. For example, "a", tab, "b.sty" becomes "ab.sty".
QString STYUiLogic_StripControlCharacters(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name)
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    return kept;
}

int32_t STYUiLogic_ToLatin1Name(const QString& name, std::string& latin1)
{
    if (name.size() > kMaxNameLength)
        return transfercode::kPathTooLong;
    const QByteArray bytes = name.toLatin1();
    // The conversion substitutes characters it cannot represent, so only a round trip that gives
    // the same text proves that nothing was lost. A euro sign fails here, while an "é" passes.
    // latin1 is written only on success.
    if (QString::fromLatin1(bytes) != name)
        return transfercode::kNotLatin1;
    latin1 = bytes.toStdString();
    return transfercode::kOk;
}

bool STYUiLogic_HasForbiddenCharacter(const std::string& latin1)
{
    static const std::regex forbidden("/|\\\\|:|\\*|\\?|\"|<|>|\\||\xA5", std::regex::ECMAScript);
    return std::regex_search(latin1, forbidden);
}

int32_t STYUiLogic_SendStyToInstrument(const uint8_t* data, uint32_t size, const QString& name, bool overwrite)
{
    // The extension as passed, before anything is removed.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The match is case-sensitive, so "a.STY" is refused. A dot before the last slash belongs to a
    // folder: "a.b/c" stops here, whereas "a/b.sty" passes and is refused later for its slash.
    if (dot < 0 || dot < slash || name.mid(dot) != QLatin1String(".sty"))
        return transfercode::kNotStyleExtension;
    std::string latin1;
    if (const int32_t code = STYUiLogic_ToLatin1Name(STYUiLogic_StripControlCharacters(name), latin1))
        return code;
    if (STYUiLogic_HasForbiddenCharacter(latin1))
        return transfercode::kForbiddenCharacter;
    // The empty test must come first, because front() on an empty string is undefined. The name
    // ".sty" passes the extension rule and ends here.
    if (latin1.empty() || latin1.front() == ' ' || latin1.front() == '.')
        return transfercode::kBadFirstCharacter;
    return overwrite ? FileTransfer_SendFileOverwrite(data, size, latin1.c_str())
                     : FileTransfer_SendFile(data, size, latin1.c_str());
}

std::string STYUiLogic_ExportStyToInstrument(const uint8_t* data, uint32_t size, const QString& name)
{
    const int32_t code = STYUiLogic_SendStyToInstrument(data, size, name, false);
    LF_Log_EventKeyValue("style_file_export_to_insrument", "Method", "STYUiLogic_ExportStyToInstrument");
    return STYUiLogic_ResultMessages(code);
}

// Sends no usage event, unlike the export without overwrite.
std::string STYUiLogic_ExportStyToInstrumentOverwrite(const uint8_t* data, uint32_t size, const QString& name)
{
    return STYUiLogic_ResultMessages(STYUiLogic_SendStyToInstrument(data, size, name, true));
}

bool STYUiLogic_IsNoError(const std::string& text)
{
    return text.empty();
}

// Relies on the text of kSameFile differing from the texts of the other codes, since the code
// itself is gone by now.
bool STYUiLogic_IsSameFileError(const std::string& text)
{
    return text == STYUiLogic_ResultMessages(transfercode::kSameFile);
}

int STYUiLogic_SetHoxleyDrive()
{
    FileTransfer_SetDriveKind(0);
    return 0;
}

int STYUiLogic_SetLidwenDrive()
{
    FileTransfer_SetDriveKind(1);
    return 0;
}

} // namespace tess
