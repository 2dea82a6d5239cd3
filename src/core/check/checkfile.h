#pragma once
// Reading checksum files: SFV, GNU and BSD-tagged sum files, our own logs.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/filedescriptor.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/messages.h"

namespace dorvane {

extern const TMessageText sNoChecksumLines;     // "%s: no properly formatted checksum lines found"
extern const TMessageText sStandardInput;       // "standard input"
extern const TMessageText sCheckFileNotRegular; // "%s: not a regular file"
extern const TMessageText sCheckFileTooLarge;   // "%s: larger than %s; not read"
// "%s: only the first %s were read; the lines after them are not checked"
extern const TMessageText sCheckFileCut;

/// A check file that cannot be used at all: not one line of it could be read.
class ECheckFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The reading of a check file was stopped on request (TCheckReadOptions::Cancel).
class ECheckFileCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How a check line was written.
enum TCheckLineForm : int {
    clSFV = 1, ///< "name digest"
    clGNU = 2, ///< "digest  name", "digest *name", or escaped: "\digest  na\\me"
    clBSD = 3, ///< "MD5 (name) = digest"
};

/// One digest of a readable line of a check file (a line listing several digests of a file
/// gives an entry for each).
struct TCheckEntry {
    int Line = 0; ///< number of the line in its check file, from 1
    TCheckLineForm Form = clGNU;
    /// The algorithm the line or the check file names, else the likeliest of Candidates;
    /// htNone for a line tagged with an algorithm we do not compute (Tag).
    THashType HashType = htNone;
    /// Every algorithm that may have written Digest: one when the line or the check file names
    /// it, all of that digest length otherwise (SHA256, SHA3-256, BLAKE3 ... for 64 digits).
    THashTypes Candidates;
    /// The tag of a line of an algorithm we do not compute ("SM3"); empty otherwise.
    std::string Tag;
    /// The expected digest as written (either case), in the byte order its algorithm writes;
    /// as written too when Tag is set.
    std::string Digest;
    std::string Name; ///< the file name as written, unescaped, with "/" between folders
    std::string Path; ///< the file to read: Name in the check file's folder, or Name when absolute
};

/// What one check file holds.
struct TCheckFile {
    std::string FileName; ///< as given; "-" for standard input
    std::vector<TCheckEntry> Entries;
    std::vector<int> BadLines; ///< numbers of the lines that could not be read, ascending
    bool CutShort = false;     ///< more was there than TCheckReadOptions::MaxBytes: the rest was not read
};

/// How a check file may be read. Whatever is given, the reading ends: a check file that never
/// ends (a device, a pipe that keeps writing) is cut at MaxBytes, and Cancel stops it between pieces.
struct TCheckReadOptions {
    /// At most this many bytes are read (0: no bound); the lines after them are left out and
    /// TCheckFile::CutShort is set.
    int64_t MaxBytes = int64_t{512} << 20;
    /// A regular file larger than MaxBytes is not read at all (ECheckFileError), rather than cut.
    bool RefuseLarger = false;
    /// Only regular files are read (ECheckFileError for a pipe or a device), and opening one never
    /// waits for a writer. Standard input ("-") is read as it is.
    bool RegularFilesOnly = false;
    /// Polled between pieces: once true, the reading stops with ECheckFileCancelled.
    const std::atomic<bool>* Cancel = nullptr;
    /// The algorithms an untagged line may be taken for (the user's choice); empty: any.
    THashTypes Allowed;
};

/// The algorithm a check file's name or extension stands for (".md5", ".sfv", "SHA256SUMS",
/// "x.sha1sum" ...), compared without regard to case; htNone when the name tells nothing.
THashType CheckFileHashTypeHint(std::string_view checkFileName);
/// What a check file tells of the algorithms that wrote its untagged lines.
struct TCheckHint {
    THashType Type = htNone; ///< named by the check file's name or extension (CheckFileHashTypeHint)
    bool Ours = false;       ///< our own log: only the ten classic algorithms wrote it
    THashTypes Allowed;      ///< the user's choice of algorithms; empty: any
};
/// The algorithms that may have written an untagged digest of hexDigits digits: the hint's
/// type when its digests have that length, else every type of that length (of the ten only
/// in our own logs), as far as Allowed lets them; empty when none.
THashTypes UntaggedHashTypes(size_t hexDigits, const TCheckHint& hint);
/// The type in common use among types: CRC32, MD5, SHA1, SHA256 or SHA512 where present, else
/// the first in type order; htNone for none.
THashType LikeliestHashType(THashTypes types);
/// The likeliest algorithm of an untagged digest of hexDigits digits with only a file-name hint.
THashType UntaggedHashType(size_t hexDigits, THashType hint);
/// The algorithm of a BSD tag ("SHA256", "sha-256", "RMD160", "RipeMD160" ...); htNone when unknown.
THashType TaggedHashType(std::string_view tag);

/// The folder that names in the check file are relative to: the part of its path before the
/// last "/" ("/" for a file in the root), or empty (the current folder) for "-" and bare names.
std::string CheckFileFolder(const std::string& checkFileName);
/// name inside folder; an absolute name, or an empty folder, leaves name as it is.
std::string ResolveCheckName(const std::string& name, const std::string& folder);
/// The check file as messages name it: "standard input" for "-".
std::string CheckFileDisplayName(const std::string& checkFileName);

/// The escaped form of sum files: "\\" for a backslash, "\n" and "\r" for line breaks.
/// Returns false when the name needs no escaping (escaped then equals name).
bool EscapeCheckName(std::string_view name, std::string& escaped);
/// Undoes EscapeCheckName; false for any other backslash sequence.
bool UnescapeCheckName(std::string_view escaped, std::string& name);

/// Reads the lines of a check file held in memory. Lines that cannot be read are counted in
/// BadLines; ECheckFileError when there is no readable line at all. allowed restricts the
/// algorithms an untagged line may be taken for (empty: any).
TCheckFile ParseCheckFile(std::string_view content, const std::string& checkFileName,
                          THashTypes allowed = {});
class TLineParser;

/// Reads a check file, or standard input for "-", a part at a time, so that one of any length
/// needs no more memory than the part: the lines are read as the parts are asked for. The
/// constructor opens it: std::system_error with the operating system's reason when it cannot
/// be opened (a folder too), ECheckFileError when the options refuse it.
class TCheckFileReader {
public:
    TCheckFileReader(const std::string& checkFileName, const TCheckReadOptions& options = {});
    ~TCheckFileReader();
    TCheckFileReader(const TCheckFileReader&) = delete;
    TCheckFileReader& operator=(const TCheckFileReader&) = delete;

    /// Reads on until about wanted more entries are read (a piece of the file may bring a few
    /// more) or the file ends, and appends them and the bad lines met to out (its FileName set,
    /// CutShort once the bound cut it). Returns false once the file has ended.
    /// std::system_error when reading fails; ECheckFileCancelled when asked to stop.
    bool ReadSome(size_t wanted, TCheckFile& out);
    /// Entries read so far, over all parts.
    size_t EntriesRead() const;

private:
    std::string m_name;
    TCheckReadOptions m_options;
    TFileDescriptor m_file;
    int m_fd = -1;
    std::unique_ptr<TLineParser> m_parser;
    std::string m_buffer;
    int64_t m_total = 0;
    bool m_ended = false;
    bool m_cutShort = false;
};

/// Reads a check file, or standard input for "-". std::system_error with the operating
/// system's reason when it cannot be read (a folder too); ECheckFileError as ParseCheckFile
/// and when the options refuse it.
TCheckFile ReadCheckFile(const std::string& checkFileName, const TCheckReadOptions& options = {});

} // namespace dorvane
