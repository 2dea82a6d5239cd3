#include "core/engine/filereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/base/longpath.h"
#include "core/check/verificationfile.h"
#include "core/engine/digests.h"

namespace dorvane {

const TMessageText
    sFileSizeChanged("uthreads", "sfilesizechanged",
                     "File \"%s\" changed size while it was read: %s bytes at the start, %s bytes read");

namespace {

[[noreturn]] void raiseOpenError(const std::string& path, const char* reason) {
    throw EFOpenError("Unable to open file \"" + path + "\": " + reason);
}

[[noreturn]] void raiseReadError(const std::string& path, int error) {
    throw EReadError("Unable to read file \"" + path + "\": " + std::strerror(error));
}

} // namespace

const char* ExceptionClassName(const std::exception& e) {
    if (dynamic_cast<const EDigestError*>(&e))
        return "EDigestError";
    if (dynamic_cast<const EFOpenError*>(&e))
        return "EFOpenError";
    if (dynamic_cast<const EReadError*>(&e))
        return "EReadError";
    if (dynamic_cast<const ETVerificationError*>(&e))
        return "ETVerificationError";
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "EOutOfMemory";
    return "Exception";
}

TFileReader::TFileReader(const THashFile& record, TFileSource source, TFileDescriptor input, size_t pieceSize)
    : m_path(record.FileName()), m_file(std::move(input)) {
    // What the path leads to was looked up a moment ago for the file information.
    const TFileInfo info = record.FileInfo();
    if (info.Attributes & faDirectory)
        raiseOpenError(m_path, std::strerror(EISDIR));
    // A pipe or a device may never end, and what it gives is not a file's
    // content: only one the user named is read.
    if ((info.Attributes & faSystem) && source == TFileSource::Path)
        raiseOpenError(m_path, "Not a regular file");
    bool regular = false;
    if (!m_file.Valid()) {
        // O_NONBLOCK keeps a pipe put in the file's place since the lookup from
        // hanging the worker; for a regular file it has no effect. A pipe the
        // user named waits for its writer, as any reader of it would.
        const int blocking = source == TFileSource::Path ? O_NONBLOCK : 0;
        m_file = OpenLongPath(m_path, O_RDONLY | O_CLOEXEC | blocking);
        if (!m_file.Valid())
            raiseOpenError(m_path, std::strerror(errno));
        // The lookup above only guides: the name may lead elsewhere by now (a
        // link to /dev/zero exchanged for the file would be read for ever).
        // What was opened decides.
        struct stat opened {};
        if (::fstat(m_file.Get(), &opened) != 0)
            raiseReadError(m_path, errno);
        if (S_ISDIR(opened.st_mode))
            raiseOpenError(m_path, std::strerror(EISDIR));
        if (!S_ISREG(opened.st_mode) && source == TFileSource::Path)
            raiseOpenError(m_path, "Not a regular file");
        regular = S_ISREG(opened.st_mode);
    }
    m_sizeAtStart = info.Size;
    m_expected = info.Size;
    // Standard input is read where it stands, through its own position; a file
    // that reports no size may give anything at each read.
    m_canReadAgain = regular && m_sizeAtStart > 0;
    // Read-ahead only pays for files of more than one piece.
    if (m_sizeAtStart > static_cast<int64_t>(pieceSize))
        ::posix_fadvise(m_file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

int64_t TFileReader::Expected() const {
    return m_expected.load(std::memory_order_relaxed);
}

int TFileReader::Percent(int64_t bytes) const {
    const int64_t expected = Expected();
    // Past the size known (a file of no reported size, or one being appended
    // to): the end is near but not known.
    if (bytes > expected)
        return 99;
    if (expected == 0)
        return 100;
    return static_cast<int>(static_cast<double>(bytes) / static_cast<double>(expected) * 100.0);
}

size_t TFileReader::ReadNext(uint8_t* buffer, size_t capacity) {
    if (m_ended)
        return 0;
    // One byte more than the size still expected, so that a file ending there
    // shows its end with the same read instead of one more.
    const int64_t expected = Expected();
    size_t want = capacity;
    if (m_done < expected)
        want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(capacity), expected - m_done + 1));
    size_t got = 0;
    while (got < want) {
        const ssize_t n = m_canReadAgain ? ::pread(m_file.Get(), buffer + got, want - got, m_done + got)
                                         : ::read(m_file.Get(), buffer + got, want - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            if (got < want && m_done + static_cast<int64_t>(got) == expected) {
                m_ended = true;
                break;
            }
        } else if (n == 0) {
            m_ended = true;
            break;
        } else if (errno != EINTR) {
            raiseReadError(m_path, errno);
        }
    }
    m_done += static_cast<int64_t>(got);
    if (m_done >= expected && !m_ended) {
        // At or past the size known and not at the end: measure against the
        // size the file has now.
        struct stat now {};
        if (::fstat(m_file.Get(), &now) == 0 && now.st_size > expected)
            m_expected.store(now.st_size, std::memory_order_relaxed);
    }
    return got;
}

size_t TFileReader::ReadAgain(uint8_t* buffer, size_t count, int64_t offset) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n =
            ::pread(m_file.Get(), buffer + got, count - got, offset + static_cast<int64_t>(got));
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            raiseReadError(m_path, errno);
    }
    return got;
}

std::string TFileReader::ChangeMessage(int64_t hashed, bool changed) const {
    if (!changed) {
        // A file that ended at the size it had at the start has not changed.
        if (hashed == m_sizeAtStart)
            return {};
        struct stat atEnd {};
        if (::fstat(m_file.Get(), &atEnd) != 0 || atEnd.st_size == m_sizeAtStart)
            return {};
    }
    return FormatMessage(sFileSizeChanged.text(), {m_path, InsertThousandSeparators(',', m_sizeAtStart),
                                                   InsertThousandSeparators(',', hashed)});
}

} // namespace dorvane
