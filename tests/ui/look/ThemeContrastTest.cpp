// One theme: the page tokens of qml/parts/Theme.qml are the ones the window
// gives its Widgets and every Qt Quick control (the application palette), in
// both schemes; and every text colour the pages draw on a background reads
// at 4.5 : 1 or better on the dark product theme, the section names measured
// on the pixels they are drawn over (gradients, veils, narrow labels).
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/BuiltInResources.h"
#include "app/ThemePalette.h"

namespace tess {
namespace {

// Measures text contrast in three ways: between theme tokens, between colours blended by hand, and
// on the pixels of pages drawn offscreen. The luminance and contrast helpers turn two colours into
// one ratio that the tests hold against 4.5. The ThemeTokens fixture loads the Theme object into
// an engine of its own for each test, so a scheme set by one does not reach the next. The pixel
// tests build small QML snippets, and measureTexts draws each and returns the lowest ratio for
// every text in it.
double luminance(const QColor& c)
{
    // Undoes the sRGB curve, since the weights below apply to linear light. Black gives 0 and
    // white gives 1.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the arguments does not matter, because the lighter colour always goes on top. Equal
// colours give 1, and white on black gives 1.05 / 0.05 = 21, the highest ratio there is.
double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Members are destroyed in reverse order, so the holder goes before the engine it was created in.
// The theme pointer is borrowed and valid only while both live.
class ThemeTokens : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBuiltInResources();
        QQmlComponent component(&engine);
        // Theme is handed over as a value through a property of a small probe object, which is how
        // the C++ side gets hold of it. The address gives the inline text a base and need not name
        // a real file.
        component.setData("import QtQuick\nimport \"qrc:/qml/parts\"\nQtObject { property var theme: Theme }",
                          QUrl(QStringLiteral("qrc:/qml/ThemeProbe.qml")));
        holder.reset(component.create());
        ASSERT_NE(holder, nullptr) << component.errorString().toStdString();
        theme = holder->property("theme").value<QObject*>();
        ASSERT_NE(theme, nullptr);
    }
    // Reads the scheme set at the moment of the call, so set "light" first. The name must match a
    // property exactly: an unknown one gives an invalid colour, not an error.
    QColor token(const char* name) const { return theme->property(name).value<QColor>(); }

