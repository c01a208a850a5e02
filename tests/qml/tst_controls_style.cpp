// The pages' controls keep the style they are drawn for, whatever asks for
// another: a desktop that sets QT_QUICK_CONTROLS_STYLE (as some do for every
// Qt Quick program), the platform's own default, and a page whose plain
// "import QtQuick.Controls" is the first controls import of the run.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <cstdio>
#include <memory>

#include "PageTestSupport.h"

int main(int argc, char** argv)
{
    // The desktop's wish, before the program starts.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Fusion");
    tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Offscreen);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nButton { text: \"Loop\"; checked: true }\n",
                      QUrl(QStringLiteral("qrc:/qml/first.qml")));
    std::unique_ptr<QObject> button(component.create());
    if (!button) {
        std::printf("FAIL the button was not made: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    // The Basic button's face is a plain rectangle; Fusion's is a panel of its own.
    auto* face = button->property("background").value<QQuickItem*>();
    const QString kind = face ? QString::fromLatin1(face->metaObject()->className()) : QStringLiteral("(none)");
    if (kind != QLatin1String("QQuickRectangle")) {
        std::printf("FAIL a plain import gives the button a face of %s, not the Basic rectangle\n", qPrintable(kind));
        return 1;
    }
    std::printf("ok   a plain import, first of the run, under QT_QUICK_CONTROLS_STYLE=Fusion: the Basic button\n");
    return 0;
}
