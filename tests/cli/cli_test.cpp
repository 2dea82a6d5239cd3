#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/clirun.h"
#include "core/base/functions.h"
#include "support/tempdir.h"

using dorvane::test::ReadFileBytes;
using dorvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Published digests of the three bytes "abc".
const std::pair<const char*, const char*> kAbc[] = {
    {"CRC32", "352441c2"},
    {"MD2", "da853b0d3f88d99b30283a69e6ded6bb"},
    {"MD4", "a448017aaf21d8525fc10ae87aa6729d"},
    {"MD5", "900150983cd24fb0d6963f7d28e17f72"},
    {"SHA1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA512", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"RipeMD128", "c14a12199c66e4ba84636b0f69144c77"},
    {"RipeMD160", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"ED2K", "a448017aaf21d8525fc10ae87aa6729d"}, // one block: the MD4 of the data
};

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

using Result = dorvane::test::CliResult;
using dorvane::test::ShellQuote;

class CliTest : public ::testing::Test {
protected:
    // Runs the tool through the shell, in folder when given, after shellPrefix (shell
    // commands ending in ";") when given.
    Result Run(const std::vector<std::string>& args, const std::string& shellPrefix = "",
               const std::string& folder = "") {
        return dorvane::test::RunCli(args, scratch, "/dev/null", folder, shellPrefix);
    }

    static std::vector<std::string> Lines(const std::string& text, const std::string& end) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
            lines.push_back(text.substr(start, at - start));
        EXPECT_EQ(start, text.size()) << "the last line is not closed";
        return lines;
    }

    TempDir dir, scratch;
};

TEST_F(CliTest, DefaultOutputIsTheExportBlockOfEachFile) {
    const std::string abc = dir.write("abc.txt", "abc");
    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper" : "lower");
        const Result r = upper ? Run({"--upper", abc}) : Run({abc});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Lines(r.out, "\n");
        ASSERT_EQ(lines.size(), 15u) << r.out;
        EXPECT_EQ(lines[0], abc);
        EXPECT_EQ(lines[1], "File size: 3 B (3 bytes)");
        EXPECT_EQ(lines[2].rfind("Attributes: ", 0), 0u);
        EXPECT_EQ(lines[3].rfind("Created: ", 0), 0u);
        EXPECT_EQ(lines[4].rfind("Modified: 2", 0), 0u);
        for (size_t i = 0; i < std::size(kAbc); ++i) {
            const std::string digest = upper ? Upper(kAbc[i].second) : kAbc[i].second;
            EXPECT_EQ(lines[5 + i], std::string(kAbc[i].first) + ": " + digest);
        }
    }
}

TEST_F(CliTest, AlgorithmsAreChosenByNameInAnyCaseAndBlocksAreSeparated) {
    const std::string a = dir.write("a", "abc"), b = dir.write("b", "abc");
    const Result r = Run({"-a", "sha1,Md5", a, "--algorithms=CRC32,md5", b});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out, "\n");
    ASSERT_EQ(lines.size(), 15u) << r.out;
    // The last selection applies to the whole run; digests come in type order.
    EXPECT_EQ(lines[5], "CRC32: 352441c2");
    EXPECT_EQ(lines[6], "MD5: 900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], b);
    EXPECT_EQ(lines[13], lines[5]);
}

