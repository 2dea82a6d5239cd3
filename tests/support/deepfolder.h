#pragma once
// A chain of folders nested so deep that the full path of the innermost ones
// is longer than the system allows: a folder that cannot be listed by name,
// even by root.

#include <string>

namespace dorvane::test {

class TooDeepChain {
public:
    /// Creates levels nested folders inside parent.
    TooDeepChain(const std::string& parent, int levels);
    /// Removes the chain from the inside out through folder handles (std::filesystem cannot).
    ~TooDeepChain();
    TooDeepChain(const TooDeepChain&) = delete;
    TooDeepChain& operator=(const TooDeepChain&) = delete;

    /// The first folder of the chain whose full path is too long to be listed.
    std::string FirstUnlistable() const;

private:
    std::string m_parent;
    int m_levels;
};

} // namespace dorvane::test
