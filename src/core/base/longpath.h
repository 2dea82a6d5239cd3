#pragma once
// Opening files by paths of any length: a path longer than one system call
// takes (PATH_MAX) is opened piece by piece, each piece relative to the folder
// the one before it opened.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/base/filedescriptor.h"

namespace dorvane {

/// open(path, flags, mode) for a path of any length; invalid with errno set on failure. A path
/// shorter than PATH_MAX takes one plain call, a longer one a few calls of whole names that fit.
/// Links on the way are followed as open follows them.
TFileDescriptor OpenLongPath(const std::string& path, int flags, mode_t mode = 0);
/// The same relative to the folder dirfd (AT_FDCWD: the current folder).
TFileDescriptor OpenLongPathAt(int dirfd, std::string_view path, int flags, mode_t mode = 0);

/// Where a path's last name lies, for the *at calls: a short path is the path itself under AT_FDCWD;
/// a longer one its folder opened (O_PATH) and its last name.
class TPathAt {
public:
    /// False with errno set when the folder of a long path cannot be reached.
    bool Resolve(const std::string& path);
    int Folder() const;
    const char* Name() const { return m_name.c_str(); }

private:
    TFileDescriptor m_folder;
    std::string m_name;
};

} // namespace dorvane
