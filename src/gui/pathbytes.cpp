/*
 * Turns path texts from dialogs and the URLs of a drop into the byte strings the file system uses.
 * Dropped paths are percent-decoded from the encoded URL, not taken from its display text.
 */
#include "pathbytes.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

std::vector<std::string> PathBytes(const QStringList& paths) {
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths)
        bytes.push_back(QFile::encodeName(path).toStdString());
    return bytes;
}

bool HasLocalPaths(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

std::vector<std::string> LocalPathBytes(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // Percent-decoding the fully encoded path gives back the raw bytes, so a name that is not
        // valid UTF-8 keeps its exact bytes.
        std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            path = "//" + url.host(QUrl::FullyEncoded).toStdString() + path;
        paths.push_back(std::move(path));
    }
    return paths;
}
