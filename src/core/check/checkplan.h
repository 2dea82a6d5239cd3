#pragma once
// The check of checksum files as a plan: which files to read for which
// digests, and the outcome of every line once a file's digests are known.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/check/checkfile.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/messages.h"

namespace dorvane {

extern const TMessageText sDigestNotComputed; // "The %s digest was not computed"

/// An algorithm slow enough (MD2) that a guess at it waits for the quicker guesses to fail.
bool IsSlowHashType(THashType type);

/// Where the check of one line stands.
enum TCheckStatus : int {
    csWaiting = 0, ///< its file has not been read yet
    csOK = 1,      ///< the digest matches
    csFailed = 2,  ///< the digest differs
    csMissing = 3, ///< the file was not found
    csError = 4,   ///< the file could not be read (Reason says why)
    csSkipped = 5, ///< the user stopped the reading of its file
    /// the check ended (was cancelled) before its file was read
    csNotChecked = 6,
    /// the line names an algorithm we do not compute (TCheckEntry::Tag)
    csUnsupported = 7,
    /// not a line: a file below the check file's folder that none of its lines names
    /// (TCheckPlan::AddUnlisted)
    csUnlisted = 8,
};
constexpr int csLast = csUnlisted;

/// The word checksum tools print for a line: "OK", "FAILED", "FAILED open or read"
/// (missing and unreadable files); "SKIPPED" and "NOT CHECKED" for lines a cancelled check
/// left unverified; "UNSUPPORTED", and "UNLISTED" for a file no line names; empty while waiting.
std::string CheckStatusText(TCheckStatus status);

/// One file a check has to read, with every algorithm its lines need.
struct TCheckItem {
    std::string Path;
    THashTypes Types; ///< computed in the first read
    /// Slow algorithms among the guesses of untagged lines (MD2 beside MD5 ...): read for in a
    /// second read only when none of the quicker guesses of a line matched.
    THashTypes Deferred;
    std::vector<size_t> Entries; ///< indexes into TCheckPlan::Entries(), in line order
    int64_t Size = 0;            ///< the file's size when the plan was measured (0 when unknown)
};

/// The outcome of one line.
struct TCheckOutcome {
    TCheckStatus Status = csWaiting;
    /// The algorithm the line was checked by: the one that matched (OK), the one whose digest
    /// Computed is (FAILED), else the line's own (TCheckEntry::HashType).
    THashType Type = htNone;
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
    int Skipped = 0;
    int NotChecked = 0;
    int Unsupported = 0; ///< lines of an algorithm we do not compute
    int Unlisted = 0;    ///< files below a check file's folder that none of its lines names
    int BadLines = 0;    ///< lines of the check files that could not be read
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
    /// Adds a file of the folder of the check file added last that none of its lines names:
    /// an entry of that check file with the status csUnlisted, named name (as a line there would
    /// name it) and found at path, which nothing reads. Before the first result, like Add.
    void AddUnlisted(std::string name, std::string path);

    const std::vector<std::string>& CheckFiles() const { return m_checkFiles; }
    const std::vector<TCheckEntry>& Entries() const { return m_entries; }
    /// Index into CheckFiles() of the check file that holds an entry.
    size_t CheckFileOf(size_t entry) const;
    const std::vector<TCheckItem>& Items() const { return m_items; }
    /// The item that reads path (as written); npos when none does.
    size_t FindItem(std::string_view path) const;

    TCheckStatus Status(size_t entry) const { return static_cast<TCheckStatus>(m_status[entry]); }
    /// The outcome of one line.
    TCheckOutcome Outcome(size_t entry) const;
    const TCheckCounts& Counts() const { return m_counts; }

    /// The digests read from an item's file: each of its lines waiting is OK when the digest of
    /// one of its candidates matches, FAILED when none does, or ERROR when none was computed.
    /// Returns the deferred slow algorithms still to read the file for (the lines they could
    /// match stay waiting), or nothing when every line of the item is settled.
    THashTypes SetHashes(size_t item, const THashList& hashes);
    /// The item's file does not exist: each of its lines is MISSING.
    void SetMissing(size_t item);
    /// The item's file could not be read: each of its lines is ERROR with that reason.
    void SetError(size_t item, const std::string& reason);
    /// The reading of the item's file was stopped by the user: each of its lines is SKIPPED.
    void SetSkipped(size_t item);
    /// The check has ended without reading the rest: every line still waiting is NOT CHECKED.
    void SetRestNotChecked();

    /// Looks up the size of every item's file (a file that is not there counts 0), so that the
    /// progress of a check can follow the bytes read; stops early when cancel becomes true.
    void MeasureItems(const std::atomic<bool>* cancel = nullptr);
    /// The sum of the items' sizes (after MeasureItems).
    int64_t TotalBytes() const { return m_totalBytes; }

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
    std::vector<uint8_t> m_status;    // a TCheckStatus per entry
    std::vector<uint8_t> m_shownType; // TCheckOutcome::Type per entry
    // Computed (FAILED, and OK when kept) or Reason (ERROR) of the entries that have one.
    std::unordered_map<size_t, std::string> m_details;
    TCheckCounts m_counts;
    bool m_keepMatched = false;
    bool m_started = false; // a result has been set
    int64_t m_totalBytes = 0;
};

/// One check file as it was read into a plan.
struct TCheckFileRead {
    std::string Name;          ///< as given; "-" for standard input
    std::string Error;         ///< why it could not be used at all; empty when it was read
    std::string Warning;       ///< it was read only in part (TCheckFile::CutShort); empty otherwise
    std::vector<int> BadLines; ///< its lines that could not be read
    size_t Begin = 0, End = 0; ///< its entries in the plan
};

/// Check files read into one plan.
struct TCheckPlanRead {
    std::unique_ptr<TCheckPlan> Plan;
    std::vector<TCheckFileRead> Files; ///< in the order given
    bool Cancelled = false;            ///< options.Cancel stopped the reading: the plan is incomplete
};

/// What ReadCheckPlan does besides reading the check files.
struct TCheckPlanOptions {
    /// The items' sizes are looked up (TCheckPlan::MeasureItems).
    bool Measure = false;
    /// After the lines of each check file that could be read, the files below its folder that
    /// none of its lines names (the check files themselves left out), found as FindUnlistedFiles
    /// finds them, as entries of their own (TCheckPlan::AddUnlisted).
    bool ListUnlisted = false;
};

/// Reads every check file into one plan, in order; a check file that cannot be used at all is
/// noted with its reason and the others are read all the same. options.Cancel stops the
/// reading, and the walks of ListUnlisted, early.
TCheckPlanRead ReadCheckPlan(const std::vector<std::string>& checkFiles, const TCheckReadOptions& options,
                             const TCheckPlanOptions& planOptions);
/// ReadCheckPlan that looks up the items' sizes when measure is set.
TCheckPlanRead ReadCheckPlan(const std::vector<std::string>& checkFiles, const TCheckReadOptions& options,
                             bool measure = false);

} // namespace dorvane
