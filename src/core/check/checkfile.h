#pragma once
// Reading checksum files (SFV, GNU and BSD-tagged sum files, our own logs) and
// planning their check: which files to read for which digests, and the outcome
// of every line once a file's digests are known.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/messages.h"

namespace dorvane {

extern const TMessageText sNoChecksumLines;   // "%s: no properly formatted checksum lines found"
extern const TMessageText sStandardInput;     // "standard input"
extern const TMessageText sDigestNotComputed; // "The %s digest was not computed"

/// A check file that cannot be used at all: not one line of it could be read.
class ECheckFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How a check line was written.
enum TCheckLineForm : int {
    clSFV = 1, ///< "name digest"
    clGNU = 2, ///< "digest  name", "digest *name", or escaped: "\digest  na\\me"
    clBSD = 3, ///< "MD5 (name) = digest"
};

/// One readable line of a check file.
struct TCheckEntry {
    int Line = 0; ///< number of the line in its check file, from 1
    TCheckLineForm Form = clGNU;
    THashType HashType = htNone;
    std::string Digest; ///< the expected digest as written (hexadecimal, either case)
    std::string Name;   ///< the file name as written, unescaped, with "/" between folders
    std::string Path;   ///< the file to read: Name in the check file's folder, or Name when absolute
};

/// What one check file holds.
struct TCheckFile {
    std::string FileName; ///< as given; "-" for standard input
    std::vector<TCheckEntry> Entries;
    std::vector<int> BadLines; ///< numbers of the lines that could not be read, ascending
};

/// The algorithm a check file's name or extension stands for (".md5", ".sfv", "SHA256SUMS",
/// "x.sha1sum" ...), compared without regard to case; htNone when the name tells nothing.
THashType CheckFileHashTypeHint(std::string_view checkFileName);
/// The algorithm of an untagged digest of hexDigits digits: the hint when its digests have
/// that length, else CRC32 (8), MD5 (32), SHA1 (40), SHA256 (64), SHA512 (128); htNone otherwise.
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
/// BadLines; ECheckFileError when there is no readable line at all.
TCheckFile ParseCheckFile(std::string_view content, const std::string& checkFileName);
/// Reads a check file, or standard input for "-". std::system_error with the operating
/// system's reason when it cannot be read; ECheckFileError as ParseCheckFile.
TCheckFile ReadCheckFile(const std::string& checkFileName);

/// Where the check of one line stands.
enum TCheckStatus : int {
    csWaiting = 0, ///< its file has not been read yet
    csOK = 1,      ///< the digest matches
    csFailed = 2,  ///< the digest differs
    csMissing = 3, ///< the file was not found
    csError = 4,   ///< the file could not be read (Reason says why)
};

/// The word checksum tools print for a line: "OK", "FAILED", "FAILED open or read"
/// (missing and unreadable files); empty while waiting.
std::string CheckStatusText(TCheckStatus status);

/// One file a check has to read, with every algorithm its lines need.
struct TCheckItem {
    std::string Path;
    THashTypes Types;
    std::vector<size_t> Entries; ///< indexes into TCheckPlan::Entries(), in line order
};

/// The outcome of one line.
struct TCheckOutcome {
    TCheckStatus Status = csWaiting;
    /// The digest the file gave, as the algorithm wrote it: FAILED, and OK when the plan keeps it.
    std::string Computed;
    std::string Reason; ///< why the file could not be read (ERROR)
};

struct TCheckCounts {
    int Waiting = 0;
    int OK = 0;
    int Failed = 0;
    int Missing = 0;
    int Error = 0;
    int BadLines = 0; ///< lines of the check files that could not be read
};

/// The work of checking one or more check files: each named file appears once, as an item
/// to read for the union of the algorithms of its lines; the results of an item decide the
/// outcome of each of its lines. Knows nothing of how files are read (TCheckRun reads them).
/// A plan of many lines is kept small: a line's outcome is a status, and only a line that did
/// not match keeps a text (its computed digest, or the reason its file could not be read).
class TCheckPlan {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    TCheckPlan();
    ~TCheckPlan();
    // The index of items by path refers to the plan's own item list.
    TCheckPlan(const TCheckPlan&) = delete;
    TCheckPlan& operator=(const TCheckPlan&) = delete;

    /// Whether a matching line keeps the digest its file gave (Outcome().Computed); it is the
    /// expected one up to letter case, so by default it is not kept. Set before the first result.
    void SetKeepMatchedDigests(bool keep) { m_keepMatched = keep; }

    /// Takes the entries of a check file. Every check file is added before the first result.
    void Add(TCheckFile file);

    const std::vector<std::string>& CheckFiles() const { return m_checkFiles; }
    const std::vector<TCheckEntry>& Entries() const { return m_entries; }
    /// Index into CheckFiles() of the check file that holds an entry.
    size_t CheckFileOf(size_t entry) const;
    const std::vector<TCheckItem>& Items() const { return m_items; }
    /// The item that reads path (compared after "." and ".." are resolved); npos when none does.
    size_t FindItem(std::string_view path) const;

    TCheckStatus Status(size_t entry) const { return static_cast<TCheckStatus>(m_status[entry]); }
    /// The outcome of one line.
    TCheckOutcome Outcome(size_t entry) const;
    const TCheckCounts& Counts() const { return m_counts; }

    /// The digests read from an item's file: each of its lines is OK or FAILED, or ERROR
    /// when the digest of its algorithm is not among them.
    void SetHashes(size_t item, const THashList& hashes);
    /// The item's file does not exist: each of its lines is MISSING.
    void SetMissing(size_t item);
    /// The item's file could not be read: each of its lines is ERROR with that reason.
    void SetError(size_t item, const std::string& reason);

    /// A line's outcome as checksum tools print it: "NAME: OK", "NAME: FAILED",
    /// "NAME: FAILED open or read"; a name that needs escaping is escaped and the line
    /// starts with "\". Empty while the line is waiting.
    std::string ResultLine(size_t entry) const;

private:
    class TItemIndex;
    void setOutcome(size_t entry, TCheckStatus status, std::string detail);
    int& counter(TCheckStatus status);

    std::vector<std::string> m_checkFiles;
    std::vector<size_t> m_checkFileBegins; // the first entry of each check file
    std::vector<TCheckEntry> m_entries;
    std::vector<TCheckItem> m_items;
    std::unique_ptr<TItemIndex> m_itemOfPath;
    std::vector<uint8_t> m_status; // a TCheckStatus per entry
    // Computed (FAILED, and OK when kept) or Reason (ERROR) of the entries that have one.
    std::unordered_map<size_t, std::string> m_details;
    TCheckCounts m_counts;
    bool m_keepMatched = false;
    bool m_started = false; // a result has been set
};

} // namespace dorvane
