#include "core/base/functions.h"
#include "core/base/longpath.h"
#include "core/base/textutil.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>

#include "core/i18n/charsetconverter.h"
#include "version_config.h"

namespace dorvane {

const TMessageText sSizeBytes{"ufunctions", "ssizebytes", "B"};
const TMessageText sSizeKB{"ufunctions", "ssizekb", "KB"};
const TMessageText sSizeMB{"ufunctions", "ssizemb", "MB"};
const TMessageText sSizeGB{"ufunctions", "ssizegb", "GB"};
const TMessageText sSizeInBytes{"ufunctions", "ssizeinbytes", "%s bytes"};
const TMessageText sSpeedPerSecBytes{"ufunctions", "sspeedpersecbytes", "B/s"};
const TMessageText sSpeedPerSecKB{"ufunctions", "sspeedperseckb", "KB/s"};
const TMessageText sSpeedPerSecMB{"ufunctions", "sspeedpersecmb", "MB/s"};
const TMessageText sSpeedPerSecGB{"ufunctions", "sspeedpersecgb", "GB/s"};
const TMessageText sShellOpenFileError{"ufunctions", "sshellopenfileerror",
                                       "Could not open the following path:"};

// ---------------------------------------------------------------------------
// Dates and times

std::string FormatDateTime(const TDateTime& t) {
    if (t.IsZero())
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return buf;
}

TDateTime UnixTimeToLocal(int64_t seconds) {
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max())
        throw std::system_error(EOVERFLOW, std::generic_category());
    const time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    // localtime_r applies the zone rules in force on that date, so a summer
    // time stamp keeps its summer offset when read in winter.
    if (!localtime_r(&t, &tm))
        throw std::system_error(errno ? errno : EOVERFLOW, std::generic_category());
    return TDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

TDateTime Now() {
    return UnixTimeToLocal(static_cast<int64_t>(std::time(nullptr)));
}

// ---------------------------------------------------------------------------
// Numbers, sizes and speeds

namespace {

std::mutex g_formatLock;
std::optional<TFormatSettings> g_formatOverride;

std::string groupDigits(std::string_view digits, std::string_view separator) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before every third digit from the right, never in front of the first.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::string unsignedDigits(uint64_t magnitude) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    return std::string(buf, res.ptr);
}

uint64_t magnitudeOf(int64_t value) {
    // Written this way so that the lowest value does not overflow.
    return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

std::string scaled(double value, const TMessageText& unit) {
    return FormatFloat2(value) + " " + unit.text();
}

} // namespace

TFormatSettings GetFormatSettings() {
    {
        std::lock_guard lock(g_formatLock);
        if (g_formatOverride)
            return *g_formatOverride;
    }
    TFormatSettings fs;
    if (const std::lconv* lc = std::localeconv()) {
        if (lc->decimal_point && *lc->decimal_point)
            fs.DecimalSeparator = lc->decimal_point;
        // An empty thousands separator (as in the "C" locale) means the locale
        // does not group digits; that choice is kept.
        fs.ThousandSeparator = lc->thousands_sep ? lc->thousands_sep : "";
    }
    return fs;
}

void SetFormatSettings(const TFormatSettings& settings) {
    std::lock_guard lock(g_formatLock);
    g_formatOverride = settings;
}

void ResetFormatSettings() {
    std::lock_guard lock(g_formatLock);
    g_formatOverride.reset();
}

std::string InsertThousandSeparators(char separator, int64_t value) {
    std::string digits = groupDigits(unsignedDigits(magnitudeOf(value)), std::string_view(&separator, 1));
    return value < 0 ? "-" + digits : digits;
}

std::string FormatFloat2(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value < 0 ? "-INF" : "INF");
    // A value exactly halfway between two hundredths is rounded away from
    // zero, as a decimal number pattern is read; everything else is rounded
    // to the nearest hundredth of its exact binary value. fma tells whether
    // value * 100 was computed without rounding, i.e. whether the tie is real.
    double rounded = value;
    const double hundredfold = value * 100.0;
    if (std::fma(value, 100.0, -hundredfold) == 0.0 &&
        std::fabs(hundredfold - std::trunc(hundredfold)) == 0.5)
        rounded = (std::trunc(hundredfold) + (hundredfold > 0 ? 1.0 : -1.0)) / 100.0;

