#pragma once
// Where Settings.ini lives, the program folder and environment expansion.

#include <string>
#include <string_view>

namespace dorvane {

enum TStorageKind : int {
    skProgramFolder = 0,
    skCustomFolder = 1,
    skAllUsersDocuments = 2,
    skUserDocuments = 3,
};

/// Decides the storage folder from the marker file beside the program; true when the marker exists.
bool InitStorage(const std::string& markerFileName, const std::string& vendorName,
                 const std::string& productName);
TStorageKind GetStorageKind();
/// The folder chosen by InitStorage, ending in "/".
std::string GetStoragePath();
/// GetStoragePath() + "Settings.ini".
std::string GetSettingsFileName();
/// Folder of the running executable, ending in "/". SetProgramPath overrides it (tests);
/// an empty path goes back to the executable's folder.
std::string GetProgramPath();
void SetProgramPath(const std::string& path);
/// Per-user (5) and all-users (0x2E) configuration folders, ending in "/"; empty when unknown.
std::string GetSpecialFolderPath(int csidl);
TStorageKind StorageKindFromText(std::string_view text);
std::string ExpandEnvironmentVariables(std::string_view text, bool removeUndefined);

} // namespace dorvane
