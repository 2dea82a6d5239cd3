#include "core/check/checkplan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "support/checkplan.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::SettleCheckPlan;
using dorvane::test::TempDir;

namespace {

const std::string kCheckData = DORVANE_TEST_DATA "/check/";

// Digests of the fixture files: "abc", the empty file and "hello world\n".
const std::string kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
const std::string kMd5Empty = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kSha1Abc = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kSha256Abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kSha512Abc = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
const std::string kRmd160Abc = "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc";

std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

std::vector<std::string> resultLines(const TCheckPlan& plan) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < plan.Entries().size(); ++i)
        lines.push_back(plan.ResultLine(i));
    return lines;
}

THashList hashesOf(std::initializer_list<std::pair<THashType, std::string>> values) {
    THashList list;
    for (const auto& [type, value] : values)
        list.SetValue(type, value);
    return list;
}

} // namespace

// One readable line in each form the reader knows, read from a check file of the given name.
TEST(CheckFileReader, ReadsEachFormOfLine) {
    const std::string md5 = kMd5Abc;
    const struct {
        const char* checkFile;
        std::string line;
        TCheckLineForm form;
        THashType type;
        std::string digest;
        const char* name;
    } cases[] = {
        // SFV, as we and other tools write it
        {"x.sfv", "abc.txt 352441C2", clSFV, htCRC32, "352441C2", "abc.txt"},
        {"x.sfv", "sub dir/hello world.txt \t af083b2d", clSFV, htCRC32, "af083b2d",
         "sub dir/hello world.txt"},
        {"x.sfv", "sub\\win.txt 352441C2", clSFV, htCRC32, "352441C2", "sub/win.txt"},
        {"x.sfv", "abc.txt " + md5, clSFV, htMD5, md5, "abc.txt"}, // our writer with a fixed MD5
        {"x.sfv", "12345678  9abcdef0", clSFV, htCRC32, "9abcdef0", "12345678"},
        {"log.txt", "abc.txt 352441C2", clSFV, htCRC32, "352441C2", "abc.txt"},
        {"log.txt", "12345678 9abcdef0", clSFV, htCRC32, "9abcdef0", "12345678"},
        // GNU sum files: text and binary mark, one space, escaped names
        {"x.txt", md5 + "  abc.txt", clGNU, htMD5, md5, "abc.txt"},
        {"x.txt", md5 + " *abc.txt", clGNU, htMD5, md5, "abc.txt"},
        {"x.txt", md5 + " abc.txt", clGNU, htMD5, md5, "abc.txt"},
        {"x.txt", md5 + "   lead.txt", clGNU, htMD5, md5, " lead.txt"},
        {"x.txt", md5 + " **star", clGNU, htMD5, md5, "*star"},
        {"x.txt", md5 + "  dir/a b.txt 12345678", clGNU, htMD5, md5, "dir/a b.txt 12345678"},
        {"x.txt", "12345678  9abcdef0", clGNU, htCRC32, "12345678", "9abcdef0"},
        {"x.txt", "900150983CD24FB0D6963F7D28E17F72  sub\\dir\\abc.txt", clGNU, htMD5,
         "900150983CD24FB0D6963F7D28E17F72", "sub/dir/abc.txt"},
        {"x.txt", "\\" + md5 + "  back\\\\slash\\nline\\r.txt", clGNU, htMD5, md5, "back\\slash\nline\r.txt"},
        {"x.txt", kSha1Abc + "  abc.txt", clGNU, htSHA1, kSha1Abc, "abc.txt"},
        {"x.txt", kSha256Abc + "  abc.txt", clGNU, htSHA256, kSha256Abc, "abc.txt"},
        {"x.txt", kSha512Abc + "  abc.txt", clGNU, htSHA512, kSha512Abc, "abc.txt"},
        // blanks before the digest go; those after a name belong to it, as a file's name may end in them
        {"x.txt", "\t " + md5 + "  abc.txt  ", clGNU, htMD5, md5, "abc.txt  "},
        {"x.txt", md5 + "  trail.txt \t", clGNU, htMD5, md5, "trail.txt \t"},
        // names are kept as written, never simplified: the system resolves them as any tool's
        {"x.txt", md5 + "  link/../f", clGNU, htMD5, md5, "link/../f"},
        {"x.txt", md5 + "  ./a//b", clGNU, htMD5, md5, "./a//b"},
        // the OpenSSL form and padded tags
        {"x.txt", "MD5(abc.txt)= " + md5, clBSD, htMD5, md5, "abc.txt"},
        {"x.txt", "SHA1     (abc.txt)   =   " + kSha1Abc, clBSD, htSHA1, kSha1Abc, "abc.txt"},
        // an SFV line's blanks after its digest are no part of anything
        {"x.sfv", "abc.txt 352441C2 \t", clSFV, htCRC32, "352441C2", "abc.txt"},
        // BSD tags, any case, with or without the spaces, for each algorithm
        {"x.txt", "MD5 (abc.txt) = " + md5, clBSD, htMD5, md5, "abc.txt"},
        {"x.sfv", "md5 (abc.txt) = " + md5, clBSD, htMD5, md5, "abc.txt"},
        {"x.txt", "SHA256(abc.txt)= " + kSha256Abc, clBSD, htSHA256, kSha256Abc, "abc.txt"},
        {"x.txt", "SHA2-256(abc.txt)= " + kSha256Abc, clBSD, htSHA256, kSha256Abc, "abc.txt"},
        {"x.txt", "SHA512 (abc.txt) = " + kSha512Abc, clBSD, htSHA512, kSha512Abc, "abc.txt"},
        {"x.txt", "Sha1 (abc.txt) = " + kSha1Abc, clBSD, htSHA1, kSha1Abc, "abc.txt"},
        {"x.txt", "RIPEMD160 (abc.txt) = " + kRmd160Abc, clBSD, htRIPEMD160, kRmd160Abc, "abc.txt"},
        {"x.txt", "RMD160 (abc.txt) = " + kRmd160Abc, clBSD, htRIPEMD160, kRmd160Abc, "abc.txt"},
        {"x.txt", "RipeMD160 (abc.txt) = " + kRmd160Abc, clBSD, htRIPEMD160, kRmd160Abc, "abc.txt"},
        {"x.txt", "RIPEMD128 (a) = " + md5, clBSD, htRIPEMD128, md5, "a"},
        {"x.txt", "rmd128 (a) = " + md5, clBSD, htRIPEMD128, md5, "a"},
        {"x.txt", "MD4   (a) = " + md5, clBSD, htMD4, md5, "a"},
        {"x.txt", "MD2 (a) = " + md5, clBSD, htMD2, md5, "a"},
        {"x.txt", "ED2K  (a) = " + md5, clBSD, htED2K, md5, "a"},
        {"x.txt", "CRC32 (a) = 352441c2", clBSD, htCRC32, "352441c2", "a"},
        {"x.txt", "MD5 (a (1) = b.txt) = " + md5, clBSD, htMD5, md5, "a (1) = b.txt"},
        {"x.txt", "MD5 (sub\\a.txt) = " + md5, clBSD, htMD5, md5, "sub/a.txt"},
        {"x.txt", "\\MD5 (a\\nb\\\\c) = " + md5, clBSD, htMD5, md5, "a\nb\\c"},
        // the check file's name chooses among the algorithms of one length
        {"x.md4", md5 + "  a", clGNU, htMD4, md5, "a"},
        {"x.MD2", md5 + "  a", clGNU, htMD2, md5, "a"},
        {"x.ed2k", md5 + "  a", clGNU, htED2K, md5, "a"},
        {"x.rmd128", md5 + "  a", clGNU, htRIPEMD128, md5, "a"},
        {"x.rmd160", kRmd160Abc + "  a", clGNU, htRIPEMD160, kRmd160Abc, "a"},
        {"RMD160SUMS", kRmd160Abc + "  a", clGNU, htRIPEMD160, kRmd160Abc, "a"},
        {"x.sfv", "a " + kRmd160Abc, clSFV, htSHA1, kRmd160Abc, "a"},
        {"x.sha1", kSha256Abc + "  a", clGNU, htSHA256, kSha256Abc, "a"}, // the length wins over the name
        {"x.md4", "MD5 (a) = " + md5, clBSD, htMD5, md5, "a"},            // and the tag over both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.checkFile) + ": " + c.line);
        const TCheckFile file = ParseCheckFile(c.line, c.checkFile);
        ASSERT_EQ(file.Entries.size(), 1u);
        EXPECT_TRUE(file.BadLines.empty());
        const TCheckEntry& e = file.Entries[0];
        EXPECT_EQ(e.Line, 1);
        EXPECT_EQ(e.Form, c.form);
        EXPECT_EQ(HashTypeToName(e.HashType), HashTypeToName(c.type));
        EXPECT_EQ(e.Digest, c.digest);
        EXPECT_EQ(e.Name, c.name);
        EXPECT_EQ(e.Path, c.name);
    }
}

