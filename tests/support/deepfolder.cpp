/*
 * Builds, fills and removes a chain of nested folders by walking it one level at a time with
 * handles (mkdirat, openat, unlinkat), so each call gets the parent path or a single level's name
 * and never a full path. The constructor and destructor share only the parent path and the level
 * count. WriteInEveryFolder reopens the chain from the parent on each call, and FirstBeyondPathMax
 * only builds a string.
 */
#include "support/deepfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace dorvane::test {

namespace {

// Every level has this one name, so each level adds 201 characters ("/" plus the name) to a full
// path.
const std::string& levelName() {
    static const std::string name(200, 'd');
    return name;
}

// Removes the files in the folder fd (the next level of the chain is left to the caller).
void removeFiles(int fd) {
    // fdopendir takes over the descriptor it gets, so a duplicate is passed and fd stays open for
    // unlinkat and for the caller.
    DIR* dir = ::fdopendir(::dup(fd));
    if (!dir)
        return;
    // Entries reported as DT_DIR, including "." and "..", are skipped, so only files go.
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_type != DT_DIR)
            ::unlinkat(fd, entry->d_name, 0);
    ::closedir(dir);
}

// Deepest first: each level empties its child, recurses into it, then removes the emptied child by
// name; fd is closed on every path.
void removeChain(int fd, int levels) {
    if (fd < 0)
        return;
    if (levels > 0) {
        const int next = ::openat(fd, levelName().c_str(), O_RDONLY | O_DIRECTORY);
        if (next >= 0)
            removeFiles(next);
        // Runs even when next is negative, which returns at once.
        removeChain(next, levels - 1);
        ::unlinkat(fd, levelName().c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
}

} // namespace

// A failed mkdir or open ends the chain early without an error; at most two descriptors are open
// at a time.
TooDeepChain::TooDeepChain(const std::string& parent, int levels) : m_parent(parent), m_levels(levels) {
    ::mkdir(parent.c_str(), 0755);
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, levelName().c_str(), 0755);
        const int next = ::openat(fd, levelName().c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0)
        ::close(fd);
}

TooDeepChain::~TooDeepChain() {
    // Removes the levels and their files, not the parent or files directly in it.
    removeChain(::open(m_parent.c_str(), O_RDONLY | O_DIRECTORY), m_levels);
}

// Example with a 20-character parent and a PATH_MAX of 4096: after 20 levels the path has 4040
// characters and after 21 it has 4241, so 21 levels are appended.
std::string TooDeepChain::FirstBeyondPathMax() const {
    std::string path = m_parent;
    while (path.size() < PATH_MAX)
        path += "/" + levelName();
    return path;
}

// The list holds only fully written files, so its size shows how deep writing got.
std::vector<std::string> TooDeepChain::WriteInEveryFolder(const std::string& name,
                                                          const std::string& bytes) const {
    std::vector<std::string> paths;
    std::string path = m_parent;
    int fd = ::open(m_parent.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < m_levels && fd >= 0; ++i) {
        const int next = ::openat(fd, levelName().c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        path += "/" + levelName();
        const int file = fd < 0 ? -1 : ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0)
            break;
        const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(file);
        if (!written)
            break;
        paths.push_back(path + "/" + name);
    }
    if (fd >= 0)
        ::close(fd);
    return paths;
}

} // namespace dorvane::test
