#pragma once
// Sole ownership of an open file descriptor.

namespace dorvane {

/// Closes the descriptor it holds when it goes; -1 holds none. Movable, not copyable.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(TFileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    /// Gives the descriptor up without closing it.
    int Release();
    /// Closes the descriptor now; returns close's result (0 when none was held), errno set on failure.
    /// Some file systems report a failed write only here.
    int Close();

private:
    int m_fd = -1;
};

} // namespace dorvane
