/*
 * Records each variable's value before the object first changes it and puts every one back on
 * destruction.
 */
#include "support/environment.h"

#include <cstdlib>
#include <ctime>

namespace dorvane::test {

namespace {
void applyVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
    // Local time conversions read TZ only through tzset.
    if (name == "TZ")
        ::tzset();
}
} // namespace

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved)
        applyVariable(name, value);
}

void ScopedEnvironment::set(const std::string& name, std::optional<std::string> value) {
    // Only the first set of a name saves its value, so later sets still restore the original; an
    // absent variable is saved as nullopt and unset again.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    applyVariable(name, value);
}

} // namespace dorvane::test
