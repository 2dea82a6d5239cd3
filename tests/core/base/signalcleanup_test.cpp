#include "core/base/signalcleanup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::ReadFileBytes;
using dorvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs body in a child process (the handler ends processes) and returns its wait status; a body
// that returns ends the child with exit status 0.
int RunChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return status;
}

bool EndedBy(int status, int sig) {
    return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

void Touch(const std::string& path) {
    ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
}

TEST(SignalCleanup, EachSignalRemovesTheRegisteredFilesAndEndsTheProgramByItself) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        const std::string registered = dir.file("a.tmp-1-1"), done = dir.file("b.tmp-1-2"),
                          other = dir.file("c");
        const int status = RunChild([&] {
            InstallSignalCleanup();
            for (const std::string& f : {registered, done, other})
                Touch(f);
            RegisterTemporaryFile(registered);
            UnregisterTemporaryFile(RegisterTemporaryFile(done));
            ::raise(sig);
        });
        EXPECT_TRUE(EndedBy(status, sig)) << status;
        EXPECT_FALSE(fs::exists(registered));
        EXPECT_TRUE(fs::exists(done));
        EXPECT_TRUE(fs::exists(other));
    }
}

TEST(SignalCleanup, HeldSignalsWaitUntilTheHoldEnds) {
    TempDir dir;
    const std::string registered = dir.file("out.tmp"), marker = dir.file("finished");
    // Sent to the holding thread, and to the process while another thread takes it.
    for (bool toProcess : {false, true}) {
        SCOPED_TRACE(toProcess ? "to the process" : "to the thread");
        const int status = RunChild([&] {
            InstallSignalCleanup();
            Touch(registered);
            RegisterTemporaryFile(registered);
            // A thread that does not hold the signals back: the kernel may hand it a signal sent
            // to the process.
            std::thread idle([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
            {
                const THoldSignals hold;
                if (toProcess)
                    ::kill(::getpid(), SIGTERM);
                else
                    ::raise(SIGTERM);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                Touch(marker);
            }
            // Not reached: the signal ends the program when the hold ends.
            idle.join();
            ::remove(marker.c_str());
        });
        EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
        EXPECT_TRUE(fs::exists(marker));
        EXPECT_FALSE(fs::exists(registered));
        fs::remove(marker);
    }
}

TEST(SignalCleanup, WithANotifyDescriptorTheFirstSignalIsOnlyToldAndASecondEndsTheProgram) {
    TempDir dir;
    const std::string registered = dir.file("out.tmp"), told = dir.file("told");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const int status = RunChild([&] {
        InstallSignalCleanup(fds[1]);
        Touch(registered);
        RegisterTemporaryFile(registered);
        ::raise(SIGHUP);
        // Still running: the program would close in order now.
        char byte = 0;
        if (::read(fds[0], &byte, 1) == 1 && byte == SIGHUP)
            Touch(told);
        ::raise(SIGTERM);
    });
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
    EXPECT_TRUE(fs::exists(told));
    EXPECT_FALSE(fs::exists(registered));
}

TEST(SignalCleanup, ASignalTheProgramWasStartedToIgnoreStaysIgnored) {
    const int status = RunChild([] {
        std::signal(SIGHUP, SIG_IGN); // as nohup starts it
        InstallSignalCleanup();
        ::raise(SIGHUP);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
