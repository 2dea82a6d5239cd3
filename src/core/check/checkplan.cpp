/*
 * Builds a check plan from checksum files and records each line's outcome as results arrive. Add
 * dedups lines by path into items, so each named file is read once, for the union of its lines'
 * candidate algorithms; slow guesses wait in Deferred for a second read. Statuses and shown
 * algorithms sit in byte vectors beside the entries, and texts only in m_details, while setOutcome
 * keeps m_counts equal to the statuses. Every Add and AddUnlisted must come before the first
 * result, since setOutcome sets m_started. ReadCheckPlan reads the files in order, records
 * per-file errors, and can optionally add unlisted files and measure the items.
 */
#include "core/check/checkplan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "core/base/functions.h"
#include "core/check/unlisted.h"

namespace dorvane {

// Reason given for a line whose file was read but none of whose candidate algorithms produced a
// digest; %s takes the line's own algorithm name.
const TMessageText sDigestNotComputed{"ucheckfile", "sdigestnotcomputed", "The %s digest was not computed"};

// Add uses this to split a line's candidates into those read at once and those deferred to a
// second read.
bool IsSlowHashType(THashType type) {
    // MD2 takes about 97 s a GiB, dozens of times as long as any other.
    return HashTypeCost(type) > 20;
}

// Missing and unreadable files print the same words; a waiting line has no text, which ResultLine
// relies on.
std::string CheckStatusText(TCheckStatus status) {
    switch (status) {
    case csOK:
        return "OK";
    case csFailed:
        return "FAILED";
    case csMissing:
    case csError:
        return "FAILED open or read";
    case csSkipped:
        return "SKIPPED";
    case csNotChecked:
        return "NOT CHECKED";
    case csUnsupported:
        return "UNSUPPORTED";
    case csUnlisted:
        return "UNLISTED";
    case csWaiting:
        break;
    }
    return {};
}

// The items by path, holding only their indexes: a second copy of every path
// would cost as much as the items themselves.
class TCheckPlan::TItemIndex {
public:
    // The functors hold a pointer to the items vector itself, not to its storage, so growing
    // m_items never invalidates the set; the set stores only indexes and finds their paths through
    // it.
    explicit TItemIndex(const std::vector<TCheckItem>& items) : m_set(0, THash{&items}, TEqual{&items}) {}

    // Lookup is transparent: a string_view is hashed and compared directly against stored indexes,
    // so no std::string is built.
    size_t find(std::string_view path) const {
        const auto found = m_set.find(path);
        return found == m_set.end() ? npos : *found;
    }
    void insert(size_t item) { m_set.insert(item); }
    void reserve(size_t count) { m_set.reserve(count); }

private:
    struct THash {
        using is_transparent = void;
        const std::vector<TCheckItem>* Items;
        size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
        // An index hashes exactly as its path does, so both key forms land in the same bucket.
        size_t operator()(size_t item) const { return (*this)((*Items)[item].Path); }
    };
    struct TEqual {
        using is_transparent = void;
        const std::vector<TCheckItem>* Items;
        std::string_view path(std::string_view p) const { return p; }
        std::string_view path(size_t item) const { return (*Items)[item].Path; }
        // Compares any mix of index and string_view by turning both into paths.
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return path(a) == path(b);
        }
    };
    std::unordered_set<size_t, THash, TEqual> m_set;
};

// m_items is declared before m_itemOfPath, so the index receives an already constructed vector.
TCheckPlan::TCheckPlan() : m_itemOfPath(std::make_unique<TItemIndex>(m_items)) {}

TCheckPlan::~TCheckPlan() = default;

