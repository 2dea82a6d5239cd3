#pragma once
// Small shared routines: sizes, speeds, grouping, attribute letters, file
// information, text encodings for hashing, string splitting and the string queue.

#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/messages.h"

namespace dorvane {

extern const TMessageText sSizeBytes;          // "B"
extern const TMessageText sSizeKB;             // "KB"
extern const TMessageText sSizeMB;             // "MB"
extern const TMessageText sSizeGB;             // "GB"
extern const TMessageText sSizeInBytes;        // "%s bytes"
extern const TMessageText sSpeedPerSecBytes;   // "B/s"
extern const TMessageText sSpeedPerSecKB;      // "KB/s"
extern const TMessageText sSpeedPerSecMB;      // "MB/s"
extern const TMessageText sSpeedPerSecGB;      // "GB/s"
extern const TMessageText sShellOpenFileError; // "Could not open the following path:"

/// A local date and time broken into fields; all zero means "no time".
struct TDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    bool IsZero() const {
        return Year == 0 && Month == 0 && Day == 0 && Hour == 0 && Minute == 0 && Second == 0;
    }
    bool operator==(const TDateTime&) const = default;
};
/// "YYYY-MM-DD HH:MM:SS", or empty when the time is zero.
std::string FormatDateTime(const TDateTime& t);
/// The current local time.
TDateTime Now();
/// A UTC time (seconds since the epoch) in local time with the zone rules in force on that date.
TDateTime UnixTimeToLocal(int64_t seconds);

/// Attribute bits as shown by FileAttributesToString.
enum : uint32_t {
    faReadOnly = 1,
    faHidden = 2,
    faSystem = 4,
    faVolume = 8,
    faDirectory = 16,
    faArchive = 32,
    faSymLink = 64,
};

/// Information of one file, in local time.
struct TFileInfo {
    int64_t Size = 0;
    TDateTime Created; // zero when the file system keeps no birth time
    TDateTime Modified;
    uint32_t Attributes = 0;
    bool Valid = false;
};

/// Text encodings offered for hashing typed text.
enum TTextEncoding { teUTF8 = 0, teUnicode = 1, teANSI = 2 };

/// Separators of the "#,##0.00" number form.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
};
/// The separators in use: those fixed by SetFormatSettings, otherwise the C
/// library locale's (localeconv) at the time of the call.
TFormatSettings GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
/// Goes back to the C library locale's separators.
void ResetFormatSettings();

/// "0 B", "0.98 KB", "1.23 MB" ...; empty for negative sizes.
std::string FormatSize(int64_t bytes);
/// "12,345 bytes": always comma-grouped, whatever the locale.
std::string FormatSizeInBytes(int64_t bytes);
/// Digits grouped by threes with separator.
std::string InsertThousandSeparators(char separator, int64_t value);
/// "12.50 MB/s"; empty for negative or not-a-number values.
std::string FormatSpeed(double bytesPerSecond);
/// Seven letters RHSVDAL, "-" for bits not set.
std::string FileAttributesToString(uint32_t attributes);
/// Size, times and attributes of a file or folder; false when nothing is found (info untouched, errno
/// the system's reason).
bool GetFileInfo(const std::string& fileName, TFileInfo& info);
/// The same for the file an open descriptor reads (standard input, say), which has no name to be
/// hidden by; false when it cannot be asked (errno says why).
bool GetDescriptorInfo(int fd, TFileInfo& info);

/// Bytes to hash and the text to show back (what survived the encoding).
struct TEncodedText {
    std::string Bytes;
    std::string Shown;
};
TEncodedText EncodeTextForHashing(std::string_view text, TTextEncoding encoding);
/// The Windows code page the user's locale language uses (1252 when unknown), e.g. "CP1252".
std::string AnsiCodePageName();
/// Windows code page number of a locale name such as "de_DE.UTF-8" or "sr_RS@latin"; 1252 when unknown.
int AnsiCodePageForLocale(std::string_view locale);
/// Fixes the code page AnsiCodePageName reports; 0 takes it from the environment again.
void SetAnsiCodePage(int codePage);

/// Appends the non-empty pieces of text, split at any of separators, to target.
void SplitString(std::string_view text, std::string_view separators, std::vector<std::string>& target);

/// Locale-aware number with two decimals and thousands grouping ("#,##0.00").
std::string FormatFloat2(double value);

/// One string as an object.
struct TStringObject {
    explicit TStringObject(std::string s) : Str(std::move(s)) {}
    std::string Str;
};

/// First-in first-out queue of strings, without a lock of its own.
class TStringQueue {
public:
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Push(std::string s);
    /// Takes the oldest string; false with an empty text when the queue is empty.
    bool Pop(std::string& s);

private:
    std::deque<std::string> m_items;
};

/// The program's four-part version record, compiled in from the build.
struct TAppVersion {
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
TAppVersion GetAppVersion();
/// "3.4", "3.4.1", "3.4.0.2 Beta".
std::string GetAppVersionString();
std::string AppVersionToString(const TAppVersion& v);
/// The compiled-in release date as "YYYY-MM-DD".
std::string GetAppReleaseDate();

/// Host name of our web site ("dorvane.example.org") and the support address.
std::string WebSiteHost();
std::string SupportEmail();

} // namespace dorvane
