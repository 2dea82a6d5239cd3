/*
 * Turns URLs from drops and names from file dialogs into byte strings spelled as the file system
 * spells them. LocalPathBytes decodes the percent-encoded URL path straight into bytes.
 * HasLocalFiles and LocalPathsOf keep only a drag's local-file URLs. PathBytes encodes typed or
 * chosen names with QFile::encodeName.
 */
#include "gui/common/localpaths.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

std::string LocalPathBytes(const QUrl& url) {
    std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        path = "//" + url.host(QUrl::FullyEncoded).toStdString() + path;
    return path;
}

bool HasLocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

std::vector<std::string> LocalPathsOf(const QMimeData* data) {
    std::vector<std::string> names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(LocalPathBytes(url));
    return names;
}

std::vector<std::string> PathBytes(const QStringList& paths) {
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths)
        bytes.push_back(QFile::encodeName(path).toStdString());
    return bytes;
}
