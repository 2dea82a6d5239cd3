#include "core/check/checkfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/base/filedescriptor.h"
#include "core/base/functions.h"
#include "core/base/textutil.h"

namespace dorvane {

const TMessageText sNoChecksumLines{"ucheckfile", "snochecksumlines",
                                    "%s: no properly formatted checksum lines found"};
const TMessageText sStandardInput{"ucheckfile", "sstandardinput", "standard input"};
const TMessageText sCheckFileNotRegular{"ucheckfile", "scheckfilenotregular", "%s: not a regular file"};
const TMessageText sCheckFileTooLarge{"ucheckfile", "scheckfiletoolarge", "%s: larger than %s; not read"};
const TMessageText sCheckFileCut{"ucheckfile", "scheckfilecut",
                                 "%s: only the first %s were read; the lines after them are not checked"};

namespace {

// Longer lines are not checksum lines: a name is at most a few thousand bytes, even escaped.
// The limit keeps a large file given by mistake from being held in memory line by line.
constexpr size_t kMaxLineLength = 65536;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isTagChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool allHex(std::string_view s) {
    for (char c : s)
        if (!isHex(c))
            return false;
    return true;
}

// Carriage returns go with the spaces: a CR LF line ends in one.
std::string_view trimRight(std::string_view s) {
    return TrimRightOf(s, " \t\r");
}

bool isDigestLength(size_t n) {
    return UntaggedHashType(n, htNone) != htNone;
}

// The name of a line as a path. In the escaped form backslashes are escapes; otherwise a
// backslash is the folder separator of the system that wrote the file.
bool makeName(std::string_view raw, bool escaped, std::string& name) {
    if (escaped) {
        if (!UnescapeCheckName(raw, name))
            return false;
    } else {
        name.assign(raw);
        for (char& c : name)
            if (c == '\\')
                c = '/';
    }
    return !name.empty() && name.find('\0') == std::string::npos;
}

enum class TTagged { No, Read, Unreadable };

// "TAG (name) = digest", spaces around the parentheses and "=" optional. A line of that
// shape is taken as tagged even when the tag is unknown or the digest has the wrong
// length: it is then unreadable rather than guessed at as some other form.
TTagged parseTagged(std::string_view s, bool escaped, TCheckEntry& entry) {
    size_t i = 0;
    while (i < s.size() && isTagChar(s[i]))
        ++i;
    if (i == 0)
        return TTagged::No;
    const std::string_view tag = s.substr(0, i);
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i >= s.size() || s[i] != '(')
        return TTagged::No;
    const size_t open = i;
    const size_t equals = s.rfind('=');
    if (equals == std::string_view::npos || equals < open)
        return TTagged::No;
    const std::string_view digest = TrimBlanksLeft(s.substr(equals + 1));
    const std::string_view head = trimRight(s.substr(0, equals));
    if (head.size() < open + 2 || head.back() != ')' || digest.empty() || !allHex(digest))
        return TTagged::No;