    // to_chars ignores the C library locale, so the text always has a "."
    // here and the locale's separators are put in below.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 2);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "00" : text.substr(point + 1);
    if (negative && whole.find_first_not_of('0') == std::string_view::npos &&
        fraction.find_first_not_of('0') == std::string_view::npos)
        negative = false; // no "-0.00"

    const TFormatSettings fs = GetFormatSettings();
    std::string out = negative ? "-" : "";
    out += groupDigits(whole, fs.ThousandSeparator);
    out += fs.DecimalSeparator;
    out += fraction;
    return out;
}

std::string FormatSize(int64_t bytes) {
    if (bytes < 0)
        return {};
    // Decimal thresholds with binary divisors, so the KB and MB figures stay below 1000.
    if (bytes < 1000)
        return unsignedDigits(static_cast<uint64_t>(bytes)) + " " + sSizeBytes.text();
    const double b = static_cast<double>(bytes);
    if (bytes < 1000000)
        return scaled(b / 1024.0, sSizeKB);
    if (bytes < 1000000000)
        return scaled(b / 1048576.0, sSizeMB);
    return scaled(b / 1073741824.0, sSizeGB);
}

std::string FormatSizeInBytes(int64_t bytes) {
    return FormatMessage(sSizeInBytes.text(), {InsertThousandSeparators(',', bytes)});
}

std::string FormatSpeed(double bytesPerSecond) {
    // Infinity is treated like not-a-number: there is no speed to show.
    if (!std::isfinite(bytesPerSecond) || bytesPerSecond < 0)
        return {};
    if (bytesPerSecond < 1000) {
        // nearbyint in the default rounding mode sends halves to the even neighbour.
        const auto whole = static_cast<uint64_t>(std::nearbyint(bytesPerSecond));
        return unsignedDigits(whole) + " " + sSpeedPerSecBytes.text();
    }
    if (bytesPerSecond < 1e6)
        return scaled(bytesPerSecond / 1024.0, sSpeedPerSecKB);
    if (bytesPerSecond < 1e9)
        return scaled(bytesPerSecond / 1048576.0, sSpeedPerSecMB);
    return scaled(bytesPerSecond / 1073741824.0, sSpeedPerSecGB);
}

// ---------------------------------------------------------------------------
// File information

std::string FileAttributesToString(uint32_t attributes) {
    static constexpr char letters[] = "RHSVDAL";
    std::string out(7, '-');
    for (int i = 0; i < 7; ++i)
        if (attributes & (1u << i))
            out[static_cast<size_t>(i)] = letters[i];
    return out;
}

namespace {

struct TStatResult {
    mode_t Mode = 0;
    int64_t Size = 0;
    int64_t Modified = 0;
    std::optional<int64_t> Born;
};

// stat of path relative to the folder dirfd (AT_FDCWD: the current folder), with the flags of
// statx: AT_SYMLINK_NOFOLLOW for a link itself, AT_EMPTY_PATH with "" for dirfd's own file.
// False when it cannot be reached.
bool statAt(int dirfd, const char* path, int flags, TStatResult& r) {
    struct statx sx {};
    flags |= AT_STATX_SYNC_AS_STAT;
    if (statx(dirfd, path, flags, STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) ==
        0) {
        r.Mode = sx.stx_mode;
        r.Size = static_cast<int64_t>(sx.stx_size);
        r.Modified = sx.stx_mtime.tv_sec;
        // Some file systems fill the birth time with zero instead of leaving it out.
        if ((sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0))
            r.Born = sx.stx_btime.tv_sec;
        return true;
    }
    if (errno != ENOSYS)
        return false;
    // Kernels or sandboxes without statx: no birth time.
    struct stat st {};
    if (::fstatat(dirfd, path, &st, flags & (AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH)) != 0)
        return false;
    r.Mode = st.st_mode;
    r.Size = static_cast<int64_t>(st.st_size);
    r.Modified = st.st_mtim.tv_sec;
    return true;
}

// The information of what was reached, not yet marked hidden or as a link.
TFileInfo fileInfoOf(const TStatResult& target) {
    TFileInfo result;
    const mode_t type = target.Mode & S_IFMT;
    // A folder's own size here is the space of its entry table, which means
    // nothing to the user; folders report 0 bytes.
    result.Size = type == S_IFDIR ? 0 : target.Size;
    result.Modified = UnixTimeToLocal(target.Modified);
    if (target.Born)
        result.Created = UnixTimeToLocal(*target.Born);
    if (!(target.Mode & S_IWUSR))
        result.Attributes |= faReadOnly;
    if (type != S_IFREG && type != S_IFDIR && type != S_IFLNK)
        result.Attributes |= faSystem;
    if (type == S_IFDIR)
        result.Attributes |= faDirectory;
    result.Valid = true;
    return result;
}

bool isHiddenName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "." and ".." refer to folders, they are not names beginning with a dot.
    return name.size() > 1 && name.front() == '.' && name != "..";
}

} // namespace

