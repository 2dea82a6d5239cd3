#include "core/engine/hashrecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dorvane {

// ---------------------------------------------------------------------------
// THashList

void THashList::Clear() {
    m_types = THashTypes();
    for (uint32_t& end : m_end)
        end = 0;
    m_data.clear();
}

std::string_view THashList::value(int type) const {
    const uint32_t begin = m_end[type - 1];
    return std::string_view(m_data).substr(begin, m_end[type] - begin);
}

bool THashList::HasValue(int type) const {
    return m_types.contains(static_cast<THashType>(type));
}

std::string THashList::GetValue(int type) const {
    return HasValue(type) ? std::string(value(type)) : std::string();
}

void THashList::SetValue(int type, std::string text) {
    // Ordinal 0 and anything outside the ten types has no slot; storing it
    // would break the invariant that a value is present exactly for Types.
    if (!IsHashType(type))
        return;
    m_types.include(static_cast<THashType>(type));
    const uint32_t begin = m_end[type - 1];
    const uint32_t oldLength = m_end[type] - begin;
    m_data.replace(begin, oldLength, text);
    const int64_t delta = static_cast<int64_t>(text.size()) - oldLength;
    for (int t = type; t <= htLast; ++t)
        m_end[t] = static_cast<uint32_t>(m_end[t] + delta);
}

std::string THashList::FirstValue() const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t))
            return std::string(value(t));
    return std::string();
}

THashType THashList::FindType(std::string_view text) const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t) && SameHashText(value(t), text))
            return static_cast<THashType>(t);
    return htNone;
}

bool THashList::Compare(const THashList& other, THashTypes& matched, THashTypes& mismatched) const {
    matched = THashTypes();
    mismatched = THashTypes();
    bool result = true;
    int common = 0;
    for (int t = htFirst; t <= htLast; ++t) {
        if (!HasValue(t) || !other.HasValue(t))
            continue;
        ++common;
        if (SameHashText(value(t), other.value(t))) {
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

std::mutex& THashFile::lock() const {
    static std::mutex locks[64];
    return locks[(reinterpret_cast<uintptr_t>(this) / alignof(THashFile)) % 64];
}

THashList THashFile::Hashes() const {
    std::lock_guard guard(lock());
    return m_hashes;
}

void THashFile::SetHashes(THashList hashes) {
    std::lock_guard guard(lock());
    m_hashes = std::move(hashes);
}

TFileInfo THashFile::FileInfo() const {
    std::lock_guard guard(lock());
    return m_fileInfo;
}

void THashFile::SetFileInfo(const TFileInfo& info) {
    std::lock_guard guard(lock());
    m_fileInfo = info;
}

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
    // Searched from the end: the record asked for is nearly always one of the
    // newest (a file that has just finished), however long the log.
    auto it = std::find_if(m_items.rbegin(), m_items.rend(),
                           [record](const THashFilePtr& item) { return item.get() == record; });
    if (record == nullptr || it == m_items.rend() || std::next(it) == m_items.rend())
        return nullptr;
    return std::next(it)->get();
}

} // namespace dorvane