    const THashType type = TaggedHashType(tag);
    if (type == htNone || static_cast<size_t>(HashTypeHexDigits(type)) != digest.size())
        return TTagged::Unreadable;
    if (!makeName(head.substr(open + 1, head.size() - open - 2), escaped, entry.Name))
        return TTagged::Unreadable;
    entry.Form = clBSD;
    entry.HashType = type;
    entry.Digest.assign(digest);
    return TTagged::Read;
}

// "digest  name" or "digest *name" (marked), or "digest name" (unmarked), as chosen.
bool parseGNU(std::string_view s, bool escaped, THashType hint, bool marked, TCheckEntry& entry) {
    size_t n = 0;
    while (n < s.size() && isHex(s[n]))
        ++n;
    if (!isDigestLength(n) || n >= s.size() || !isBlank(s[n]))
        return false;
    std::string_view rest = s.substr(n + 1);
    const bool hasMark = !rest.empty() && (rest.front() == ' ' || rest.front() == '*');
    if (hasMark != marked)
        return false;
    if (hasMark)
        rest.remove_prefix(1);
    if (!makeName(rest, escaped, entry.Name))
        return false;
    entry.Form = clGNU;
    entry.HashType = UntaggedHashType(n, hint);
    entry.Digest.assign(s.substr(0, n));
    return true;
}

// "name digest": the digest is the last word, the name everything before it.
bool parseSFV(std::string_view s, THashType hint, TCheckEntry& entry) {
    const size_t gap = s.find_last_of(" \t");
    if (gap == std::string_view::npos)
        return false;
    const std::string_view digest = s.substr(gap + 1);
    if (!isDigestLength(digest.size()) || !allHex(digest))
        return false;
    if (!makeName(trimRight(s.substr(0, gap)), false, entry.Name))
        return false;
    entry.Form = clSFV;
    entry.HashType = UntaggedHashType(digest.size(), hint);
    entry.Digest.assign(digest);
    return true;
}

// One line without its line break, leading and trailing blanks already gone. Where two
// forms could read a line, the check file's kind decides: an SFV file reads "a b" as
// the name a, a sum file as the digest a, when both halves look like digests.
bool parseLine(std::string_view line, THashType hint, TCheckEntry& entry) {
    const bool escaped = line.front() == '\\';
    const std::string_view body = escaped ? line.substr(1) : line;
    switch (parseTagged(body, escaped, entry)) {
    case TTagged::Read:
        return true;
    case TTagged::Unreadable:
        return false;
    case TTagged::No:
        break;
    }
    if (hint == htCRC32 && parseSFV(line, hint, entry))
        return true;
    if (parseGNU(body, escaped, hint, true, entry))
        return true;
    if (hint != htCRC32 && parseSFV(line, hint, entry))
        return true;
    return parseGNU(body, escaped, hint, false, entry);
}

} // namespace

// Cuts the content into lines as it arrives and reads each one; the lines
// read are taken out in batches (Take), so that a check file of any length
// can be read without holding all of it.
class TLineParser {
public:
    explicit TLineParser(const std::string& checkFileName)
        : m_hint(CheckFileHashTypeHint(checkFileName)), m_folder(CheckFileFolder(checkFileName)) {}

    void Feed(std::string_view chunk) {
        while (!chunk.empty()) {
            const size_t lf = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, lf);
            if (lf != std::string_view::npos && m_partial.empty() && !m_tooLong) {
                // The whole line is in this chunk: no copy.
                endLine(piece.size() > kMaxLineLength ? nullptr : &piece);
            } else {
                if (!m_tooLong && m_partial.size() + piece.size() > kMaxLineLength) {
                    m_tooLong = true;
                    m_partial.clear();
                    m_partial.shrink_to_fit();
                }
                if (!m_tooLong)
                    m_partial.append(piece);
                if (lf == std::string_view::npos)
                    return;
                const std::string_view line = m_partial;
                endLine(m_tooLong ? nullptr : &line);
            }
            chunk.remove_prefix(lf + 1);
        }
    }

    /// The input has ended: a last line without a line break is read too.
    void End() {
        if (!m_partial.empty() || m_tooLong) {
            const std::string_view line = m_partial;
            endLine(m_tooLong ? nullptr : &line);
        }
    }

    /// Entries read and not taken yet.
    size_t Waiting() const { return m_entries.size(); }
    /// Every entry read so far, taken or not.
    size_t EntriesRead() const { return m_entriesRead; }
    /// Moves the entries and bad lines read since the last Take to the end of file's.
    void Take(TCheckFile& file) {
        if (file.Entries.empty())
            file.Entries.swap(m_entries);
        else
            std::move(m_entries.begin(), m_entries.end(), std::back_inserter(file.Entries));
        file.BadLines.insert(file.BadLines.end(), m_badLines.begin(), m_badLines.end());
        m_entries.clear();
        m_badLines.clear();
    }

private:
    // line is null for a line too long to be read.
    void endLine(const std::string_view* line) {
        ++m_line;
        if (!line)
            m_badLines.push_back(m_line);
        else
            readLine(*line);
        m_partial.clear();
        m_tooLong = false;
    }

    void readLine(std::string_view line) {
        if (m_line == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        line = trimRight(TrimBlanksLeft(line));
        // Blank lines and comments, our own header line among them, are no checksum lines.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            return;
        TCheckEntry entry;
        if (!parseLine(line, m_hint, entry)) {
            m_badLines.push_back(m_line);
            return;
        }
        entry.Line = m_line;
        entry.Path = ResolveCheckName(entry.Name, m_folder);
        m_entries.push_back(std::move(entry));
        ++m_entriesRead;
    }

    const THashType m_hint;
    const std::string m_folder;
    std::vector<TCheckEntry> m_entries;
    std::vector<int> m_badLines;
    size_t m_entriesRead = 0;
    std::string m_partial;
    bool m_tooLong = false;
    int m_line = 0;
};