// The newer algorithms by the names people type; digests as b3sum, xxhsum,
// openssl dgst -sha3-256 and rhash --crc32c print them for "abc".
TEST_F(CliTest, NewerAlgorithmsByTheirUsualNames) {
    const std::string a = dir.write("a", "abc");
    const std::string blake3 = "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85";
    Result r = Run({"-a", "blake3", a});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out, "\n");
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[5], "BLAKE3: " + blake3);

    r = Run({"-a", "crc32c,B3,xxh128,Sha3-256", a});
    ASSERT_EQ(r.status, 0) << r.err;
    lines = Lines(r.out, "\n");
    ASSERT_EQ(lines.size(), 9u) << r.out;
    EXPECT_EQ(lines[5], "SHA3-256: 3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
    EXPECT_EQ(lines[6], "BLAKE3: " + blake3);
    EXPECT_EQ(lines[7], "XXH128: 06b05ab6733a618578af5f94892f3950");
    EXPECT_EQ(lines[8], "CRC32C: 364b3fb7");

    r = Run({"--tsv", "-a", "xxh3,b2", a});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "#\tFile\tSize\tBLAKE2b-512\tXXH3\r\n1\t" + a +
            "\t3\tba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de"
            "4533cc9518d38aa8dbf1925ab92386edd4009923\t78af5f94892f3950\r\n");
}

TEST_F(CliTest, OneThreadAndTwoThreadsGiveTheSameDigests) {
    // Large enough for each piece to be split over two threads.
    std::string data(700000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + i / 7);
    const std::string file = dir.write("big.bin", data);
    const Result one = Run({"--threads", "1", "-a", "CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K", file});
    const Result two = Run({"--threads=2", "-a", "CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K", file});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(Lines(one.out, "\n").size(), 13u) << one.out;
    EXPECT_EQ(one.out, two.out);
}

// --progress: a line on standard error each time a file's percent (its slowest algorithm's)
// changes, from 0 to 100 in order; the output is what it is without it, files in the given order.
TEST_F(CliTest, ProgressLinesOnStandardErrorLeaveTheOutputAsItIs) {
    std::string data(2 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + i / 7);
    const std::string big = dir.write("big.bin", data);
    const std::string small = dir.write("small.txt", "abc");
    const Result plain = Run({"-a", "CRC32,MD2,SHA256", big, small});
    const Result told = Run({"--progress", "-a", "CRC32,MD2,SHA256", big, small});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.out, plain.out);
    EXPECT_EQ(plain.err, "");
    std::vector<int> bigPercents;
    for (const std::string& line : Lines(told.err, "\n")) {
        if (line.empty())
            continue;
        const size_t space = line.find("% ");
        ASSERT_NE(space, std::string::npos) << line;
        const std::string name = line.substr(space + 2);
        ASSERT_TRUE(name == big || name == small) << line;
        if (name == big)
            bigPercents.push_back(std::stoi(line.substr(0, space)));
        else
            EXPECT_FALSE(bigPercents.empty() || bigPercents.back() != 100)
                << "the small file came before the big one ended";
    }
    ASSERT_GE(bigPercents.size(), 3u) << told.err;
    EXPECT_EQ(bigPercents.front(), 0);
    EXPECT_EQ(bigPercents.back(), 100);
    EXPECT_TRUE(std::is_sorted(bigPercents.begin(), bigPercents.end()));
    EXPECT_EQ(std::adjacent_find(bigPercents.begin(), bigPercents.end()), bigPercents.end()); // each once
}

