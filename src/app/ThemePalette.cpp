/*
 * Holds the two colour sets of the theme and spreads them over Qt's palettes. themeTokens() picks
 * a set, themePalette() maps its tokens to palette roles, and the two applyThemePalette()
 * overloads hand the result to the application or to one Qt Quick window. Both targets take their
 * colours from the same mapping, so a role changed in themePalette() changes for Widgets and Qt
 * Quick alike.
 */
#include "app/ThemePalette.h"

#include <QApplication>
#include <QQuickWindow>

namespace tess {

// Both sets are built once, on the first call, and live until the program ends, so callers may
// keep the reference.
const ThemeTokens& themeTokens(bool light)
{
    // The values are matched to the members of ThemeTokens by position alone: the twelfth,
    // 0xff7623, is accent because accent is the twelfth member. Reordering the struct without
    // reordering both lists would silently swap colours. The numbers carry no alpha, and QColor
    // makes them opaque.
    static const ThemeTokens dark{QColor(0x15171a), QColor(0x1e2024), QColor(0x26292e), QColor(0x30343a),
                                  QColor(0x3a3f46), QColor(0x1a1c20), QColor(0x3a3f46), QColor(0x2a2d33),
                                  QColor(0xe8e6e3), QColor(0xa3a6ab), QColor(0x5c6068), QColor(0xff7623),
                                  QColor(0xff962e), QColor(0xff6200), QColor(0x5cc98a), QColor(0xffc24a),
                                  QColor(0xff5a5a), QColor(0x5aa9ff), QColor(0x15171a)};
    // Same order as the dark set. A member added to the struct needs a value at the same place
    // here too, or the later colours shift by one.
    static const ThemeTokens bright{QColor(0xf3f1ee), QColor(0xffffff), QColor(0xe8e5e1), QColor(0xd9d5cf),
                                    QColor(0xcbc6bf), QColor(0x1a1c20), QColor(0xc4beb6), QColor(0xe2ded8),
                                    QColor(0x1d1f22), QColor(0x5b5f66), QColor(0xa6a9ae), QColor(0xc0540a),
                                    QColor(0xd9600f), QColor(0xa34607), QColor(0x2f9e62), QColor(0xb9820c),
                                    QColor(0xd33434), QColor(0x2a78d6), QColor(0x15171a)};
    return light ? bright : dark;
}

QPalette themePalette(bool light)
{
    const ThemeTokens& t = themeTokens(light);
    QPalette p;
    // All three groups are filled, so no role set below falls back to a default colour when a
    // window loses focus or a control is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the three foreground roles WindowText, Text and ButtonText depend on this. In the
        // light theme, for example, they go from 0x1d1f22 to 0xa6a9ae, while the backgrounds stay
        // the same.
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, t.bg1);
        p.setColor(group, QPalette::WindowText, off ? t.off : t.text);
        p.setColor(group, QPalette::Base, t.bg2);
        p.setColor(group, QPalette::AlternateBase, t.bg1);
        p.setColor(group, QPalette::Text, off ? t.off : t.text);
        p.setColor(group, QPalette::PlaceholderText, t.text2);
        p.setColor(group, QPalette::Button, t.control);
        p.setColor(group, QPalette::ButtonText, off ? t.off : t.text);
        p.setColor(group, QPalette::BrightText, t.text);
        p.setColor(group, QPalette::Light, t.hover);
        p.setColor(group, QPalette::Midlight, t.hover);
        p.setColor(group, QPalette::Mid, t.line);
        p.setColor(group, QPalette::Dark, t.pressed);
        p.setColor(group, QPalette::Shadow, t.bg0);
        // Highlight and HighlightedText belong together: textOnAccent is the same dark colour in
        // both themes and has to stay readable on either accent.
        p.setColor(group, QPalette::Highlight, t.accent);
        p.setColor(group, QPalette::HighlightedText, t.textOnAccent);
        p.setColor(group, QPalette::ToolTipBase, t.bg2);
        p.setColor(group, QPalette::ToolTipText, t.text);
        p.setColor(group, QPalette::Link, t.info);
        p.setColor(group, QPalette::LinkVisited, t.info);
    }
    return p;
}

void applyThemePalette(bool light)
{
    QApplication::setPalette(themePalette(light));
}

bool applyThemePalette(QQuickWindow* window, bool light)
{
    // The palette object is reached through the property system, by name. A null window, or a
    // property that is missing or holds no object, gives null here and the function returns false.
    QObject* palette = window ? window->property("palette").value<QObject*>() : nullptr;
    if (!palette)
        return false;
    const QPalette p = themePalette(light);
    // The palette object's role names, as QML writes them.
    const std::pair<const char*, QPalette::ColorRole> roles[] = {{"window", QPalette::Window},
                                                                 {"windowText", QPalette::WindowText},
                                                                 {"base", QPalette::Base},
                                                                 {"alternateBase", QPalette::AlternateBase},
                                                                 {"text", QPalette::Text},
                                                                 {"placeholderText", QPalette::PlaceholderText},
                                                                 {"button", QPalette::Button},
                                                                 {"buttonText", QPalette::ButtonText},
                                                                 {"brightText", QPalette::BrightText},
                                                                 {"light", QPalette::Light},
                                                                 {"midlight", QPalette::Midlight},
                                                                 {"mid", QPalette::Mid},
                                                                 {"dark", QPalette::Dark},
                                                                 {"shadow", QPalette::Shadow},
                                                                 {"highlight", QPalette::Highlight},
                                                                 {"highlightedText", QPalette::HighlightedText},
                                                                 {"toolTipBase", QPalette::ToolTipBase},
                                                                 {"toolTipText", QPalette::ToolTipText},
                                                                 {"link", QPalette::Link},
                                                                 {"linkVisited", QPalette::LinkVisited}};
    // The roles on the palette object itself take the Active colours. Nothing is written for an
    // inactive group, whose colours themePalette() makes equal to the active ones.
    for (const auto& [name, role] : roles)
        palette->setProperty(name, p.color(QPalette::Active, role));
    // Disabled colours sit in a nested object with the same role names. If it is absent, the
    // function still returns true, since the main roles have been set.
    if (QObject* disabled = palette->property("disabled").value<QObject*>())
        for (const auto& [name, role] : roles)
            disabled->setProperty(name, p.color(QPalette::Disabled, role));
    return true;
}

} // namespace tess