THashType CheckFileHashTypeHint(std::string_view checkFileName) {
    struct TWord {
        const char* Word;
        THashType Type;
    };
    static constexpr TWord kWords[] = {
        {"sfv", htCRC32},        {"crc32", htCRC32},
        {"md2", htMD2},          {"md4", htMD4},
        {"md5", htMD5},          {"sha1", htSHA1},
        {"sha256", htSHA256},    {"sha512", htSHA512},
        {"rmd128", htRIPEMD128}, {"ripemd128", htRIPEMD128},
        {"rmd160", htRIPEMD160}, {"ripemd160", htRIPEMD160},
        {"ed2k", htED2K},
    };
    // "sha256", "sha256sum" and "sha256sums" all name SHA256.
    const auto lookUp = [](std::string_view word) {
        for (std::string_view suffix : {"sums", "sum"}) {
            if (word.size() > suffix.size() && word.substr(word.size() - suffix.size()) == suffix) {
                word.remove_suffix(suffix.size());
                break;
            }
        }
        for (const TWord& w : kWords)
            if (word == w.Word)
                return w.Type;
        return htNone;
    };
    const size_t slash = checkFileName.rfind('/');
    const std::string name =
        AsciiLower(slash == std::string_view::npos ? checkFileName : checkFileName.substr(slash + 1));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return lookUp(name);
    // The extension first ("x.md5"), then the name before it ("SHA256SUMS.txt").
    const THashType byExtension = lookUp(std::string_view(name).substr(dot + 1));
    return byExtension != htNone ? byExtension : lookUp(std::string_view(name).substr(0, dot));
}

THashType UntaggedHashType(size_t hexDigits, THashType hint) {
    if (hint != htNone && static_cast<size_t>(HashTypeHexDigits(hint)) == hexDigits)
        return hint;
    // Of the types sharing a length, the one in common use: MD5 for 32 digits (also
    // MD2, MD4, RipeMD128 and ED2K), SHA1 for 40 (also RipeMD160).
    switch (hexDigits) {
    case 8:
        return htCRC32;
    case 32:
        return htMD5;
    case 40:
        return htSHA1;
    case 64:
        return htSHA256;
    case 128:
        return htSHA512;
    default:
        return htNone;
    }
}

THashType TaggedHashType(std::string_view tag) {
    std::string word;
    for (char c : tag)
        if (c != '-')
            word += AsciiUpperChar(c);
    for (int t = htFirst; t <= htLast; ++t)
        if (SameTextIgnoringAsciiCase(word, HashTypeToName(t)))
            return static_cast<THashType>(t);
    if (word == "RMD128")
        return htRIPEMD128;
    if (word == "RMD160")
        return htRIPEMD160;
    if (word == "SHA2256") // "SHA2-256"
        return htSHA256;
    if (word == "SHA2512")
        return htSHA512;
    return htNone;
}

std::string CheckFileFolder(const std::string& checkFileName) {
    if (checkFileName == "-")
        return {};
    const size_t slash = checkFileName.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : checkFileName.substr(0, slash);
}

std::string ResolveCheckName(const std::string& name, const std::string& folder) {
    if (folder.empty() || (!name.empty() && name.front() == '/'))
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string CheckFileDisplayName(const std::string& checkFileName) {
    return checkFileName == "-" ? sStandardInput.text() : checkFileName;
}

bool EscapeCheckName(std::string_view name, std::string& escaped) {
    escaped.clear();
    bool needed = false;
    for (char c : name) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            needed = true;
            break;
        case '\n':
            escaped += "\\n";
            needed = true;
            break;
        case '\r':
            escaped += "\\r";
            needed = true;
            break;
        default:
            escaped += c;
        }
    }
    return needed;
}