TEST_F(CliTest, VerificationFilesAndTableAreByteExact) {
    // Files are named by their paths as given, so run where the relative ones start.
    const std::string a = dir.write("abc.txt", "abc");
    dir.write("sub/abc", "abc");
    const std::string header = "; Generated by Dorvane (" + dorvane::WebSiteHost() + ") on ";
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";
    const std::string output = dir.file("out.sfv");
    struct Case {
        std::vector<std::string> args;
        bool headerLine;
        std::string body;
    } cases[] = {
        {{"--sfv", "abc.txt"}, true, "abc.txt 352441c2\r\n"}, // Auto takes the lowest type held
        {{"--sfv", "-a", "sha1,md5", "./sub/abc"}, true, "./sub/abc " + md5 + "\r\n"},
        {{"--sum", "-a", "md5", "sub"}, true, md5 + "  sub/abc\r\n"},
        {{"--sum", "-a", "md5", a}, true, md5 + "  " + a + "\r\n"},
        {{"--sum", "--hash-type", "md5", "--upper", "--full-path", "./sub/../abc.txt"},
         true,
         Upper(md5) + "  " + a + "\r\n"},
        {{"--sum", "--hash-type", "AUTO", "-a", "ED2K", "abc.txt"},
         true,
         "a448017aaf21d8525fc10ae87aa6729d  abc.txt\r\n"},
        {{"--tsv", "-a", "md5,crc32", a},
         false,
         "#\tFile\tSize\tCRC32\tMD5\r\n1\t" + a + "\t3\t352441c2\t" + md5 + "\r\n"},
    };
    // --windows writes the bytes the window's Save Log writes: its header line, then CR LF; without
    // it, SFV and sum files are what checksum tools write: no header, LF.
    for (const Case& c : cases) {
        for (bool windows : {false, true}) {
            if (windows && !c.headerLine)
                continue;
            for (bool toFile : {false, true}) {
                std::vector<std::string> args = c.args;
                if (toFile)
                    args.insert(args.begin(), {"-o", output});
                if (windows)
                    args.insert(args.begin(), "--windows");
                SCOPED_TRACE(testing::PrintToString(args));
                const Result r = Run(args, "", dir.path());
                ASSERT_EQ(r.status, 0) << r.err;
                const std::string text = toFile ? ReadFileBytes(output) : r.out;
                if (toFile) {
                    EXPECT_EQ(r.out, "");
                }
                std::string body = text;
                std::string expected = c.body;
                if (windows) {
                    ASSERT_EQ(text.rfind(header, 0), 0u) << text;
                    const size_t end = text.find("\r\n");
                    ASSERT_NE(end, std::string::npos);
                    EXPECT_GT(end, header.size()); // a date follows
                    body = text.substr(end + 2);
                } else if (c.headerLine) {
                    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;)
                        expected.replace(at, 2, "\n");
                }
                EXPECT_EQ(body, expected);
            }
        }
    }
}

// --tag writes a tagged line per algorithm with the tags other tools write; each reads back.
TEST_F(CliTest, TaggedLinesForEveryAlgorithm) {
    dir.write("abc.txt", "abc");
    const Result r = Run({"--tag", "-a", "md5,sha1,ripemd160", "abc.txt"}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MD5 (abc.txt) = 900150983cd24fb0d6963f7d28e17f72\n"
                     "SHA1 (abc.txt) = a9993e364706816aba3e25717850c26c9cd0d89d\n"
                     "RMD160 (abc.txt) = 8eb208f7e05d987a9b044a8e98c6b087f15a0bfc\n");
    const std::string tagged = dir.write("tagged", r.out);
    const Result check = Run({"-c", tagged}, "", dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "abc.txt: OK\nabc.txt: OK\nabc.txt: OK\n");
    EXPECT_EQ(Run({"--tag", "--windows", "abc.txt"}, "", dir.path()).status, 2);
}

TEST_F(CliTest, MissingAndFailingPathsAreReportedWhileTheOthersAreHashed) {
    const std::string missing = dir.file("missing.bin");
    const std::string a = dir.write("a", "abc");
    const std::string folder = dir.file("folder");
    fs::create_directory(folder);
    fs::create_symlink(dir.file("gone"), dir.file("folder/dangling"));
    const Result r = Run({"-a", "crc32", "--sfv", missing, folder, a});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "File not found: " + missing +
                         ": No such file or directory\n[EFOpenError] Unable to open file \"" + folder +
                         "/dangling\": No such file or directory\n");
    // A file that could not be hashed gets no line: it could never be checked.
    EXPECT_EQ(Lines(r.out, "\n"), (std::vector<std::string>{a + " 352441c2"}));

    // The messages follow the order of the paths, although the folder is taken
    // long before the worker comes to its file.
    const Result reversed = Run({"-a", "crc32", "--sfv", folder, missing});
    EXPECT_EQ(reversed.status, 1);
    EXPECT_EQ(reversed.err, "[EFOpenError] Unable to open file \"" + folder +
                                "/dangling\": No such file or directory\nFile not found: " + missing +
                                ": No such file or directory\n");
}

