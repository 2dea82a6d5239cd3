#include "core/base/signalcleanup.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dorvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Everything the handler touches is a lock-free atomic: it may run on any
// thread at any moment, also while a name is being registered.
constexpr size_t kSlots = 64;
std::array<std::atomic<char*>, kSlots> g_names{};
// Set once a handler has begun removing files: names taken out of the slots
// from then on are never freed, since the handler may still be reading them.
std::atomic<bool> g_removing{false};
std::atomic<int> g_holds{0};
std::atomic<int> g_putOff{0};
std::atomic<int> g_notifyFd{-1};
std::atomic<bool> g_notified{false};

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    return set;
}

[[noreturn]] void endBy(int sig) {
    g_removing.store(true);
    for (std::atomic<char*>& slot : g_names)
        if (const char* name = slot.load())
            ::unlink(name);
    // The default action, so that whoever started the program sees the signal.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    const sigset_t set = handledSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig); // not reached
}

void act(int sig) {
    const int fd = g_notifyFd.load();
    if (fd >= 0 && !g_notified.exchange(true)) {
        const char byte = static_cast<char>(sig);
        if (::write(fd, &byte, 1) == 1)
            return;
    }
    endBy(sig);
}

void onSignal(int sig) {
    const int savedErrno = errno;
    if (g_holds.load() > 0) {
        g_putOff.store(sig);
        // The hold may have ended between the two looks: then it is acted on here,
        // unless the thread that ended the hold took it already.
        if (g_holds.load() > 0 || g_putOff.exchange(0) == 0) {
            errno = savedErrno;
            return;
        }
    }
    act(sig);
    errno = savedErrno;
}

} // namespace

int RegisterTemporaryFile(const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (!copy)
        return -1;
    for (size_t i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (g_names[i].compare_exchange_strong(expected, copy))
            return static_cast<int>(i);
    }
    std::free(copy);
    return -1;
}

void UnregisterTemporaryFile(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= kSlots)
        return;
    char* name = g_names[static_cast<size_t>(slot)].exchange(nullptr);
    if (!g_removing.load())
        std::free(name);
}

void InstallSignalCleanup(int notifyFd) {
    g_notifyFd.store(notifyFd);
    g_notified.store(false);
    for (int sig : kSignals) {
        struct sigaction previous {};
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue; // started under nohup, say: the user wants it ignored
        struct sigaction action {};
        action.sa_handler = onSignal;
        // The other two wait while one is handled.
        action.sa_mask = handledSignals();
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
}

THoldSignals::THoldSignals() {
    const sigset_t set = handledSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
    g_holds.fetch_add(1);
}

THoldSignals::~THoldSignals() {
    const bool last = g_holds.fetch_sub(1) == 1;
    // A signal sent to this thread, or to the process while it had no other
    // thread, was blocked and comes now; one that another thread put off is
    // raised again here.
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    if (last)
        if (const int sig = g_putOff.exchange(0))
            ::raise(sig);
}

} // namespace dorvane
