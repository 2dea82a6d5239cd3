#include "core/engine/digests.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/engine/hashrecords.h"

using namespace dorvane;

namespace {

// Letter case each algorithm produces its text in.
bool producesUpperCase(THashType type) {
    switch (type) {
    case htCRC32:
    case htSHA256:
    case htSHA512:
    case htRIPEMD128:
    case htRIPEMD160:
        return true;
    default:
        return false;
    }
}

std::string digestOf(TDigestAlgorithm& algorithm, std::string_view bytes) {
    algorithm.Init();
    algorithm.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    algorithm.Final();
    return algorithm.DigestHex();
}

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

template <class F> std::string errorText(F&& f) {
    try {
        f();
    } catch (const EDigestError& e) {
        return e.what();
    }
    return "(no EDigestError)";
}

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const std::string kLowerDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
const std::string kFox = "The quick brown fox jumps over the lazy dog";
const std::string kDigitsEightTimes = [] {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "1234567890";
    return s;
}();

struct KnownAnswer {
    THashType type;
    std::string input;
    std::string expected;
};

const std::vector<KnownAnswer> kKnownAnswers = {
    {htCRC32, "", "00000000"},
    {htCRC32, kAlphabet, "4C2750BD"},
    {htMD2, "", "8350e5a3e24c153df2275c9f80692773"},
    {htMD2, kAlphabet, "4e8ddff3650292ab5a4108c3aa47940b"},
    {htMD2, kAlnum, "da33def2a42df13975352846c30338cd"},
    {htMD4, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {htMD4, kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
    {htMD4, kAlnum, "043f8582f241db351ce627e153e7f0e4"},
    {htMD4, kDigitsEightTimes, "e33b4ddc9c38f2199c3e7b164fcc0536"},
    {htMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {htMD5, kLowerDigits, "6d2286301265512f019781cc0ce7a39f"},
    {htMD5, kFox, "9e107d9d372bb6826bd81d3542a419d6"},
    {htSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {htSHA1, kAlphabet, "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
    {htSHA1, kFox, "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    {htSHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {htSHA256, kLowerDigits, "011fc2994e39d251141540f87a69092b3f22a86767f7283de7eeedb3897bedf6"},
    {htSHA256, kFox, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    {htSHA512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931b"
     "d47417a"
     "81a538327af927da3e"},
    {htSHA512, kLowerDigits,
     "a59b49216a0e3a20443b72c64bdae51d41b33ad08a86a4fb936378dd2f9cd3899809ec31e5259b3b4549388d026561362be7154"
     "8d4393b"
     "e76da7eeb01839470c"},
    {htSHA512, kFox,
     "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd70"
     "97821233f"
     "a0538f3db854fee6"},
    {htRIPEMD128, "", "cdf26213a150dc3ecb610f18f6b38b46"},
    {htRIPEMD128, kAlphabet, "fd2aa607f71dc8f510714922b371834e"},
    {htRIPEMD128, kAlnum, "d1e959eb179c911faea4624c60c5c702"},
    {htRIPEMD160, "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {htRIPEMD160, kAlphabet, "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {htRIPEMD160, kAlnum, "b0e20b6e3116640286ed3a87a5713079b21f5189"},
    {htED2K, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {htED2K, kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
};

} // namespace

// Every known answer, in the letter case the algorithm produces, through a
// single instance per type and through the one-pass list. The list is reused
// from case to case, so state left over from the previous digest shows up.
TEST(Digests, KnownAnswersInProducedCase) {
    TDigestAlgorithmList list;
    for (const KnownAnswer& c : kKnownAnswers) {
        SCOPED_TRACE(HashTypeToName(c.type) + " of \"" + c.input + "\"");
        const std::string expected = CaseHashText(c.expected, producesUpperCase(c.type));

        auto single = TDigestAlgorithm::CreateByType(c.type);
        EXPECT_EQ(digestOf(*single, c.input), expected);

        THashList results;
        list.Init(THashTypes{c.type});
        list.UpdateString(c.input);
        list.Final();
        list.GetResults(results);
        EXPECT_EQ(results.Types(), THashTypes{c.type});
        EXPECT_EQ(results.GetValue(c.type), expected);
        EXPECT_EQ(static_cast<int>(expected.size()), HashTypeHexDigits(c.type));
    }
    for (int outside : {0, 11, -1})
        EXPECT_EQ(HashTypeHexDigits(outside), 0) << outside;
}

TEST(Digests, CreateByTypeMakesTheClassOfEachOrdinal) {
    const char* const classNames[] = {
        nullptr,         "TDigestCRC32",  "TDigestMD2",       "TDigestMD4",       "TDigestMD5", "TDigestSHA1",
        "TDigestSHA256", "TDigestSHA512", "TDigestRIPEMD128", "TDigestRIPEMD160", "TDigestED2K"};
    TDigestAlgorithmList list;
    for (int t = htFirst; t <= htLast; ++t) {
        auto algorithm = TDigestAlgorithm::CreateByType(t);
        EXPECT_EQ(algorithm->HashType, t);
        EXPECT_STREQ(algorithm->ClassName(), classNames[t]);
        EXPECT_STREQ(list.Item(static_cast<THashType>(t)).ClassName(), classNames[t]);
        EXPECT_EQ(list.Item(static_cast<THashType>(t)).HashType, t);
    }
    EXPECT_TRUE(list.Active().empty());
}

TEST(Digests, CreateByTypeRejectsOrdinalsOutsideTheTen) {
    for (int t : {0, 11, -1, 32}) {
        EXPECT_EQ(errorText([t] { TDigestAlgorithm::CreateByType(t); }),
                  "Not supported hash type: " + std::to_string(t));
    }
}

// Texts are read when raised, so a translation installed after start-up applies.
TEST(Digests, ErrorTextsAreRegisteredAndTranslatable) {
    const struct {
        const TMessageText* text;
        const char* fullName;
        const char* english;
    } texts[] = {
        {&sNotSupportedHashType, "udigests.snotsupportedhashtype", "Not supported hash type: %s"},
        {&sIncorrectDigestSize, "udigests.sincorrectdigestsize", "Incorrect digest size for %s"},
        {&sFailedToReadFileProperties, "udigests.sfailedtoreadfileproperties",
         "Failed to read file properties"},
        {&sED2KOverTheBlockSize, "udigests.sed2kovertheblocksize", "ED2K went over the block size"},
        {&sED2KNoDigestBlocks, "udigests.sed2knodigestblocks", "ED2K digest blocks are not available"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(TMessageRegistry::instance().find(t.fullName), t.text) << t.fullName;
        EXPECT_EQ(t.text->defaultText(), t.english);
    }

    TMessageRegistry::instance().find("udigests.snotsupportedhashtype")->setValue("Typ %s nicht unterstützt");
    const std::string translated = errorText([] { TDigestAlgorithm::CreateByType(11); });
    TMessageRegistry::instance().resetAll();
    EXPECT_EQ(translated, "Typ 11 nicht unterstützt");
}

// The same bytes cut into pieces of any sizes (empty and one-byte pieces
// included) and fed from unaligned addresses give the digest of one piece.
TEST(Digests, PiecesAndAlignmentDoNotChangeTheDigest) {
    const std::string data = randomBytes(40000, 7);

    TDigestAlgorithmList whole;
    whole.Init(DefaultHashTypes());
    whole.UpdateString(data);
    whole.Final();
    THashList expected;
    whole.GetResults(expected);

    TDigestAlgorithmList cut;
    std::mt19937 gen(11);
    for (size_t offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        std::vector<uint8_t> buffer(data.size() + offset);
        std::copy(data.begin(), data.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        const uint8_t* p = buffer.data() + offset;

        cut.Init(DefaultHashTypes());
        size_t done = 0;
        while (done < data.size()) {
            // Mostly small pieces, with empty and one-byte ones and an
            // occasional long run across many internal blocks.
            const uint32_t kind = gen() % 8;
            size_t n = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 1000 + gen() % 9000 : gen() % 200;
            n = std::min(n, data.size() - done);
            cut.Update(p + done, n);
            done += n;
        }
        cut.Update(p + done, 0);
        // An empty text may come with no storage at all.
        cut.Update(nullptr, 0);
        cut.UpdateString(std::string_view());
        cut.Final();
        THashList results;
        cut.GetResults(results);
        for (int t = htFirst; t <= htLast; ++t)
            EXPECT_EQ(results.GetValue(t), expected.GetValue(t)) << HashTypeToName(t);
    }
}

// ED2K around its 9728000-byte block against a construction made from plain
// MD4 digests, whatever the pieces, including pieces across a block boundary.
TEST(Digests, ED2KBlocksMatchAnIndependentConstruction) {
    constexpr size_t kBlock = 9728000;
    const std::string data = randomBytes(2 * kBlock, 3);
    const auto md4 = TDigestAlgorithm::CreateByType(htMD4);

    auto md4Raw = [&](std::string_view bytes) {
        std::string hex = digestOf(*md4, bytes);
        std::string raw;
        for (size_t i = 0; i < hex.size(); i += 2)
            raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return raw;
    };
    const std::string_view all(data);
    const struct {
        size_t size;
        std::string expected;
    } sizes[] = {
        {kBlock, digestOf(*md4, all.substr(0, kBlock))},
        {kBlock + 1, digestOf(*md4, md4Raw(all.substr(0, kBlock)) + md4Raw(all.substr(kBlock, 1)))},
        {2 * kBlock, digestOf(*md4, md4Raw(all.substr(0, kBlock)) + md4Raw(all.substr(kBlock, kBlock)))},
    };

    // Each plan lists piece sizes; the last piece takes whatever is left.
    const std::vector<std::vector<size_t>> plans = {
        {},
        {kBlock - 1, 2},
        {kBlock, 0, 1},
        {1, kBlock - 1, kBlock - 1, 1},
        {3000000, 3000000, 3000000, 3000000, 3000000},
        {kBlock + 1},
    };

    auto ed2k = TDigestAlgorithm::CreateByType(htED2K);
    for (const auto& s : sizes) {
        for (size_t planIndex = 0; planIndex < plans.size(); ++planIndex) {
            SCOPED_TRACE("size " + std::to_string(s.size) + ", plan " + std::to_string(planIndex));
            const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
            ed2k->Init();
            size_t done = 0;
            for (size_t piece : plans[planIndex]) {
                const size_t n = std::min(piece, s.size - done);
                ed2k->Update(bytes + done, n);
                done += n;
            }
            ed2k->Update(bytes + done, s.size - done);
            ed2k->Final();
            EXPECT_EQ(ed2k->DigestHex(), s.expected);
        }
    }
}

TEST(Digests, EmptySelectionLeavesResultsUntouched) {
    TDigestAlgorithmList list;
    THashList results;
    results.SetValue(htCRC32, "kept");
    results.SetValue(htSHA1, "");

    list.Init(THashTypes{});
    list.UpdateString("data");
    list.Final();
    list.GetResults(results);
    EXPECT_TRUE(list.Active().empty());
    EXPECT_EQ(results.Types(), (THashTypes{htCRC32, htSHA1}));
    EXPECT_EQ(results.GetValue(htCRC32), "kept");

    // Only the active types are written; others keep their values.
    list.Init(THashTypes{htMD5});
    list.UpdateString("");
    list.Final();
    list.GetResults(results);
    EXPECT_EQ(results.Types(), (THashTypes{htCRC32, htMD5, htSHA1}));
    EXPECT_EQ(results.GetValue(htCRC32), "kept");
    EXPECT_EQ(results.GetValue(htMD5), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HashTypeNames, NamesAndControlSuffixes) {
    const struct {
        int type;
        const char* name;
        const char* suffix;
    } cases[] = {
        {htNone, "", ""},
        {htCRC32, "CRC32", "CRC32"},
        {htMD2, "MD2", "MD2"},
        {htMD4, "MD4", "MD4"},
        {htMD5, "MD5", "MD5"},
        {htSHA1, "SHA1", "SHA1"},
        {htSHA256, "SHA256", "SHA256"},
        {htSHA512, "SHA512", "SHA512"},
        {htRIPEMD128, "RipeMD128", "RMD128"},
        {htRIPEMD160, "RipeMD160", "RMD160"},
        {htED2K, "ED2K", "ED2K"},
        {11, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashTypeToName(c.type), c.name) << c.type;
        EXPECT_EQ(HashTypeControlSuffix(static_cast<THashType>(c.type)), c.suffix) << c.type;
        if (*c.name) {
            EXPECT_EQ(HashTypeFromName(c.name), c.type);
        }
    }
    for (const char* unknown : {"", "sha1", "SHA-1", "RIPEMD160", "RipeMD160 ", " MD5", "RMD160"})
        EXPECT_EQ(HashTypeFromName(unknown), htNone) << '"' << unknown << '"';
}

TEST(HashTypeNames, SetText) {
    const std::string allTen = "CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K";
    EXPECT_EQ(HashTypesToText(DefaultHashTypes()), allTen);
    EXPECT_EQ(HashTypeCount(DefaultHashTypes()), 10);
    EXPECT_EQ(HashTypesToText(THashTypes{htSHA1, htMD5, htCRC32}), "CRC32,MD5,SHA1");
    EXPECT_EQ(HashTypesToText(THashTypes{}), "");

    const struct {
        const char* text;
        THashTypes types;
    } cases[] = {
        {"", THashTypes{}},
        {allTen.c_str(), DefaultHashTypes()},
        {"CRC32,,MD5", THashTypes{htCRC32, htMD5}},
        {",ED2K,", THashTypes{htED2K}},
        {"CRC32, MD5", THashTypes{htCRC32}},
        {"MD5,Whirlpool,sha1", THashTypes{htMD5}},
        {"MD5,MD5", THashTypes{htMD5}},
        {",", THashTypes{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashTypesFromText(c.text), c.types) << '"' << c.text << '"';
        EXPECT_EQ(HashTypeCount(HashTypesFromText(c.text)), HashTypeCount(c.types));
    }
    // Bits outside 1..10 are not members and are not counted.
    EXPECT_EQ(HashTypeCount(THashTypes(0xFFFFFFFFu)), 10);
    EXPECT_EQ(HashTypesToText(THashTypes(0x1u | (1u << htMD2))), "MD2");
}

TEST(HashText, BytesToHexAndCase) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
    EXPECT_EQ(BytesToHex(bytes, sizeof bytes), "000FA5FF10");
    EXPECT_EQ(BytesToHex(bytes, 0), "");

    const struct {
        std::string in;
        std::string upper;
        std::string lower;
    } cases[] = {
        {"", "", ""},
        {"4c2750bd", "4C2750BD", "4c2750bd"},
        {"aBz-Z 09\xC3\xA9", "ABZ-Z 09\xC3\xA9", "abz-z 09\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaseHashText(c.in, true), c.upper);
        EXPECT_EQ(CaseHashText(c.in, false), c.lower);
    }
}

TEST(HashText, NormalizeAndCompare) {
    const std::string withControls = std::string(" 4C27\t50 BD\r\n") + '\0' + "\x1F";
    EXPECT_EQ(NormalizeHashText(withControls), "4C2750BD");
    EXPECT_EQ(NormalizeHashText("\xC3\xA9!"), "\xC3\xA9!");
    EXPECT_EQ(NormalizeHashText(" \t\n"), "");

    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"4c2750bd", "4C2750BD", true}, {"4c2750bd", "4C2750BD ", false}, {"", "", true},
        {"abc", "abd", false},          {"\xC3\xA9", "\xC3\x89", false},  {"a1", "A1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameHashText(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
}
