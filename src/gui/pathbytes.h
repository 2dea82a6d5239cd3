#pragma once
// Paths as the file system spells them (bytes, not necessarily UTF-8), from
// the texts of file dialogs and from files dropped onto a window.

#include <QStringList>
#include <string>
#include <vector>

class QMimeData;

/// Each path turned back into the bytes it names (QFile::encodeName).
std::vector<std::string> PathBytes(const QStringList& paths);
/// True when the drag carries at least one local file or folder.
bool HasLocalPaths(const QMimeData* data);
/// The local files and folders of a drop, in the order delivered, taken from
/// the encoded URLs: a name that is not valid UTF-8 does not survive as text.
std::vector<std::string> LocalPathBytes(const QMimeData* data);