bool GetFileInfo(const std::string& fileName, TFileInfo& info) {
    if (fileName.empty() || fileName.find('\0') != std::string::npos) {
        errno = fileName.empty() ? ENOENT : EINVAL;
        return false;
    }
    // A path longer than one call takes (a file deep in a tree) is looked up from its folder.
    TPathAt at;
    if (!at.Resolve(fileName))
        return false;
    TStatResult self;
    if (!statAt(at.Folder(), at.Name(), AT_SYMLINK_NOFOLLOW, self))
        return false;
    const bool isLink = S_ISLNK(self.Mode);
    // A link is described by what it points to, since that is what gets read;
    // a dangling link is described by itself.
    TStatResult target = self;
    if (isLink) {
        TStatResult pointed;
        if (statAt(at.Folder(), at.Name(), 0, pointed))
            target = pointed;
    }

    TFileInfo result = fileInfoOf(target);
    if (isHiddenName(fileName))
        result.Attributes |= faHidden;
    if (isLink)
        result.Attributes |= faSymLink;
    info = result;
    return true;
}

bool GetDescriptorInfo(int fd, TFileInfo& info) {
    TStatResult target;
    if (!statAt(fd, "", AT_EMPTY_PATH, target))
        return false;
    info = fileInfoOf(target);
    return true;
}

// ---------------------------------------------------------------------------
// Text encodings

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8; every byte that does not start a well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF included) becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    char32_t cp = 0;
    while (i < s.size()) {
        if (NextUtf8CodePoint(s, i, cp)) {
            out += cp;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::string encodeUtf8(const std::u32string& cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps)
        AppendUtf8(out, cp);
    return out;
}

std::u16string toUtf16(const std::u32string& cps) {
    std::u16string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::u32string fromUtf16(const std::u16string& units) {
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            out += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += kReplacement;
        } else {
            out += u;
        }
    }
    return out;
}

size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::atomic<int> g_ansiCodePage{0};

std::string codePageName(int codePage) {
    return "CP" + std::to_string(codePage);
}

// UTF-8 (already well formed) to the code page; characters it lacks become "?".
std::string utf8ToAnsi(const std::string& utf8, int codePage) {
    TCharsetConverter cv(codePageName(codePage).c_str(), "UTF-8");
    if (cv.Valid())
        return cv.Convert(utf8, "?", utf8SequenceLength);
    // Without a converter only ASCII is certain to be right.
    std::string out;
    for (char32_t cp : decodeUtf8(utf8))
        out += cp < 0x80 ? static_cast<char>(cp) : '?';
    return out;
}

std::string ansiToUtf8(const std::string& ansi, int codePage) {
    TCharsetConverter cv("UTF-8", codePageName(codePage).c_str());
    if (cv.Valid())
        return cv.Convert(ansi, "\xEF\xBF\xBD");
    std::string out;
    for (char c : ansi)
        AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<char32_t>(c) : kReplacement);
    return out;
}