// "-" is standard input, named "-" as sha256sum names it, in its place among the paths.
TEST_F(CliTest, StandardInputIsHashedUnderTheNameMinus) {
    dir.write("a", "abc");
    const std::string input = scratch.write("input", "The quick brown fox jumps over the lazy dog");
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72", fox = "9e107d9d372bb6826bd81d3542a419d6";
    const std::string empty = "d41d8cd98f00b204e9800998ecf8427e";
    const struct {
        std::vector<std::string> args;
        std::string body;
    } cases[] = {
        {{"--sum", "a", "-", "a"}, abc + "  a\n" + fox + "  -\n" + abc + "  a\n"},
        {{"--sfv", "-"}, "- " + fox + "\n"},
        {{"--sum", "--full-path", "-"}, fox + "  -\n"},         // no folder to put before it
        {{"--sum", "-", "-"}, fox + "  -\n" + empty + "  -\n"}, // read to its end the first time
        {{"--sum", "--", "-"}, fox + "  -\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-a", "md5"});
        const Result r = dorvane::test::RunCli(args, scratch, input, dir.path().string());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.body);
    }

    // A pipe, in the block of a file.
    const Result piped =
        dorvane::test::RunCli({"-a", "md5", "-"}, scratch, "/dev/stdin", "", "printf abc | ");
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::vector<std::string> lines = Lines(piped.out, "\n");
    ASSERT_EQ(lines.size(), 6u) << piped.out;
    EXPECT_EQ(lines[0], "-");
    EXPECT_EQ(lines[5], "MD5: " + abc);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const std::string a = dir.write("a", "abc");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-a", "MD5,Whirlpool", a}, "unknown algorithm: Whirlpool"},
        {{"-a", ",", a}, "no algorithm given"},
        {{"--sfv", "--hash-type", "SHA3", a}, "unknown hash type: SHA3"},
        {{"--sfv", "-a", "crc32", "--hash-type", "md5", a}, "hash type MD5 is not among the algorithms"},
        {{"--sfv", "--tsv", a}, "choose only one of --sfv, --sum, --tag and --tsv"},
        {{"--frobnicate", a}, "unknown option: --frobnicate"},
        {{"--threads", "3", a}, "--threads takes 1 or 2, not 3"},
        {{"-o"}, "option -o needs a value"},
        {{}, "no path given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("dorvane-cli: " + c.message + "\nUsage: dorvane-cli", 0), 0u) << r.err;
    }
}

TEST_F(CliTest, HelpAndVersion) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: dorvane-cli [options] PATH...\n", 0), 0u);
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "dorvane-cli " + dorvane::GetAppVersionString() + "\n");
    EXPECT_EQ(dorvane::GetAppVersionString(), "3.4");
}

TEST_F(CliTest, FoldersGiveTheirOwnFilesFirstThenSubfoldersDepthFirst) {
    const std::string top = dir.file("top");
    const std::vector<std::string> own = {dir.write("top/one", "1"), dir.write("top/.hidden", "2")};
    const std::string deep1 = dir.write("top/sub/x", "3"), deep2 = dir.write("top/sub/inner/y", "4");
    fs::create_directory_symlink(top, dir.file("top/sub/inner/loop"));

    const Result r = Run({"-a", "crc32", "--sum", "--full-path", top});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const std::string& line : Lines(r.out, "\n"))
        names.push_back(line.substr(line.find("  ") + 2));
    ASSERT_EQ(names.size(), 4u) << r.out;
    std::vector<std::string> head(names.begin(), names.begin() + 2);
    std::sort(head.begin(), head.end());
    std::vector<std::string> sortedOwn = own;
    std::sort(sortedOwn.begin(), sortedOwn.end());
    EXPECT_EQ(head, sortedOwn);
    EXPECT_EQ(names[2], deep1);
    EXPECT_EQ(names[3], deep2);
}

