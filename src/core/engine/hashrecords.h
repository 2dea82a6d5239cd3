#pragma once
// Result records: the digests of one item, the result of one file, the log.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/functions.h"
#include "core/engine/digests.h"

namespace dorvane {

/// One digest text per hash type. A log of many files holds one such list
/// per file, so it is kept small: a digest as its algorithm writes it
/// (hexadecimal of the type's length, in one letter case) is kept as its
/// bytes, and only a text of any other form as text; nothing is kept for the
/// types absent. The values present lie one after the other, in ascending
/// order of type, in one block of exactly their size.
class THashList {
public:
    THashList() = default;
    THashList(const THashList& other);
    THashList(THashList&& other) noexcept;
    THashList& operator=(const THashList& other);
    THashList& operator=(THashList&& other) noexcept;
    ~THashList() = default;

    THashTypes Types() const;
    void Clear();
    bool HasValue(int type) const;
    /// The value, or the empty text when the type holds none.
    std::string GetValue(int type) const;
    void SetValue(int type, std::string_view value);
    /// Value of the lowest type held; empty when none.
    std::string FirstValue() const;
    /// Lowest type held whose value is SameHashText with text; htNone when none.
    THashType FindType(std::string_view text) const;
    /// Compares the types held by both lists; true when at least one is common and all match.
    bool Compare(const THashList& other, THashTypes& matched, THashTypes& mismatched) const;

private:
    /// How a type's value is kept: two bits per type in m_forms.
    enum TForm : unsigned { fAbsent = 0, fLowerHex = 1, fUpperHex = 2, fText = 3 };
    TForm form(int type) const { return static_cast<TForm>((m_forms >> (2 * type)) & 3u); }
    /// Bytes of the entry of type that begins at pos.
    size_t entrySize(int type, size_t pos) const;
    /// Where the entry of type begins in m_data, or would begin if it were held.
    size_t entryStart(int type) const;

    uint64_t m_forms = 0;
    std::unique_ptr<unsigned char[]> m_data;
};

class THashFilePtr;

/// A local time in 64 bits (the year in the top 32 of 58, then month, day, hour,
/// minute and second in 4, 5, 5, 6 and 6 bits), and back. Exact for every time a
/// clock gives: each field within its calendar range, any year.
uint64_t PackDateTime(const TDateTime& time);
TDateTime UnpackDateTime(uint64_t packed);

/// The result of one file. Shared between the log and the hashing thread,
/// which fills the file information and the digests after handing the record
/// over; a lock makes a read of a record still being filled safe. The locks
/// are shared among all records (a few dozen for any number of files): each
/// is held only for a copy, never two at once.
///
/// A log may hold millions of records, so one record is one block: its count
/// of holders, its fields and the characters of its leaf name after them.
/// Records are made by New and held through THashFilePtr.
class THashFile {
public:
    /// A record of the file at path.
    static THashFilePtr New(std::string_view path);
    /// The file leaf in folder, whose name (its trailing "/" included) other records may share.
    static THashFilePtr New(std::shared_ptr<const std::string> folder, std::string_view leaf);

    THashFile(const THashFile&) = delete;
    THashFile& operator=(const THashFile&) = delete;

    /// The path as queued; never changes.
    std::string FileName() const;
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
    friend class THashFilePtr;
    THashFile(std::shared_ptr<const std::string> folder, uint32_t leafSize)
        : m_folder(std::move(folder)), m_leafSize(leafSize) {}
    ~THashFile() = default;
    std::mutex& lock() const;
    std::string_view leaf() const { return {reinterpret_cast<const char*>(this + 1), m_leafSize}; }

    mutable std::atomic<uint32_t> m_holders{0};
    const std::shared_ptr<const std::string> m_folder; // null when the leaf holds the whole path
    THashList m_hashes;
    // The file information, its times packed in 64 bits each (PackDateTime); the
    // top bit of m_modified is its Valid.
    int64_t m_size = 0;
    uint64_t m_created = 0;
    uint64_t m_modified = 0;
    uint32_t m_attributes = 0;
    const uint32_t m_leafSize;
};

/// A holder of a record: the record lives while one holder is left.
class THashFilePtr {
public:
    THashFilePtr() = default;
    THashFilePtr(std::nullptr_t) {} // NOLINT(google-explicit-constructor): as a null pointer converts
    THashFilePtr(const THashFilePtr& other) : m_record(other.m_record) { hold(); }
    THashFilePtr(THashFilePtr&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) {}
    THashFilePtr& operator=(THashFilePtr other) noexcept {
        std::swap(m_record, other.m_record);
        return *this;
    }
    ~THashFilePtr() { reset(); }

    THashFile* get() const { return m_record; }
    THashFile* operator->() const { return m_record; }
    THashFile& operator*() const { return *m_record; }
    explicit operator bool() const { return m_record != nullptr; }
    void reset();
    /// How many holders the record has; 0 for none.
    uint32_t use_count() const { return m_record ? m_record->m_holders.load() : 0; }

    friend bool operator==(const THashFilePtr& a, const THashFilePtr& b) { return a.m_record == b.m_record; }
    friend bool operator==(const THashFilePtr& a, std::nullptr_t) { return a.m_record == nullptr; }

private:
    friend class THashFile;
    explicit THashFilePtr(THashFile* record) : m_record(record) { hold(); }
    void hold() const {
        if (m_record)
            m_record->m_holders.fetch_add(1, std::memory_order_relaxed);
    }

    THashFile* m_record = nullptr;
};

/// Makes the records of files one after the other, the files of one folder
/// sharing one copy of its name: a folder walk gives a folder's files in a row,
/// and in a log of a million files the folder names would otherwise cost more
/// than the file names.
class TSharedFolderNames {
public:
    THashFilePtr NewRecord(std::string_view path);

private:
    std::shared_ptr<const std::string> m_folder; // of the last record made
};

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
