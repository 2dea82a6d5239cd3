/*
 * Tests how the storage code picks the folder that holds the settings file: the program's own
 * folder, parsing of the marker words, percent-style expansion of environment variables, the XDG
 * configuration folders, and InitStorage, which reads a marker file beside the program. The
 * StorageTest fixture points the program path at a temporary bin folder and sets HOME,
 * XDG_CONFIG_HOME and XDG_CONFIG_DIRS to temporary folders, so no fixture test reads the real
 * user's configuration. SetProgramPath must come before InitStorage, because the marker is looked
 * for in the program folder, as the tests that write bin/Storage.ini show.
 */
#include "core/settings/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/environment.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::TempDir;

namespace {

// A program folder, a home and configuration folders of our own, so that no
// test ever looks at the real user's.
class StorageTest : public ::testing::Test {
protected:
    // The trailing slash matches the form GetProgramPath returns. The temporary etc-xdg folder is
    // listed before /etc/xdg, so the all-users folder resolves inside tmp.
    void SetUp() override {
        program = tmp.path().string() + "/bin/";
        std::filesystem::create_directories(program);
        SetProgramPath(program);
        env.set("HOME", tmp.file("home"));
        env.set("XDG_CONFIG_HOME", tmp.file("config"));
        env.set("XDG_CONFIG_DIRS", tmp.file("etc-xdg") + ":/etc/xdg");
    }
    // An empty path goes back to the executable's folder, so no later test keeps this fixture's
    // folder as its program path.
    void TearDown() override { SetProgramPath(""); }

    TempDir tmp;
    dorvane::test::ScopedEnvironment env;
    std::string program;
};

// The test binary, storage_test, must lie in the reported folder. A set path gains one trailing
// slash: "/opt/dorvane" gives "/opt/dorvane/".
TEST(ProgramPath, IsTheFolderOfTheRunningExecutable) {
    SetProgramPath("");
    const std::string path = GetProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(path + "storage_test"));

    SetProgramPath("/opt/dorvane");
    EXPECT_EQ(GetProgramPath(), "/opt/dorvane/");
    SetProgramPath("");
    EXPECT_EQ(GetProgramPath(), path);
}

