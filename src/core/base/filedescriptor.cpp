#include "core/base/filedescriptor.h"

#include <unistd.h>

namespace dorvane {

TFileDescriptor::~TFileDescriptor() {
    Close();
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

int TFileDescriptor::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int TFileDescriptor::Close() {
    if (m_fd < 0)
        return 0;
    // The descriptor is gone whatever close reports: it is never closed twice.
    return ::close(Release());
}

} // namespace dorvane
