#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/functions.h"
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

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Result {
    int status = -1;
    std::string out, err;
};

class CliTest : public ::testing::Test {
protected:
    // Runs the tool through the shell, after shellPrefix (shell commands ending in ";") when given.
    Result Run(const std::vector<std::string>& args, const std::string& shellPrefix = "") {
        std::string command = shellPrefix + Quote(DORVANE_CLI_PATH);
        for (const std::string& a : args)
            command += " " + Quote(a);
        const std::string out = scratch.file("stdout"), err = scratch.file("stderr");
        command = "{ " + command + "; } </dev/null >" + Quote(out) + " 2>" + Quote(err);
        Result r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFileBytes(out);
        r.err = ReadFileBytes(err);
        return r;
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

TEST_F(CliTest, VerificationFilesAndTableAreByteExact) {
    const std::string a = dir.write("abc.txt", "abc");
    const std::string header = "; Generated by Dorvane (" + dorvane::WebSiteHost() + ") on ";
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";
    const std::string output = dir.file("out.sfv");
    struct Case {
        std::vector<std::string> args;
        bool headerLine;
        std::string body;
    } cases[] = {
        {{"--sfv", a}, true, "abc.txt 352441c2\r\n"}, // Auto takes the lowest type held
        {{"--sfv", "-a", "sha1,md5", a}, true, "abc.txt " + md5 + "\r\n"},
        {{"--sum", "--hash-type", "md5", "--upper", "--full-path", a}, true, Upper(md5) + "  " + a + "\r\n"},
        {{"--sum", "--hash-type", "AUTO", "-a", "ED2K", a}, true, "a448017aaf21d8525fc10ae87aa6729d  abc.txt\r\n"},
        {{"--tsv", "-a", "md5,crc32", a}, false,
         "#\tFile\tSize\tCRC32\tMD5\r\n1\t" + a + "\t3\t352441c2\t" + md5 + "\r\n"},
    };
    for (const Case& c : cases) {
        for (bool toFile : {false, true}) {
            std::vector<std::string> args = c.args;
            if (toFile)
                args.insert(args.begin(), {"-o", output});
            SCOPED_TRACE(testing::PrintToString(args));
            const Result r = Run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string text = toFile ? ReadFileBytes(output) : r.out;
            if (toFile) {
                EXPECT_EQ(r.out, "");
            }
            std::string body = text;
            if (c.headerLine) {
                ASSERT_EQ(text.rfind(header, 0), 0u) << text;
                const size_t end = text.find("\r\n");
                ASSERT_NE(end, std::string::npos);
                EXPECT_GT(end, header.size()); // a date follows
                body = text.substr(end + 2);
            }
            EXPECT_EQ(body, c.body);
        }
    }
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
    // The failed file keeps its line, without a digest, as in a saved log.
    const std::vector<std::string> lines = Lines(r.out, "\r\n");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"dangling ", "a 352441c2"}));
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
        {{"--sfv", "--tsv", a}, "choose only one of --sfv, --sum and --tsv"},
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
    for (const std::string& line : Lines(r.out, "\r\n"))
        names.push_back(line.substr(line.find("  ") + 2));
    names.erase(names.begin()); // the header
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
    if (FILE* pipe = ::popen(("md5sum " + Quote(path)).c_str(), "r")) {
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
        const std::vector<std::string> lines = Lines(r.out, "\r\n");
        ASSERT_EQ(lines.size(), 2u) << r.out;
        if (proc == "/proc/version") { // the other one differs from process to process
            EXPECT_EQ(lines[1], Md5sumOf(proc) + "  " + proc);
        }
        EXPECT_NE(lines[1].substr(0, 32), "d41d8cd98f00b204e9800998ecf8427e"); // not the digest of nothing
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
        "mount -t tmpfs -o size=8k tmpfs " + Quote(outDir) + " || exit 77; printf %s " + Quote(old) + " >" +
        Quote(output) + "; " + Quote(DORVANE_CLI_PATH) + " -a MD5 --sum --full-path -o " + Quote(output) +
        " " + Quote(tree) + " 2>" + Quote(scratch.file("err")) + "; echo $? >" +
        Quote(scratch.file("status")) + "; ls -A " + Quote(outDir) + " >" + Quote(scratch.file("listing")) +
        "; cat " + Quote(output) + " >" + Quote(scratch.file("kept"));
    int raw = std::system(("unshare -m sh -c " + Quote(script) + " 2>/dev/null").c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        raw = std::system(("unshare -Urm sh -c " + Quote(script) + " 2>/dev/null").c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(ReadFileBytes(scratch.file("status")), "1\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("err")), "Cannot write " + output + ": No space left on device\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("listing")), "sums.md5\n");
    EXPECT_EQ(ReadFileBytes(scratch.file("kept")), old);
}

TEST_F(CliTest, NamesWithLineBreaksOrNotInUtf8) {
    const std::string tree = dir.file("tree");
    const std::string broken = "two\nlines", slash = "back\\slash", latin1 = "caf\xE9";
    for (const std::string& name : {broken, slash, latin1})
        dir.write("tree/" + name, "abc");
    const std::string md5 = "900150983cd24fb0d6963f7d28e17f72";

    // The sum file takes the escaped form that md5sum writes for the names with a line break
    // or a backslash, and md5sum accepts the whole file.
    const std::string sums = tree + "/sums.md5";
    Result r = Run({"-a", "MD5", "--sum", "-o", sums, tree});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = Lines(ReadFileBytes(sums), "\r\n");
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 1, lines.end()),
        (std::vector<std::string>{md5 + "  " + latin1, "\\" + md5 + "  back\\\\slash", "\\" + md5 + "  two\\nlines"}));
    const int check =
        std::system(("cd " + Quote(tree) + " && md5sum -c --quiet sums.md5 >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(check) && WEXITSTATUS(check) == 0) << "md5sum -c refused the sum file";

    // SFV and the table have no escape: the break is shown as a symbol and the user is told.
    const std::string told = "Line breaks in file names were written as \u240A and \u240D (1 names)\n";
    r = Run({"-a", "MD5", "--sfv", tree + "/" + broken, tree + "/" + latin1});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, told);
    lines = Lines(r.out, "\r\n");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"two\u240Alines " + md5, latin1 + " " + md5}));
    r = Run({"-a", "MD5", "--tsv", tree + "/" + broken});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, told);
    EXPECT_EQ(Lines(r.out, "\r\n").size(), 2u) << r.out;
}

} // namespace
