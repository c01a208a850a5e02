// One theme: the page tokens of qml/parts/Theme.qml are the ones the window
// gives its Widgets and every Qt Quick control (the application palette), in
// both schemes; and every text colour the pages draw on a background reads
// at 4.5 : 1 or better on the dark product theme.
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>

#include "app/BuiltInResources.h"
#include "app/ThemePalette.h"

namespace tess {
namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

class ThemeTokens : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBuiltInResources();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport \"qrc:/qml/parts\"\nQtObject { property var theme: Theme }",
                          QUrl(QStringLiteral("qrc:/qml/ThemeProbe.qml")));
        holder.reset(component.create());
        ASSERT_NE(holder, nullptr) << component.errorString().toStdString();
        theme = holder->property("theme").value<QObject*>();
        ASSERT_NE(theme, nullptr);
    }
    QColor token(const char* name) const { return theme->property(name).value<QColor>(); }

    QQmlEngine engine;
    std::unique_ptr<QObject> holder;
    QObject* theme = nullptr;
};

TEST_F(ThemeTokens, TheWidgetsAndControlsTakeThePagesTokensInBothSchemes)
{
    for (bool light : {false, true}) {
        theme->setProperty("light", light);
        const tess::ThemeTokens& t = themeTokens(light);
        const std::pair<const char*, QColor> table[] = {{"bg0", t.bg0},
                                                        {"bg1", t.bg1},
                                                        {"bg2", t.bg2},
                                                        {"control", t.control},
                                                        {"hover", t.hover},
                                                        {"pressed", t.pressed},
                                                        {"line", t.line},
                                                        {"grid", t.grid},
                                                        {"text", t.text},
                                                        {"text2", t.text2},
                                                        {"off", t.off},
                                                        {"accent", t.accent},
                                                        {"hi", t.hi},
                                                        {"lo", t.lo},
                                                        {"ok", t.ok},
                                                        {"warn", t.warn},
                                                        {"err", t.err},
                                                        {"info", t.info},
                                                        {"textOnAccent", t.textOnAccent}};
        for (const auto& [name, colour] : table)
            EXPECT_EQ(token(name).name(), colour.name()) << name << (light ? " (light)" : " (dark)");
        const QPalette p = themePalette(light);
        EXPECT_EQ(p.color(QPalette::Window), t.bg1);
        EXPECT_EQ(p.color(QPalette::Button), t.control);
        EXPECT_EQ(p.color(QPalette::ButtonText), t.text);
        EXPECT_EQ(p.color(QPalette::Base), t.bg2);
        EXPECT_EQ(p.color(QPalette::Highlight), t.accent);
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), t.off);
        // A Qt Quick window passes the palette on to its controls and popups.
        QQuickWindow window;
        ASSERT_TRUE(applyThemePalette(&window, light));
        QObject* given = window.property("palette").value<QObject*>();
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(given->property("button").value<QColor>(), t.control);
        EXPECT_EQ(given->property("window").value<QColor>(), t.bg1);
    }
}

TEST_F(ThemeTokens, EveryTextReadsOnItsBackground)
{
    // Text colour, then the backgrounds the pages draw it on.
    const std::pair<const char*, std::vector<const char*>> pairs[] = {
        {"text", {"bg0", "bg1", "bg2", "control", "hover", "pressed"}},
        {"text2", {"bg0", "bg1", "bg2", "control"}},
        {"textOnAccent", {"accent", "hi", "lo"}},
        {"accent", {"bg0", "bg1", "bg2", "control"}},
        {"ok", {"bg0", "bg1", "bg2", "control"}},
        {"warn", {"bg0", "bg1", "bg2", "control"}},
        {"info", {"bg0", "bg1", "bg2", "control"}},
        {"err", {"bg0", "bg1", "bg2"}},
        {"onSection", {"chordBox"}},
        {"paletteText", {"paletteBg"}},
        {"paletteText2", {"paletteBg"}},
        {"paletteAccent", {"paletteBg"}},
        {"paletteHi", {"paletteBg"}},
    };
    theme->setProperty("light", false);
    for (const auto& [fg, backgrounds] : pairs)
        for (const char* bg : backgrounds)
            EXPECT_GE(contrast(token(fg), token(bg)), 4.5) << fg << " on " << bg;
    // The chord palette's letters on its own key pictures.
    const std::pair<const char*, QColor> keys[] = {{"paletteWhiteKeyText", QColor(0xd8d6d2)},
                                                   {"paletteLitKeyText", QColor(0xffe2c7)},
                                                   {"paletteText", QColor(0x2a2d32)},
                                                   {"paletteLitKeyText", QColor(0xff7623)}};
    for (const auto& [fg, key] : keys)
        EXPECT_GE(contrast(token(fg), key), 4.5) << fg << " on key " << key.name().toStdString();
}

TEST_F(ThemeTokens, SectionNamesReadOnTheirGradients)
{
    // The edit lane's labels write at a gradient's start, the buttons and the
    // detail window's row at its middle.
    const auto ink = [&](const char* function, const QColor& start) {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(theme, function, Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, QVariant(start.name()))));
        return result.value<QColor>();
    };
    const std::pair<QColor, QColor> gradients[] = {{QColor(0x44837d), QColor(0x06261f)},
                                                    {QColor(0xf78752), QColor(0x691506)},
                                                    {QColor(0xeba554), QColor(0x504419)},
                                                    {QColor(0x4281ad), QColor(0x313c53)},
                                                    {QColor(0x8f49d6), QColor(0x3a2a48)},
                                                    {QColor(0x2b2e33), QColor(0x1b1d20)}};
    for (const auto& [start, end] : gradients) {
        const QColor middle = QColor::fromRgbF((start.redF() + end.redF()) / 2, (start.greenF() + end.greenF()) / 2,
                                               (start.blueF() + end.blueF()) / 2);
        EXPECT_GE(contrast(ink("onSectionStart", start), start), 4.5) << start.name().toStdString();
        EXPECT_GE(contrast(ink("onSectionMiddle", start), middle), 4.5) << start.name().toStdString();
    }
}

} // namespace
} // namespace tess
