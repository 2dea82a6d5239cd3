#pragma once
// Result records: the digests of one item, the result of one file, the log.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/functions.h"
#include "core/engine/digests.h"

namespace dorvane {

/// One digest text per hash type. The values present are kept one after the
/// other in a single string, each after its length, and nothing is kept for
/// the types absent: a log of many files holds one such list per file, and it
/// costs the same whatever the number of types there are.
class THashList {
public:
    THashTypes Types() const { return m_types; }
    void Clear();
    bool HasValue(int type) const;
    /// The value, or the empty text when the type holds none.
    std::string GetValue(int type) const;
    void SetValue(int type, std::string value);
    /// Value of the lowest type held; empty when none.
    std::string FirstValue() const;
    /// Lowest type held whose value is SameHashText with text; htNone when none.
    THashType FindType(std::string_view text) const;
    /// Compares the types held by both lists; true when at least one is common and all match.
    bool Compare(const THashList& other, THashTypes& matched, THashTypes& mismatched) const;

private:
    std::string_view value(int type) const;
    /// Where the entry of type begins in m_data, or would begin if it were held.
    size_t entryStart(int type) const;

    THashTypes m_types;
    std::string
        m_data; // per type held, ascending: its value's length in base 128 (one byte below 128), the value
};

/// The result of one file. Shared between the log and the hashing thread,
/// which fills the file information and the digests after handing the record
/// over; a lock makes a read of a record still being filled safe. The locks
/// are shared among all records (a few dozen for any number of files): each
/// is held only for a copy, never two at once.
class THashFile {
public:
    explicit THashFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    /// The path as queued; never changes.
    const std::string& FileName() const { return m_fileName; }
    /// Row of the log viewer; used on the user-interface thread only.
    int ViewerIndex = 0;

    THashList Hashes() const;
    void SetHashes(THashList hashes);
    TFileInfo FileInfo() const;
    void SetFileInfo(const TFileInfo& info);

    /// Fills the file information; EDigestError "Failed to read file properties "PATH": reason"
    /// when the file cannot be found (the information then stays as it was).
    void ReadFileInfo();

private:
    std::mutex& lock() const;

    const std::string m_fileName;
    THashList m_hashes;
    TFileInfo m_fileInfo;
};

using THashFilePtr = std::shared_ptr<THashFile>;

/// The log: every file begun, in order. A record stays alive while the
/// hashing thread still holds it, even when the log is cleared.
class THashFileList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Add(THashFilePtr record) { m_items.push_back(std::move(record)); }
    THashFile* Items(int index) const { return m_items[static_cast<size_t>(index)].get(); }
    const THashFilePtr& Item(int index) const { return m_items[static_cast<size_t>(index)]; }
    /// The record just before record in the log; nullptr for the first one or one not in the log.
    THashFile* Previous(const THashFile* record) const;

private:
    std::vector<THashFilePtr> m_items;
};

} // namespace dorvane