int currentAnsiCodePage() {
    if (const int fixed = g_ansiCodePage.load())
        return fixed;
    // The first of these that is set names the locale, as the C library reads them.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return AnsiCodePageForLocale(value);
    }
    return 1252;
}

} // namespace

int AnsiCodePageForLocale(std::string_view locale) {
    // "ll_CC.encoding@modifier": language ll, country CC.
    std::string_view modifier;
    if (const size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const size_t dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    std::string_view language = locale, country;
    if (const size_t bar = locale.find('_'); bar != std::string_view::npos) {
        language = locale.substr(0, bar);
        country = locale.substr(bar + 1);
    }
    std::string lang(language);
    for (char& c : lang)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    struct TLanguageCodePage {
        const char* Language;
        int CodePage;
    };
    static constexpr TLanguageCodePage table[] = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},  {"ro", 1250},
        {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251},  {"mk", 1251},
        {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251}, {"tg", 1251},  {"ba", 1251},
        {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"uz", 1254}, {"he", 1255}, {"iw", 1255},  {"yi", 1255},
        {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"ug", 1256}, {"ps", 1256}, {"ckb", 1256}, {"lt", 1257},
        {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949},
    };
    if (lang == "sr" && modifier == "latin")
        return 1250;
    if (lang == "zh")
        return country == "TW" || country == "HK" || country == "MO" ? 950 : 936;
    for (const auto& entry : table)
        if (lang == entry.Language)
            return entry.CodePage;
    return 1252;
}

void SetAnsiCodePage(int codePage) {
    g_ansiCodePage.store(codePage < 0 ? 0 : codePage);
}

std::string AnsiCodePageName() {
    return codePageName(currentAnsiCodePage());
}

TEncodedText EncodeTextForHashing(std::string_view text, TTextEncoding encoding) {
    TEncodedText result;
    switch (encoding) {
    case teUnicode: {
        const std::u16string units = toUtf16(decodeUtf8(text));
        result.Bytes.reserve(units.size() * 2);
        for (char16_t u : units) {
            result.Bytes += static_cast<char>(u & 0xFF);
            result.Bytes += static_cast<char>(u >> 8);
        }
        result.Shown = encodeUtf8(fromUtf16(units));
        break;
    }
    case teANSI: {
        const int codePage = currentAnsiCodePage();
        // Malformed input is made well formed first, so that the converter
        // only ever meets characters it may or may not have.
        result.Bytes = utf8ToAnsi(encodeUtf8(decodeUtf8(text)), codePage);
        result.Shown = ansiToUtf8(result.Bytes, codePage);
        break;
    }
    default:
        result.Bytes = std::string(text);
        result.Shown = std::string(text);
        break;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Strings

void SplitString(std::string_view text, std::string_view separators, std::vector<std::string>& target) {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            if (i > start)
                target.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

void TStringQueue::Push(std::string s) {
    m_items.push_front(std::move(s));
}

bool TStringQueue::Pop(std::string& s) {
    s.clear();
    if (m_items.empty())
        return false;
    s = std::move(m_items.back());
    m_items.pop_back();
    return true;
}

// ---------------------------------------------------------------------------
// Version

TAppVersion GetAppVersion() {
    return TAppVersion{DORVANE_VERSION_MAJOR, DORVANE_VERSION_MINOR, DORVANE_VERSION_RELEASE,
                       DORVANE_VERSION_BUILD};
}

std::string AppVersionToString(const TAppVersion& v) {
    std::string s = std::to_string(v.Major);
    s.append(".").append(std::to_string(v.Minor));
    if (v.Release != 0 || v.Build != 0)
        s.append(".").append(std::to_string(v.Release));
    // Any build number other than zero marks a pre-release.
    if (v.Build != 0)
        s.append(".").append(std::to_string(v.Build)).append(" Beta");
    return s;
}

std::string GetAppVersionString() {
    return AppVersionToString(GetAppVersion());
}

// The release date is part of the release, not of the build.
std::string GetAppReleaseDate() {
    return "2018-10-23";
}

std::string WebSiteHost() {
    return DORVANE_WEB_HOST;
}

std::string SupportEmail() {
    return DORVANE_SUPPORT_EMAIL;
}

} // namespace dorvane
