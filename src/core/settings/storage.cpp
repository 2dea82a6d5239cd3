#include "core/settings/storage.h"
#include "core/base/textutil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace dorvane {

namespace {

constexpr int csidlPersonal = 5;           // the user's own folder
constexpr int csidlCommonDocuments = 0x2E; // the folder shared by all users

// Module state: decided once by InitStorage, read for the rest of the run.
TStorageKind g_storageKind = skProgramFolder;
std::string g_storagePath;
std::optional<std::string> g_settingsFileName;
std::optional<std::string> g_programPath;

std::string withTrailingDelimiter(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The value of an environment variable, or empty when it is unset or cannot be
// named (a name holding "=" or NUL would match some other variable).
std::string environmentValue(std::string_view name) {
    if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos)
        return {};
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string(value) : std::string();
}

// The marker's whole content, byte for byte; anything that cannot be read as a
// regular file counts as empty (a pipe would otherwise block the start).
std::string readMarker(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return in.bad() ? std::string() : content.str();
}

std::string appendFolder(std::string path, std::string_view name) {
    path += name;
    return withTrailingDelimiter(std::move(path));
}

} // namespace

TStorageKind StorageKindFromText(std::string_view text) {
    // Entries 0 and 1 have no marker word.
    static constexpr std::string_view words[] = {"", "", "#ALL#", "#USER#"};
    if (text.empty())
        return skProgramFolder;
    for (int i = 0; i < 4; ++i)
        if (!words[i].empty() && SameTextIgnoringAsciiCase(words[i], text))
            return static_cast<TStorageKind>(i);
    return skCustomFolder;
}

std::string ExpandEnvironmentVariables(std::string_view text, bool removeUndefined) {
    std::string result(text);
    size_t p = result.find('%');
    while (p != std::string::npos) {
        const size_t q = result.find('%', p + 1);
        if (q == std::string::npos)
            break;
        const std::string value = environmentValue(std::string_view(result).substr(p + 1, q - p - 1));
        if (!value.empty()) {
            result.replace(p, q - p + 1, value);
            // Continue after the inserted value: its own "%" signs are never expanded.
            p = result.find('%', p + value.size());
        } else if (removeUndefined) {
            result.erase(p, q - p + 1);
            p = result.find('%', p);
        } else {
            // The closing "%" is never reused as an opening one.
            p = result.find('%', q + 1);
        }
    }
    return result;
}

std::string GetProgramPath() {
    if (!g_programPath) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        g_programPath = ec ? std::string() : withTrailingDelimiter(exe.parent_path().string());
    }
    return *g_programPath;
}

void SetProgramPath(const std::string& path) {
    if (path.empty())
        g_programPath.reset();
    else
        g_programPath = withTrailingDelimiter(path);
}

std::string GetSpecialFolderPath(int csidl) {
    // Relative folders in these variables are invalid and ignored, as the XDG
    // base directory rules ask.
    auto absolute = [](std::string_view folder) { return !folder.empty() && folder.front() == '/'; };
    if (csidl == csidlPersonal) {
        const std::string configHome = environmentValue("XDG_CONFIG_HOME");
        if (absolute(configHome))
            return withTrailingDelimiter(configHome);
        const std::string home = environmentValue("HOME");
        if (absolute(home))
            return withTrailingDelimiter(home) + ".config/";
        return {};
    }
    if (csidl == csidlCommonDocuments) {
        const std::string dirs = environmentValue("XDG_CONFIG_DIRS");
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            const std::string_view folder = std::string_view(dirs).substr(start, end - start);
            if (absolute(folder))
                return withTrailingDelimiter(std::string(folder));
            start = end + 1;
        }
        return "/etc/xdg/";
    }
    return {};
}

bool InitStorage(const std::string& markerFileName, const std::string& vendorName,
                 const std::string& productName) {
    g_storagePath.clear();
    g_storageKind = skProgramFolder;
    g_settingsFileName.reset();

    const std::filesystem::path marker = GetProgramPath() + markerFileName;
    std::error_code ec;
    const bool markerExists = std::filesystem::exists(marker, ec);
    if (markerExists) {
        const std::string content = readMarker(marker);
        g_storageKind = StorageKindFromText(content);
        if (g_storageKind == skCustomFolder)
            g_storagePath = withTrailingDelimiter(content);
    }

    if (g_storageKind == skCustomFolder) {
        g_storagePath = ExpandEnvironmentVariables(g_storagePath, false);
    } else {
        std::string folder;
        if (g_storageKind == skAllUsersDocuments)
            folder = GetSpecialFolderPath(csidlCommonDocuments);
        else if (g_storageKind == skUserDocuments)
            folder = GetSpecialFolderPath(csidlPersonal);
        g_storagePath =
            folder.empty() ? GetProgramPath() : appendFolder(appendFolder(folder, vendorName), productName);
    }
    return markerExists;
}

TStorageKind GetStorageKind() {
    return g_storageKind;
}

std::string GetStoragePath() {
    return g_storagePath;
}

std::string GetSettingsFileName() {
    if (!g_settingsFileName)
        g_settingsFileName = GetStoragePath() + "Settings.ini";
    return *g_settingsFileName;
}

} // namespace dorvane
