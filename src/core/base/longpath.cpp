/*
 * Opens paths longer than PATH_MAX by walking them in pieces: each piece of whole names is opened
 * as an O_PATH folder relative to the one before, and the last name is opened with the caller's
 * flags. TPathAt instead splits a long path into its opened parent folder and last name for the
 * *at calls; a short path stays whole under AT_FDCWD.
 */
#include "core/base/longpath.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>

namespace dorvane {

TFileDescriptor OpenLongPathAt(int dirfd, std::string_view path, int flags, mode_t mode) {
    if (path.size() < PATH_MAX)
        return TFileDescriptor(::openat(dirfd, std::string(path).c_str(), flags, mode));
    TFileDescriptor folder;
    size_t pos = 0;
    // An absolute path starts again at the root, so dirfd is not used; the leading slashes are
    // skipped so that every piece is relative.
    if (path.front() == '/') {
        folder = TFileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.Valid())
            return {};
        dirfd = folder.Get();
        while (pos < path.size() && path[pos] == '/')
            ++pos;
    }
    while (path.size() - pos >= PATH_MAX) {
        // The longest run of whole names that one call takes.
        const size_t cut = path.rfind('/', pos + PATH_MAX - 1);
        // No slash within reach means one name alone is too long for any call.
        if (cut == std::string_view::npos || cut <= pos) {
            errno = ENAMETOOLONG;
            return {};
        }
        TFileDescriptor next(::openat(dirfd, std::string(path.substr(pos, cut - pos)).c_str(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.Valid())
            return {};
        folder = std::move(next);
        dirfd = folder.Get();
        pos = cut + 1;
        while (pos < path.size() && path[pos] == '/')
            ++pos;
    }
    // A path ending in a delimiter names the folder before it.
    const std::string last = pos < path.size() ? std::string(path.substr(pos)) : std::string(".");
    return TFileDescriptor(::openat(dirfd, last.c_str(), flags, mode));
}

TFileDescriptor OpenLongPath(const std::string& path, int flags, mode_t mode) {
    return OpenLongPathAt(AT_FDCWD, path, flags, mode);
}

bool TPathAt::Resolve(const std::string& path) {
    m_folder = TFileDescriptor();
    if (path.size() < PATH_MAX) {
        m_name = path;
        return true;
    }
    std::string_view rest = path;
    // Trailing slashes are dropped so that the last name is not empty; a lone "/" keeps its slash.
    while (rest.size() > 1 && rest.back() == '/')
        rest.remove_suffix(1);
    const size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) { // no single name is that long
        errno = ENAMETOOLONG;
        return false;
    }
    m_name = std::string(rest.substr(slash + 1));
    // A slash at 0 means the folder is the root.
    m_folder = OpenLongPath(slash == 0 ? std::string("/") : std::string(rest.substr(0, slash)),
                            O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_folder.Valid();
}

int TPathAt::Folder() const {
    return m_folder.Valid() ? m_folder.Get() : AT_FDCWD;
}

} // namespace dorvane
