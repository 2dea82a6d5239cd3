/*
 * Holds digest values by hash type, and the records of hashed files. THashList keeps one value
 * slot per type ordinal, with a type set marking which slots hold a value. THashFile guards its
 * hashes and file info with a mutex and hands out copies, so one thread can fill a record while
 * another reads it. THashFileList keeps records as shared pointers in order and finds a record's
 * predecessor.
 */
#include "core/hashrecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dorvane {

namespace {
bool validType(int type) { return type >= htFirst && type <= htLast; }
} // namespace

// ---------------------------------------------------------------------------
// THashList

void THashList::Clear() {
    m_types = THashTypes();
    for (std::string& value : m_values)
        value.clear();
}

bool THashList::HasValue(int type) const { return m_types.contains(static_cast<THashType>(type)); }

// A type that is absent, or outside the valid range, gives an empty string and never reads a slot,
// because SetValue never adds such a type to the set.
std::string THashList::GetValue(int type) const { return HasValue(type) ? m_values[type] : std::string(); }

void THashList::SetValue(int type, std::string value) {
    // Ordinal 0 and anything outside the ten types has no slot; storing it
    // would break the invariant that a value is present exactly for Types.
    if (!validType(type))
        return;
    m_types.include(static_cast<THashType>(type));
    m_values[type] = std::move(value);
}

// Returns the value of the lowest type present, or an empty string when there is none.
std::string THashList::FirstValue() const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t))
            return m_values[t];
    return std::string();
}

// Returns the lowest type whose value matches text by SameHashText, or htNone.
THashType THashList::FindType(std::string_view text) const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t) && SameHashText(m_values[t], text))
            return static_cast<THashType>(t);
    return htNone;
}

// Only types held by both lists are compared. Example: this list has types 1 and 2, the other has
// 2 and 3, and type 2 is equal; matched is {2}, mismatched is empty, and the result is true. With
// no type in common, the result is false.
bool THashList::Compare(const THashList& other, THashTypes& matched, THashTypes& mismatched) const {
    matched = THashTypes();
    mismatched = THashTypes();
    bool result = true;
    int common = 0;
    for (int t = htFirst; t <= htLast; ++t) {
        if (!HasValue(t) || !other.HasValue(t))
            continue;
        ++common;
        if (SameHashText(m_values[t], other.m_values[t])) {
            matched.include(static_cast<THashType>(t));
        } else {
            result = false;
            mismatched.include(static_cast<THashType>(t));
        }
    }
    return common > 0 && result;
}

// ---------------------------------------------------------------------------
// THashFile

THashList THashFile::Hashes() const {
    std::lock_guard lock(m_lock);
    return m_hashes;
}

void THashFile::SetHashes(THashList hashes) {
    std::lock_guard lock(m_lock);
    m_hashes = std::move(hashes);
}

TFileInfo THashFile::FileInfo() const {
    std::lock_guard lock(m_lock);
    return m_fileInfo;
}

void THashFile::SetFileInfo(const TFileInfo& info) {
    std::lock_guard lock(m_lock);
    m_fileInfo = info;
}

// Starts from the stored info, so any fields GetFileInfo leaves unset keep their values. errno is
// saved at once, before building the message could change it.
void THashFile::ReadFileInfo() {
    // Looked up outside the lock: a slow file system must not hold up a
    // reader on the user-interface thread.
    TFileInfo info = FileInfo();
    if (!GetFileInfo(m_fileName, info)) {
        // Among thousands of files the message must say which one, and why.
        const int error = errno;
        throw EDigestError(sFailedToReadFileProperties.text() + " \"" + m_fileName +
                           "\": " + std::strerror(error));
    }
    SetFileInfo(info);
}

// ---------------------------------------------------------------------------
// THashFileList

THashFile* THashFileList::Previous(const THashFile* record) const {
    // A null record, one not in the list, or the first item gives nullptr. The search compares raw
    // pointers one by one.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [record](const THashFilePtr& item) { return item.get() == record; });
    if (record == nullptr || it == m_items.end() || it == m_items.begin())
        return nullptr;
    return std::prev(it)->get();
}

} // namespace dorvane