    QQmlEngine engine;
    std::unique_ptr<QObject> holder;
    QObject* theme = nullptr;
};

// Checks three carriers of one colour set against themeTokens: the QML theme, the application
// palette, and the palette object of a Qt Quick window. A token changed in only one place fails
// here, in the scheme where it differs.
TEST_F(ThemeTokens, TheWidgetsAndControlsTakeThePagesTokensInBothSchemes)
{
    for (bool light : {false, true}) {
        // Switches the QML side; themeTokens and themePalette take the scheme as an argument
        // instead, so both must be given the same value.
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
        // Compares the #rrggbb names, so a difference in alpha or below 8 bits a channel does not
        // count.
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
        // The disabled colours sit in a nested palette object, so they are read one level deeper
        // than the others.
        QObject* disabled = given->property("disabled").value<QObject*>();
        ASSERT_NE(disabled, nullptr);
        EXPECT_EQ(disabled->property("text").value<QColor>(), t.off);
        // A null window is answered with false, which the caller can tell from a palette that was
        // applied.
        EXPECT_FALSE(applyThemePalette(static_cast<QQuickWindow*>(nullptr), light));
    }
}

// Works on plain token colours with nothing drawn, so it covers only the pairs listed: a page that
// puts text on another background needs a new entry here.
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
    // The 4.5 bound is checked for the dark scheme only, so the scheme is set here and not left to
    // the theme's default.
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

// Checks the ink the theme picks for a section against the gradient colours under it, reckoned by
// hand. Both ink functions are given only the start colour, so the middle ink has to read on a
// middle the theme was never told about.
TEST_F(ThemeTokens, SectionNamesReadOnTheirGradients)
{
    // The edit lane's labels write at a gradient's start, the buttons and the
    // detail window's row at its middle.
    const auto ink = [&](const char* function, const QColor& start) {
        QVariant result;
        // Functions written in QML take and return QVariant, so the argument is wrapped and the
        // colour goes in as its #rrggbb text.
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
        // The midpoint is the plain average of each channel: #44837d and #06261f give red (68 + 6)
        // / 2 = 37.
        const QColor middle = QColor::fromRgbF((start.redF() + end.redF()) / 2, (start.greenF() + end.greenF()) / 2,
                                               (start.blueF() + end.blueF()) / 2);
        EXPECT_GE(contrast(ink("onSectionStart", start), start), 4.5) << start.name().toStdString();
        const QColor onMiddle = ink("onSectionMiddle", start);
        EXPECT_GE(contrast(onMiddle, middle), 4.5) << start.name().toStdString();
        // A pad's face under each of its veils, at the veil's strongest.
        QVariant veil;
        // The veil is chosen from the ink, not from the gradient, so it has to be asked for after
        // onMiddle is known.
        ASSERT_TRUE(QMetaObject::invokeMethod(theme, "veilFor", Q_RETURN_ARG(QVariant, veil),
                                              Q_ARG(QVariant, QVariant(onMiddle))));
        const QColor over = veil.value<QColor>();
        // Each veil is laid over the middle on its own, never two together. A strength of 0 would
        // leave the middle as it is, and 1 would give the veil's colour alone.
        for (const char* strength : {"reservedVeil", "pressedVeil", "hoveredVeil"}) {
            const float a = theme->property(strength).toFloat();
            const QColor face = QColor::fromRgbF(middle.redF() * (1 - a) + over.redF() * a,
                                                 middle.greenF() * (1 - a) + over.greenF() * a,
                                                 middle.blueF() * (1 - a) + over.blueF() * a);
            EXPECT_GE(contrast(onMiddle, face), 4.5) << start.name().toStdString() << " under " << strength;
        }
    }
}

// One page item drawn offscreen: for each of its texts, the lowest contrast
// between the text's colour and the pixels it covers (the grab with that text
// hidden gives what lies under it).
struct TextOnPixels {
    QString text;
    // Starts at the highest possible ratio so that any pixel can lower it; a value still at 21
    // means that none was found.
    double lowest = 21;
};

// Draws the snippet once with all its texts, then once more for each text with that one hidden.
// Pixels that differ between the two grabs belong to the text, and the second grab shows what lies
// under them. An item that cannot be created fails the test here and returns an empty list, so the
// callers' loops simply do not run.
std::vector<TextOnPixels> measureTexts(const QByteArray& qml, const QUrl& url)
{
    // Declared first so that it is destroyed last: the component and the item both depend on its
    // engine.
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData(qml, url);
    std::unique_ptr<QObject> made(component.create());
    auto* item = qobject_cast<QQuickItem*>(made.get());
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item)
        return {};
    // Sets the visual parent only; the item is still owned by the unique_ptr and leaves the scene
    // before the view goes.
    item->setParentItem(view.contentItem());
    // The grab covers just the window, so the window takes the item's size, and the snippet must
    // yield a width and height above zero.
    view.resize(int(item->width()), int(item->height()));
    view.show();
    QCoreApplication::processEvents();
    const QImage all = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    std::vector<QQuickItem*> texts;
    // A std::function because the lambda calls itself for the children. QQuickText is not a public
    // class, hence the check by class name; hidden and empty texts are left out since they draw
    // nothing to compare.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
        if (i->inherits("QQuickText") && i->isVisible() && !i->property("text").toString().isEmpty())
            texts.push_back(i);
        for (QQuickItem* child : i->childItems())
            collect(child);
    };
    collect(item);
    std::vector<TextOnPixels> found;
    for (QQuickItem* text : texts) {
        const qreal opacity = text->opacity();
        // Opacity, unlike visibility, leaves the layout alone, so nothing else moves between the
        // grabs. It is put back afterwards because the next text is compared with the picture that
        // shows them all.
        text->setOpacity(0);
        QCoreApplication::processEvents();
        const QImage under = view.grabWindow().convertToFormat(QImage::Format_RGB32);
        text->setOpacity(opacity);
        // The declared colour, not the grabbed one: the smoothed edge of a letter is already mixed
        // with its background and would read as too faint.
        const QColor ink = text->property("color").value<QColor>();
        TextOnPixels measured{text->property("text").toString()};
        for (int y = 0; y < all.height(); ++y)
            for (int x = 0; x < all.width(); ++x) {
                const QRgb a = all.pixel(x, y), b = under.pixel(x, y);
                // The largest change in any one channel, so a text that differs from its
                // background mainly in hue is still found.
                const int moved = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b))});
                // Faint edge pixels are passed over: a channel going from 200 to 170 counts, one
                // going from 200 to 180 does not.
                if (moved > 24)
                    measured.lowest = std::min(measured.lowest, contrast(ink, QColor(b)));
            }
        // Without this a text that was clipped away or drawn in its background's colour would keep
        // 21 and pass the callers' check.
        EXPECT_LT(measured.lowest, 21) << "the text " << measured.text.toStdString() << " drew nothing";
        found.push_back(measured);
    }
    return found;
}

