#pragma once
// Running parts of a test as an ordinary user, so that tests of permissions
// mean something when the suite runs as root (root reads and writes anywhere).

#include <sys/types.h>

#include <functional>
#include <vector>

namespace dorvane::test {

/// Whether the current user reads and writes past file permissions (root).
bool PermissionsAreBypassed();

/// Runs fn as an ordinary user and returns whether it answered true without a failed check: where
/// the test runs as root, in a child process that gives up root (user and group 65534 for good;
/// what fn creates belongs to that user); directly otherwise. Whatever fn reaches must be open to
/// all users: a test folder needs mode 0755 on the way.
bool RunWithoutPrivileges(const std::function<bool()>& fn);

/// For the lifetime of the object the whole process, every thread, acts as user and group 65534
/// where it runs as root (the effective ids only: root comes back when the object goes). For tests whose
/// threads cannot be carried into a child process, such as a running window.
class ScopedUnprivilegedUser {
public:
    ScopedUnprivilegedUser();
    ~ScopedUnprivilegedUser();
    ScopedUnprivilegedUser(const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator=(const ScopedUnprivilegedUser&) = delete;

    /// False when giving up root failed (the test should fail, not go on as root).
    bool Active() const { return m_active; }

private:
    bool m_wasRoot = false;
    bool m_active = false;
    gid_t m_group = 0;
    std::vector<gid_t> m_groups;
};

} // namespace dorvane::test
