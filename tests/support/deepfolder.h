#pragma once
// A chain of folders nested so deep that the full path of the innermost ones
// is longer than one system call takes (PATH_MAX): reached only from folder to
// folder.

#include <string>
#include <vector>

namespace dorvane::test {

class TooDeepChain {
public:
    /// Creates levels nested folders inside parent.
    TooDeepChain(const std::string& parent, int levels);
    /// Removes the chain and the files in it from the inside out through folder handles
    /// (std::filesystem cannot).
    ~TooDeepChain();
    TooDeepChain(const TooDeepChain&) = delete;
    TooDeepChain& operator=(const TooDeepChain&) = delete;

    /// The first folder of the chain whose full path is longer than PATH_MAX.
    std::string FirstBeyondPathMax() const;
    /// Writes a file called name holding bytes into every folder of the chain; returns their full
    /// paths, the outermost first.
    std::vector<std::string> WriteInEveryFolder(const std::string& name, const std::string& bytes) const;

private:
    std::string m_parent;
    int m_levels;
};

} // namespace dorvane::test