// Line breaks, byte-order mark, blank lines and comments of other systems; only real lines count.
TEST(CheckFileReader, ToleratesWhatOtherSystemsWrite) {
    const std::string md5 = kMd5Abc;
    const struct {
        const char* what;
        std::string content;
        std::vector<int> lines; // of the entries
    } cases[] = {
        {"LF", md5 + "  a\n" + md5 + "  b\n", {1, 2}},
        {"no final line break", md5 + "  a\n" + md5 + "  b", {1, 2}},
        {"CR LF", md5 + "  a\r\n" + md5 + "  b\r\n", {1, 2}},
        {"byte-order mark", "\xEF\xBB\xBF" + md5 + "  a\r\n", {1}},
        {"byte-order mark and comment", "\xEF\xBB\xBF; made on Windows\r\n" + md5 + "  a\r\n", {2}},
        {"blank lines", "\n\n  \t\r\n" + md5 + "  a\n\n", {4}},
        {"our header",
         "; Generated by Dorvane (dorvane.example.org) on 10/23/18 14:34:56\r\na 352441C2\r\n",
         {2}},
        {"hash comments", "# md5\n" + md5 + "  a\n", {2}},
        {"upper case", "900150983CD24FB0D6963F7D28E17F72  a\n", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCheckFile file = ParseCheckFile(c.content, "x.md5");
        EXPECT_TRUE(file.BadLines.empty());
        std::vector<int> lines;
        for (const TCheckEntry& e : file.Entries) {
            lines.push_back(e.Line);
            EXPECT_EQ(e.Name.size(), 1u) << e.Name;
            EXPECT_TRUE(SameHashText(e.Digest, e.HashType == htCRC32 ? "352441C2" : md5));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// A line that cannot be read is counted with its number and the rest of the file still counts.
TEST(CheckFileReader, CountsUnreadableLinesByNumber) {
    const std::string md5 = kMd5Abc;
    const std::string good = md5 + "  good\n";
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"digest one short", "abc.txt 352441C"},
        {"digest not hex", "abc.txt 352441CG"},
        {"digest of 100 digits", std::string(100, 'a') + "  abc.txt"},
        {"digest alone", md5},
        {"name alone", "abc.txt"},
        {"empty name", md5 + "  "},
        {"SFV line without digest", "abc.txt "},
        {"tag and length disagree", "MD5 (abc.txt) = " + kSha1Abc},
        {"tag without name", "MD5 () = " + md5},
        {"tag without digest", "MD5 (abc.txt) = "},
        {"bad escape", "\\" + md5 + "  a\\tb"},
        {"escape at the end", "\\" + md5 + "  ab\\"},
        {"zero byte in name", md5 + "  a" + std::string(1, '\0') + "b"},
        {"zero byte in a tagged name", "MD5 (a" + std::string(1, '\0') + ") = " + md5},
        {"digest glued to name", md5 + "abc.txt"},
        {"over-long line", md5 + "  " + std::string(70000, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCheckFile file = ParseCheckFile(good + c.line + "\n" + good + c.line, "x.txt");
        EXPECT_EQ(file.BadLines, (std::vector<int>{2, 4}));
        ASSERT_EQ(file.Entries.size(), 2u);
        EXPECT_EQ(file.Entries[0].Line, 1);
        EXPECT_EQ(file.Entries[1].Line, 3);
    }
}

TEST(CheckFileReader, NoReadableLineIsAnErrorNamingTheCheckFile) {
    const struct {
        const char* checkFile;
        std::string content;
        const char* message;
    } cases[] = {
        {"dir/empty.md5", "", "dir/empty.md5: no properly formatted checksum lines found"},
        {"x.sfv", "; only a comment\r\n\r\n", "x.sfv: no properly formatted checksum lines found"},
        {"x.md5", "not a line\nnor this\n", "x.md5: no properly formatted checksum lines found"},
        {"-",
         std::string("\xFF\xFE"
                     "a\0b\0",
                     6),
         "standard input: no properly formatted checksum lines found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { ParseCheckFile(c.content, c.checkFile); }), c.message);
        EXPECT_THROW(ParseCheckFile(c.content, c.checkFile), ECheckFileError);
    }
    // The text is read when raised, so a translation applies.
    TMessageText* text = TMessageRegistry::instance().find("ucheckfile.snochecksumlines");
    ASSERT_NE(text, nullptr);
    text->setValue("%s: keine Prüfsummenzeilen");
    EXPECT_EQ(errorText([] { ParseCheckFile("", "a.md5"); }), "a.md5: keine Prüfsummenzeilen");
    TMessageRegistry::instance().resetAll();
}

TEST(CheckFileReader, AlgorithmFromTheCheckFileName) {
    const struct {
        const char* name;
        THashType type;
    } cases[] = {
        {"files.sfv", htCRC32},
        {"x.SFV", htCRC32},
        {"x.crc32", htCRC32},
        {"x.md2", htMD2},
        {"x.md4", htMD4},
        {"x.md5", htMD5},
        {"x.sha1", htSHA1},
        {"x.sha256", htSHA256},
        {"x.sha512", htSHA512},
        {"x.ed2k", htED2K},
        {"x.rmd128", htRIPEMD128},
        {"x.ripemd128", htRIPEMD128},
        {"x.rmd160", htRIPEMD160},
        {"x.ripemd160", htRIPEMD160},
        {"MD5SUMS", htMD5},
        {"SHA1SUMS", htSHA1},
        {"SHA256SUMS", htSHA256},
        {"SHA512SUMS", htSHA512},
        {"/srv/iso/SHA256SUMS", htSHA256},
        {"SHA256SUMS.txt", htSHA256},
        {"md5sum.txt", htMD5},
        {"x.sha256sum", htSHA256},
        {"dir.md5/list", htNone},
        {"x.txt", htNone},
        {"SUMS", htNone},
        {"CHECKSUMS", htNone},
        {"x.sum", htNone},
        // the names and extensions the tools of the newer algorithms give their files
        {"SHA384SUMS", htSHA384},
        {"x.sha224", htSHA224},
        {"B2SUMS", htBLAKE2B512},
        {"x.b2", htBLAKE2B512},
        {"x.blake2s", htBLAKE2S256},
        {"B3SUMS", htBLAKE3},
        {"x.b3", htBLAKE3},
        {"x.blake3", htBLAKE3},
        {"x.sha3-256", htSHA3_256},
        {"x.xxh3", htXXH3},
        {"x.xxh64", htXXH64},
        {"XXH128SUMS", htXXH128},
        {"x.crc32c", htCRC32C},
        {"-", htNone},
        {"", htNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashTypeToName(CheckFileHashTypeHint(c.name)), HashTypeToName(c.type)) << c.name;

    // Without a telling name a length means the type in common use.
    const struct {
        size_t digits;
        THashType hint;
        THashType type;
    } lengths[] = {
        {8, htNone, htCRC32},
        {32, htNone, htMD5},
        {40, htNone, htSHA1},
        {64, htNone, htSHA256},
        {128, htNone, htSHA512},
        {32, htED2K, htED2K},
        {40, htRIPEMD160, htRIPEMD160},
        {40, htMD5, htSHA1},
        {100, htNone, htNone},
        {0, htNone, htNone},
        {33, htMD5, htNone},
    };
    for (const auto& l : lengths)
        EXPECT_EQ(UntaggedHashType(l.digits, l.hint), l.type) << l.digits << " " << HashTypeToName(l.hint);
}

// Names are found in the check file's folder, from wherever the check runs.
TEST(CheckFileReader, NamesRelativeToTheCheckFileFolder) {
    const struct {
        const char* checkFile;
        const char* name;
        const char* path;
    } cases[] = {
        {"/data/sums/SHA1SUMS", "a/b.txt", "/data/sums/a/b.txt"},
        {"/data/sums/SHA1SUMS", "sub\\c.txt", "/data/sums/sub/c.txt"},
        {"/data/sums/SHA1SUMS", "/etc/abs.txt", "/etc/abs.txt"},
        {"/data/sums/SHA1SUMS", "../up.txt", "/data/sums/../up.txt"},
        {"rel/dir/SHA1SUMS", "a/b.txt", "rel/dir/a/b.txt"},
        {"SHA1SUMS", "a/b.txt", "a/b.txt"},
        {"/SHA1SUMS", "a/b.txt", "/a/b.txt"},
        {"-", "a/b.txt", "a/b.txt"},
        {"-", "/etc/abs.txt", "/etc/abs.txt"},
    };
    for (const auto& c : cases) {
        const TCheckFile file = ParseCheckFile(kSha1Abc + "  " + c.name, c.checkFile);
        ASSERT_EQ(file.Entries.size(), 1u);
        EXPECT_EQ(file.Entries[0].Path, c.path) << c.checkFile << " " << c.name;
    }
}

TEST(CheckFileReader, EscapedNamesRoundTrip) {
    const struct {
        std::string name;
        std::string escaped;
        bool needed;
    } cases[] = {
        {"plain name.txt", "plain name.txt", false},
        {"a\\b", "a\\\\b", true},
        {"line\nbreak", "line\\nbreak", true},
        {"cr\r", "cr\\r", true},
        {"\\\n\\", "\\\\\\n\\\\", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        std::string escaped, name;
        EXPECT_EQ(EscapeCheckName(c.name, escaped), c.needed) << c.escaped;
        EXPECT_EQ(escaped, c.escaped);
        EXPECT_TRUE(UnescapeCheckName(c.escaped, name)) << c.escaped;
        EXPECT_EQ(name, c.name);
    }
    std::string name;
    for (const char* bad : {"\\", "a\\t", "\\x41", "ab\\"})
        EXPECT_FALSE(UnescapeCheckName(bad, name)) << bad;
}

// Check files written by md5sum, sha256sum --tag, sha1sum, rhash, a Windows tool and by us
// (tests/data/check/README.md) all verify against the files they were made for.
TEST(CheckFileReader, FixturesOfOtherToolsVerify) {
    const struct {
        const char* file;
        size_t entries;
        THashTypes types;
        size_t bad;
    } cases[] = {
        {"md5sum.md5", 3, {htMD5}, 0},
        {"sha256sum-tag.txt", 3, {htSHA256}, 0},
        {"SHA1SUMS", 3, {htSHA1}, 0},
        {"rhash.sfv", 3, {htCRC32}, 0},
        {"rhash.rmd160", 3, {htRIPEMD160}, 0},
        {"rhash.ed2k", 2, {htED2K}, 0},
        {"rhash-bsd.txt", 16, {htCRC32, htMD4, htMD5, htSHA1, htSHA256, htSHA512, htRIPEMD160, htED2K}, 0},
        {"windows.md5", 3, {htMD5}, 0},
        {"windows.sfv", 3, {htCRC32}, 0},
        {"files/dorvane.sfv", 2, {htCRC32}, 0},
        // our own log without an algorithm in its name: any of the ten of that length may have
        // written it; MD2 is read for only when none of the others matches
        {"files/dorvane.sum", 2, {htMD4, htMD5, htRIPEMD128, htED2K}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TCheckFile file = ReadCheckFile(kCheckData + c.file);
        EXPECT_EQ(file.Entries.size(), c.entries);
        EXPECT_EQ(file.BadLines.size(), c.bad);
        TCheckPlan plan;
        plan.Add(file);
        THashTypes types;
        for (const TCheckItem& item : plan.Items())
            types = THashTypes(types.mask() | item.Types.mask());
        EXPECT_EQ(HashTypesToText(types), HashTypesToText(c.types));
        SettleCheckPlan(plan);
        EXPECT_EQ(plan.Counts().OK, static_cast<int>(c.entries));
        for (const std::string& line : resultLines(plan))
            EXPECT_NE(line.find(": OK"), std::string::npos) << line;
    }
}

// The content arrives in pieces; lines cut at a piece boundary, and one too long to keep,
// are read as if the whole file had been there at once.
// The check files of the newer algorithms' tools, as they wrote them: every line verifies; the
// lines of an algorithm we do not compute are counted as unsupported, never as failed.
TEST(CheckFileReader, FixturesOfTheNewerAlgorithmsToolsVerify) {
    const struct {
        const char* file;
        size_t entries;
        size_t unsupported;
    } cases[] = {
        {"B2SUMS", 3, 0},
        {"b2sum-256.txt", 3, 0},
        {"b2sum-tag.txt", 3, 0},
        {"b3sum.txt", 3, 0},
        {"xxhsum-H0.txt", 3, 0},
        {"xxhsum-H1.txt", 3, 0},
        {"xxhsum-H2.txt", 3, 0},
        {"xxhsum-H3.txt", 3, 0},
        {"xxhsum-H0-tag.txt", 3, 0},
        {"xxhsum-H1-tag.txt", 3, 0},
        {"xxhsum-H2-tag.txt", 3, 0},
        {"xxhsum-H3-tag.txt", 3, 0},
        {"xxhsum-H1-tag-le.txt", 3, 0},
        {"SHA224SUMS", 3, 0},
        {"sha384sum.txt", 3, 0},
        {"cksum-sha224-tag.txt", 3, 0},
        {"cksum-blake2b-tag.txt", 3, 0},
        {"cksum-sha384-untagged.txt", 3, 0},
        {"cksum-sm3.txt", 3, 3},
        {"rhash-bsd-newer.txt", 12, 0},
        {"rhash-simple-several.txt", 9, 0},
        {"openssl-dgst.txt", 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TCheckFile file = ReadCheckFile(kCheckData + c.file);
        EXPECT_EQ(file.Entries.size(), c.entries);
        EXPECT_TRUE(file.BadLines.empty());
        TCheckPlan plan;
        plan.Add(file);
        SettleCheckPlan(plan);
        EXPECT_EQ(plan.Counts().OK, static_cast<int>(c.entries - c.unsupported));
        EXPECT_EQ(plan.Counts().Unsupported, static_cast<int>(c.unsupported));
        EXPECT_EQ(plan.Counts().Failed + plan.Counts().Error + plan.Counts().Waiting, 0);
    }
}

TEST(CheckFileReader, ReadsLargeFilesInPieces) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += kMd5Abc + "  folder/file number " + std::to_string(i) + ".txt\r\n";
    content += kMd5Abc + "  " + std::string(200000, 'x') + "\n";
    content += "tail.txt 352441C2";
    const std::string path = dir.write("big.md5", content);

    const TCheckFile read = ReadCheckFile(path);
    const TCheckFile parsed = ParseCheckFile(content, path);
    ASSERT_EQ(read.Entries.size(), 3001u);
    ASSERT_EQ(parsed.Entries.size(), read.Entries.size());
    for (size_t i = 0; i < read.Entries.size(); ++i) {
        EXPECT_EQ(read.Entries[i].Name, parsed.Entries[i].Name);
        EXPECT_EQ(read.Entries[i].Line, parsed.Entries[i].Line);
    }
    EXPECT_EQ(read.Entries[2999].Name, "folder/file number 2999.txt");
    EXPECT_EQ(read.Entries[3000].Line, 3002);
    EXPECT_EQ(read.Entries[3000].Path, (dir.path() / "tail.txt").string());
    EXPECT_EQ(read.BadLines, std::vector<int>{3001});
    EXPECT_EQ(parsed.BadLines, read.BadLines);
}

TEST(CheckFileReader, CheckFileThatCannotBeRead) {
    TempDir dir;
    const std::string missing = dir.file("missing.md5");
    try {
        ReadCheckFile(missing);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    try {
        ReadCheckFile(dir.path().string());
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EISDIR);
    }
    EXPECT_THROW(ReadCheckFile(dir.file("a") + std::string(1, '\0') + "b"), std::system_error);
}

// Whatever is given as a check file, its reading ends: a device that never
// ends is cut at the bound (the lines before the cut still count), a pipe or a
// device is refused at once where only regular files may be read (the window:
// opening a pipe never waits for a writer), a file too large is refused rather
// than cut there, and a reading asked to stop stops.
TEST(CheckFileReader, ReadingIsBoundedAndCancellable) {
    TempDir dir;
    TCheckReadOptions bounded;
    bounded.MaxBytes = 256 << 10;
    const TCheckFile zeros = [&] {
        try {
            return ReadCheckFile("/dev/zero", bounded);
        } catch (const ECheckFileError& e) {
            // A quarter of a megabyte of zeros is no line at all: the reading ended, with the usual error.
            EXPECT_NE(std::string(e.what()).find("/dev/zero"), std::string::npos) << e.what();
            return TCheckFile{};
        }
    }();
    EXPECT_TRUE(zeros.Entries.empty());

    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += kMd5Abc + "  f" + std::to_string(i) + "\n";
    const std::string big = dir.write("big.md5", lines);
    const TCheckFile cut = ReadCheckFile(big, bounded);
    EXPECT_TRUE(cut.CutShort);
    EXPECT_GT(cut.Entries.size(), 1000u);
    EXPECT_LT(cut.Entries.size(), 20000u);
    EXPECT_FALSE(ReadCheckFile(big).CutShort);
    TCheckReadOptions exactly;
    exactly.MaxBytes = static_cast<int64_t>(lines.size());
    EXPECT_FALSE(ReadCheckFile(big, exactly).CutShort); // the whole file, nothing left

    TCheckReadOptions windowOptions = bounded;
    windowOptions.RegularFilesOnly = true;
    windowOptions.RefuseLarger = true;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string("/dev/zero"), fifo}) {
        try {
            ReadCheckFile(name, windowOptions);
            ADD_FAILURE() << name << " was read";
        } catch (const ECheckFileError& e) {
            EXPECT_EQ(std::string(e.what()), name + ": not a regular file");
        }
    }
    try {
        ReadCheckFile(big, windowOptions);
        ADD_FAILURE() << "a file over the bound was read";
    } catch (const ECheckFileError& e) {
        EXPECT_EQ(std::string(e.what()), big + ": larger than 256.00 KB; not read");
    }

    std::atomic<bool> stop{true};
    TCheckReadOptions stopped;
    stopped.Cancel = &stop;
    EXPECT_THROW(ReadCheckFile(big, stopped), ECheckFileCancelled);
    const TCheckPlanRead read = ReadCheckPlan({big}, stopped, true);
    EXPECT_TRUE(read.Cancelled);
}

// "-" reads standard input, names then relative to the current folder.
TEST(CheckFileReader, StandardInput) {
    TempDir dir;
    const std::string input = dir.write("input", "; header\n" + kMd5Abc + "  sub/a.txt\n");
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    const int fd = ::open(input.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
    ::close(fd);
    std::string error;
    TCheckFile file;
    try {
        file = ReadCheckFile("-");
    } catch (const std::exception& e) {
        error = e.what();
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ASSERT_EQ(error, "");
    EXPECT_EQ(file.FileName, "-");
    ASSERT_EQ(file.Entries.size(), 1u);
    EXPECT_EQ(file.Entries[0].Path, "sub/a.txt");
    EXPECT_EQ(file.Entries[0].Line, 2);
}

// A file named in several lines, under several algorithms and spellings, is one item read
// once for all of them; the order of first mention is kept. Names are compared as written:
// "./a.txt" and "sub/../a.txt" are left to the system to resolve, as any tool leaves them
// ("sub" may be a link to another folder), and so are other items.
TEST(CheckPlan, EachFileOnceWithTheUnionOfItsAlgorithms) {
    const TCheckFile first = ParseCheckFile("MD5 (a.txt) = " + kMd5Abc + "\n" +              // 1
                                                "SHA1 (b.txt) = " + kSha1Abc + "\n" +        // 2
                                                "SHA256 (./a.txt) = " + kSha256Abc + "\n" +  // 3
                                                "SHA1 (sub/../a.txt) = " + kSha1Abc + "\n" + // 4
                                                "MD5 (a.txt) = " + kMd5Empty + "\n",         // 5
                                            "/d/first.txt");
    const TCheckFile second =
        ParseCheckFile("c.txt 352441C2\r\nb.txt 352441C2\r\nbroken\r\n", "/d/second.sfv");
    TCheckPlan plan;
    plan.Add(first);
    plan.Add(second);

    ASSERT_EQ(plan.Items().size(), 5u);
    EXPECT_EQ(plan.Items()[0].Path, "/d/a.txt");
    EXPECT_EQ(plan.Items()[0].Types, (THashTypes{htMD5}));
    EXPECT_EQ(plan.Items()[0].Entries, (std::vector<size_t>{0, 4}));
    EXPECT_EQ(plan.Items()[1].Path, "/d/b.txt");
    EXPECT_EQ(plan.Items()[1].Types, (THashTypes{htCRC32, htSHA1}));
    EXPECT_EQ(plan.Items()[1].Entries, (std::vector<size_t>{1, 6}));
    EXPECT_EQ(plan.Items()[2].Path, "/d/./a.txt");
    EXPECT_EQ(plan.Items()[3].Path, "/d/sub/../a.txt");
    EXPECT_EQ(plan.Items()[4].Path, "/d/c.txt");
    EXPECT_EQ(plan.CheckFiles(), (std::vector<std::string>{"/d/first.txt", "/d/second.sfv"}));
    EXPECT_EQ(plan.CheckFileOf(4), 0u);
    EXPECT_EQ(plan.CheckFileOf(5), 1u);
    EXPECT_EQ(plan.Counts().Waiting, 7);
    EXPECT_EQ(plan.Counts().BadLines, 1);

    EXPECT_EQ(plan.FindItem("/d/a.txt"), 0u);
    EXPECT_EQ(plan.FindItem("/d/sub/../a.txt"), 3u);
    EXPECT_EQ(plan.FindItem("/d/x/../b.txt"), TCheckPlan::npos);
    EXPECT_EQ(plan.FindItem("/d/none.txt"), TCheckPlan::npos);
}

TEST(CheckPlan, OutcomeOfEachLine) {
    TCheckPlan plan;
    plan.SetKeepMatchedDigests(true);
    plan.Add(ParseCheckFile("MD5 (a.txt) = " + CaseHashText(kMd5Abc, true) + "\n" + // 0 OK despite case
                                "SHA1 (a.txt) = " + kSha1Abc + "\n" +               // 1 FAILED
                                "SHA256 (a.txt) = " + kSha256Abc + "\n" +           // 2 not computed
                                "\\MD5 (new\\nline) = " + kMd5Abc + "\n" +          // 3 MISSING
                                "MD5 (locked.txt) = " + kMd5Abc + "\n" +            // 4 ERROR
                                "MD5 (later.txt) = " + kMd5Abc + "\n",              // 5 waiting
                            "sums.txt"));
    ASSERT_EQ(plan.Items().size(), 4u);
    const THashList computed =
        hashesOf({{htMD5, kMd5Abc}, {htSHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"}});
    plan.SetHashes(0, computed);
    plan.SetMissing(1);
    plan.SetError(2, "Permission denied");

    const TCheckStatus statuses[] = {csOK, csFailed, csError, csMissing, csError, csWaiting};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(plan.Outcome(i).Status, statuses[i]) << i;
    EXPECT_EQ(plan.Outcome(0).Computed, kMd5Abc); // kept when asked for
    EXPECT_EQ(plan.Outcome(1).Computed, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(plan.Outcome(1).Reason, "");
    EXPECT_EQ(plan.Outcome(2).Computed, "");
    EXPECT_EQ(plan.Outcome(2).Reason, "The SHA256 digest was not computed");
    EXPECT_EQ(plan.Outcome(4).Reason, "Permission denied");

    const TCheckCounts& counts = plan.Counts();
    EXPECT_EQ(counts.OK, 1);
    EXPECT_EQ(counts.Failed, 1);
    EXPECT_EQ(counts.Error, 2);
    EXPECT_EQ(counts.Missing, 1);
    EXPECT_EQ(counts.Waiting, 1);

    EXPECT_EQ(resultLines(plan),
              (std::vector<std::string>{"a.txt: OK", "a.txt: FAILED", "a.txt: FAILED open or read",
                                        "\\new\\nline: FAILED open or read",
                                        "locked.txt: FAILED open or read", ""}));

    // A file read again settles only its lines still waiting: the outcomes stay.
    EXPECT_TRUE(plan.SetHashes(0, hashesOf({{htMD5, kMd5Empty}, {htSHA1, kSha1Abc}, {htSHA256, kSha256Abc}}))
                    .empty());
    EXPECT_EQ(plan.Outcome(0).Status, csOK);
    EXPECT_EQ(plan.Outcome(1).Status, csFailed);
    EXPECT_EQ(plan.Counts().OK, 1);
    EXPECT_EQ(plan.Counts().Failed, 1);
    EXPECT_EQ(plan.Counts().Error, 2);

    EXPECT_THROW(plan.Add(ParseCheckFile("a 352441C2", "more.sfv")), std::logic_error);
}

// An untagged digest whose file does not name its algorithm may be any algorithm of its
// length: each is tried, the slow MD2 only once none of the quicker ones matched, and the
// line says which one matched, or that none did. The user's choice narrows the guess.
TEST(CheckPlan, UntaggedDigestsAreTriedAgainstEveryAlgorithmOfTheirLength) {
    const std::string md4 = "a448017aaf21d8525fc10ae87aa6729d"; // of "abc"
    const std::string md2 = "da853b0d3f88d99b30283a69e6ded6bb"; // of "abc"
    const std::string rmd160 = kRmd160Abc;
    TCheckPlan plan;
    plan.Add(
        ParseCheckFile(md4 + "  a\n" + md2 + "  b\n" + kMd5Empty + "  c\n" + rmd160 + "  d\n", "sums.txt"));
    ASSERT_EQ(plan.Items().size(), 4u);
    const THashTypes quick{htMD4, htMD5, htRIPEMD128, htED2K, htXXH128};
    EXPECT_EQ(plan.Entries()[0].Candidates, (THashTypes{htMD2, htMD4, htMD5, htRIPEMD128, htED2K, htXXH128}));
    EXPECT_EQ(plan.Entries()[0].HashType, htMD5); // the likeliest, shown while it waits
    EXPECT_EQ(plan.Items()[0].Types, quick);
    EXPECT_EQ(plan.Items()[0].Deferred, THashTypes{htMD2});
    EXPECT_EQ(plan.Items()[3].Types, (THashTypes{htSHA1, htRIPEMD160}));

    // a: MD4 matched in the first read; MD2 is never read for.
    const THashList abcQuick = hashesOf({{htMD4, md4},
                                         {htMD5, kMd5Abc},
                                         {htRIPEMD128, "c14a12199c66e4ba84636b0f69144c77"},
                                         {htED2K, md4},
                                         {htXXH128, "06b05ab6733a618578af5f94892f3950"}});
    EXPECT_TRUE(plan.SetHashes(0, abcQuick).empty());
    EXPECT_EQ(plan.Outcome(0).Status, csOK);
    EXPECT_EQ(plan.Outcome(0).Type, htMD4);
    // b: none of the quick ones matched, so the file is read again for MD2, which does.
    EXPECT_EQ(plan.SetHashes(1, abcQuick), THashTypes{htMD2});
    EXPECT_EQ(plan.Outcome(1).Status, csWaiting);
    EXPECT_TRUE(plan.SetHashes(1, hashesOf({{htMD2, md2}})).empty());
    EXPECT_EQ(plan.Outcome(1).Status, csOK);
    EXPECT_EQ(plan.Outcome(1).Type, htMD2);
    // c: nothing matched, MD2 neither: FAILED, with the likeliest algorithm's digest.
    EXPECT_EQ(plan.SetHashes(2, abcQuick), THashTypes{htMD2});
    EXPECT_TRUE(plan.SetHashes(2, hashesOf({{htMD2, md2}})).empty());
    EXPECT_EQ(plan.Outcome(2).Status, csFailed);
    EXPECT_EQ(plan.Outcome(2).Type, htMD5);
    EXPECT_EQ(plan.Outcome(2).Computed, kMd5Abc);
    // d: 40 digits are SHA1 or RipeMD160; the second matched.
    EXPECT_TRUE(plan.SetHashes(3, hashesOf({{htSHA1, kSha1Abc}, {htRIPEMD160, rmd160}})).empty());
    EXPECT_EQ(plan.Outcome(3).Type, htRIPEMD160);
    EXPECT_EQ(plan.Counts().OK, 3);

    // The user's choice: only RipeMD160 for 40 digits, and an MD5 line fits none of it.
    const TCheckFile chosen =
        ParseCheckFile(rmd160 + "  d\n" + kMd5Abc + "  a\n", "sums.txt", THashTypes{htRIPEMD160});
    ASSERT_EQ(chosen.Entries.size(), 1u);
    EXPECT_EQ(chosen.Entries[0].Candidates, THashTypes{htRIPEMD160});
    EXPECT_EQ(chosen.BadLines, std::vector<int>{2});
}

// A line listing a name and several digests is an entry for each digest; a line tagged with
// an algorithm we do not compute is kept as such, not taken for a broken line; a digest
// written least significant byte first ("_LE") is turned around.
TEST(CheckFileReader, SeveralDigestsUnsupportedTagsAndByteOrder) {
    const TCheckFile several = ParseCheckFile("a.txt  " + kMd5Abc + "  " + kSha1Abc + "\n", "x.txt");
    ASSERT_EQ(several.Entries.size(), 2u);
    EXPECT_EQ(several.Entries[0].Name, "a.txt");
    EXPECT_EQ(several.Entries[0].HashType, htMD5);
    EXPECT_EQ(several.Entries[1].HashType, htSHA1);
    EXPECT_EQ(several.Entries[1].Line, 1);

    const TCheckFile unsupported =
        ParseCheckFile("SM3 (a.txt) = 66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0\n"
                       "AICH  (a.txt) = vgmt4nsha2awvor6evyxqugcnsonbwe5\n"
                       "MD5 (a.txt) = " +
                           kMd5Abc + "\n",
                       "x.txt");
    ASSERT_EQ(unsupported.Entries.size(), 3u);
    EXPECT_TRUE(unsupported.BadLines.empty());
    EXPECT_EQ(unsupported.Entries[0].Tag, "SM3");
    EXPECT_EQ(unsupported.Entries[1].Tag, "AICH");
    EXPECT_TRUE(unsupported.Entries[0].Candidates.empty());
    TCheckPlan plan;
    plan.Add(unsupported);
    EXPECT_EQ(plan.Items().size(), 1u); // nothing to read for the unsupported ones
    EXPECT_EQ(plan.Outcome(0).Status, csUnsupported);
    EXPECT_EQ(plan.Counts().Unsupported, 2);
    EXPECT_EQ(plan.Counts().Waiting, 1);

    const TCheckFile le = ParseCheckFile("MD5_LE (a.txt) = 727fe1287d3f96d6b04fd23c98500190\n", "x.txt");
    ASSERT_EQ(le.Entries.size(), 1u);
    EXPECT_EQ(le.Entries[0].HashType, htMD5);
    EXPECT_EQ(le.Entries[0].Digest, kMd5Abc);
}

// Real files: a match, a changed byte, a deleted file and one that cannot be read.
TEST(CheckPlan, ChangedMissingAndUnreadableFiles) {
    TempDir dir;
    dir.write("same.txt", "abc");
    dir.write("changed.txt", "abd");
    std::filesystem::create_directory(dir.path() / "folder.txt");
    const std::string sums =
        dir.write("check.md5", kMd5Abc + "  same.txt\n" + kMd5Abc + "  changed.txt\n" + kMd5Abc +
                                   "  gone.txt\n" + kMd5Abc + "  folder.txt\n");
    TCheckPlan plan;
    plan.Add(ReadCheckFile(sums));
    SettleCheckPlan(plan);
    EXPECT_EQ(resultLines(plan),
              (std::vector<std::string>{"same.txt: OK", "changed.txt: FAILED",
                                        "gone.txt: FAILED open or read", "folder.txt: FAILED open or read"}));
    EXPECT_EQ(plan.Outcome(2).Status, csMissing);
    EXPECT_EQ(plan.Outcome(3).Status, csError);
    EXPECT_EQ(plan.Outcome(3).Reason, std::strerror(EISDIR));
    // Unless asked for, a matching line keeps no digest of its own; a changed file's is kept.
    EXPECT_EQ(plan.Outcome(0).Computed, "");
    EXPECT_EQ(plan.Outcome(1).Computed, "4911e516e5aa21d327512e0c8b197616");
}
