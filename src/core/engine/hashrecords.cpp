/*
 * Keeps digest results small. THashList stores two bits of form per type in m_forms, with the
 * entries packed in ascending type order in one block of exact size: hexadecimal digests as raw
 * bytes, any other text behind a base-128 length. THashFile is a single allocation holding its
 * fields followed by the leaf name's characters. THashFilePtr counts holders inside it, and the
 * last holder frees it. Record fields are guarded by one of 64 mutexes chosen by address.
 * TSharedFolderNames lets consecutive records share one folder string, and THashFileList keeps the
 * log in order.
 */
#include "core/engine/hashrecords.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/base/textutil.h"

namespace dorvane {

// ---------------------------------------------------------------------------
// THashList

static_assert(2 * htLast + 1 < 64, "two bits of THashList's forms per type");

namespace {

// A length in base 128, low digits first; every byte but the last has its top bit set.
unsigned char* writeLength(unsigned char* out, size_t length) {
    // For example, 300 is written as 0xAC (300 & 0x7F is 44, plus the top bit), then 300 >> 7 = 2
    // is written as 0x02: two bytes.
    while (length >= 0x80) {
        *out++ = static_cast<unsigned char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<unsigned char>(length);
    return out;
}

size_t lengthSize(size_t length) {
    // Gives the same byte count that writeLength writes: 127 takes 1 byte, 128 takes 2, 16384
    // takes 3.
    size_t bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

// Reads the length at pos and moves pos past it.
size_t readLength(const unsigned char* data, size_t& pos) {
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Reads bytes until one has its top bit clear. Decoding 0xAC 0x02 gives 44 | (2 << 7) =
        // 300.
        const unsigned char byte = data[pos++];
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return length;
    }
}

// Per character: its value as a hexadecimal digit in the low four bits, and
// whether it is a lower-case letter, an upper-case letter or no digit at all.
constexpr unsigned char kLowerLetter = 0x10, kUpperLetter = 0x20, kNoDigit = 0x80;
// Built at compile time. Each entry is the digit value ORed with its class bits: 'B' gives 11 |
// 0x20 = 0x2B, and a character for which HexDigitValue is negative gives 0x80.
constexpr std::array<unsigned char, 256> kHexClass = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const int value = HexDigitValue(static_cast<char>(c));
        table[static_cast<size_t>(c)] = value < 0 ? kNoDigit : static_cast<unsigned char>(value);
        if (c >= 'a' && c <= 'f')
            table[static_cast<size_t>(c)] |= kLowerLetter;
        if (c >= 'A' && c <= 'F')
            table[static_cast<size_t>(c)] |= kUpperLetter;
    }
    return table;
}();

// The hexadecimal form a text of the type's digest length has, when it has one:
// digits with letters of one case only (a digest with no letters at all reads
// the same in either).
unsigned hexForm(int type, std::string_view text, unsigned lower, unsigned upper, unsigned none) {
    // The text must have exactly the type's count of hex digits, and that count must be even,
    // since each byte stores two digits.
    if (text.empty() || static_cast<int>(text.size()) != HashTypeHexDigits(type) || text.size() % 2 != 0)
        return none;
    unsigned char seen = 0;
    for (char c : text)
        seen |= kHexClass[static_cast<unsigned char>(c)];
    // ORing the classes of every character shows in one pass whether any character is not a digit,
    // or whether both cases appear. "aB12" holds both, so it is kept as text.
    if ((seen & kNoDigit) || (seen & (kLowerLetter | kUpperLetter)) == (kLowerLetter | kUpperLetter))
        return none;
    return (seen & kUpperLetter) ? upper : lower;
}

} // namespace

THashList::THashList(const THashList& other) : m_forms(other.m_forms) {
    // entryStart past the last type is the block's total size; a list with no types has size 0 and
    // keeps a null block.
    const size_t size = other.entryStart(htLast + 1);
    if (size > 0) {
        m_data = std::make_unique_for_overwrite<unsigned char[]>(size);
        std::memcpy(m_data.get(), other.m_data.get(), size);
    }
}

THashList::THashList(THashList&& other) noexcept
    : m_forms(std::exchange(other.m_forms, 0)), m_data(std::move(other.m_data)) {}

THashList& THashList::operator=(const THashList& other) {
    if (this != &other)
        *this = THashList(other);
    return *this;
}

THashList& THashList::operator=(THashList&& other) noexcept {
    m_forms = std::exchange(other.m_forms, 0);
    m_data = std::move(other.m_data);
    return *this;
}

THashTypes THashList::Types() const {
    uint32_t mask = 0;
    for (int t = htFirst; t <= htLast; ++t)
        if (form(t) != fAbsent)
            mask |= 1u << t;
    return THashTypes(mask);
}

void THashList::Clear() {
    m_forms = 0;
    m_data.reset();
}

