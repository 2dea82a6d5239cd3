#pragma once
// Writing a file whole or not at all.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace dorvane {

/// What to do when no file can be created beside the target (the folder may not be written to, or the
/// name leaves no room for a suffix) while the target itself exists and may be written.
enum class TInPlaceFallback { Refuse, WriteInPlace };

/// Writes a file so that a failure never leaves it half-written: the bytes go to a temporary file
/// beside the target (NAME.tmp-PID-N), which is flushed to disk and renamed over the target by Commit
/// only. Until then, and after any failure, an old file of that name stays as it was. A link is
/// followed, so the file it points at is replaced and the link stays; the old file's permissions are
/// kept. The temporary file is removed when the object goes uncommitted, and by the signal handler
/// (InstallSignalCleanup) when SIGTERM, SIGINT or SIGHUP end the program; those that a process which
/// no longer runs left beside the target are removed by the next save of it.
///
/// With TInPlaceFallback::WriteInPlace, when no file can be created beside the target for lack of
/// permission or name length but the target may be written, the whole content goes first to a file
/// without a name in $XDG_RUNTIME_DIR or the temp folder (Staged). Commit then reserves the new size
/// on the target's disk, and only then rewrites the target from it, with SIGTERM, SIGINT and SIGHUP
/// held back until it is done: a full disk or a failed run leaves the old file whole, and so does a
/// signal, but SIGKILL or a power cut during that copy can leave the target cut.
///
/// A target that is not a regular file (a device, a pipe, /dev/stdout) is written as it is.
///
/// Every error is a std::system_error whose text starts with the target's path and ends with the
/// system's reason ("/home/u/log.sfv: No space left on device").
class TSafeFile {
public:
    /// Opens the temporary file (or the target itself when it is to be written in place).
    explicit TSafeFile(const std::string& target, TInPlaceFallback fallback = TInPlaceFallback::Refuse);
    /// Removes the temporary file unless Commit has put it in place.
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    /// Buffered output to the file. A failed write sets the stream's badbit (and throws when the
    /// caller enabled exceptions); Commit or ThrowWriteError then reports the reason.
    std::ostream& Stream();
    /// Writes bytes; a failure throws at once.
    void Write(std::string_view bytes);
    /// Flushes the stream, syncs the file to disk and renames it over the target.
    void Commit();
    /// Throws the error that stopped the writing (EIO when the stream failed for no known reason).
    [[noreturn]] void ThrowWriteError();

    /// True when no file beside the target is written: the target is rewritten by Commit from a
    /// staged copy (Staged), or, not being a regular file, written as it is.
    bool InPlace() const;
    /// True when the content is held elsewhere until Commit rewrites the target with it.
    bool Staged() const;
    const std::string& Target() const;
    /// The file the bytes go to: the temporary file beside the target, or the target itself when
    /// there is none (a staged copy has no name).
    std::string WrittenPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace dorvane
