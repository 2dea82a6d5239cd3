#pragma once
// Sets or unsets environment variables for one scope and puts the old values
// back afterwards, so that no test depends on (or changes) the real
// environment.

#include <map>
#include <optional>
#include <string>

namespace dorvane::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const std::string& name, std::optional<std::string> value) {
        set(name, std::move(value));
    }
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    /// A value of std::nullopt (or a null pointer) unsets the variable.
    void set(const std::string& name, std::optional<std::string> value);
    void set(const std::string& name, const char* value) {
        set(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace dorvane::test