bool UnescapeCheckName(std::string_view escaped, std::string& name) {
    name.clear();
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name += escaped[i];
            continue;
        }
        if (++i == escaped.size())
            return false;
        switch (escaped[i]) {
        case '\\':
            name += '\\';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

namespace {

[[noreturn]] void noChecksumLines(const std::string& checkFileName) {
    throw ECheckFileError(FormatMessage(sNoChecksumLines.text(), {CheckFileDisplayName(checkFileName)}));
}

} // namespace

TCheckFile ParseCheckFile(std::string_view content, const std::string& checkFileName) {
    TLineParser parser(checkFileName);
    parser.Feed(content);
    parser.End();
    TCheckFile file;
    file.FileName = checkFileName;
    parser.Take(file);
    if (file.Entries.empty())
        noChecksumLines(checkFileName);
    return file;
}

TCheckFileReader::TCheckFileReader(const std::string& checkFileName, const TCheckReadOptions& options)
    : m_name(checkFileName), m_options(options), m_parser(std::make_unique<TLineParser>(checkFileName)) {
    if (checkFileName == "-") {
        m_fd = STDIN_FILENO;
        return;
    }
    // A name cut short at a zero byte would open some other file.
    if (checkFileName.find('\0') != std::string::npos)
        throw std::system_error(EINVAL, std::generic_category(), checkFileName);
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int blocking = options.RegularFilesOnly ? O_NONBLOCK : 0;
    m_file = TFileDescriptor(::open(checkFileName.c_str(), O_RDONLY | O_CLOEXEC | blocking));
    if (!m_file.Valid())
        throw std::system_error(errno, std::generic_category(), checkFileName);
    // What was opened decides, not what the name led to a moment before.
    struct stat st {};
    if (::fstat(m_file.Get(), &st) != 0)
        throw std::system_error(errno, std::generic_category(), checkFileName);
    if (S_ISDIR(st.st_mode))
        throw std::system_error(EISDIR, std::generic_category(), checkFileName);
    if (options.RegularFilesOnly && !S_ISREG(st.st_mode))
        throw ECheckFileError(FormatMessage(sCheckFileNotRegular.text(), {checkFileName}));
    if (S_ISREG(st.st_mode) && options.MaxBytes > 0 && st.st_size > options.MaxBytes && options.RefuseLarger)
        throw ECheckFileError(
            FormatMessage(sCheckFileTooLarge.text(), {checkFileName, FormatSize(options.MaxBytes)}));
    if (blocking) {
        const int flags = ::fcntl(m_file.Get(), F_GETFL);
        if (flags >= 0)
            ::fcntl(m_file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    m_fd = m_file.Get();
}

TCheckFileReader::~TCheckFileReader() = default;

bool TCheckFileReader::ReadSome(size_t wanted, TCheckFile& out) {
    out.FileName = m_name;
    while (!m_ended && m_parser->Waiting() < wanted) {
        if (m_options.Cancel && m_options.Cancel->load())
            throw ECheckFileCancelled(m_name);
        if (m_options.MaxBytes > 0 && m_total >= m_options.MaxBytes) {
            // Something is left when one more byte can be read.
            char probe = 0;
            ssize_t n;
            while ((n = ::read(m_fd, &probe, 1)) < 0 && errno == EINTR) {
            }
            m_cutShort = n > 0;
            m_ended = true;
            break;
        }
        if (m_buffer.empty())
            m_buffer.resize(65536);
        size_t want = m_buffer.size();
        if (m_options.MaxBytes > 0)
            want = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(want), m_options.MaxBytes - m_total));
        const ssize_t n = ::read(m_fd, m_buffer.data(), want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), CheckFileDisplayName(m_name));
        }
        if (n == 0) {
            m_ended = true;
            break;
        }
        m_total += n;
        m_parser->Feed(std::string_view(m_buffer.data(), static_cast<size_t>(n)));
    }
    if (m_ended)
        m_parser->End();
    m_parser->Take(out);
    out.CutShort = m_cutShort;
    return !m_ended;
}

size_t TCheckFileReader::EntriesRead() const {
    return m_parser->EntriesRead();
}

TCheckFile ReadCheckFile(const std::string& checkFileName, const TCheckReadOptions& options) {
    TCheckFileReader reader(checkFileName, options);
    TCheckFile file;
    while (reader.ReadSome(static_cast<size_t>(-1), file)) {
    }
    if (file.Entries.empty())
        noChecksumLines(checkFileName);
    return file;
}

} // namespace dorvane