void TCheckPlan::Add(TCheckFile file) {
    // m_started is set by setOutcome, so lines can no longer be added once any line has a result.
    if (m_started)
        throw std::logic_error("TCheckPlan::Add after the first result");
    m_checkFiles.push_back(std::move(file.FileName));
    // CheckFileOf searches these starting indexes to map an entry back to its check file.
    m_checkFileBegins.push_back(m_entries.size());
    m_counts.BadLines += static_cast<int>(file.BadLines.size());
    // The lists of the first check file (usually the only one, and the one of
    // many lines) are made to measure, not to the next power of two; later
    // files grow them as usual, so that many small check files cost no more
    // than one large one.
    const bool first = m_entries.empty();
    if (first) {
        m_entries.reserve(file.Entries.size());
        m_status.reserve(file.Entries.size());
        m_shownType.reserve(file.Entries.size());
        m_items.reserve(file.Entries.size());
        m_itemOfPath->reserve(file.Entries.size());
    }
    for (TCheckEntry& entry : file.Entries) {
        const size_t index = m_entries.size();
        m_shownType.push_back(static_cast<uint8_t>(entry.HashType));
        // A tagged line gets no item, so no file is ever read for it.
        if (!entry.Tag.empty()) {
            // An algorithm we do not compute: there is nothing to read for it.
            m_entries.push_back(std::move(entry));
            m_status.push_back(csUnsupported);
            ++m_counts.Unsupported;
            continue;
        }
        // The path as written: the system resolves it as it resolves any other tool's.
        size_t item = m_itemOfPath->find(entry.Path);
        // A path seen before reuses its item, so several lines naming one file share a single
        // read.
        if (item == npos) {
            item = m_items.size();
            m_items.push_back(TCheckItem{entry.Path, {}, {}, {}, 0});
            m_itemOfPath->insert(item);
        }
        TCheckItem& it = m_items[item];
        // A slow algorithm among quicker guesses of the same length is read for only when none
        // of them matched: an MD5 file is not read at MD2's speed to rule MD2 out.
        THashTypes now = entry.Candidates;
        THashTypes later;
        // A slow candidate is deferred only while another candidate remains. For example, {quick,
        // slow} becomes now {quick}, later {slow}, but {slow} alone stays in now. With two slow
        // types and no quick one, the first is deferred and the second stays, because by then
        // removing it would leave nothing.
        for (int t = htFirst; t <= htLast; ++t) {
            const auto type = static_cast<THashType>(t);
            if (now.contains(type) && IsSlowHashType(type) &&
                THashTypes(now.mask() & ~(1u << t)).mask() != 0) {
                now.exclude(type);
                later.include(type);
            }
        }
        // Types and Deferred are unions over every line of the path, so one type can be in both
        // when another line already needs it at once.
        it.Types = THashTypes(it.Types.mask() | now.mask());
        it.Deferred = THashTypes(it.Deferred.mask() | later.mask());
        it.Entries.push_back(index);
        m_entries.push_back(std::move(entry));
        m_status.push_back(csWaiting);
        ++m_counts.Waiting;
    }
    if (first)
        m_items.shrink_to_fit(); // fewer items than lines when files have several
}

void TCheckPlan::AddUnlisted(std::string name, std::string path) {
    if (m_started)
        throw std::logic_error("TCheckPlan::AddUnlisted after the first result");
    // An unlisted entry joins the last added check file's range; CheckFileOf finds it there
    // because no new begin is recorded.
    if (m_checkFiles.empty())
        throw std::logic_error("TCheckPlan::AddUnlisted before a check file");
    TCheckEntry entry;
    entry.Name = std::move(name);
    entry.Path = std::move(path);
    m_entries.push_back(std::move(entry));
    m_shownType.push_back(static_cast<uint8_t>(htNone));
    m_status.push_back(static_cast<uint8_t>(csUnlisted));
    ++m_counts.Unlisted;
}

size_t TCheckPlan::CheckFileOf(size_t entry) const {
    // The entries of each check file follow those of the one before.
    const auto after = std::upper_bound(m_checkFileBegins.begin(), m_checkFileBegins.end(), entry);
    // upper_bound finds the first file starting after entry; the one before holds it. With begins
    // {0, 5}, entry 5 gives position 2, so file 1; entry 3 gives position 1, so file 0.
    return static_cast<size_t>(after - m_checkFileBegins.begin()) - 1;
}

size_t TCheckPlan::FindItem(std::string_view path) const {
    return m_itemOfPath->find(path);
}

TCheckOutcome TCheckPlan::Outcome(size_t entry) const {
    TCheckOutcome outcome;
    outcome.Status = Status(entry);
    outcome.Type = static_cast<THashType>(m_shownType[entry]);
    const auto detail = m_details.find(entry);
    if (detail != m_details.end())
        (outcome.Status == csError ? outcome.Reason : outcome.Computed) = detail->second;
    return outcome;
}

