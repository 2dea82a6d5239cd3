#pragma once
// A temporary folder removed with everything in it when the object goes away.

#include <filesystem>
#include <string>
#include <string_view>

namespace dorvane::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// path()/name as a string.
    std::string file(std::string_view name) const;
    /// Writes bytes to path()/name (creating folders) and returns the full path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

/// Whole content of a file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

} // namespace dorvane::test
