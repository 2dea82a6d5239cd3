#include "support/deepfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace dorvane::test {

namespace {

const std::string& levelName() {
    static const std::string name(200, 'd');
    return name;
}

void removeChain(int fd, int levels) {
    if (fd < 0)
        return;
    if (levels > 1)
        removeChain(::openat(fd, levelName().c_str(), O_RDONLY | O_DIRECTORY), levels - 1);
    ::unlinkat(fd, levelName().c_str(), AT_REMOVEDIR);
    ::close(fd);
}

} // namespace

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
    removeChain(::open(m_parent.c_str(), O_RDONLY | O_DIRECTORY), m_levels);
}

std::string TooDeepChain::FirstUnlistable() const {
    std::string path = m_parent;
    while (path.size() < PATH_MAX)
        path += "/" + levelName();
    return path;
}

} // namespace dorvane::test
