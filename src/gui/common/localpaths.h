#pragma once
// Local file names from drops and file dialogs, as the file system spells them.

#include <QStringList>
#include <string>
#include <vector>

class QMimeData;
class QUrl;

/// The name of a local file's URL as bytes: taken from the encoded URL, because a name that is
/// not valid UTF-8 does not survive as text.
std::string LocalPathBytes(const QUrl& url);
/// Whether a drag carries at least one local file.
bool HasLocalFiles(const QMimeData* data);
/// The local files a drag carries, in order, as bytes; other URLs are left out.
std::vector<std::string> LocalPathsOf(const QMimeData* data);
/// Names chosen in a file dialog or typed, as bytes.
std::vector<std::string> PathBytes(const QStringList& paths);
