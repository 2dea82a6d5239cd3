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
/// beside the target, which is flushed to disk and renamed over the target by Commit only. Until
/// then, and after any failure, an old file of that name stays as it was. A link is followed, so the
/// file it points at is replaced and the link stays; the old file's permissions are kept.
///
/// The target is written in place instead where a rename cannot serve: when it is not a regular file
/// (a device, a pipe, /dev/stdout), and with TInPlaceFallback::WriteInPlace when the temporary file
/// cannot be created for lack of permission or name length but the target may be written.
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

    /// True when the target itself is being written, without a temporary file.
    bool InPlace() const;
    const std::string& Target() const;
    /// The file the bytes go to: the temporary file, or the target when written in place.
    std::string WrittenPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace dorvane
