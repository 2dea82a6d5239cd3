#include "core/engine/folderwalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace dorvane {

namespace {

struct FolderId {
    dev_t Device;
    ino_t Inode;
    auto operator<=>(const FolderId&) const = default;
};

class Walker {
public:
    Walker(const std::function<void(const std::string&)>& onFile, const TWalkErrorEvent& onError,
           const TWalkStopQuery& stopRequested)
        : m_onFile(onFile), m_onError(onError), m_stopRequested(stopRequested) {}

    void walk(const std::string& folder) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) {
            report(folder, errno);
            return;
        }
        // Each folder is listed once per walk, under the first path that reaches
        // it: links that lead back into a folder being walked would never end,
        // and links that lead into the same folder side by side would list its
        // files again and again (twelve levels of paired links: thousands of times).
        if (!m_visited.insert(FolderId{st.st_dev, st.st_ino}).second)
            return;

        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            report(folder, errno);
            return;
        }
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        std::vector<std::string> subfolders;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (stopped())
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            std::string path = prefix + name;
            if (isFolder(path, entry->d_type))
                subfolders.push_back(std::move(path));
            else
                m_onFile(path);
        }
        ::closedir(dir);

        for (const std::string& sub : subfolders) {
            if (stopped())
                break;
            walk(sub);
        }
    }

private:
    bool stopped() const { return m_stopRequested && m_stopRequested(); }

    static bool isFolder(const std::string& path, unsigned char type) {
        if (type == DT_DIR)
            return true;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return false;
        // A link counts as what it points to; a dangling one is a file, so
        // that the worker reports it like any other missing file.
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    void report(const std::string& folder, int error) {
        if (m_onError)
            m_onError(folder, std::strerror(error));
    }

    const std::function<void(const std::string&)>& m_onFile;
    const TWalkErrorEvent& m_onError;
    const TWalkStopQuery& m_stopRequested;
    std::set<FolderId> m_visited;
};

} // namespace

void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& onFile,
                const TWalkErrorEvent& onError, const TWalkStopQuery& stopRequested) {
    Walker(onFile, onError, stopRequested).walk(folder);
}

} // namespace dorvane
