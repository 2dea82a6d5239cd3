#include "core/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/inifile.h"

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

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    const int err = errno;
    throw std::system_error(err, std::generic_category(), what + " " + path);
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("Cannot write", path.string());
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Closes a descriptor and removes the temporary file unless it was renamed into place.
class TTempFile {
public:
    explicit TTempFile(const std::filesystem::path& target) {
        std::random_device seed;
        std::mt19937 rng(seed());
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = target;
            m_path += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            throwErrno("Cannot create", m_path.string());
    }
    ~TTempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_path.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    void setMode(mode_t mode) {
        if (::fchmod(m_fd, mode) != 0)
            throwErrno("Cannot write", m_path.string());
    }

    void write(std::string_view bytes) { writeAll(m_fd, bytes, m_path); }

    // Flushes to disk before the rename, so that the new name never points at
    // a file that a crash could leave empty.
    void commit(const std::filesystem::path& target) {
        if (::fsync(m_fd) != 0)
            throwErrno("Cannot write", m_path.string());
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throwErrno("Cannot write", m_path.string());
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            throwErrno("Cannot replace", target.string());
        m_committed = true;
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// Truncates and rewrites an existing file. Only for a folder that refuses the
// temporary file: a failure half-way can leave the file short.
void writeInPlace(const std::filesystem::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throwErrno("Cannot write", target.string());
    try {
        writeAll(fd, bytes, target);
        if (::fsync(fd) != 0)
            throwErrno("Cannot write", target.string());
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throwErrno("Cannot write", target.string());
}

} // namespace

void TSettings::Reset() {
    UpperCaseHash = false;
    HashTypes = DefaultHashTypes();
    SaveLogHashType = htNone;
    SaveLogVerifyFormat = vfSFV;
    SaveLogFileName.clear();
    SaveLogUseFullPath = false;
    LogViewerIncludeHeaderInExport = true;
    ToolbarCaptions = false;
    CompareToAnyHash = false;
    LanguageCode.clear();
    BiDiCode.clear();
    StayOnTop = false;
    MainFormLocation.Clear();
    LogViewerLocation.Clear();
}

void TSettings::Load(const std::string& fileName) {
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec))
        LoadFromFile(fileName);
}

bool TSettings::Save(const std::string& fileName, std::string* reason) {
    try {
        SaveToFile(fileName);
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

    std::error_code ec;
    const auto status = std::filesystem::symlink_status(target, ec);
    if (std::filesystem::is_symlink(status)) {
        // Replace the file the link points at, not the link itself.
        target = std::filesystem::weakly_canonical(target);
    }
    // A file the user made read-only stays as it is, as it would if it were
    // overwritten in place; the rename below would otherwise replace it.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throwErrno("Cannot write", target.string());

    std::ostringstream text;
    SaveToStream(text);

    std::optional<TTempFile> temp;
    try {
        temp.emplace(target);
    } catch (const std::system_error& e) {
        // A folder that takes no new file (no write permission there, or a name
        // too long for a temporary one beside it) while Settings.ini itself may
        // be written: rewrite the file in place rather than lose the settings.
        const int err = e.code().value();
        const bool folderRefused = err == EACCES || err == EPERM || err == EROFS || err == ENAMETOOLONG;
        if (!folderRefused || !exists || !S_ISREG(existing.st_mode))
            throw;
        writeInPlace(target, text.view());
        return;
    }
    if (exists)
        temp->setMode(existing.st_mode & 07777);
    temp->write(text.view());
    temp->commit(target);
}

void TSettings::LoadFromStream(std::istream& stream) {
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    TIniFile ini;
    ini.LoadFromText(text);

    UpperCaseHash = readBool(ini, secGeneral, "UpperCaseHash", UpperCaseHash);
    HashTypes = HashTypesFromText(ini.ReadString(secGeneral, "HashTypes", HashTypesToText(HashTypes)));
    ToolbarCaptions = readBool(ini, secGeneral, "ToolbarCaptions", ToolbarCaptions);
    CompareToAnyHash = readBool(ini, secGeneral, "CompareToAnyHash", CompareToAnyHash);
    LanguageCode = ini.ReadString(secGeneral, "LanguageCode", LanguageCode);
    BiDiCode = ini.ReadString(secGeneral, "BiDiCode", BiDiCode);
    StayOnTop = readBool(ini, secGeneral, "StayOnTop", StayOnTop);

    SaveLogHashType = HashTypeFromName(ini.ReadString(secSaveLog, "HashType", HashTypeToName(SaveLogHashType)));
    SaveLogVerifyFormat = VerificationFormatFromName(
        ini.ReadString(secSaveLog, "VerifyFormat", VerificationFormatToName(SaveLogVerifyFormat)));
    SaveLogFileName = ini.ReadString(secSaveLog, "FileName", SaveLogFileName);
    SaveLogUseFullPath = readBool(ini, secSaveLog, "UseFullPath", SaveLogUseFullPath);

    LogViewerIncludeHeaderInExport =
        readBool(ini, secLogViewer, "IncludeHeaderInExport", LogViewerIncludeHeaderInExport);

    // A missing location key clears that location and switches remembering off.
    MainFormLocation.LoadFromText(ini.ReadString(secLocation, "MainForm", ""));
    LogViewerLocation.LoadFromText(ini.ReadString(secLocation, "LogViewer", ""));
}

void TSettings::SaveToStream(std::ostream& stream) {
    TIniFile ini;
    writeBool(ini, secGeneral, "UpperCaseHash", UpperCaseHash);
    ini.WriteString(secGeneral, "HashTypes", HashTypesToText(HashTypes));
    writeBool(ini, secGeneral, "ToolbarCaptions", ToolbarCaptions);
    writeBool(ini, secGeneral, "CompareToAnyHash", CompareToAnyHash);
    ini.WriteString(secGeneral, "LanguageCode", LanguageCode);
    ini.WriteString(secGeneral, "BiDiCode", BiDiCode);
    writeBool(ini, secGeneral, "StayOnTop", StayOnTop);

    ini.WriteString(secSaveLog, "HashType", HashTypeToName(SaveLogHashType));
    ini.WriteString(secSaveLog, "VerifyFormat", VerificationFormatToName(SaveLogVerifyFormat));
    ini.WriteString(secSaveLog, "FileName", SaveLogFileName);
    writeBool(ini, secSaveLog, "UseFullPath", SaveLogUseFullPath);

    writeBool(ini, secLogViewer, "IncludeHeaderInExport", LogViewerIncludeHeaderInExport);

    ini.WriteString(secLocation, "MainForm", MainFormLocation.SaveToText());
    ini.WriteString(secLocation, "LogViewer", LogViewerLocation.SaveToText());

    const std::string text = ini.ToText();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

TSettings& Settings() {
    static TSettings settings;
    return settings;
}

} // namespace dorvane
