/*
 * Makes a uniquely named folder under the system temporary folder and deletes the whole tree when
 * destroyed; file and write build paths inside it, and ReadFileBytes reads content back.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dorvane::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvane-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer with the name it created.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

// Errors go into ec, so the destructor never throws.
TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission on anything a test made read-only, then remove.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // Owner rights were added to each folder before the iterator entered it, so read-only folders
    // can be listed and emptied here.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(std::string_view name) const {
    return (m_path / name).string();
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path p = m_path / name;
    // This overload throws when the folders cannot be created.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

// A file that cannot be opened leaves the stream empty, giving an empty string.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace dorvane::test
