/*
 * Carries parameters and events between a document and its editor widgets through signals and
 * slots. Incoming slots pass each message to a protected virtual handler, while outgoing messages
 * are plain signals. The classes make no connections themselves, so a message arrives only where
 * their owner has connected the two ends.
 */
#pragma once
// The document and editor bases: a document talks to its editors through
// parameter and event messages; derived classes implement the handlers.
#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace DududaDezor {

// Derived documents implement the protected handlers; the public slots are not virtual and only
// forward to them.
class CappDocumentBase : public QObject {
    Q_OBJECT
public:
    explicit CappDocumentBase(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // These four signals have the names and arguments of the slots in CappMainWindowBase, so they
    // can be connected one to one.
    void doOpenWindow(QWidget* pWindow);
    void doOpenEditorWindow(QWidget* pEditor, QString strTitle);
    void doOpenEditorTool(QWidget* pEditor, QString strTitle);
    void doExecEditorDialog(QWidget* pEditor, QString strTitle);
    void onSendParameterToEditor(int iId, QVariant qValue);
    void onSendEventToEditor(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);
    // Takes the same arguments as the send signal above; whether delivery is immediate or queued
    // depends on the connection, not on the signal.
    void onPostEventToEditor(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);

public slots:
    // The handler gets a reference to this call's copy of the value, which ends with the call.
    void onReceiveParameterFromEditor(int iId, QVariant qValue) { receiveParameter(iId, qValue); }
    void onReceiveEventFromEditor(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);
    void onViewAttached(QWidget* pEditor) { viewAttached(pEditor); }
    void onViewRemoved(QWidget* pEditor) { viewRemoved(pEditor); }

protected:
    virtual void receiveParameter(int id, const QVariant& value) = 0;
    // The name and data as bytes (never null) with the data's length.
    virtual void receiveEvent(const char* name, int arg1, int arg2, float farg, const char* data, int length) = 0;
    virtual void viewAttached(QWidget* editor) = 0;
    virtual void viewRemoved(QWidget* editor) = 0;
};

// A relay that can be created as it is: it has no handlers to implement, and what enters its send
// slots leaves as a signal to the document with the same arguments.
class CappParentEditor : public QWidget {
    Q_OBJECT
public:
    explicit CappParentEditor(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void onReceiveParameter(int iId, QVariant qValue);
    void onReceiveEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);
    void onSendParameterToDocument(int iId, QVariant qValue);
    void onSendEventToDocument(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);
    void onViewAttached(QWidget* pWidget);
    void onViewRemoved(QWidget* pWidget);

public slots:
    // A slot here but a signal in CmyEditorBase, so an editor's signal fits the slot of the same
    // name.
    void onSendParameter(int iId, QVariant qValue) { emit onSendParameterToDocument(iId, qValue); }
    void onSendEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData)
    {
        emit onSendEventToDocument(qEventName, iArg1, iArg2, fArg, qData);
    }
};

// The editor's counterpart to CappDocumentBase: messages leave as signals and arrive in handlers
// that a derived editor must implement.
class CmyEditorBase : public QWidget {
    Q_OBJECT
public:
    explicit CmyEditorBase(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void onSendParameter(int iId, QVariant qValue);
    void onPostParameter(int iId, QVariant qValue);
    void onSendEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);
    void onPostEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);

public slots:
    void onReceiveParameter(int iId, QVariant qValue) { receiveParameter(iId, qValue); }
    void onReceiveEvent(QByteArray qEventName, int iArg1, int iArg2, float fArg, QByteArray qData);

protected:
    virtual void receiveParameter(int id, const QVariant& value) = 0;
    // As in the document, the pointers are never null. Use length for the data, which may contain
    // zero bytes.
    virtual void receiveEvent(const char* name, int arg1, int arg2, float farg, const char* data, int length) = 0;
};

} // namespace DududaDezor