// Kept as text because the values are pasted into QML. They repeat the first five pairs of the
// gradient test above, so a changed section colour has to be changed in both.
const std::pair<const char*, const char*> kGradients[] = {{"#44837d", "#06261f"},
                                                          {"#f78752", "#691506"},
                                                          {"#eba554", "#504419"},
                                                          {"#4281ad", "#313c53"},
                                                          {"#8f49d6", "#3a2a48"}};

// Draws 5 gradients in 5 states at 2 sizes, 50 buttons in all, each in a view of its own so that
// no state carries over to the next.
TEST(SectionNamesOnPixels, ButtonsReadInEveryState)
{
    registerBuiltInResources();
    // The pads of both screens: plain, selected, playing (reversed gradient)
    // and reserved with the veil at both ends of its pulse.
    const char* states[] = {"", "selected: true", "playing: true", "reserved: true; pulse: 0",
                            "reserved: true; pulse: 1"};
    const QSize sizes[] = {{56, 56}, {96, 60}};
    for (const auto& [start, end] : kGradients)
        for (const char* state : states)
            for (const QSize size : sizes) {
                // The state is pasted in as property assignments; the empty one leaves just a
                // closing semicolon, which QML accepts. The three strings go in through one arg
                // call, which fills %3 to %5 in a single pass.
                const QByteArray qml = QStringLiteral("import QtQuick\nimport \"qrc:/qml/parts\"\n"
                                                      "SectionButton { width: %1; height: %2; label: \"FD\"; "
                                                      "startColor: \"%3\"; endColor: \"%4\"; %5 }")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(QLatin1String(start), QLatin1String(end), QLatin1String(state))
                                           .toUtf8();
                for (const TextOnPixels& t : measureTexts(qml, QUrl(QStringLiteral("qrc:/qml/ButtonProbe.qml"))))
                    EXPECT_GE(t.lowest, 4.5) << start << " " << state << " " << size.width() << "x" << size.height()
                                             << ": " << t.text.toStdString();
            }
}

// Draws 5 sections at 3 widths in 2 bands, 30 labels in all. Every text the label shows is
// measured, so the check holds whichever form of the name a width brings up.
TEST(SectionNamesOnPixels, LabelsReadAtAnyWidth)
{
    // Repeated in each test because any of them may run alone; in a run of the whole program it is
    // therefore called several times.
    registerBuiltInResources();
    // One section of each group (Main A, Fill In AA, Intro A, Ending A, a
    // cross fill), from a label wider than its name to one narrower than its
    // short name, in a full band and in a stack's thin one.
    for (int slot : {0, 4, 8, 12, 16})
        for (int width : {240, 60, 24})
            for (int band : {22, 12}) {
                // Sets no height and no colours: the size of the grab and the gradient under the
                // name both come from the label itself, given its section, width and band.
                const QByteArray qml = QStringLiteral("import QtQuick\nimport \"qrc:/qml/edit/parts\"\n"
                                                      "SectionLabel { sectionId: %1; width: %2; band: %3 }")
                                           .arg(slot)
                                           .arg(width)
                                           .arg(band)
                                           .toUtf8();
                for (const TextOnPixels& t : measureTexts(qml, QUrl(QStringLiteral("qrc:/qml/edit/LabelProbe.qml"))))
                    EXPECT_GE(t.lowest, 4.5) << "slot " << slot << " width " << width << " band " << band << ": "
                                             << t.text.toStdString();
            }
}

} // namespace
} // namespace tess