size_t THashList::entrySize(int type, size_t pos) const {
    switch (form(type)) {
    case fAbsent:
        return 0;
    case fLowerHex:
    case fUpperHex:
        // Hex entries have a fixed size, half the digit count: 64 digits take 32 bytes. A text
        // entry is its length prefix plus its characters.
        return static_cast<size_t>(HashTypeHexDigits(type) / 2);
    case fText: {
        size_t end = pos;
        const size_t length = readLength(m_data.get(), end);
        return end - pos + length;
    }
    }
    return 0;
}

size_t THashList::entryStart(int type) const {
    size_t pos = 0;
    // Absent types add 0, so the start is the sum of the sizes of the earlier types that are held.
    for (int t = htFirst; t < type; ++t)
        pos += entrySize(t, pos);
    return pos;
}

bool THashList::HasValue(int type) const {
    return IsHashType(type) && form(type) != fAbsent;
}

std::string THashList::GetValue(int type) const {
    if (!HasValue(type))
        return std::string();
    size_t pos = entryStart(type);
    const unsigned char* data = m_data.get();
    const TForm kept = form(type);
    if (kept == fText) {
        const size_t length = readLength(data, pos);
        return std::string(reinterpret_cast<const char*>(data + pos), length);
    }
    // The letter case comes back from the form, so a stored value reads exactly as it was set.
    const char* digits = kept == fUpperHex ? "0123456789ABCDEF" : "0123456789abcdef";
    const size_t bytes = static_cast<size_t>(HashTypeHexDigits(type) / 2);
    std::string text(bytes * 2, '0');
    for (size_t i = 0; i < bytes; ++i) {
        text[2 * i] = digits[data[pos + i] >> 4];
        text[2 * i + 1] = digits[data[pos + i] & 0x0F];
    }
    return text;
}

void THashList::SetValue(int type, std::string_view text) {
    // Ordinal 0 and anything outside the types has no place; storing it
    // would break the invariant that a value is present exactly for Types.
    if (!IsHashType(type))
        return;
    // hexForm returns one of the three values passed in, so the result is always a valid form.
    const auto kept = static_cast<TForm>(hexForm(type, text, fLowerHex, fUpperHex, fText));
    size_t entry = text.size() / 2;
    // Empty text fails hexForm and is kept as text with a one-byte zero length, so the type stays
    // held rather than removed.
    if (kept == fText)
        entry = lengthSize(text.size()) + text.size();
    const size_t start = entryStart(type);
    const size_t oldEntry = entrySize(type, start);
    // The bytes of later types. For example, with a total of 52, start 20 and an old entry of 16,
    // rest is 16; a new 32-byte entry makes a block of 68.
    const size_t rest = entryStart(htLast + 1) - start - oldEntry;
    // One block of exactly the new size: the log keeps it for as long as the file is listed.
    auto data = std::make_unique_for_overwrite<unsigned char[]>(start + entry + rest);
    if (start > 0)
        std::memcpy(data.get(), m_data.get(), start);
    unsigned char* out = data.get() + start;
    if (kept == fText) {
        out = writeLength(out, text.size());
        std::memcpy(out, text.data(), text.size());
    } else {
        for (size_t i = 0; i < text.size(); i += 2)
            *out++ =
                static_cast<unsigned char>(((kHexClass[static_cast<unsigned char>(text[i])] & 0x0F) << 4) |
                                           (kHexClass[static_cast<unsigned char>(text[i + 1])] & 0x0F));
    }
    if (rest > 0)
        std::memcpy(data.get() + start + entry, m_data.get() + start + oldEntry, rest);
    m_data = std::move(data);
    // Clears the type's two bits, then writes the new form; the other types' forms are untouched.
    m_forms = (m_forms & ~(uint64_t{3} << (2 * type))) | (uint64_t{kept} << (2 * type));
}

std::string THashList::FirstValue() const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t))
            return GetValue(t);
    return std::string();
}

THashType THashList::FindType(std::string_view text) const {
    for (int t = htFirst; t <= htLast; ++t)
        if (HasValue(t) && SameHashText(GetValue(t), text))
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
        if (SameHashText(GetValue(t), other.GetValue(t))) {
            matched.include(static_cast<THashType>(t));
        } else {
            result = false;
            mismatched.include(static_cast<THashType>(t));
        }
    }
    // Types held by only one list are ignored. With no common type the result is false even though
    // nothing mismatched.
    return common > 0 && result;
}

// ---------------------------------------------------------------------------
// THashFile

namespace {

// Free because PackDateTime uses only bits 0 to 57.
constexpr uint64_t kValidBit = uint64_t{1} << 63;

} // namespace

uint64_t PackDateTime(const TDateTime& t) {
    const auto field = [](int value, unsigned bits) {
        // Each field is masked to its width, so an out-of-range value loses its high bits: Minute
        // 70 becomes 70 & 63 = 6.
        return static_cast<uint64_t>(value) & ((1u << bits) - 1);
    };
    return (static_cast<uint64_t>(static_cast<uint32_t>(t.Year)) << 26) | (field(t.Month, 4) << 22) |
           (field(t.Day, 5) << 17) | (field(t.Hour, 5) << 12) | (field(t.Minute, 6) << 6) |
           field(t.Second, 6);
}

