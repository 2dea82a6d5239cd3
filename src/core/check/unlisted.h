#pragma once
// The files below a check file's folder that none of its lines names.

#include <sys/types.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace dorvane {

/// Files known by what they are (device and inode), not by how a line spells their path: "a",
/// "./a" and "sub/../a" are one file when the system resolves them to one.
class TFileIdentities {
public:
    /// Adds the file path leads to; false when it leads nowhere.
    bool Add(const std::string& path);
    bool Contains(const std::string& path) const;
    size_t Size() const { return m_ids.size(); }

private:
    struct TId {
        dev_t Device;
        ino_t Inode;
        bool operator==(const TId&) const = default;
    };
    struct THash {
        size_t operator()(const TId& id) const;
    };
    std::unordered_set<TId, THash> m_ids;
};

/// The files below folder ("" for the current one), walked as hashing walks folders, that are
/// none of listed, named relative to folder as a check file there would name them ("sub/x"), in
/// the order the walk finds them. stopRequested, when given, ends the walk early.
std::vector<std::string> FindUnlistedFiles(const std::string& folder, const TFileIdentities& listed,
                                           const std::function<bool()>& stopRequested = {});

} // namespace dorvane
