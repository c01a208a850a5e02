// The page contract: every member a page names on an object the window
// publishes ("screenArrangement.setUiStatus", "areaSelectorViewModel.begTime")
// and on a type it registers ("TimeGridItem.Ruler") must be a property,
// signal, slot, invokable or enum key of that object's class. Reads every QML
// and JavaScript source of the pages and the meta-objects of the window's
// published objects; any name that does not resolve fails it.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMetaEnum>
#include <QMetaObject>
#include <QRegularExpression>

#include <cstdio>
#include <map>

#include "PageTestSupport.h"
#include "viewmodels/NoteLaneItem.h"
#include "viewmodels/SelectSectionDialog.h"
#include "viewmodels/TimeGridItem.h"

namespace {

// Comments and the text of string literals go; a name inside a message
// is no call.
QString codeOnly(const QString& source)
{
    QString out;
    out.reserve(source.size());
    enum { Code, Line, Block, Str } state = Code;
    QChar quote;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"' || c == '\'' || c == '`') {
                state = Str;
                quote = c;
                out += c;
            } else
                out += c;
            break;
        case Line:
            if (c == '\n') {
                state = Code;
                out += c;
            }
            break;
        case Block:
            if (c == '*' && next == '/') {
                state = Code;
                ++i;
            }
            break;
        case Str:
            if (c == '\\')
                ++i;
            else if (c == quote) {
                state = Code;
                out += c;
            }
            break;
        }
    }
    return out;
}

bool resolves(const QMetaObject* meta, const QString& member)
{
    const QByteArray name = member.toLatin1();
    if (meta->indexOfProperty(name.constData()) >= 0)
        return true;
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name)
            return true;
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        bool ok = false;
        (void)meta->enumerator(i).keyToValue(name.constData(), &ok);
        if (ok)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Offscreen);
    tess::MainWindow window;

    // The classes behind the names: what the window publishes now, and the
    // objects it publishes only while a command runs.
    std::map<QString, const QMetaObject*> classes = {
        {QStringLiteral("selectSectionDialog"), &tess::SelectSectionDialog::staticMetaObject},
        {QStringLiteral("TimeGridItem"), &tess::TimeGridItem::staticMetaObject},
        {QStringLiteral("NoteLaneItem"), &tess::NoteLaneItem::staticMetaObject},
    };
    QQmlContext* context = window.quickWidget->engine()->rootContext();
    for (const QString& name : tess::pagetest::everyContextProperty(window)) {
        if (QObject* object = context->contextProperty(name).value<QObject*>())
            classes[name] = object->metaObject();
    }
    for (const char* late : {"dialog_fileTransfer_generalError", "dialog_fileTransfer_midiPortError",
                             "dialog_fileTransfer_progressNotify", "dialog_fileTransfer_sameFileNotify",
                             "detailParameterWindow", "detailParameterModel", "detailParameterDialog"}) {
        if (QObject* object = context->contextProperty(QString::fromLatin1(late)).value<QObject*>())
            classes[QString::fromLatin1(late)] = object->metaObject();
    }
    QStringList names;
    for (const auto& [name, meta] : classes)
        names << QRegularExpression::escape(name);
    // A published name at the start of a member chain (not itself a member).
    const QRegularExpression use(QStringLiteral("(?<![\\w.$])(%1)\\s*\\.\\s*([A-Za-z_$][\\w$]*)").arg(names.join('|')));

    int files = 0, uses = 0, faults = 0;
    QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++files;
        const QString source = QString::fromUtf8(file.readAll());
        const QString code = codeOnly(source);
        for (auto m = use.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            ++uses;
            const QString object = hit.captured(1), member = hit.captured(2);
            if (resolves(classes.at(object), member))
                continue;
            ++faults;
            const int line = static_cast<int>(code.left(hit.capturedStart()).count('\n')) + 1;
            std::printf("FAIL %s:%d: %s.%s is no property, signal, slot, invokable or enum key of %s\n",
                        qPrintable(path.mid(1)), line, qPrintable(object), qPrintable(member),
                        classes.at(object)->className());
        }
    }
    std::printf("%d files, %d uses of %d published names, %d unresolved\n", files, uses,
                static_cast<int>(classes.size()), faults);
    return faults == 0 && files > 0 && uses > 0 ? 0 : 1;
}
