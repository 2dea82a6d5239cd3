#pragma once
// Writing the log as an SFV or sum file.

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/messages.h"

namespace dorvane {

enum TVerificationFormat : int { vfNone = 0, vfSFV = 1, vfSUM = 2 };
constexpr int vfLast = 2;

extern const TMessageText sNotSupportedVerificationFormat; // "Not supported verification format (%d)"
// "Line breaks in file names were written as ␊ and ␍ (%d names)"
extern const TMessageText sLineBreaksReplaced;

class ETVerificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "", "SFV", "SUM".
std::string VerificationFormatToName(int format);
/// Exact, case-sensitive; vfNone for anything else.
TVerificationFormat VerificationFormatFromName(std::string_view name);
/// "", "Simple file verification (SFV)", "Sum file (MD5SUM, SHA1SUM, etc)".
std::string VerificationFormatDescription(int format);

/// The current local date and time as the locale writes them: short date, a space, long time.
std::string LocaleDateTimeText();

/// path as seen from folder ("sub/file", "../other/file"); both may be relative to the current folder.
std::string RelativeName(const std::string& path, const std::string& folder);

/// Supplies the next record; false when there are no more.
using TNextFileEvent = std::function<bool(THashFile*& record)>;

/// Writes one header line and one line per record, each closed by CR LF.
/// The tag checksum tools write before a digest of type in the tagged form ("BLAKE2b" for
/// BLAKE2b-512, "RMD160" for RipeMD160, else the type's name).
std::string ToolTag(THashType type);
/// "TAG (name) = digest", escaped as "\\TAG (na\\me) = digest" when the name holds a line break
/// or a backslash, so that it reads back as the same name.
std::string TaggedLine(THashType type, const std::string& name, const std::string& digest);

class TVerificationWriter {
public:
    int HashType = htNone; // 0: each record's lowest available type
    int Format = vfNone;
    bool UseFullPath = false;
    /// When not empty (and UseFullPath is off), each name is written relative to this folder, as
    /// "sub/file" or "../other/file", so that a check file saved there finds the files wherever the
    /// tree is moved. Relative paths of records count from the current folder.
    std::string RelativeToFolder;
    TNextFileEvent OnNextFile;
    bool UpperCase = false;
    /// Date and time written in the header; empty: the current one from LocaleDateTimeText.
    std::string HeaderDate;

    /// Replaces the file whole or leaves the old one as it was (see TSafeFile); errors carry the path
    /// and the operating system's reason.
    void SaveToFile(const std::string& path);
    void SaveToStream(std::ostream& stream);

    std::string HeaderLine() const;
    /// One record's line. An SFV line cannot hold a line break: one in the name is replaced by a
    /// visible symbol (ReplaceLineBreaks) and nameAltered, when given, is set.
    std::string FileLine(const THashFile& record, bool* nameAltered = nullptr) const;

    /// How many names the last save or SaveToStream had to alter (SFV names with a line break), for
    /// the caller to tell the user with sLineBreaksReplaced.
    int NamesAltered() const { return m_namesAltered; }

private:
    int m_namesAltered = 0;
};

} // namespace dorvane