TDateTime UnpackDateTime(uint64_t packed) {
    TDateTime t;
    // Going through uint32_t brings a negative year back through two's complement.
    t.Year = static_cast<int32_t>(static_cast<uint32_t>(packed >> 26));
    t.Month = static_cast<int>((packed >> 22) & 0xF);
    t.Day = static_cast<int>((packed >> 17) & 0x1F);
    t.Hour = static_cast<int>((packed >> 12) & 0x1F);
    t.Minute = static_cast<int>((packed >> 6) & 0x3F);
    t.Second = static_cast<int>(packed & 0x3F);
    return t;
}

THashFilePtr THashFile::New(std::string_view path) {
    return New(nullptr, path);
}

THashFilePtr THashFile::New(std::shared_ptr<const std::string> folder, std::string_view leaf) {
    // The leaf length is kept in a 32-bit field, hence the limit.
    if (leaf.size() > UINT32_MAX)
        throw std::length_error("file name too long");
    void* block = ::operator new(sizeof(THashFile) + leaf.size());
    // Holders start at 0; the THashFilePtr built below raises the count to 1.
    auto* record = new (block) THashFile(std::move(folder), static_cast<uint32_t>(leaf.size()));
    if (!leaf.empty())
        std::memcpy(static_cast<char*>(block) + sizeof(THashFile), leaf.data(), leaf.size());
    return THashFilePtr(record);
}

void THashFilePtr::reset() {
    THashFile* record = std::exchange(m_record, nullptr);
    // The last holder frees the record; what the others wrote to it happened before.
    if (record && record->m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        record->~THashFile();
        ::operator delete(record);
    }
}

std::string THashFile::FileName() const {
    std::string name;
    name.reserve((m_folder ? m_folder->size() : 0) + m_leafSize);
    // The folder already ends in "/" (see NewRecord), so it is appended without a separator.
    if (m_folder)
        name.append(*m_folder);
    name.append(leaf());
    return name;
}

std::mutex& THashFile::lock() const {
    static std::mutex locks[64];
    // Dividing by the alignment before taking the index spreads records that lie next to each
    // other over different mutexes; unrelated records may share one.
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
    TFileInfo info;
    info.Size = m_size;
    info.Created = UnpackDateTime(m_created);
    // The Valid bit is masked off before unpacking, or it would land in the year.
    info.Modified = UnpackDateTime(m_modified & ~kValidBit);
    info.Attributes = m_attributes;
    info.Valid = (m_modified & kValidBit) != 0;
    return info;
}

void THashFile::SetFileInfo(const TFileInfo& info) {
    std::lock_guard guard(lock());
    m_size = info.Size;
    m_created = PackDateTime(info.Created);
    m_modified = PackDateTime(info.Modified) | (info.Valid ? kValidBit : 0);
    m_attributes = info.Attributes;
}

void THashFile::ReadFileInfo() {
    // Looked up outside the lock: a slow file system must not hold up a
    // reader on the user-interface thread.
    TFileInfo info = FileInfo();
    const std::string fileName = FileName();
    if (!GetFileInfo(fileName, info)) {
        // Among thousands of files the message must say which one, and why.
        const int error = errno;
        throw EDigestError(sFailedToReadFileProperties.text() + " \"" + fileName +
                           "\": " + std::strerror(error));
    }
    SetFileInfo(info);
}

// ---------------------------------------------------------------------------
// TSharedFolderNames

THashFilePtr TSharedFolderNames::NewRecord(std::string_view path) {
    // For "a/b/c.txt", the folder is "a/b/" and the leaf is "c.txt". With no slash, the whole path
    // is the leaf and the folder is null.
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return THashFile::New(path);
    const std::string_view folder = path.substr(0, slash + 1);
    // A new folder string is made only when the folder differs from the last one, so a run of
    // files from one folder shares a single copy.
    if (!m_folder || *m_folder != folder)
        m_folder = std::make_shared<const std::string>(folder);
    return THashFile::New(m_folder, path.substr(slash + 1));
}

// ---------------------------------------------------------------------------
// THashFileList

THashFile* THashFileList::Previous(const THashFile* record) const {
    // Searched from the end: the record asked for is nearly always one of the
    // newest (a file that has just finished), however long the log.
    auto it = std::find_if(m_items.rbegin(), m_items.rend(),
                           [record](const THashFilePtr& item) { return item.get() == record; });
    // Returns nullptr for a null record, for a record not in the log, or for the first record. On
    // a reverse iterator, std::next is the earlier item.
    if (record == nullptr || it == m_items.rend() || std::next(it) == m_items.rend())
        return nullptr;
    return std::next(it)->get();
}

} // namespace dorvane
