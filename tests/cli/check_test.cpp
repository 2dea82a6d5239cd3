/*
 * Tests the CLI's check mode from end to end. Each test writes files and check files into
 * temporary folders, runs the built tool through RunCli with a chosen standard input and working
 * folder, and compares the exit status, standard output and standard error exactly. The fixture
 * holds two folders: dir for the files being checked, and scratch, which every Run hands to RunCli
 * and which tests also use for inputs kept out of dir. Exit status 0 means every listed file
 * matched, 1 that some line failed, and 2 a usage error or a check file that could not be used.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/clirun.h"
#include "core/engine/digests.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::CliResult;
using dorvane::test::ShellQuote;
using dorvane::test::SplitLines;
using dorvane::test::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Digests shared by the tests: a line with kMD5abc verifies a file holding "abc" and fails against
// one holding "abd".
const std::string kMD5abc = "900150983cd24fb0d6963f7d28e17f72";
const std::string kMD5abd = "4911e516e5aa21d327512e0c8b197616";
const std::string kMD5empty = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kSHA1empty = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const std::string kSHA256abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class CheckTest : public ::testing::Test {
protected:
    // stdinFile defaults to /dev/null, so a run that names no check file sees an empty standard
    // input; folder is passed on to RunCli as given, empty included.
    CliResult Run(const std::vector<std::string>& args, const std::string& stdinFile = "/dev/null",
                  const std::string& folder = "") {
        return dorvane::test::RunCli(args, scratch, stdinFile, folder);
    }

    // dir holds the files under test; scratch is always passed to RunCli, so files written there
    // stay apart from the tree being checked.
    TempDir dir, scratch;
};

TEST_F(CheckTest, FilesWrittenByOtherToolsAndByUsVerify) {
    // Check files written by other tools, and by this tool, lie under the check folder of the test
    // data.
    const std::string data = std::string(DORVANE_TEST_DATA) + "/check/";
    const std::string three = "files/abc.txt: OK\nfiles/empty.txt: OK\nfiles/sub dir/hello world.txt: OK\n";
    std::string rhashBSD;
    // Two files times eight algorithms gives sixteen "OK" lines; the empty file is not listed in
    // this check file.
    for (const char* name : {"files/abc.txt", "files/sub dir/hello world.txt"})
        for (int i = 0; i < 8; ++i) // eight algorithms a file, each line its own result
            rhashBSD += std::string(name) + ": OK\n";
    // Each check file paired with the exact standard output its check must give.
    const struct {
        const char* file;
        std::string out;
    } cases[] = {
        {"md5sum.md5", three},
        {"sha256sum-tag.txt", three},
        {"SHA1SUMS", three},
        {"rhash.sfv", three},
        {"rhash.rmd160", three},
        {"rhash.ed2k", "files/abc.txt: OK\nfiles/sub dir/hello world.txt: OK\n"},
        {"rhash-bsd.txt", rhashBSD},
        {"windows.md5", three},
        {"windows.sfv", three},
        {"files/dorvane.sfv", "abc.txt: OK\nempty.txt: OK\n"},
        {"files/dorvane.sum", "abc.txt: OK\nempty.txt: OK\n"},
    };
    // Run from another folder: names are found beside the check file.
    std::vector<std::string> all{"--check"};
    // The expected output of the combined run: the per-file outputs, concatenated in argument
    // order.
    std::string allOut;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Running in scratch proves that relative names are resolved beside the check file, not in
        // the current folder.
        const CliResult r = Run({"-c", data + c.file}, "/dev/null", scratch.path().string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
        // Every check file is also collected for the single run below.
        all.push_back(data + c.file);
        allOut += c.out;
    }
    // All at once: each check file's lines in turn, files named by several read once.
    const CliResult r = Run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One run over all the check files gives exactly the per-file outputs, joined in the order the
    // files were given.
    EXPECT_EQ(r.out, allOut);
}

TEST_F(CheckTest, ResultsAndSummaryFollowTheOutputOptions) {
    dir.write("a", "abc");
    dir.write("b", "abd"); // one byte changed since its line was written
    dir.write("e", "");
    const std::string sums = dir.write("SUMS.md5", kMD5abc + "  a\n" + kMD5abc + "  b\n" + kMD5empty +
                                                       "  gone\nnot a checksum line\n" + kMD5empty + " *e\n");
    // The missing file is reported by its path beside the check file, hence dir.file.
    const std::string gone = "dorvane-cli: " + dir.file("gone") + ": No such file or directory";
    const std::string badLines = "dorvane-cli: WARNING: 1 line is improperly formatted";
    const std::string unread = "dorvane-cli: WARNING: 1 listed file could not be read";
    const std::string failed = "dorvane-cli: WARNING: 1 computed checksum did NOT match";
    // The full per-line output: the junk line gets no line of its own, so four results come from
    // five lines.
    const std::string all = "a: OK\nb: FAILED\ngone: FAILED open or read\ne: OK\n";
    // Each case lists the expected standard error lines in order: per-file errors first, then the
    // summary warnings.
    const struct {
        std::vector<std::string> options;
        std::string out;
        Lines err;
    } cases[] = {
        {{}, all, {gone, badLines, unread, failed}},
        {{"--quiet"}, "b: FAILED\ngone: FAILED open or read\n", {gone, badLines, unread, failed}},
        // Only the reason a file could not be read is still told.
        {{"--status"}, "", {gone}},
        {{"--ignore-missing"}, "a: OK\nb: FAILED\ne: OK\n", {badLines, failed}},
        {{"-w"},
         all,
         {"dorvane-cli: " + sums + ": 4: improperly formatted checksum line", gone, badLines, unread,
          failed}},
        {{"--status", "--quiet"}, "b: FAILED\ngone: FAILED open or read\n", {gone, badLines, unread, failed}},
        {{"--quiet", "--warn", "--status"}, "", {gone}},
    };
    // Every case exits with 1, because b fails whatever the output options are.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args = c.options;
        // --check and the check file go first, so each case's options follow the check file's
        // path.
        args.insert(args.begin(), {"--check", sums});
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        // Standard error is compared line by line, so both the order and the count of the warnings
        // are checked.
        EXPECT_EQ(SplitLines(r.err), c.err);
    }
}

// Two junk lines around one good line: only the exit status tells the two modes apart.
TEST_F(CheckTest, ImproperlyFormattedLinesFailTheCheckOnlyWhenStrict) {
    dir.write("a", "abc");
    const std::string sums = dir.write("SUMS", "junk\n" + kMD5abc + "  a\nmore junk\n");
    // Without --strict, junk lines only warn: the status stays 0.
    const CliResult lenient = Run({"-c", sums});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_EQ(lenient.out, "a: OK\n");
    EXPECT_EQ(lenient.err, "dorvane-cli: WARNING: 2 lines are improperly formatted\n");
    // --strict changes nothing in the text, only the status, which becomes 1.
    const CliResult strict = Run({"-c", "--strict", sums});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, lenient.out);
    EXPECT_EQ(strict.err, lenient.err);
}

// A directory exists but cannot be read as a file, so --ignore-missing must not pass over it.
TEST_F(CheckTest, AnUnreadableFileIsNotAMissingOne) {
    std::filesystem::create_directory(dir.file("folder"));
    const std::string sums = dir.write("SUMS", kMD5empty + "  folder\n" + kMD5empty + "  gone\n");
    // --ignore-missing passes over the absent file only; with nothing matched, it says so.
    const CliResult r = Run({"-c", "--ignore-missing", sums});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "folder: FAILED open or read\n");
    const Lines err = SplitLines(r.err);
    // Three lines are expected: the read error for the folder, the unread warning, and the "no
    // file was verified" summary.
    ASSERT_EQ(err.size(), 3u) << r.err;
    // rfind with position 0 tests for a prefix; the rest of the line is the system's message, so
    // only parts of it are matched.
    EXPECT_EQ(err[0].rfind("dorvane-cli: ", 0), 0u);
    EXPECT_NE(err[0].find(dir.file("folder")), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("Is a directory"), std::string::npos) << err[0];
    EXPECT_EQ(err[1], "dorvane-cli: WARNING: 1 listed file could not be read");
    // "gone" was skipped and "folder" failed, so no file counts as verified.
    EXPECT_EQ(err[2], "dorvane-cli: " + sums + ": no file was verified");
}

TEST_F(CheckTest, IgnoringMissingFilesWhenNoneIsThereVerifiesNothing) {
    const std::string sums = dir.write("SUMS", kMD5empty + "  gone\n" + kMD5abc + "  also gone\n");
    const CliResult r = Run({"-c", "--ignore-missing", sums});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dorvane-cli: " + sums + ": no file was verified\n");
    // --status silences even the "no file was verified" line, yet the status stays 1.
    const CliResult quiet = Run({"-c", "--ignore-missing", "--status", sums});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// The input mixes an untagged MD5 line with tagged SHA1 and SHA256 lines.
TEST_F(CheckTest, StandardInputNamesFilesInTheCurrentFolder) {
    dir.write("a", "abc");
    dir.write("b", "");
    // The same file on two lines, for two algorithms, around another file: read once,
    // its lines still printed in their places.
    const std::string input = scratch.write("input", kMD5abc + "  a\nSHA1 (b) = " + kSHA1empty +
                                                         "\nSHA256 (a) = " + kSHA256abc + "\n");
    // Naming no check file and naming "-" must both read standard input. Running in dir resolves
    // the names against the current folder.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-c"}, {"-c", "-"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliResult r = Run(args, input, dir.path().string());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "a: OK\nb: OK\na: OK\n");
        EXPECT_EQ(r.err, "");
    }
}

// Every case below exits with 2, because at least one check file in it cannot be used.
TEST_F(CheckTest, ACheckFileThatCannotBeUsedExitsWithTwoAfterTheOthersAreChecked) {
    dir.write("a", "abc");
    const std::string good = dir.write("good.md5", kMD5abc + "  a\n");
    const std::string junk = dir.write("junk.md5", "no\nchecksums\nhere\n");
    const std::string absent = dir.file("absent.md5");
    // An empty standard input holds no checksum lines, which counts as an unusable check file.
    const std::string empty = scratch.write("empty", "");
    // In the last case, junk and absent each get their error in argument order, good still yields
    // "a: OK", and the status is still 2.
    const struct {
        std::vector<std::string> args;
        std::string stdinFile;
        std::string out;
        std::string err;
    } cases[] = {
        {{"-c", absent}, "/dev/null", "", "dorvane-cli: " + absent + ": No such file or directory\n"},
        {{"-c", junk},
         "/dev/null",
         "",
         "dorvane-cli: " + junk + ": no properly formatted checksum lines found\n"},
        {{"-c", dir.path().string()},
         "/dev/null",
         "",
         "dorvane-cli: " + dir.path().string() + ": Is a directory\n"},
        {{"-c", "--status"},
         empty,
         "",
         "dorvane-cli: standard input: no properly formatted checksum lines found\n"},
        {{"-c", junk, good, absent},
         "/dev/null",
         "a: OK\n",
         "dorvane-cli: " + junk + ": no properly formatted checksum lines found\ndorvane-cli: " + absent +
             ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Each case supplies its own standard input file.
        const CliResult r = Run(c.args, c.stdinFile);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CheckTest, OptionsThatDoNotGoTogetherAreUsageErrors) {
    const std::string sums = dir.write("SUMS", kMD5abc + "  a\n");
    const std::string onlyCheck = " only goes with --check";
    // One fixed message covers every output option that is refused together with --check.
    const std::string notWithCheck =
        "--check takes none of -o, --sfv, --sum, --tag, --tsv, --windows, --hash-type, "
        "--full-path, --upper and --progress";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-c", "--sfv", sums}, notWithCheck},
        {{"--sum", "--check", sums}, notWithCheck},
        {{"-c", "-o", scratch.file("out"), sums}, notWithCheck},
        {{"-c", "--progress", sums}, notWithCheck},
        {{"--quiet", sums}, "--quiet" + onlyCheck},
        {{"--ignore-missing", sums}, "--ignore-missing" + onlyCheck},
        {{"-w", sums}, "-w" + onlyCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Standard error must begin with the message followed directly by the usage text.
        EXPECT_EQ(r.err.rfind("dorvane-cli: " + c.message + "\nUsage: dorvane-cli", 0), 0u) << r.err;
    }
    // Rejected options stop the run before the -o file is created.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("out")));
}

// Short options go together as on any command line: -cw is -c -w, and -a takes its
// value attached or apart.
TEST_F(CheckTest, BundledShortOptions) {
    const std::string sums = dir.write("SUMS", kMD5abc + "  a\nnot a line\n");
    dir.write("a", "abc");
    const CliResult bundled = Run({"-cw", sums});
    const CliResult apart = Run({"-c", "-w", sums});
    EXPECT_EQ(bundled.status, 0);
    EXPECT_EQ(bundled.out, "a: OK\n");
    // The bundled and separate spellings must give the same warnings.
    EXPECT_EQ(bundled.err, apart.err);
    EXPECT_NE(bundled.err.find(": 2: improperly formatted checksum line"), std::string::npos) << bundled.err;
    // The -a value is attached directly to the option letter.
    const CliResult attached = Run({"-aMD5", "--sum", dir.file("a")});
    EXPECT_EQ(attached.status, 0);
    EXPECT_NE(attached.out.find(kMD5abc), std::string::npos) << attached.out;
}

// A check file longer than a batch is read and checked a batch at a time: every line is
// printed, in order, with its check file's summary after the last.
TEST_F(CheckTest, LongCheckFilesAreCheckedInBatches) {
    // The count of lines is taken as larger than one batch.
    constexpr int kLines = 70000;
    std::string lines;
    for (int i = 0; i < kLines; ++i)
        lines += (i == 68000 ? kMD5abd : kMD5abc) + "  f" + std::to_string(i % 7) + "\n";
    // Seven files, f0 to f6, all holding "abc", so every other line matches.
    for (int i = 0; i < 7; ++i)
        dir.write("f" + std::to_string(i), "abc");
    const std::string sums = dir.write("LONG.md5", lines);
    const CliResult r = Run({"-c", sums});
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> out = SplitLines(r.out);
    // Exactly one output line per check line: the summary goes only to standard error.
    ASSERT_EQ(out.size(), static_cast<size_t>(kLines));
    EXPECT_EQ(out[0], "f0: OK");
    EXPECT_EQ(out[68000], "f2: FAILED");
    // The last index is 69999, and 69999 mod 7 is 6, hence f6.
    EXPECT_EQ(out[kLines - 1], "f6: OK");
    EXPECT_EQ(r.err, "dorvane-cli: WARNING: 1 computed checksum did NOT match\n");
}

// An untagged digest may be any algorithm of its length: our own RipeMD160 sum file verifies,
// and -a narrows the guess to the algorithms given.
TEST_F(CheckTest, UntaggedDigestsOfAnyAlgorithmOfTheirLength) {
    dir.write("a.txt", "abc");
    const std::string own = dir.file("own.txt");
    // The sum file is written with a full path, so the check reports that full path.
    const CliResult made =
        Run({"-a", "RipeMD160", "--sum", "--hash-type", "RipeMD160", dir.file("a.txt"), "-o", own});
    ASSERT_EQ(made.status, 0) << made.err;
    const CliResult any = Run({"-c", own});
    EXPECT_EQ(any.status, 0) << any.err;
    EXPECT_EQ(any.out, dir.file("a.txt") + ": OK\n");
    // SHA1 digests have the same length as RipeMD160 ones, so the line is tried as SHA1 only, and
    // fails.
    const CliResult sha1Only = Run({"-c", "-a", "sha1", own});
    EXPECT_EQ(sha1Only.status, 1);
    EXPECT_EQ(sha1Only.out, dir.file("a.txt") + ": FAILED\n");
}

// --unlisted tells the files below the check file's folder that no line names, the check
// file itself left out, however a line spells the path of the files it names.
TEST_F(CheckTest, UnlistedFilesBelowTheCheckFilesFolder) {
    // a and sub/b are listed, while sub/new and extra are not; SUMS.md5 itself must not count.
    dir.write("tree/a", "abc");
    dir.write("tree/sub/b", "abc");
    dir.write("tree/sub/new", "x");
    dir.write("tree/extra", "y");
    // The second line spells sub/b through "./" and "..", so paths must be compared in normal
    // form.
    const std::string sums = dir.write("tree/SUMS.md5", kMD5abc + "  a\n" + kMD5abc + "  ./sub/../sub/b\n");
    const CliResult r = Run({"-c", "--unlisted", sums});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = SplitLines(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0], "a: OK");
    EXPECT_EQ(out[1], "./sub/../sub/b: OK");
    // The order of the unlisted files is not fixed, so they are sorted before comparing.
    std::vector<std::string> unlisted(out.begin() + 2, out.end());
    std::sort(unlisted.begin(), unlisted.end());
    EXPECT_EQ(unlisted, (std::vector<std::string>{"extra: UNLISTED", "sub/new: UNLISTED"}));
    EXPECT_EQ(r.err, "dorvane-cli: WARNING: 2 files are not listed\n");
    // Under --strict, unlisted files fail the check.
    EXPECT_EQ(Run({"-c", "--unlisted", "--strict", sums}).status, 1);
    EXPECT_EQ(Run({"--unlisted", sums}).status, 2); // it goes with --check only
}

// Our own sum file of each algorithm verifies, and so does our tagged file of all of them; the
// tools of those algorithms check our files too (b3sum reads no tags: it checks the sum file).
TEST_F(CheckTest, OurOwnFilesOfEveryAlgorithmVerify) {
    const std::string a = dir.write("a.txt", "abc");
    // One round per hash type from htFirst to htLast: write that type's sum file, then check it.
    for (int type = htFirst; type <= htLast; ++type) {
        const std::string name = HashTypeToName(type);
        SCOPED_TRACE(name);
        // The same own.sum is overwritten in every round.
        const std::string own = dir.file("own.sum");
        ASSERT_EQ(Run({"-a", name, "--sum", "--hash-type", name, a, "-o", own}).status, 0);
        const CliResult r = Run({"-c", own});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, a + ": OK\n");
    }
    std::string all;
    for (int type = htFirst; type <= htLast; ++type)
        all += (all.empty() ? "" : ",") + HashTypeToName(type);
    const std::string tagged = dir.file("own.tag");
    ASSERT_EQ(Run({"-a", all, "--tag", a, "-o", tagged}).status, 0);
    const CliResult r = Run({"-c", tagged});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out).size(), static_cast<size_t>(htLast));

    // The peer tools, where installed, on the lines of their algorithms.
    const std::string quoted = ShellQuote(tagged);
    const struct {
        const char* tool;
        const char* lines; // an extended regular expression of the tags the tool reads
    } peers[] = {
        {"b2sum", "^BLAKE2b"},     {"xxhsum", "^XXH"},        {"sha224sum", "^SHA224 "},
        {"sha384sum", "^SHA384 "}, {"sha256sum", "^SHA256 "}, {"md5sum", "^MD5 "},
    };
    for (const auto& peer : peers) {
        SCOPED_TRACE(peer.tool);
        // A tool that command -v cannot find is skipped.
        if (std::system((std::string("command -v ") + peer.tool + " >/dev/null").c_str()) != 0)
            continue;
        // grep keeps only the tag lines this tool reads and pipes them to its strict check on
        // standard input; only its exit status is checked.
        const std::string command = "grep -E '" + std::string(peer.lines) + "' " + quoted + " | " +
                                    peer.tool + " -c --strict - >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // b3sum gets a separate untagged sum file, since it reads no tags.
    if (std::system("command -v b3sum >/dev/null") == 0) {
        const std::string sum = dir.file("b3.sum");
        ASSERT_EQ(Run({"-a", "BLAKE3", "--sum", a, "-o", sum}).status, 0);
        EXPECT_EQ(std::system(("b3sum --check " + ShellQuote(sum) + " >/dev/null 2>&1").c_str()), 0);
    }
}

} // namespace
