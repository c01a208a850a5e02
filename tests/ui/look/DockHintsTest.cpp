// The dock's chord row says when the built-in synthesizer is the output but
// no audio output is chosen, and only then.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include "app/BuiltInResources.h"

namespace tess {
namespace {

TEST(DockHints, NoAudioOutputForTheSynthesizerIsSaid)
{
    // Must come before the component is made, because its page is read from a qrc address.
    registerBuiltInResources();
    QQmlEngine engine;
    QStringList warnings;
    // Connected before the page loads, so that warnings from its first bindings are caught too.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& w : list)
            warnings << w.toString();
    });
    QQmlPropertyMap devices;
    devices.insert(QStringLiteral("midiOutDeviceList_"),
                   QStringList{QStringLiteral("Tavo A3"), QStringLiteral("Tessaline Synth")});
    // Index 1 is the second name in the list above, the built-in synthesizer; -1 on the next line
    // means that no audio output is chosen.
    devices.insert(QStringLiteral("midiOutListCurrentIndex_"), 1);
    devices.insert(QStringLiteral("audioOutListCurrentIndex_"), -1);
    QQmlPropertyMap palette;
    palette.insert(QStringLiteral("isOpen"), false);
    // The page looks these names up in the root context, so they are set before create(). The
    // context only points at the two maps, which are declared before the dock and so outlive it.
    QQmlContext* c = engine.rootContext();
    c->setContextProperty(QStringLiteral("midiDeviceWindow"), &devices);
    c->setContextProperty(QStringLiteral("chordPaletteWindow"), &palette);
    c->setContextProperty(QStringLiteral("chordPaletteChordText"), QStringLiteral("CMaj"));
    c->setContextProperty(QStringLiteral("onBassEnabled"), false);
    c->setContextProperty(QStringLiteral("isMidiInConnected"), true);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/edit/parts/ChordDock.qml")));
    std::unique_ptr<QObject> dock(component.create());
    ASSERT_NE(dock, nullptr) << component.errorString().toStdString();
    auto* hint = dock->findChild<QQuickItem*>(QStringLiteral("dockNoAudioHint"));
    ASSERT_NE(hint, nullptr);

    struct Case {
        int out, audio;
        bool said;
    };
    // The last case has no audio output either, but its MIDI output is entry 0, another device, so
    // the hint must stay away.
    for (const Case& k : {Case{1, -1, true}, Case{1, 0, false}, Case{0, -1, false}}) {
        devices.insert(QStringLiteral("midiOutListCurrentIndex_"), k.out);
        devices.insert(QStringLiteral("audioOutListCurrentIndex_"), k.audio);
        EXPECT_EQ(hint->isVisible(), k.said) << "out " << k.out << ", audio " << k.audio;
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
} // namespace tess
