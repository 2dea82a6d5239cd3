#include "core/base/safefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::ReadFileBytes;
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
