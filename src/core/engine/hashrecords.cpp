#include "core/engine/hashrecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dorvane {

// ---------------------------------------------------------------------------
// THashList

namespace {

// A length in base 128, low digits first; every byte but the last has its top bit set.
void appendLength(std::string& out, size_t length) {
    while (length >= 0x80) {
        out += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    out += static_cast<char>(length);
}

// Reads the length at pos and moves pos past it.
size_t readLength(std::string_view data, size_t& pos) {
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(data[pos++]);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return length;
    }
}

} // namespace

void THashList::Clear() {
    m_types = THashTypes();
    m_data.clear();
}

size_t THashList::entryStart(int type) const {
    size_t pos = 0;
    for (int t = htFirst; t < type; ++t) {
        if (HasValue(t)) {
            const size_t length = readLength(m_data, pos);
            pos += length;
        }
    }
    return pos;
}

std::string_view THashList::value(int type) const {
    size_t pos = entryStart(type);
    const size_t length = readLength(m_data, pos);
    return std::string_view(m_data).substr(pos, length);
}

bool THashList::HasValue(int type) const {
    return m_types.contains(static_cast<THashType>(type));
}

std::string THashList::GetValue(int type) const {
    return HasValue(type) ? std::string(value(type)) : std::string();
}

void THashList::SetValue(int type, std::string text) {
    // Ordinal 0 and anything outside the types has no place; storing it
    // would break the invariant that a value is present exactly for Types.
    if (!IsHashType(type))
        return;
    const size_t start = entryStart(type);
    size_t oldSize = 0;
    if (HasValue(type)) {
        size_t pos = start;
        const size_t length = readLength(m_data, pos);
        oldSize = pos - start + length;
    }
    std::string entry;
    entry.reserve(text.size() + 2);
    appendLength(entry, text.size());
    entry += text;
    m_data.replace(start, oldSize, entry);
    m_types.include(static_cast<THashType>(type));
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
