#pragma once
// The window's calls into the file transfer: the send function, connecting
// with the model-name check, the file-name rules before a send, the drive
// family and the text of every result. Texts are UTF-8; "" means success and
// callers compare texts by content. Called from the transfer window's task
// and worker threads; nothing here keeps mutable state.
#include <QString>

#include <cstdint>
#include <string>

namespace tess {

// The text of a transfer or name-rule result code 0-20 ("" for 0 and for
// codes outside the table).
const std::string& STYUiLogic_ResultMessages(int32_t code);
// What a connection whose model-name query failed returns.
inline constexpr char kInstrumentNotSupported[] = "This instrument is not supported.";

// Installs STYUiLogic_SendSysEx as the transfer's send function.
void STYUiLogic_RegisterSysExSender();
// Any thread: one complete system-exclusive message to the MIDI output.
void STYUiLogic_SendSysEx(const uint8_t* data, uint32_t length);

std::string STYUiLogic_ConnectInstrument();
// buffer: 256 zeroed bytes; holds the model name on success. Sends
// "model_name" on success.
std::string STYUiLogic_GetModelName(char* buffer);
std::string STYUiLogic_DisconnectInstrument();
// Checks the name, then writes the file (no overwrite); sends
// "style_file_export_to_insrument" whatever the result.
std::string STYUiLogic_ExportStyToInstrument(const uint8_t* data, uint32_t size, const QString& name);
std::string STYUiLogic_ExportStyToInstrumentOverwrite(const uint8_t* data, uint32_t size, const QString& name);
bool STYUiLogic_IsNoError(const std::string& text);
bool STYUiLogic_IsSameFileError(const std::string& text);
int STYUiLogic_SetHoxleyDrive();
int STYUiLogic_SetLidwenDrive();

// The send with its name rules: 0, a rule's code 2-6, or the transfer's code.
int32_t STYUiLogic_SendStyToInstrument(const uint8_t* data, uint32_t size, const QString& name, bool overwrite);

// The name rules, in the order the send applies them.
// Removes the Unicode control characters (Cc).
QString STYUiLogic_StripControlCharacters(const QString& name);
// 0 and the Latin-1 bytes; 2 beyond 254 UTF-16 units; 3 when a character is
// not Latin-1.
int32_t STYUiLogic_ToLatin1Name(const QString& name, std::string& latin1);
// / \ : * ? " < > | and the Yen sign (0xA5).
bool STYUiLogic_HasForbiddenCharacter(const std::string& latin1);

} // namespace tess