// Digest of the first line of md5sum's output for one file.
std::string Md5sumOf(const std::string& path) {
    std::string line;
    if (FILE* pipe = ::popen(("md5sum " + ShellQuote(path)).c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            line += buffer;
        ::pclose(pipe);
    }
    return line.substr(0, line.find(' '));
}

TEST_F(CliTest, FilesThatReportNoSizeAreReadToTheirEnd) {
    for (const std::string proc : {"/proc/version", "/proc/self/status"}) {
        SCOPED_TRACE(proc);
        ASSERT_EQ(fs::file_size(proc), 0u);
        const Result r = Run({"-a", "MD5", "--sum", "--full-path", proc});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = Lines(r.out, "\n");
        ASSERT_EQ(lines.size(), 1u) << r.out;
        if (proc == "/proc/version") { // the other one differs from process to process
            EXPECT_EQ(lines[0], Md5sumOf(proc) + "  " + proc);
        }
        EXPECT_NE(lines[0].substr(0, 32), "d41d8cd98f00b204e9800998ecf8427e"); // not the digest of nothing
    }
}

TEST_F(CliTest, AFailedOutputFileLeavesTheOldOneWhole) {
    // About 30 KiB of sum lines.
    const std::string tree = dir.file("tree");
    for (int i = 0; i < 300; ++i)
        dir.write("tree/a file with a name long enough to fill lines " + std::to_string(i),
                  std::to_string(i));
    const std::string outDir = dir.file("out");
    fs::create_directory(outDir);
    const std::string output = outDir + "/sums.md5";
    const std::string old = "; the sums of yesterday\r\n";

    // The file size limit makes writes past 8 KiB fail, as a full disk would; the shell ignores the
    // signal that would otherwise end the tool, so the write itself reports the failure.
    dir.write("out/sums.md5", old);
    Result r = Run({"-a", "MD5", "--sum", "--full-path", "-o", output, tree}, "trap '' XFSZ; ulimit -f 16;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write " + output + ": File too large\n");
    EXPECT_EQ(ReadFileBytes(output), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 1);

    // A real full disk: a small file system of its own, where one can be mounted.
    const std::string script =
        "mount -t tmpfs -o size=8k tmpfs " + ShellQuote(outDir) + " || exit 77; printf %s " +
        ShellQuote(old) + " >" + ShellQuote(output) + "; " + ShellQuote(DORVANE_CLI_PATH) +
        " -a MD5 --sum --full-path -o " + ShellQuote(output) + " " + ShellQuote(tree) + " 2>" +
        ShellQuote(scratch.file("err")) + "; echo $? >" + ShellQuote(scratch.file("status")) + "; ls -A " +
        ShellQuote(outDir) + " >" + ShellQuote(scratch.file("listing")) + "; cat " + ShellQuote(output) +
        " >" + ShellQuote(scratch.file("kept"));
    int raw = std::system(("unshare -m sh -c " + ShellQuote(script) + " 2>/dev/null").c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        raw = std::system(("unshare -Urm sh -c " + ShellQuote(script) + " 2>/dev/null").c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(ReadFileBytes(scratch.file("status")), "1\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("err")), "Cannot write " + output + ": No space left on device\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("listing")), "sums.md5\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("kept")), old);
}

// Starts the tool reading standard input from a pipe the test holds open, so that it is in the
// middle of writing its output until the test ends it; environment holds "NAME=VALUE" entries to add.
pid_t StartReadingAPipe(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                        int& pipeWriter) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        for (const std::string& e : environment)
            ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(DORVANE_CLI_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(DORVANE_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    pipeWriter = fds[1];
    return child;
}

// Waits up to ten seconds for found() to answer true.
bool WaitUntil(const std::function<bool()>& found) {
    for (int i = 0; i < 1000; ++i) {
        if (found())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool HasEntryContaining(const std::string& folder, const std::string& part) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find(part) != std::string::npos)
            return true;
    return false;
}

// Whether the process has a file open whose path begins with folder.
bool HasFileOpenIn(pid_t pid, const std::string& folder) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.rfind(folder + "/", 0) == 0)
            return true;
    }
    return false;
}

// SIGTERM, SIGINT or SIGHUP in the middle of writing -o: the tool ends by the signal, as the
// user asked, the old file is as it was and nothing is left behind: neither the temporary file
// beside the target nor the copy held elsewhere when the folder takes no file.
TEST_F(CliTest, ASignalWhileWritingLeavesTheOldFileAndNothingElse) {
    const std::string old = "; the sums of yesterday\r\n";
    const std::string runtime = scratch.file("runtime");
    fs::create_directory(runtime);
    const struct {
        int signal;
        std::string name;
        bool staged;
    } cases[] = {
        {SIGTERM, "sums.md5", false},
        {SIGINT, "sums.md5", false},
        {SIGHUP, "sums.md5", false},
        // No temporary name fits beside this one: the new content is held in the runtime folder.
        {SIGTERM, std::string(250, 's'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.staged ? ", staged" : ""));
        const std::string outDir = dir.file("out");
        fs::remove_all(outDir);
        const std::string output = dir.write("out/" + c.name, old);
        int writer = -1;
        const pid_t pid = StartReadingAPipe({"-a", "MD5", "--sum", "-o", output, "-"},
                                            {"XDG_RUNTIME_DIR=" + runtime}, writer);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::write(writer, "some bytes", 10), 10);
        const bool writing = WaitUntil(
            [&] { return c.staged ? HasFileOpenIn(pid, runtime) : HasEntryContaining(outDir, ".tmp-"); });
        EXPECT_TRUE(writing);
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(ReadFileBytes(output), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()), 0);
    }
}

