/*
 * Unpacks event messages from byte arrays into the pointers and length that the receiveEvent
 * handlers take, alike for documents and editors.
 */
#include "app/framework/CappDocumentBase.h"

namespace DududaDezor {

namespace {
// An empty array still hands over a valid, empty text.
const char* bytesOf(const QByteArray& array)
{
    return array.isEmpty() ? "" : array.constData();
}
} // namespace

void CappDocumentBase::onReceiveEventFromEditor(QByteArray qEventName, int iArg1, int iArg2, float fArg,
                                                QByteArray qData)
{
    // The pointers refer to this call's own arguments; a handler that keeps the bytes must copy
    // them.
    receiveEvent(bytesOf(qEventName), iArg1, iArg2, fArg, bytesOf(qData), static_cast<int>(qData.size()));
}

void CmyEditorBase::onReceiveEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData)
{
    receiveEvent(bytesOf(qEventName), iArg1, iArg2, fArg, bytesOf(qData), static_cast<int>(qData.size()));
}

} // namespace DududaDezor
