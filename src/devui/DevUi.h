#pragma once
// Small things the developer views and dialogs share.
#include <QString>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

class QComboBox;
class QWidget;

namespace tess::devui {

// Gives each control a copy of its font with the pixel size set.
void applyPixelFont(std::initializer_list<QWidget*> controls, int pixelSize = 12);

// A text of the program's name tables.
inline QString text(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The name of a code, or `fallback` for a code past the table.
template <std::size_t N>
QString nameOf(const std::array<std::string_view, N>& table, std::size_t code, const QString& fallback)
{
    return code < N ? text(table[code]) : fallback;
}

// Appends every name of a table as an item.
void addItems(QComboBox* combo, const std::string_view* names, std::size_t count);
template <std::size_t N>
void addItems(QComboBox* combo, const std::array<std::string_view, N>& names)
{
    addItems(combo, names.data(), N);
}

} // namespace tess::devui
