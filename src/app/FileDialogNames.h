#pragma once
// The names the standard file dialogs hand back, made to fit their filter:
// a save keeps what the user typed and adds the chosen filter's extension
// when the name has none of its own, so saved work shows in the open
// dialog's filter and reopens; an open of a bare name finds the file the
// filter means.
#include <QString>
#include <QStringList>

namespace tess {

// The extensions a filter text names, in order ("Style File (*.sty)" ->
// "sty"); only the first filter of a ";;" list, and no "*" wildcard.
QStringList filterSuffixes(const QString& filter);
// `path` unchanged when empty or when its name ends in one of the filter's
// extensions (any letter case), else with the first one added.
QString withFilterSuffix(const QString& path, const QString& filter);
// An open: `path` when it names a file, else the first existing file of
// `path` plus one of the filter's extensions, else `path`.
QString existingWithFilterSuffix(const QString& path, const QString& filter);

// Where a save dialog opens: `fileName` in the first folder of the
// remembered one, Music, Documents and Home that takes a new file; a song
// opened from a read-only place must not send the save there.
QString writableSaveStart(const QString& remembered, const QString& fileName);

// A message with the name of the file it is about on a second line, so that
// a user who dropped or picked several files knows which one it was.
QString messageWithFileName(const QString& text, const QString& path);

} // namespace tess
