#include "core/engine/folderwalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/base/filedescriptor.h"
#include "core/base/longpath.h"

namespace dorvane {

namespace {

struct FolderId {
    dev_t Device;
    ino_t Inode;
    auto operator<=>(const FolderId&) const = default;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// How many folders of the path being walked stay open, besides the one the
// walk started from. Deeper ones are opened again from the folder below them
// when the walk comes back, so that no depth runs out of descriptors.
constexpr size_t kOpenFolders = 64;

// The walk goes through the tree by open folder descriptors (openat), never by
// whole paths: depth and path length are no limit. The paths handed out are
// whole all the same; they may be longer than a single system call takes
// (see OpenLongPath).
class Walker {
public:
    Walker(const std::function<void(const std::string&)>& onFile, const TWalkErrorEvent& onError,
           const TWalkStopQuery& stopRequested)
        : m_onFile(onFile), m_onError(onError), m_stopRequested(stopRequested) {}

    void walk(const std::string& folder) {
        TFileDescriptor root = OpenLongPath(folder, kFolderFlags);
        if (!root.Valid()) {
            report(folder, errno);
            return;
        }
        m_path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        enter(std::move(root), folder);

        while (!m_stack.empty() && !stopped()) {
            Frame& top = m_stack.back();
            if (top.Next == top.Subfolders.size()) {
                leave();
                continue;
            }
            const std::string& name = top.Subfolders[top.Next++];
            m_path.resize(top.PrefixLength);
            m_path += name;
            TFileDescriptor sub(::openat(top.Fd.Get(), name.c_str(), kFolderFlags));
            if (!sub.Valid()) {
                report(m_path, errno);
                continue;
            }
            const std::string shown = m_path;
            m_path += '/';
            enter(std::move(sub), shown);
        }
        m_stack.clear();
    }

private:
    struct Frame {
        TFileDescriptor Fd; // closed while deeper folders hold the descriptors
        FolderId Id{};
        size_t PrefixLength = 0; // m_path up to and with the delimiter after this folder
        std::vector<std::string> Subfolders;
        size_t Next = 0;
    };

    // Lists the folder just opened: its own files go out at once, its subfolders
    // wait on the stack.
    void enter(TFileDescriptor fd, const std::string& shown) {
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) {
            report(shown, errno);
            return;
        }
        // Each folder is listed once per walk, under the first path that reaches
        // it: links that lead back into a folder being walked would never end,
        // and links that lead into the same folder side by side would list its
        // files again and again (twelve levels of paired links: thousands of times).
        const FolderId id{st.st_dev, st.st_ino};
        if (!m_visited.insert(id).second)
            return;

        // The listing reads through a descriptor of its own; fd stays for
        // opening the subfolders.
        DIR* dir = ::fdopendir(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
        if (!dir) {
            report(shown, errno);
            return;
        }
        Frame frame;
        frame.Id = id;
        frame.PrefixLength = m_path.size();
        while (const dirent* entry = ::readdir(dir)) {
            if (stopped())
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (isFolder(fd.Get(), name, entry->d_type))
                frame.Subfolders.emplace_back(name);
            else
                m_onFile(m_path + name);
        }
        ::closedir(dir);

        frame.Fd = std::move(fd);
        m_stack.push_back(std::move(frame));
        if (m_stack.size() > kOpenFolders + 1)
            m_stack[m_stack.size() - 1 - kOpenFolders].Fd.Close();
    }

    // Done with the folder on top; the one below gets its descriptor back if
    // it gave it up.
    void leave() {
        Frame done = std::move(m_stack.back());
        m_stack.pop_back();
        if (m_stack.empty() || m_stack.back().Fd.Valid())
            return;
        Frame& parent = m_stack.back();
        // Up from the folder just left, where it lies in its parent; a folder
        // reached through a link has another parent, and is found again from
        // the nearest folder still open instead.
        TFileDescriptor fd(::openat(done.Fd.Get(), "..", kFolderFlags));
        if (!isFolder(fd, parent.Id)) {
            size_t open = m_stack.size() - 1;
            while (!m_stack[open].Fd.Valid())
                --open;
            const size_t from = m_stack[open].PrefixLength;
            fd = OpenLongPathAt(m_stack[open].Fd.Get(),
                                std::string_view(m_path).substr(from, parent.PrefixLength - from),
                                kFolderFlags);
        }
        if (!isFolder(fd, parent.Id)) {
            // Moved or removed while the walk was below it: its other subfolders
            // cannot be reached any more.
            const int error = fd.Valid() ? ENOENT : errno;
            report(m_path.substr(0, parent.PrefixLength - 1), error);
            parent.Next = parent.Subfolders.size();
            return;
        }
        parent.Fd = std::move(fd);
    }

    bool stopped() const { return m_stopRequested && m_stopRequested(); }

    static bool isFolder(const TFileDescriptor& fd, const FolderId& id) {
        struct stat st {};
        return fd.Valid() && ::fstat(fd.Get(), &st) == 0 && FolderId{st.st_dev, st.st_ino} == id;
    }

    static bool isFolder(int dirfd, const char* name, unsigned char type) {
        if (type == DT_DIR)
            return true;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return false;
        // A link counts as what it points to; a dangling one is a file, so
        // that the worker reports it like any other missing file.
        struct stat st {};
        return ::fstatat(dirfd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }

    void report(const std::string& folder, int error) {
        if (m_onError)
            m_onError(folder, std::strerror(error));
    }

    const std::function<void(const std::string&)>& m_onFile;
    const TWalkErrorEvent& m_onError;
    const TWalkStopQuery& m_stopRequested;
    std::set<FolderId> m_visited;
    std::vector<Frame> m_stack;
    std::string m_path; // the folder on top of the stack (or being entered), with a delimiter
};

} // namespace

void WalkFolder(const std::string& folder, const std::function<void(const std::string&)>& onFile,
                const TWalkErrorEvent& onError, const TWalkStopQuery& stopRequested) {
    Walker(onFile, onError, stopRequested).walk(folder);
}

} // namespace dorvane