// Maps a status to its count; csWaiting falls through to Waiting.
int& TCheckPlan::counter(TCheckStatus status) {
    switch (status) {
    case csOK:
        return m_counts.OK;
    case csFailed:
        return m_counts.Failed;
    case csMissing:
        return m_counts.Missing;
    case csError:
        return m_counts.Error;
    case csSkipped:
        return m_counts.Skipped;
    case csNotChecked:
        return m_counts.NotChecked;
    case csUnsupported:
        return m_counts.Unsupported;
    case csUnlisted:
        return m_counts.Unlisted;
    case csWaiting:
        break;
    }
    return m_counts.Waiting;
}

// Moves one unit from the old status count to the new. An empty detail also erases any provisional
// digest that SetHashes stored.
void TCheckPlan::setOutcome(size_t entry, TCheckStatus status, std::string detail) {
    m_started = true;
    --counter(Status(entry));
    ++counter(status);
    m_status[entry] = static_cast<uint8_t>(status);
    if (detail.empty())
        m_details.erase(entry);
    else
        m_details.insert_or_assign(entry, std::move(detail));
}

THashTypes TCheckPlan::SetHashes(size_t item, const THashList& hashes) {
    uint32_t stillNeeded = 0;
    // Lines settled by an earlier read of the file are skipped, so a second read only decides the
    // lines that still wait.
    for (size_t index : m_items.at(item).Entries) {
        if (Status(index) != csWaiting)
            continue; // settled by an earlier read of the file
        const TCheckEntry& entry = m_entries[index];
        // The named or likeliest algorithm first, then the others that could have written it.
        THashType matched = htNone;
        THashType shown = htNone;
        // shown is the first tried candidate that has a computed value; matched is the first whose
        // value equals the line's digest. HashType is tried first, then every type in enum order,
        // and only the first match counts.
        const auto tryType = [&](THashType type) {
            if (matched != htNone || !entry.Candidates.contains(type) || !hashes.HasValue(type))
                return;
            if (shown == htNone)
                shown = type;
            if (SameHashText(hashes.GetValue(type), entry.Digest))
                matched = type;
        };
        tryType(entry.HashType);
        for (int t = htFirst; t <= htLast; ++t)
            tryType(static_cast<THashType>(t));
        if (matched != htNone) {
            m_shownType[index] = static_cast<uint8_t>(matched);
            setOutcome(index, csOK, m_keepMatched ? hashes.GetValue(matched) : std::string());
            continue;
        }
        // Candidates that this read did not compute.
        const uint32_t missing = entry.Candidates.mask() & ~hashes.Types().mask();
        const auto earlier = m_details.find(index); // what the first read of the file gave
        // The line waits only if every uncomputed candidate is deferred and some digest was shown.
        // In a later read that brings only the slow types, the quick candidates are the missing
        // ones and are not deferred, so the line falls through.
        if (missing != 0 && (missing & m_items[item].Deferred.mask()) == missing && shown != htNone) {
            // None of the quick guesses matched: the slow ones are read for before FAILED.
            // Meanwhile the line keeps the likeliest digest of this read, to show if none does.
            stillNeeded |= missing;
            m_shownType[index] = static_cast<uint8_t>(shown);
            m_details.insert_or_assign(index, hashes.GetValue(shown));
            continue;
        }
        if (earlier != m_details.end()) {
            // The first read's digest moves into the parameter before setOutcome writes the same
            // map slot.
            setOutcome(index, csFailed, std::move(earlier->second));
            continue;
        }
        // No candidate had a value in this read, so there is nothing to compare: the line becomes
        // ERROR.
        if (shown == htNone) {
            setOutcome(index, csError,
                       FormatMessage(sDigestNotComputed.text(), {HashTypeToName(entry.HashType)}));
            continue;
        }
        m_shownType[index] = static_cast<uint8_t>(shown);
        setOutcome(index, csFailed, hashes.GetValue(shown));
    }
    // The union of slow types still to read for; empty tells the caller the item is settled.
    return THashTypes(stillNeeded);
}

void TCheckPlan::SetMissing(size_t item) {
    for (size_t index : m_items.at(item).Entries)
        setOutcome(index, csMissing, {});
}

void TCheckPlan::SetError(size_t item, const std::string& reason) {
    for (size_t index : m_items.at(item).Entries)
        setOutcome(index, csError, reason);
}

void TCheckPlan::SetSkipped(size_t item) {
    for (size_t index : m_items.at(item).Entries)
        setOutcome(index, csSkipped, {});
}

