#pragma once
// Walking a folder tree for files to hash, in the order the file system lists them.

#include <functional>
#include <string>

namespace dorvane {

/// Called with a folder that could not be listed and the system's reason.
using TWalkErrorEvent = std::function<void(const std::string& folder, const std::string& reason)>;
/// Asked before each entry; true ends the walk early.
using TWalkStopQuery = std::function<bool()>;

/// Calls onFile with the full path of every file below folder: first the folder's own files in the
/// order the file system lists them, then each subfolder the same way, depth first. No name filter,
/// hidden files included; links to folders are followed, and each folder (device and inode) is listed
/// once, under the first path that reaches it, so links back into the tree or side by side into the
/// same folder neither loop nor repeat files. A folder that cannot be listed is skipped and reported
/// to onError when given. When stopRequested is given and answers true, the walk ends without
/// visiting the rest.
void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& onFile,
                const TWalkErrorEvent& onError = {}, const TWalkStopQuery& stopRequested = {});

} // namespace dorvane