TEST_F(CliTest, NamesWithLineBreaksOrNotInUtf8) {
    const std::string tree = dir.file("tree");
    const std::string broken = "two\nlines", slash = "back\\slash", latin1 = "caf\xE9";
    for (const std::string& name : {broken, slash, latin1})
        dir.write("tree/" + name, "abc");
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";

    // The sum file takes the escaped form that md5sum writes for the names with a line break
    // or a backslash, and md5sum accepts the whole file.
    // The output file lies in the tree it lists and is not one of its files.
    const std::string sums = tree + "/sums.md5";
    Result r = Run({"-a", "MD5", "--sum", "-o", "sums.md5", "."}, "", tree);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = Lines(ReadFileBytes(sums), "\n");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{md5 + "  ./" + latin1, "\\" + md5 + "  ./back\\\\slash",
                                               "\\" + md5 + "  ./two\\nlines"}));
    const int check =
        std::system(("cd " + ShellQuote(tree) + " && md5sum -c --quiet sums.md5 >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(check) && WEXITSTATUS(check) == 0) << "md5sum -c refused the sum file";

    // Made again over the first one, it does not list the file it replaces either.
    r = Run({"-a", "MD5", "--sum", "-o", "sums.md5", "."}, "", tree);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(ReadFileBytes(sums), "\n").size(), lines.size());
    EXPECT_EQ(ReadFileBytes(sums).find("sums.md5"), std::string::npos);

    // SFV has no escape: a name with a line break cannot be listed, which is an error.
    r = Run({"-a", "MD5", "--sfv", broken, latin1}, "", tree);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write two\u240Alines to an SFV file: its name holds a line break\n");
    EXPECT_EQ(Lines(r.out, "\n"), (std::vector<std::string>{latin1 + " " + md5}));
    // The table has none either: the break is shown as a symbol and the user is told.
    const std::string told = "Line breaks in file names were written as \u240A and \u240D (1 names)\n";
    r = Run({"-a", "MD5", "--tsv", tree + "/" + broken});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, told);
    EXPECT_EQ(Lines(r.out, "\r\n").size(), 2u) << r.out;
}

} // namespace
