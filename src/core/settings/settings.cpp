#include "core/settings/settings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <system_error>

#include "core/base/safefile.h"
#include "core/settings/inifile.h"

namespace dorvane {

namespace {

constexpr std::string_view secGeneral = "General";
constexpr std::string_view secSaveLog = "SaveLog";
constexpr std::string_view secLogViewer = "LogViewer";
constexpr std::string_view secLocation = "Location";

// The program's own file is well under a kilobyte; anything past this is not
// a settings file, and reading it whole would only cost memory.
constexpr size_t maxSettingsBytes = 16 * 1024 * 1024;

// A missing or empty value keeps the current one; otherwise only a leading "1" means true.
bool readBool(const TIniFile& ini, std::string_view section, std::string_view key, bool current) {
    const std::string value = ini.ReadString(section, key, "");
    return value.empty() ? current : value.front() == '1';
}

void writeBool(TIniFile& ini, std::string_view section, std::string_view key, bool value) {
    ini.WriteString(section, key, value ? "1" : "0");
}

THashTypes classicPart(THashTypes types) {
    return THashTypes(types.mask() & DefaultHashTypes().mask());
}

THashTypes newerPart(THashTypes types) {
    return THashTypes(types.mask() & ~DefaultHashTypes().mask());
}

} // namespace

void TSettings::Reset() {
    // What the file holds is not known until it is read or written.
    m_stored.clear();
    UpperCaseHash = false;
    HashTypes = DefaultHashTypes();
    NewerHashRows = THashTypes();
    SaveLogHashType = htNone;
    SaveLogVerifyFormat = vfSFV;
    SaveLogFileName.clear();
    SaveLogUseFullPath = false;
    SaveLogUseRelativePath = false;
    LogViewerIncludeHeaderInExport = true;
    ToolbarCaptions = false;
    CompareToAnyHash = false;
    HashTextLineBreakLF = false;
    LanguageCode.clear();
    BiDiCode.clear();
    StayOnTop = false;
    MainFormLocation.Clear();
    LogViewerLocation.Clear();
    VerifyLocation.Clear();
}

void TSettings::Load(const std::string& fileName) {
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec))
        LoadFromFile(fileName);
    std::ostringstream text;
    SaveToStream(text);
    m_stored = std::move(text).str();
}

bool TSettings::Changed() {
    std::ostringstream text;
    SaveToStream(text);
    return text.view() != m_stored;
}

bool TSettings::Save(const std::string& fileName, std::string* reason) {
    try {
        std::ostringstream text;
        SaveToStream(text);
        SaveToFile(fileName);
        m_stored = std::move(text).str();
        return true;
    } catch (const std::system_error& e) {
        // The system's wording of the cause ("Permission denied"); the caller names the file.
        if (reason)
            *reason = e.code().message();
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
    } catch (...) {
        if (reason)
            *reason = "unknown error";
    }
    return false;
}

void TSettings::LoadFromFile(const std::string& fileName) {
    // Only a regular file is read: a folder or a pipe under that name keeps the
    // current values instead of failing or blocking the start.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec))
        return;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return;
    std::string text;
    char chunk[65536];
    while (text.size() < maxSettingsBytes) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (!in)
            break;
    }
    if (in.bad())
        return;
    std::istringstream stream(std::move(text));
    LoadFromStream(stream);
}

void TSettings::SaveToFile(const std::string& fileName) {
    std::filesystem::path target(fileName);
    if (target.empty() || !target.has_filename())
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "No settings file name");
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());

    std::ostringstream text;
    SaveToStream(text);
    // Written beside the old file and renamed over it, so that a full disk
    // never leaves the user with half a settings file. A folder that takes no
    // new file while Settings.ini itself may be written gets the file
    // rewritten in place rather than the settings lost.
    TSafeFile file(target.string(), TInPlaceFallback::WriteInPlace);
    file.Write(text.view());
    file.Commit();
}

