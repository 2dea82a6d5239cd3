#include "core/base/safefile.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "support/environment.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::ReadFileBytes;
using dorvane::test::ScopedEnvironment;
using dorvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

TEST(SafeFile, ReplacesOnlyOnCommitAndKeepsThePermissions) {
    TempDir dir;
    const std::string target = dir.write("out.txt", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        TSafeFile file(target);
        EXPECT_FALSE(file.InPlace());
        file.Write("new ");
        file.Stream() << "content";
        EXPECT_EQ(ReadFileBytes(target), "old"); // nothing visible before the commit
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);

    // Given up before the commit: the old file stays and the temporary file goes.
    {
        TSafeFile file(target);
        file.Write("abandoned");
    }
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(SafeFile, WritesInPlaceOnlyWhereNoFileCanBeCreatedBeside) {
    TempDir dir;
    // A name so long that the temporary name beside it does not fit.
    const std::string longName = dir.write(std::string(250, 'n'), "old");
    EXPECT_EQ(ErrorOf([&] { TSafeFile file(longName, TInPlaceFallback::Refuse); }), ENAMETOOLONG);
    EXPECT_EQ(ReadFileBytes(longName), "old");
    {
        TSafeFile file(longName, TInPlaceFallback::WriteInPlace);
        EXPECT_TRUE(file.InPlace());
        file.Write("new");
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(longName), "new");
    // A new file of such a name cannot be made either way.
    EXPECT_EQ(
        ErrorOf([&] { TSafeFile file(dir.file(std::string(250, 'm')), TInPlaceFallback::WriteInPlace); }),
        ENAMETOOLONG);

    // A device is written as it is and stays a device.
    {
        TSafeFile file("/dev/null");
        EXPECT_TRUE(file.InPlace());
        file.Write("discarded");
        file.Commit();
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A pipe nobody reads is refused at once instead of waiting for a reader.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { TSafeFile file(fifo); }), ENXIO);
}

// Where no file can be made beside the target, the content is held in the runtime folder, an
// unnamed file there, and the target is rewritten from it by the commit only: it stays the same
// file, with its permissions, and keeps the old content until then.
TEST(SafeFile, WhereNoFileFitsBesideTheContentIsHeldElsewhereUntilTheCommit) {
    TempDir dir, runtime;
    const ScopedEnvironment env("XDG_RUNTIME_DIR", runtime.path().string());
    const std::string target = dir.write(std::string(250, 'n'), std::string(5000, 'o'));
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    for (const std::string& content : {std::string("shorter"), std::string(200000, 'x')}) {
        SCOPED_TRACE(content.size());
        const std::string old = ReadFileBytes(target);
        {
            TSafeFile file(target, TInPlaceFallback::WriteInPlace);
            EXPECT_TRUE(file.Staged());
            file.Write(content);
            EXPECT_EQ(ReadFileBytes(target), old);
            EXPECT_EQ(EntriesIn(runtime.path()), 0u);
            file.Commit();
        }
        EXPECT_EQ(ReadFileBytes(target), content);
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0604u);
    }
    // Given up before the commit: nothing changes, nothing is left.
    {
        TSafeFile file(target, TInPlaceFallback::WriteInPlace);
        file.Write("abandoned");
    }
    EXPECT_EQ(ReadFileBytes(target), std::string(200000, 'x'));
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    EXPECT_EQ(EntriesIn(runtime.path()), 0u);
}

// Runs body in a child process with a file system of its own mounted on folder (its size given),
// seen by that process only; false when none can be mounted here. Checks that fail in the child
// print their message there and fail the run.
bool WithSmallFileSystem(const std::string& folder, const std::string& size,
                         const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            ::_exit(77);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return true;
}

// A disk too full for the new content: the commit says so before it touches the old file.
TEST(SafeFile, AFullDiskLeavesTheOldFileWholeWhenItIsRewrittenInPlace) {
    TempDir dir, runtime;
    const ScopedEnvironment env("XDG_RUNTIME_DIR", runtime.path().string());
    const std::string old = "; the sums of yesterday\r\n" + std::string(3000, 'y');
    const bool mounted = WithSmallFileSystem(dir.path().string(), "64k", [&] {
        const std::string target = dir.write(std::string(250, 'n'), old);
        // Filled up to a few blocks.
        {
            std::ofstream filler(dir.file("filler"), std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                filler.flush();
        }
        fs::resize_file(dir.file("filler"), fs::file_size(dir.file("filler")) - 8192);
        try {
            TSafeFile file(target, TInPlaceFallback::WriteInPlace);
            EXPECT_TRUE(file.Staged());
            file.Write(std::string(40000, 'n'));
            file.Commit();
            ADD_FAILURE() << "the commit did not fail";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), ENOSPC);
            EXPECT_EQ(std::string(e.what()), target + ": " + std::strerror(ENOSPC));
        }
        EXPECT_EQ(ReadFileBytes(target), old);
        EXPECT_EQ(EntriesIn(dir.path()), 2u);
    });
    if (!mounted)
        GTEST_SKIP() << "no file system can be mounted here";
    EXPECT_EQ(EntriesIn(runtime.path()), 0u);
}

// A file too large for the runtime folder (a file size limit here): the old file stays as it was.
TEST(SafeFile, AFailedWriteOfTheHeldContentLeavesTheOldFileWhole) {
    TempDir dir, runtime;
    const ScopedEnvironment env("XDG_RUNTIME_DIR", runtime.path().string());
    const std::string target = dir.write(std::string(250, 'n'), "old");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { 16384, 16384 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int error = 0;
        try {
            TSafeFile file(target, TInPlaceFallback::WriteInPlace);
            file.Write(std::string(100000, 'n'));
            file.Commit();
        } catch (const std::system_error& e) {
            error = e.code().value();
        }
        ::_exit(error == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(EntriesIn(runtime.path()), 0u);
}

// NAME.tmp-PID-N files that a process which no longer runs left beside the target (it was killed
// by SIGKILL, or the power went) go at the next save of that file; nothing else does.
TEST(SafeFile, TemporaryFilesOfProcessesThatEndedGoAtTheNextSave) {
    TempDir dir;
    const std::string target = dir.write("out.txt", "old");
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string stale = dir.write("out.txt.tmp-" + dead + "-12", "");
    const std::vector<std::string> kept = {
        dir.write("out.txt.tmp-" + std::to_string(::getpid()) + "-13", ""), // this process's own
        dir.write("out.txt.tmp-1-14", ""),                                  // a process still running
        dir.write("other.txt.tmp-" + dead + "-15", ""),                     // another file's
        dir.write("out.txt.tmp-" + dead + "-", ""),                         // not of that form
        dir.write("out.txt.tmp-" + dead + "-1x", ""),
        dir.write("out.txt.tmp--16", ""),
    };
    TSafeFile file(target);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& k : kept)
        EXPECT_TRUE(fs::exists(k)) << k;
}

TEST(SafeFile, ErrorsNameTheTargetAndTheReason) {
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    const struct {
        std::string target;
        int error;
    } cases[] = {
        {dir.file("missing/out.txt"), ENOENT},
        {dir.file("folder"), EISDIR},
        {"/dev/full", ENOSPC}, // every write fails: reported by the commit that flushes it
    };
    for (const auto& c : cases) {
        try {
            TSafeFile file(c.target);
            file.Stream() << "text";
            file.Commit();
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << c.target;
            EXPECT_EQ(std::string(e.what()), c.target + ": " + std::strerror(c.error));
        }
    }
}

} // namespace
