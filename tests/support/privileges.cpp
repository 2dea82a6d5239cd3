#include "support/privileges.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace dorvane::test {

namespace {

constexpr uid_t kNobody = 65534;

} // namespace

bool PermissionsAreBypassed() {
    return ::geteuid() == 0;
}

bool RunWithoutPrivileges(const std::function<bool()>& fn) {
    if (!PermissionsAreBypassed())
        return fn();
    const pid_t child = ::fork();
    if (child == 0) {
        // A check that fails in the child prints its message as it fails; its
        // verdict comes back through the exit status.
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
                        ::geteuid() != 0 && fn() && !::testing::Test::HasFailure();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

ScopedUnprivilegedUser::ScopedUnprivilegedUser() : m_wasRoot(PermissionsAreBypassed()) {
    if (!m_wasRoot) {
        m_active = true;
        return;
    }
    m_group = ::getegid();
    m_groups.resize(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    if (::getgroups(static_cast<int>(m_groups.size()), m_groups.data()) < 0)
        m_groups.clear();
    // The groups go first, while the user may still change them.
    m_active = ::setgroups(0, nullptr) == 0 && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
}

ScopedUnprivilegedUser::~ScopedUnprivilegedUser() {
    if (!m_wasRoot)
        return;
    (void)::seteuid(0);
    (void)::setegid(m_group);
    (void)::setgroups(m_groups.size(), m_groups.data());
}

} // namespace dorvane::test