void TSettings::LoadFromStream(std::istream& stream) {
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    TIniFile ini;
    ini.LoadFromText(text);

    UpperCaseHash = readBool(ini, secGeneral, "UpperCaseHash", UpperCaseHash);
    // HashTypes and SaveLog's HashType name the ten classic types only, as every copy of the
    // program reads them; a newer name there is left out, as an unknown one is. The newer types
    // have keys of their own: the rows shown, and which of them are ticked (all when the key is
    // missing, as a row is when it is turned on).
    const THashTypes classic = classicPart(
        HashTypesFromText(ini.ReadString(secGeneral, "HashTypes", HashTypesToText(classicPart(HashTypes)))));
    NewerHashRows = newerPart(
        HashTypesFromText(ini.ReadString(secGeneral, "NewerHashRows", HashTypesToText(NewerHashRows))));
    const THashTypes newerTicked = THashTypes(
        HashTypesFromText(ini.ReadString(secGeneral, "NewerHashTypes", HashTypesToText(NewerHashRows)))
            .mask() &
        NewerHashRows.mask());
    HashTypes = THashTypes(classic.mask() | newerTicked.mask());
    ToolbarCaptions = readBool(ini, secGeneral, "ToolbarCaptions", ToolbarCaptions);
    CompareToAnyHash = readBool(ini, secGeneral, "CompareToAnyHash", CompareToAnyHash);
    HashTextLineBreakLF = readBool(ini, secGeneral, "HashTextLineBreakLF", HashTextLineBreakLF);
    LanguageCode = ini.ReadString(secGeneral, "LanguageCode", LanguageCode);
    BiDiCode = ini.ReadString(secGeneral, "BiDiCode", BiDiCode);
    StayOnTop = readBool(ini, secGeneral, "StayOnTop", StayOnTop);

    const std::string currentClassic =
        IsClassicHashType(SaveLogHashType) ? HashTypeToName(SaveLogHashType) : "";
    SaveLogHashType = HashTypeFromName(ini.ReadString(secSaveLog, "HashType", currentClassic));
    if (!IsClassicHashType(SaveLogHashType))
        SaveLogHashType = htNone;
    // A newer type chosen stands beside an automatic HashType; a classic one named there wins.
    if (SaveLogHashType == htNone) {
        const THashType newer = HashTypeFromName(ini.ReadString(secSaveLog, "NewerHashType", ""));
        if (IsHashType(newer) && !IsClassicHashType(newer))
            SaveLogHashType = newer;
    }
    SaveLogVerifyFormat = VerificationFormatFromName(
        ini.ReadString(secSaveLog, "VerifyFormat", VerificationFormatToName(SaveLogVerifyFormat)));
    SaveLogFileName = ini.ReadString(secSaveLog, "FileName", SaveLogFileName);
    SaveLogUseFullPath = readBool(ini, secSaveLog, "UseFullPath", SaveLogUseFullPath);
    SaveLogUseRelativePath = readBool(ini, secSaveLog, "UseRelativePath", SaveLogUseRelativePath);

    LogViewerIncludeHeaderInExport =
        readBool(ini, secLogViewer, "IncludeHeaderInExport", LogViewerIncludeHeaderInExport);

    // A missing location key clears that location and switches remembering off.
    MainFormLocation.LoadFromText(ini.ReadString(secLocation, "MainForm", ""));
    LogViewerLocation.LoadFromText(ini.ReadString(secLocation, "LogViewer", ""));
    VerifyLocation.LoadFromText(ini.ReadString(secLocation, "Verify", ""));
}

void TSettings::SaveToStream(std::ostream& stream) {
    TIniFile ini;
    writeBool(ini, secGeneral, "UpperCaseHash", UpperCaseHash);
    ini.WriteString(secGeneral, "HashTypes", HashTypesToText(classicPart(HashTypes)));
    // Only when newer rows are shown: every other file stays as it always was.
    const THashTypes rows = newerPart(NewerHashRows);
    if (!rows.empty()) {
        ini.WriteString(secGeneral, "NewerHashRows", HashTypesToText(rows));
        ini.WriteString(secGeneral, "NewerHashTypes",
                        HashTypesToText(THashTypes(HashTypes.mask() & rows.mask())));
    }
    writeBool(ini, secGeneral, "ToolbarCaptions", ToolbarCaptions);
    writeBool(ini, secGeneral, "CompareToAnyHash", CompareToAnyHash);
    writeBool(ini, secGeneral, "HashTextLineBreakLF", HashTextLineBreakLF);
    ini.WriteString(secGeneral, "LanguageCode", LanguageCode);
    ini.WriteString(secGeneral, "BiDiCode", BiDiCode);
    writeBool(ini, secGeneral, "StayOnTop", StayOnTop);

    const bool newerSaveLogType = IsHashType(SaveLogHashType) && !IsClassicHashType(SaveLogHashType);
    ini.WriteString(secSaveLog, "HashType", newerSaveLogType ? "" : HashTypeToName(SaveLogHashType));
    if (newerSaveLogType)
        ini.WriteString(secSaveLog, "NewerHashType", HashTypeToName(SaveLogHashType));
    ini.WriteString(secSaveLog, "VerifyFormat", VerificationFormatToName(SaveLogVerifyFormat));
    ini.WriteString(secSaveLog, "FileName", SaveLogFileName);
    writeBool(ini, secSaveLog, "UseFullPath", SaveLogUseFullPath);
    // Only when on: every other file stays as it always was.
    if (SaveLogUseRelativePath)
        writeBool(ini, secSaveLog, "UseRelativePath", true);

    writeBool(ini, secLogViewer, "IncludeHeaderInExport", LogViewerIncludeHeaderInExport);

    ini.WriteString(secLocation, "MainForm", MainFormLocation.SaveToText());
    ini.WriteString(secLocation, "LogViewer", LogViewerLocation.SaveToText());
    if (VerifyLocation.Remember())
        ini.WriteString(secLocation, "Verify", VerifyLocation.SaveToText());

    const std::string text = ini.ToText();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

TSettings& Settings() {
    static TSettings settings;
    return settings;
}

} // namespace dorvane
