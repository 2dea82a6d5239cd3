#include "core/base/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <streambuf>
#include <system_error>
#include <vector>

#include "core/base/filedescriptor.h"
#include "core/base/signalcleanup.h"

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

constexpr std::string_view kTempInfix = ".tmp-";

// The process that made a temporary file beside target (NAME.tmp-PID-N), or 0
// when entry is no such file.
pid_t tempFileOwner(std::string_view entry, std::string_view target) {
    if (!entry.starts_with(target) || !entry.substr(target.size()).starts_with(kTempInfix))
        return 0;
    std::string_view rest = entry.substr(target.size() + kTempInfix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size())
        return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == dash)
            continue;
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        if (i < dash) {
            if (pid > 99999999)
                return 0;
            pid = pid * 10 + (rest[i] - '0');
        }
    }
    return pid;
}

// Removes the temporary files that earlier saves of target left behind when
// their process ended before it could remove them (a power cut, kill -9).
// Those of a process that still runs are its own business.
void removeStaleTempFiles(const std::filesystem::path& target) {
    const std::string name = target.filename().string();
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    TFileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = folderFd.Valid() ? ::fdopendir(::fcntl(folderFd.Get(), F_DUPFD_CLOEXEC, 0)) : nullptr;
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = tempFileOwner(entry->d_name, name);
        if (pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(folderFd.Get(), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A file without a name in the user's runtime folder or the temp folder, for
// the whole content of a target that is then copied over in place; invalid
// when none can be made. folder tells where it is.
TFileDescriptor openStagingFile(std::string& folder) {
    std::vector<std::string> candidates;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        candidates.emplace_back(runtime);
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec)
        candidates.push_back(temp.string());
    for (const std::string& candidate : candidates) {
        folder = candidate;
        TFileDescriptor fd(::open(candidate.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.Valid())
            return fd;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            continue;
        // A file system without unnamed files: a named one, unnamed at once.
        std::random_device seed;
        std::mt19937 rng(seed());
        for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
            const std::string name =
                candidate + "/dorvane-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
            const int slot = RegisterTemporaryFile(name);
            fd = TFileDescriptor(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            const int error = errno;
            if (fd.Valid())
                ::unlink(name.c_str());
            UnregisterTemporaryFile(slot);
            if (!fd.Valid() && error != EEXIST)
                break;
        }
        if (fd.Valid())
            return fd;
    }
    return {};
}

// Signals that end the program wait while the target is rewritten, so that
// neither SIGTERM nor Ctrl+C leaves it cut; the size is reserved first, so
// that a full disk stops the copy before the old content is touched.
void copyOver(int from, int to, int64_t size) {
    const THoldSignals hold;
    struct stat old {};
    if (::fstat(to, &old) != 0)
        throw std::system_error(errno, std::generic_category());
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(size) > limit.rlim_cur)
        throw std::system_error(EFBIG, std::generic_category());
    if (size > 0) {
        int error = ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) == 0 ? 0 : errno;
        // A file system that cannot reserve without growing the file: grown
        // here, and cut back to its old size should that fail.
        if (error == EOPNOTSUPP || error == ENOSYS)
            error = ::posix_fallocate(to, 0, size);
        if (error != 0) {
            (void)::ftruncate(to, old.st_size);
            throw std::system_error(error, std::generic_category());
        }
    }
    std::vector<char> buffer(1 << 16);
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw std::system_error(got < 0 ? errno : EIO, std::generic_category());
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer.data() + put, static_cast<size_t>(got - put), done + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::system_error(errno, std::generic_category());
            put += n;
        }
        done += got;
    }
    if (::ftruncate(to, size) != 0 || ::fsync(to) != 0)
        throw std::system_error(errno, std::generic_category());
}

} // namespace

struct TSafeFile::Impl {
    std::string Target;            // as given, for the messages
    std::filesystem::path Written; // the file replaced: the target, or the file a link points at
    std::filesystem::path Temp;    // empty when writing in place
    int TempSlot = -1;             // Temp's place among the names a signal removes
    TFileDescriptor Fd;            // where the bytes go
    // Staged: the target opened to be copied over from Fd, an unnamed file in StagingFolder.
    TFileDescriptor TargetFd;
    std::string StagingFolder;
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
        UnregisterTemporaryFile(TempSlot);
    }

    bool staged() const { return TargetFd.Valid(); }

    // The content goes to a file elsewhere first; the target, opened now
    // without being emptied, is rewritten from it by Commit.
    // besideError: why no file could be made beside the target, which is the
    // reason given when none can be made elsewhere either.
    bool openStaged(int besideError) {
        TargetFd = TFileDescriptor(::open(Written.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (!TargetFd.Valid())
            return false;
        Fd = openStagingFile(StagingFolder);
        if (!Fd.Valid()) {
            TargetFd = TFileDescriptor();
            errno = besideError;
            return false;
        }
        return true;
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
            Temp +=
                std::string(kTempInfix) + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
            // Known to the signal handler before it exists, so that no moment leaves it behind.
            TempSlot = RegisterTemporaryFile(Temp);
            Fd = TFileDescriptor(::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (Fd.Valid())
                break;
            const int error = errno;
            UnregisterTemporaryFile(TempSlot);
            TempSlot = -1;
            errno = error;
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
        removeStaleTempFiles(m->Written);
        if (!m->openTemp(exists ? &existing : nullptr)) {
            const int error = errno;
            if (!(fallback == TInPlaceFallback::WriteInPlace && exists && besideIsRefused(error)))
                fail(error, target);
            if (!m->openStaged(error))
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
    const int error = m->Buffer.error() ? m->Buffer.error() : EIO;
    // A full runtime or temp folder is no full disk where the target lies.
    if (m->staged())
        fail(error, m->Target + " (held in " + m->StagingFolder + " until complete)");
    fail(error, m->Target);
}

void TSafeFile::Commit() {
    m->Out.flush();
    if (!m->Out)
        ThrowWriteError();
    if (m->staged()) {
        struct stat st {};
        if (::fstat(m->Fd.Get(), &st) != 0)
            fail(errno, m->Target);
        try {
            copyOver(m->Fd.Get(), m->TargetFd.Get(), st.st_size);
        } catch (const std::system_error& e) {
            fail(e.code().value(), m->Target);
        }
        if (m->TargetFd.Close() != 0)
            fail(errno, m->Target);
        m->Fd.Close();
        m->Committed = true;
        return;
    }
    // Synced before the rename, so that the new name never points at a file
    // that a crash could leave empty.
    if (!m->Temp.empty() && ::fsync(m->Fd.Get()) != 0)
        fail(errno, m->Target);
    // Some file systems report a failed write only when the file is closed.
    if (m->Fd.Close() != 0)
        fail(errno, m->Target);
    if (!m->Temp.empty() && ::rename(m->Temp.c_str(), m->Written.c_str()) != 0)
        fail(errno, m->Target);
    UnregisterTemporaryFile(m->TempSlot);
    m->TempSlot = -1;
    m->Committed = true;
}

bool TSafeFile::InPlace() const {
    return m->Temp.empty();
}

bool TSafeFile::Staged() const {
    return m->staged();
}

const std::string& TSafeFile::Target() const {
    return m->Target;
}

std::string TSafeFile::WrittenPath() const {
    return (m->Temp.empty() ? m->Written : m->Temp).string();
}

} // namespace dorvane
