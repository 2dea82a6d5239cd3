/*
 * Identifies files by device and inode through stat, so that paths spelled differently but leading
 * to one file count once, and walks a folder for files whose identity is not in a given set. A
 * TFileIdentities is filled with Add, then FindUnlistedFiles asks Contains about each walked path
 * and names what is left relative to the folder.
 */
#include "core/check/unlisted.h"

#include <sys/stat.h>

#include <functional>

#include "core/engine/folderwalk.h"

namespace dorvane {

// The shift keeps an inode and a device with equal values from cancelling each other to zero under
// XOR.
size_t TFileIdentities::THash::operator()(const TId& id) const {
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.Inode)) ^
           (std::hash<unsigned long long>()(static_cast<unsigned long long>(id.Device)) << 1);
}

bool TFileIdentities::Add(const std::string& path) {
    struct stat st {};
    // A path stat cannot resolve adds nothing.
    if (::stat(path.c_str(), &st) != 0)
        return false;
    m_ids.insert(TId{st.st_dev, st.st_ino});
    return true;
}

bool TFileIdentities::Contains(const std::string& path) const {
    struct stat st {};
    // A path stat fails on is never contained, so the walk reports it as unlisted.
    return ::stat(path.c_str(), &st) == 0 && m_ids.count(TId{st.st_dev, st.st_ino}) > 0;
}

std::vector<std::string> FindUnlistedFiles(const std::string& folder, const TFileIdentities& listed,
                                           const std::function<bool()>& stopRequested) {
    const std::string root = folder.empty() ? std::string(".") : folder;
    // The walk names files root + "/" + the rest; a line names the rest.
    const size_t prefix = root.back() == '/' ? root.size() : root.size() + 1;
    std::vector<std::string> unlisted;
    WalkFolder(
        root,
        [&](const std::string& path) {
            if (!listed.Contains(path))
                unlisted.push_back(path.size() > prefix ? path.substr(prefix) : path);
        },
        {}, stopRequested);
    return unlisted;
}

} // namespace dorvane