// Only the exact marker words, in any ASCII case, select a special folder, and the empty text
// selects the program folder. Any extra or missing character gives a custom folder: a trailing
// newline, a leading space, missing '#' signs or "USERS".
TEST(StorageKind, MarkerWordsIgnoreAsciiCaseOnly) {
    const struct {
        std::string text;
        TStorageKind kind;
    } cases[] = {
        {"", skProgramFolder},        {"#USER#", skUserDocuments},      {"#user#", skUserDocuments},
        {"#uSeR#", skUserDocuments},  {"#ALL#", skAllUsersDocuments},   {"#all#", skAllUsersDocuments},
        {"#USER#\n", skCustomFolder}, {" #USER#", skCustomFolder},      {"USER", skCustomFolder},
        {"#USERS#", skCustomFolder},  {"/srv/dorvane", skCustomFolder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StorageKindFromText(c.text), c.kind) << '"' << c.text << '"';
}

// The second argument decides whether undefined names are removed. In
// "x%DORVANE_T_UNSET%DORVANE_T_A%y", the unset name takes both of its percent signs, so
// "DORVANE_T_A%y" stays literal and gives "xDORVANE_T_A%y" when removing. Names holding '=' or a
// NUL count as undefined.
TEST(ExpandEnvironment, FollowsThePercentRules) {
    dorvane::test::ScopedEnvironment env;
    env.set("DORVANE_T_A", "alpha");
    env.set("DORVANE_T_PCT", "%DORVANE_T_A%");
    env.set("DORVANE_T_EMPTY", "");
    env.set("DORVANE_T_UNSET", std::nullopt);

    const struct {
        std::string text;
        std::string kept;    // undefined names left as written
        std::string removed; // undefined names removed
    } cases[] = {
        {"", "", ""},
        {"plain", "plain", "plain"},
        {"%DORVANE_T_A%/x", "alpha/x", "alpha/x"},
        {"%DORVANE_T_A%%DORVANE_T_A%", "alphaalpha", "alphaalpha"},
        {"a%DORVANE_T_A%b%DORVANE_T_A%c", "aalphabalphac", "aalphabalphac"},
        // A value's own "%" signs are not expanded again.
        {"%DORVANE_T_PCT%", "%DORVANE_T_A%", "%DORVANE_T_A%"},
        // Undefined, empty-valued and empty names.
        {"%DORVANE_T_UNSET%/x", "%DORVANE_T_UNSET%/x", "/x"},
        {"%DORVANE_T_EMPTY%/x", "%DORVANE_T_EMPTY%/x", "/x"},
        {"%%", "%%", ""},
        {"%%/", "%%/", "/"},
        // The closing "%" of an undefined name never opens another one.
        {"x%DORVANE_T_UNSET%DORVANE_T_A%y", "x%DORVANE_T_UNSET%DORVANE_T_A%y", "xDORVANE_T_A%y"},
        {"%DORVANE_T_UNSET%%DORVANE_T_A%", "%DORVANE_T_UNSET%alpha", "alpha"},
        // Lone signs stay.
        {"100%", "100%", "100%"},
        {"%DORVANE_T_A", "%DORVANE_T_A", "%DORVANE_T_A"},
        // A name that cannot be looked up is undefined.
        {"%A=B%", "%A=B%", ""},
        {std::string("%DORVANE_T_A\0x%", 15), std::string("%DORVANE_T_A\0x%", 15), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandEnvironmentVariables(c.text, false), c.kept) << c.text;
        EXPECT_EQ(ExpandEnvironmentVariables(c.text, true), c.removed) << c.text;
    }
}

// The user folder is XDG_CONFIG_HOME when it is absolute, otherwise HOME plus "/.config/", and
// empty when neither is set. The all-users folder is the first absolute entry of XDG_CONFIG_DIRS,
// else "/etc/xdg/": "rel:/etc/b" gives "/etc/b/". A single trailing slash is kept, so "/cfg/"
// stays "/cfg/".
TEST_F(StorageTest, SpecialFoldersComeFromTheXdgVariables) {
    const struct {
        std::optional<std::string> configHome, home, configDirs;
        std::string user, allUsers;
    } cases[] = {
        {"/cfg", "/home/u", "/etc/a:/etc/b", "/cfg/", "/etc/a/"},
        {"/cfg/", "/home/u", "/etc/a/", "/cfg/", "/etc/a/"},
        {std::nullopt, "/home/u", std::nullopt, "/home/u/.config/", "/etc/xdg/"},
        {"", "/home/u/", "", "/home/u/.config/", "/etc/xdg/"},
        // Relative entries are not valid configuration folders.
        {"cfg", "/home/u", "rel:/etc/b", "/home/u/.config/", "/etc/b/"},
        {std::nullopt, std::nullopt, "::", "", "/etc/xdg/"},
        {std::nullopt, "", "rel", "", "/etc/xdg/"},
    };
    // All three variables are set afresh in each case, with nullopt unsetting one, so no case
    // inherits the previous case's environment.
    for (const auto& c : cases) {
        env.set("XDG_CONFIG_HOME", c.configHome);
        env.set("HOME", c.home);
        env.set("XDG_CONFIG_DIRS", c.configDirs);
        EXPECT_EQ(GetSpecialFolderPath(5), c.user);
        EXPECT_EQ(GetSpecialFolderPath(0x2E), c.allUsers);
    }
    // Only the two numbers above give folders here; this third one gives an empty string.
    EXPECT_EQ(GetSpecialFolderPath(0x1A), "");
}

// A special folder gets the company and product names appended. InitStorage returns true only when
// the marker file exists. A custom folder is expanded with undefined names kept as written and
// gains a trailing slash; a relative folder stays relative.
TEST_F(StorageTest, MarkerChoosesTheSettingsFolder) {
    env.set("DORVANE_T_TOOLS", tmp.file("tools"));
    env.set("DORVANE_T_UNSET", std::nullopt);
    const std::string user = tmp.file("config") + "/Ostwick/Dorvane/";
    const std::string all = tmp.file("etc-xdg") + "/Ostwick/Dorvane/";

    const struct {
        std::optional<std::string> marker; // nullopt: no Storage.ini
        TStorageKind kind;
        std::string path;
    } cases[] = {
        {std::nullopt, skProgramFolder, program},
        {"", skProgramFolder, program},
        {"#USER#", skUserDocuments, user},
        {"#user#", skUserDocuments, user},
        {"#ALL#", skAllUsersDocuments, all},
        // Read exactly as stored: a line break makes it a folder name.
        {"#USER#\n", skCustomFolder, "#USER#\n/"},
        {"%DORVANE_T_TOOLS%/Tools", skCustomFolder, tmp.file("tools") + "/Tools/"},
        {"%DORVANE_T_UNSET%/x", skCustomFolder, "%DORVANE_T_UNSET%/x/"},
        {"%%", skCustomFolder, "%%/"},
        {"/srv/dorvane/", skCustomFolder, "/srv/dorvane/"},
        {"relative", skCustomFolder, "relative/"},
    };
    // The marker is removed first, so a case without one does not read the file written by the
    // case before it.
    for (const auto& c : cases) {
        std::filesystem::remove(program + "Storage.ini");
        if (c.marker)
            tmp.write("bin/Storage.ini", *c.marker);
        EXPECT_EQ(InitStorage("Storage.ini", "Ostwick", "Dorvane"), c.marker.has_value());
        EXPECT_EQ(GetStorageKind(), c.kind) << "marker: " << c.marker.value_or("(none)");
        EXPECT_EQ(GetStoragePath(), c.path) << "marker: " << c.marker.value_or("(none)");
        EXPECT_EQ(GetSettingsFileName(), c.path + "Settings.ini");
    }
}

// With both variables unset the user folder is empty, as in the sixth case above. The path then
// falls back to the program folder while the kind stays user documents.
TEST_F(StorageTest, FailedFolderLookupFallsBackToTheProgramFolder) {
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("HOME", std::nullopt);
    tmp.write("bin/Storage.ini", "#USER#");
    EXPECT_TRUE(InitStorage("Storage.ini", "Ostwick", "Dorvane"));
    EXPECT_EQ(GetStorageKind(), skUserDocuments);
    EXPECT_EQ(GetStoragePath(), program);
}

// A directory named like the marker still counts as present, so InitStorage returns true with the
// program folder.
TEST_F(StorageTest, UnreadableMarkerCountsAsEmpty) {
    // A folder under the marker's name exists but cannot be read as a file.
    std::filesystem::create_directories(program + "Storage.ini");
    EXPECT_TRUE(InitStorage("Storage.ini", "Ostwick", "Dorvane"));
    EXPECT_EQ(GetStorageKind(), skProgramFolder);
    EXPECT_EQ(GetStoragePath(), program);
}

} // namespace