void TCheckPlan::SetRestNotChecked() {
    // Skips the full scan when nothing is waiting.
    if (m_counts.Waiting == 0)
        return;
    for (size_t entry = 0; entry < m_entries.size(); ++entry)
        if (Status(entry) == csWaiting)
            setOutcome(entry, csNotChecked, {});
}

void TCheckPlan::MeasureItems(const std::atomic<bool>* cancel) {
    // On cancel, the total covers only the items measured so far, and later items keep their
    // previous sizes.
    m_totalBytes = 0;
    for (TCheckItem& item : m_items) {
        if (cancel && cancel->load())
            return;
        struct stat st {};
        // Failed stat calls and non-regular files count as size 0.
        item.Size = ::stat(item.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
        m_totalBytes += item.Size;
    }
}

std::string TCheckPlan::ResultLine(size_t entry) const {
    const auto status = static_cast<TCheckStatus>(m_status.at(entry));
    if (status == csWaiting)
        return {};
    std::string name;
    const bool escaped = EscapeCheckName(m_entries[entry].Name, name);
    // Escaped names get the leading backslash of the checksum tool output format.
    return (escaped ? "\\" : "") + name + ": " + CheckStatusText(status);
}

namespace {

// The files below the check file's folder that none of its lines names, the check files left out.
std::vector<std::string> unlistedFiles(const std::string& checkFile, const TCheckFile& lines,
                                       const std::vector<std::string>& checkFiles,
                                       const std::atomic<bool>* cancel) {
    // Every check file given and every path this file names count as listed, so neither is
    // reported as unlisted.
    TFileIdentities listed;
    for (const std::string& name : checkFiles)
        listed.Add(name);
    for (const TCheckEntry& entry : lines.Entries)
        listed.Add(entry.Path);
    return FindUnlistedFiles(CheckFileFolder(checkFile), listed,
                             [cancel] { return cancel && cancel->load(); });
}

} // namespace

TCheckPlanRead ReadCheckPlan(const std::vector<std::string>& checkFiles, const TCheckReadOptions& options,
                             bool measure) {
    TCheckPlanOptions planOptions;
    planOptions.Measure = measure;
    return ReadCheckPlan(checkFiles, options, planOptions);
}

TCheckPlanRead ReadCheckPlan(const std::vector<std::string>& checkFiles, const TCheckReadOptions& options,
                             const TCheckPlanOptions& planOptions) {
    TCheckPlanRead read;
    read.Plan = std::make_unique<TCheckPlan>();
    for (const std::string& name : checkFiles) {
        TCheckFileRead file;
        file.Name = name;
        // Begin equals End here, so a file that fails leaves an empty range.
        file.Begin = file.End = read.Plan->Entries().size();
        try {
            TCheckFile lines = ReadCheckFile(name, options);
            file.BadLines = lines.BadLines;
            if (lines.CutShort)
                file.Warning = FormatMessage(sCheckFileCut.text(),
                                             {CheckFileDisplayName(name), FormatSize(options.MaxBytes)});
            std::vector<std::string> unlisted;
            if (planOptions.ListUnlisted) {
                // The walk stops early on cancel, and the check after it turns that into a
                // cancelled read.
                unlisted = unlistedFiles(name, lines, checkFiles, options.Cancel);
                if (options.Cancel && options.Cancel->load())
                    throw ECheckFileCancelled("cancelled");
            }
            // The lines go in first, so the unlisted entries follow them inside the file's range.
            read.Plan->Add(std::move(lines));
            const std::string folder = CheckFileFolder(name);
            for (std::string& unlistedName : unlisted) {
                std::string path = ResolveCheckName(unlistedName, folder);
                read.Plan->AddUnlisted(std::move(unlistedName), std::move(path));
            }
            file.End = read.Plan->Entries().size();
        } catch (const ECheckFileCancelled&) {
            read.Cancelled = true;
            return read;
        } catch (const ECheckFileError& e) {
            // A failed check file is recorded with its reason and the loop goes on to the next
            // one.
            file.Error = e.what();
        } catch (const std::system_error& e) {
            file.Error = CheckFileDisplayName(name) + ": " + e.code().message();
        }
        read.Files.push_back(std::move(file));
    }
    // Cancelled is set again here, so a cancel during measuring also marks the read as incomplete.
    if (planOptions.Measure) {
        read.Plan->MeasureItems(options.Cancel);
        read.Cancelled = options.Cancel && options.Cancel->load();
    }
    return read;
}

} // namespace dorvane
