#pragma once
// A file opened for the worker: what it leads to checked, read from its front to its end
// however its size changes meanwhile, and read again at an offset the front has passed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/base/filedescriptor.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/messages.h"

namespace dorvane {

// "File "%s" changed size while it was read: %s bytes at the start, %s bytes read"
extern const TMessageText sFileSizeChanged;

/// What a queued name stands for, and so what the worker may read under it.
enum class TFileSource : uint8_t {
    Path,          ///< a file; a pipe, socket or device is refused: what it gives is no file's content
    NamedPath,     ///< a path the user named on its own: a pipe or a device is read as well, to its end
    StandardInput, ///< the process's standard input, queued under the name "-"
};

/// A file that cannot be opened (missing, a folder, no permission, not a file).
class EFOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
/// A read that failed.
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The class name a failure shows in the worker's error notices ("EFOpenError", "EDigestError", ...).
const char* ExceptionClassName(const std::exception& e);

/// One file being hashed. The front is read in order, to the file's end as it is when the front
/// gets there, not to the size found at the start: files under /proc report 0 bytes and have
/// content, and a file may grow or shrink while it is read. Reading at an offset is for a pass
/// that fell behind the pieces still held in memory.
class TFileReader {
public:
    /// Opens the record's file (its information read already), or takes input, open already:
    /// a folder is refused, and a pipe, socket or device unless the user named it (source).
    /// pieceSize: what the front reads at a time. EFOpenError or EReadError.
    TFileReader(const THashFile& record, TFileSource source, TFileDescriptor input, size_t pieceSize);
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    /// Whether what was read can be read again at an offset: a regular file that reported its
    /// size (neither standard input nor a pipe or device, nor a file under /proc).
    bool CanReadAgain() const { return m_canReadAgain; }
    int64_t SizeAtStart() const { return m_sizeAtStart; }

    /// Reads the next piece from the front into buffer, at most capacity bytes; 0 when the end
    /// had been found already. EReadError.
    size_t ReadNext(uint8_t* buffer, size_t capacity);
    /// Bytes read from the front so far.
    int64_t Done() const { return m_done; }
    /// The front found the file's end.
    bool Ended() const { return m_ended; }
    /// The size the file is known to have: the size at the start, or more once it was seen
    /// to grow. Guides the progress only. Any thread may ask.
    int64_t Expected() const;
    /// How far bytes of the file are, in whole percent of Expected; 99 past it (the end is near,
    /// not known).
    int Percent(int64_t bytes) const;

    /// Reads count bytes at offset again into buffer; fewer (or none) where the file ends now:
    /// it was cut since the front passed there. EReadError.
    size_t ReadAgain(uint8_t* buffer, size_t count, int64_t offset);

    /// The message for a file written to while it was read, or empty: when hashed (the bytes
    /// every digest covers) differs from the size at the start and the size at the end differs
    /// from it too (files under /proc report a fixed size whatever they give). With changed, the
    /// message whatever the sizes: the digests did not all see the same bytes.
    std::string ChangeMessage(int64_t hashed, bool changed = false) const;

private:
    const std::string m_path;
    TFileDescriptor m_file;
    bool m_canReadAgain = false;
    int64_t m_sizeAtStart = 0;
    std::atomic<int64_t> m_expected{0};
    int64_t m_done = 0;
    bool m_ended = false;
};

} // namespace dorvane
