#pragma once
// Every persisted choice of the user and the file Settings.ini.

#include <istream>
#include <ostream>
#include <string>

#include "core/check/verificationfile.h"
#include "core/engine/digests.h"
#include "core/settings/formlocation.h"

namespace dorvane {

class TSettings {
public:
    TSettings() { Reset(); }

    bool UpperCaseHash;
    /// The ticked types of the main window's rows: the ten classic ones (key HashTypes) and those
    /// of the newer rows shown (key NewerHashTypes).
    THashTypes HashTypes;
    /// The newer types (after the ten classic ones) the main window shows rows for; none by
    /// default. Stored, with the ticks of those rows, in keys of their own written only when
    /// there are some, so that HashTypes keeps the ten and a copy of the program that does not
    /// know them reads the file as before.
    THashTypes NewerHashRows;
    /// THashType, 0 = automatic. A newer type is stored in a key of its own (NewerHashType of
    /// SaveLog), HashType then holding the automatic choice.
    int SaveLogHashType;
    int SaveLogVerifyFormat; // TVerificationFormat
    std::string SaveLogFileName;
    bool SaveLogUseFullPath;
    /// Names relative to the saved log's folder. Stored as a key of its own, written only when on,
    /// so that a copy of the program that does not know it reads names only, the default.
    bool SaveLogUseRelativePath;
    bool LogViewerIncludeHeaderInExport;
    bool ToolbarCaptions;
    bool CompareToAnyHash;
    /// Hash Text joins lines with LF rather than CR LF (key HashTextLineBreakLF of General).
    bool HashTextLineBreakLF;
    std::string LanguageCode;
    std::string BiDiCode;
    bool StayOnTop;
    TFormLocationTracker MainFormLocation;
    TFormLocationTracker LogViewerLocation;
    /// The verification window's. Stored as a key of its own, written only when remembered, so that
    /// every other file stays as it was and a copy of the program that does not know it loses nothing.
    TFormLocationTracker VerifyLocation;

    void Reset();
    /// Reads the file when it exists; otherwise nothing changes.
    void Load(const std::string& fileName);
    /// Writes the file (through a temporary file renamed into place, or in place where the
    /// folder takes no new file but the file itself is writable); false on any failure, with
    /// the cause in reason when given.
    bool Save(const std::string& fileName, std::string* reason = nullptr);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    void LoadFromStream(std::istream& stream);
    void SaveToStream(std::ostream& stream);
    /// Whether Save would write other settings than those read by the last Load (whether or not
    /// a file was there) or written by the last successful Save: false means a failed save loses
    /// nothing.
    bool Changed();

private:
    std::string m_stored; // the file's text as the last Load found it or the last Save left it
};

/// The program's single settings object.
TSettings& Settings();

} // namespace dorvane
