#include "core/base/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <streambuf>
#include <system_error>
#include <vector>

#include "core/base/filedescriptor.h"

namespace dorvane {

namespace {

[[noreturn]] void fail(int error, const std::string& target) {
    throw std::system_error(error, std::generic_category(), target);
}

// Output straight to a file descriptor, keeping the reason of a failed write
// (which std::ofstream would lose) so that the user is told why.
class TFileOutBuf : public std::streambuf {
public:
    TFileOutBuf() : m_buffer(65536) { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }
    void setFd(int fd) { m_fd = fd; }
    int error() const { return m_error; }

protected:
    int_type overflow(int_type ch) override {
        if (!flushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return flushBuffer() ? 0 : -1; }

    std::streamsize xsputn(const char* s, std::streamsize count) override {
        // A piece larger than the buffer goes out directly instead of through it.
        if (count >= static_cast<std::streamsize>(m_buffer.size())) {
            if (!flushBuffer() || !writeAll(s, static_cast<size_t>(count)))
                return 0;
            return count;
        }
        return std::streambuf::xsputn(s, count);
    }

private:
    bool writeAll(const char* p, size_t left) {
        while (left > 0) {
            const ssize_t written = ::write(m_fd, p, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                m_error = errno;
                return false;
            }
            p += written;
            left -= static_cast<size_t>(written);
        }
        return true;
    }

    bool flushBuffer() {
        if (m_error)
            return false;
        const bool ok = writeAll(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return ok;
    }

    int m_fd = -1;
    int m_error = 0;
    std::vector<char> m_buffer;
};

// The errors of creating a file beside the target that say "not here", after
// which writing the target in place is worth a try. Any other (a full disk,
// no inodes left) would fail the same way in place, after emptying the file.
bool besideIsRefused(int error) {
    return error == EACCES || error == EPERM || error == ENAMETOOLONG;
}

} // namespace

struct TSafeFile::Impl {
    std::string Target;            // as given, for the messages
    std::filesystem::path Written; // the file replaced: the target, or the file a link points at
    std::filesystem::path Temp;    // empty when writing in place
    TFileDescriptor Fd;
    bool Committed = false;
    TFileOutBuf Buffer;
    std::ostream Out{&Buffer};

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // Also runs when the constructor of TSafeFile fails after opening the file.
    ~Impl() {
        if (!Committed && !Temp.empty())
            ::unlink(Temp.c_str());
    }

    bool openInPlace() {
        // O_NONBLOCK refuses a pipe that nobody reads (ENXIO) instead of
        // waiting for a reader forever; writing then blocks as usual.
        Fd = TFileDescriptor(
            ::open(Written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
        if (!Fd.Valid())
            return false;
        const int flags = ::fcntl(Fd.Get(), F_GETFL);
        if (flags >= 0)
            ::fcntl(Fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }

    bool openTemp(const struct stat* existing) {
        std::random_device seed;
        std::mt19937 rng(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            Temp = Written;
            Temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
            Fd = TFileDescriptor(::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (Fd.Valid())
                break;
            if (errno != EEXIST)
                break;
        }
        if (!Fd.Valid()) {
            const int error = errno;
            Temp.clear();
            errno = error;
            return false;
        }
        if (existing && ::fchmod(Fd.Get(), existing->st_mode & 07777) != 0)
            fail(errno, Target);
        return true;
    }
};

TSafeFile::TSafeFile(const std::string& target, TInPlaceFallback fallback) : m(std::make_unique<Impl>()) {
    m->Target = target;
    // A name cut short at a zero byte would create some other file.
    if (const size_t zero = target.find('\0'); zero != std::string::npos)
        fail(EINVAL, target.substr(0, zero));
    m->Written = target;
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Replace the file the link points at, not the link itself.
        std::error_code ec;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec)
            m->Written = resolved;
    }

    struct stat existing {};
    const bool exists = ::stat(m->Written.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        fail(EISDIR, target);
    // A device or a pipe is written as it is; a file beside it would replace it.
    if (exists && !S_ISREG(existing.st_mode)) {
        if (!m->openInPlace())
            fail(errno, target);
    } else {
        // A file the user made read-only stays as it is, as it would if it were
        // overwritten in place; the rename would otherwise replace it.
        if (exists && ::access(m->Written.c_str(), W_OK) != 0)
            fail(errno, target);
        if (!m->openTemp(exists ? &existing : nullptr)) {
            const int error = errno;
            if (!(fallback == TInPlaceFallback::WriteInPlace && exists && besideIsRefused(error)))
                fail(error, target);
            if (!m->openInPlace())
                fail(errno, target);
        }
    }
    m->Buffer.setFd(m->Fd.Get());
}

TSafeFile::~TSafeFile() = default;

std::ostream& TSafeFile::Stream() {
    return m->Out;
}

void TSafeFile::Write(std::string_view bytes) {
    m->Out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!m->Out)
        ThrowWriteError();
}

void TSafeFile::ThrowWriteError() {
    fail(m->Buffer.error() ? m->Buffer.error() : EIO, m->Target);
}

void TSafeFile::Commit() {
    m->Out.flush();
    if (!m->Out)
        ThrowWriteError();
    // Synced before the rename, so that the new name never points at a file
    // that a crash could leave empty.
    if (!m->Temp.empty() && ::fsync(m->Fd.Get()) != 0)
        fail(errno, m->Target);
    // Some file systems report a failed write only when the file is closed.
    if (m->Fd.Close() != 0)
        fail(errno, m->Target);
    if (!m->Temp.empty() && ::rename(m->Temp.c_str(), m->Written.c_str()) != 0)
        fail(errno, m->Target);
    m->Committed = true;
}

bool TSafeFile::InPlace() const {
    return m->Temp.empty();
}

const std::string& TSafeFile::Target() const {
    return m->Target;
}

std::string TSafeFile::WrittenPath() const {
    return (m->Temp.empty() ? m->Written : m->Temp).string();
}

} // namespace dorvane
