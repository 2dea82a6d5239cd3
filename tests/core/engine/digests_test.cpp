/*
 * Checks each digest algorithm against known answers, alone through CreateByType and through
 * TDigestAlgorithmList, whose cycle is Init with a set of types, Update or UpdateString any number
 * of times, Final, then GetResults. The same answers are run again as files through THashingThread
 * with a piece ring of one and of 64. ED2K's block chaining is checked against plain MD4, and the
 * tests cover class creation, registered error texts, and the helpers that name types, turn type
 * sets into text and back, and case, normalize and compare digest text. Lists are kept across
 * cases so that state left by one digest would change the next.
 */
#include "core/engine/digests.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/engine/hashingthread.h"
#include "core/engine/hashrecords.h"
#include "support/fakesink.h"
#include "support/tempdir.h"

using namespace dorvane;

namespace {

// Letter case each algorithm produces its text in.
bool producesUpperCase(THashType type) {
    // The known answers are written in lower case; for these types the expected text is
    // upper-cased with CaseHashText before it is compared.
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

// One whole Init, Update, Final cycle; Init starts over, so one instance can be reused, as the
// ED2K test does with its MD4.
std::string digestOf(TDigestAlgorithm& algorithm, std::string_view bytes) {
    algorithm.Init();
    algorithm.Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    algorithm.Final();
    return algorithm.DigestHex();
}

// A fixed seed gives the same bytes on every run; each draw keeps its low byte.
std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// Returns what() of an EDigestError thrown by f, or a marker text when none is thrown; any other
// exception type passes through to the test.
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
// Eighty bytes: the ten digits eight times.
const std::string kDigitsEightTimes = [] {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "1234567890";
    return s;
}();
// 1000 bytes: past XXH3's short-input forms, within BLAKE3's first 1024-byte chunk.
const std::string kDigitsHundredTimes = [] {
    std::string s;
    for (int i = 0; i < 100; ++i)
        s += "0123456789";
    return s;
}();
// One million bytes, spread over many internal blocks of every algorithm.
const std::string kMillionA(1000000, 'a');

struct KnownAnswer {
    THashType type;
    std::string input;
    std::string expected;
};

// Each expected value is the text an external tool gave for the input; it is compared after
// re-casing to the algorithm's own case.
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

    // The newer algorithms: each expected value is what the reference tool
    // printed for the input in a file (coreutils 9.1, OpenSSL 3.0, b3sum 1.2,
    // xxhsum 0.8.1, rhash 1.4.3 on Debian 12), by the command in the comment.
    // sha224sum FILE
    {htSHA224, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {htSHA224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {htSHA224, kDigitsHundredTimes, "9ba535cbe35063e4b9e2840237598aa3d827768862279b7a376d2230"},
    {htSHA224, kMillionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    // sha384sum FILE
    {htSHA384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {htSHA384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {htSHA384, kMillionA,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    // openssl dgst -sha512-256 -r FILE
    {htSHA512_256, "", "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
    {htSHA512_256, "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
    {htSHA512_256, kMillionA, "9a59a052930187a97038cae692f30708aa6491923ef5194394dc68d56c74fb21"},
    // openssl dgst -sha3-224 -r FILE (and -sha3-256, -sha3-384, -sha3-512)
    {htSHA3_224, "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {htSHA3_224, "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {htSHA3_224, kMillionA, "d69335b93325192e516a912e6d19a15cb51c6ed5c15243e7a7fd653c"},
    {htSHA3_256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {htSHA3_256, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {htSHA3_256, kDigitsHundredTimes, "118903585de22d50a3aa140b1a7efb15e4bbfbb637085db6295aa3730b120922"},
    {htSHA3_256, kMillionA, "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
    {htSHA3_384, "",
     "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
    {htSHA3_384, "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {htSHA3_384, kMillionA,
     "eee9e24d78c1855337983451df97c8ad9eedf256c6334f8e948d252d5e0e76847aa0774ddb90a842190d2c558b4b8340"},
    {htSHA3_512, "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199"
     "d95"
     "b6d3e301758586281dcd26"},
    {htSHA3_512, "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4"
     "c"
     "f408d5a56592f8274eec53f0"},
    {htSHA3_512, kMillionA,
     "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859ed311d0a9d5141ce9cc5c66ee689b266a8aa18a"
     "c"
     "e8282a0e0db596c90b0a7b87"},
    // b2sum FILE
    {htBLAKE2B512, "",
     "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934eb04b903a685"
     "b14"
     "48b755d56f701afe9be2ce"},
    {htBLAKE2B512, "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa"
     "8"
     "dbf1925ab92386edd4009923"},
    {htBLAKE2B512, kMillionA,
     "98fb3efb7206fd19ebf69b6f312cf7b64e3b94dbe1a17107913975a793f177e1d077609d7fba363cbba00d05f7aa4e4fa8715d6"
     "4"
     "28104c0a75643b0ff3fd3eaf"},
    // b2sum -l 256 FILE
    {htBLAKE2B256, "", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
    {htBLAKE2B256, "abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
    {htBLAKE2B256, kDigitsHundredTimes, "61805b86fdf1552b44cc1d1f4a200962c582fd3195ebda981b1b7f4837606bcf"},
    {htBLAKE2B256, kMillionA, "0741850f36cba4259628355d1073e24ddb9ca0e1bfac36fd39ae5dc2101e23a4"},
    // openssl dgst -blake2s256 -r FILE
    {htBLAKE2S256, "", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
    {htBLAKE2S256, "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    {htBLAKE2S256, kMillionA, "bec0c0e6cde5b67acb73b81f79a67a4079ae1c60dac9d2661af18e9f8b50dfa5"},
    // b3sum FILE
    {htBLAKE3, "", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {htBLAKE3, "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
    {htBLAKE3, kDigitsHundredTimes, "edc26515c9067f933f17ab42cd92cf62dcb67a4ac355b4d8fbe092f7636fc7c5"},
    {htBLAKE3, kMillionA, "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
    // xxhsum -H0 FILE, -H1, -H3 and -H2
    {htXXH32, "", "02cc5d05"},
    {htXXH32, "abc", "32d153ff"},
    {htXXH32, kDigitsHundredTimes, "34523797"},
    {htXXH32, kMillionA, "e1155920"},
    {htXXH64, "", "ef46db3751d8e999"},
    {htXXH64, "abc", "44bc2cf5ad770999"},
    {htXXH64, kDigitsHundredTimes, "8a3a907285a08a17"},
    {htXXH64, kMillionA, "dc483aaa9b4fdc40"},
    {htXXH3, "", "2d06800538d394c2"},
    {htXXH3, "abc", "78af5f94892f3950"},
    {htXXH3, kDigitsHundredTimes, "dbdf770360da5ac5"},
    {htXXH3, kMillionA, "b1fd6fae5285c4eb"},
    {htXXH128, "", "99aa06d3014798d86001c324468d497f"},
    {htXXH128, "abc", "06b05ab6733a618578af5f94892f3950"},
    {htXXH128, kDigitsHundredTimes, "c9df19c4eccbf540dbdf770360da5ac5"},
    {htXXH128, kMillionA, "a545df8e384a9579b1fd6fae5285c4eb"},
    // rhash --crc32c FILE
    {htCRC32C, "", "00000000"},
    {htCRC32C, "abc", "364b3fb7"},
    {htCRC32C, "123456789", "e3069283"},
    {htCRC32C, kDigitsHundredTimes, "9ad7ddac"},
    {htCRC32C, kMillionA, "436fe240"},
};

// Feeds bytes to the list in pieces whose sizes cycle through sizes (a zero
// gives an empty update), from an address that is odd on purpose.
void feedInPieces(TDigestAlgorithmList& list, std::string_view bytes, const std::vector<size_t>& sizes) {
    // One spare byte in front puts the data at offset 1 from the allocation's aligned start, so
    // every piece begins misaligned.
    std::vector<uint8_t> buffer(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + 1);
    const uint8_t* p = buffer.data() + 1;
    size_t done = 0;
    for (size_t i = 0; done < bytes.size(); ++i) {
        // Sizes repeat in turn and the last piece is clipped to what is left; an empty input gives
        // no Update at all.
        const size_t n = std::min(sizes[i % sizes.size()], bytes.size() - done);
        list.Update(p + done, n);
        done += n;
    }
}

} // namespace

// Every known answer, in the letter case the algorithm produces, through a
// single instance per type and through the one-pass list, whole and cut into
// pieces across the algorithms' block and stripe sizes. The list is reused
// from case to case, so state left over from the previous digest shows up.
TEST(Digests, KnownAnswersInProducedCase) {
    // One list serves every case, so anything Init fails to reset from the previous type or input
    // would change a later digest.
    TDigestAlgorithmList list;
    for (const KnownAnswer& c : kKnownAnswers) {
        SCOPED_TRACE(HashTypeToName(c.type) + " of " + std::to_string(c.input.size()) + " bytes \"" +
                     c.input.substr(0, 40) + "\"");
        // Example: CRC32 of the alphabet is listed as 4C2750BD and stays upper case, while MD5's
        // lower-case answer stays lower case.
        const std::string expected = CaseHashText(c.expected, producesUpperCase(c.type));

        // A fresh instance per case, against the reused list below.
        auto single = TDigestAlgorithm::CreateByType(c.type);
        EXPECT_EQ(digestOf(*single, c.input), expected);

        THashList results;
        list.Init(THashTypes{c.type});
        list.UpdateString(c.input);
        list.Final();
        list.GetResults(results);
        EXPECT_EQ(results.Types(), THashTypes{c.type});
        EXPECT_EQ(results.GetValue(c.type), expected);
        // The expected text's length must match the digit count the type reports.
        EXPECT_EQ(static_cast<int>(expected.size()), HashTypeHexDigits(c.type));

        // 64 and 1024 are BLAKE3's block and chunk, 64 BLAKE2s's block, 128
        // BLAKE2b's and SHA-384's, 136 SHA3-256's rate, 256 XXH3's internal buffer.
        for (const std::vector<size_t>& sizes : {std::vector<size_t>{1, 0, 63, 65, 127, 129, 135, 137},
                                                 std::vector<size_t>{255, 257, 1023, 1025, 4096, 65537}}) {
            // Init again on the same list: the cut run must not see the whole run's state.
            list.Init(THashTypes{c.type});
            feedInPieces(list, c.input, sizes);
            list.Final();
            THashList cut;
            list.GetResults(cut);
            // sizes[2] is 63 or 1023, naming which of the two plans failed.
            EXPECT_EQ(cut.GetValue(c.type), expected) << "in pieces of " << sizes[2] << ", ...";
        }
    }
    // Ordinal 0, one past the last type and a negative one all report zero digits.
    for (int outside : {0, 27, -1})
        EXPECT_EQ(HashTypeHexDigits(outside), 0) << outside;
}

// The known answers once more, each input as a file hashed for every type in passes over the
// piece ring: a ring of one piece, where every pass but the one at the front reads its part
// again, and a ring that holds the whole file, where nothing is read twice. Each digest equals
// the known answer and the one the lockstep list gives.
TEST(Digests, KnownAnswersThroughPassesOverTinyAndHugeRings) {
    // Answers are grouped by input so each distinct input is written once and hashed once per ring
    // for every type.
    std::map<std::string, std::vector<const KnownAnswer*>> byInput;
    for (const KnownAnswer& c : kKnownAnswers)
        byInput[c.input].push_back(&c);
    const test::TempDir dir;
    int n = 0;
    for (const auto& [input, answers] : byInput) {
        const std::string path = dir.write("input" + std::to_string(n++), input);
        // The reference: one list over all types fed the whole input in one call, with its default
        // threading.
        TDigestAlgorithmList lockstep;
        lockstep.Init(AllHashTypes());
        lockstep.UpdateString(input);
        lockstep.Final();
        THashList expected;
        lockstep.GetResults(expected);
        // A ring of one piece against one of 64 pieces.
        for (const size_t ring : {size_t{1}, size_t{64}}) {
            SCOPED_TRACE(std::to_string(input.size()) + " bytes, a ring of " + std::to_string(ring));
            test::FakeSink sink;
            TFileQueue queue;
            queue.Push(path);
            // The worker takes the one path from the queue, reports to the fake sink, and computes
            // every type with the work split across threads.
            auto worker = std::make_unique<THashingThread>();
            worker->SetQueue(&queue);
            worker->SetWindow(&sink);
            worker->SetHashTypes(AllHashTypes());
            worker->SetDigestThreading(TDigestThreading::Parallel);
            worker->SetPassesFrom(0);
            worker->SetRingPieces(ring);
            worker->Start();
            // Idle comes after the queue is done; the record of the finished file is then taken
            // from the notices.
            ASSERT_TRUE(sink.WaitFor(heIdle));
            THashFilePtr record;
            for (const THashingNotice& notice : sink.Notices())
                if (notice.Kind == heFileFinished)
                    record = notice.File;
            ASSERT_TRUE(record);
            const THashList hashes = record->Hashes();
            EXPECT_EQ(hashes.Types(), AllHashTypes());
            // Every type must equal the reference list's digest, case included.
            for (int t = htFirst; t <= htLast; ++t)
                EXPECT_EQ(hashes.GetValue(t), expected.GetValue(t)) << HashTypeToName(t);
            for (const KnownAnswer* c : answers)
                EXPECT_TRUE(SameHashText(hashes.GetValue(c->type), c->expected)) << HashTypeToName(c->type);
            // More passes than cores: with one piece, those taken later read the file again.
            if (input.size() > THashingThread::BufferSize) {
                // Only inputs longer than the worker's buffer span more than one piece, so only
                // for them can a single-piece ring force reading again.
                EXPECT_EQ(worker->ReReadBytes() > 0, ring == 1);
            }
            // The worker may allocate fewer pieces than the ring allows, never more.
            EXPECT_LE(worker->RingPiecesAllocated(), ring);
            // The worker is destroyed while the queue and sink it points to are still alive.
            worker.reset();
        }
    }
}

// The table is indexed by ordinal; slot 0 stands for htNone and has no class.
TEST(Digests, CreateByTypeMakesTheClassOfEachOrdinal) {
    const char* const classNames[] = {nullptr,
                                      "TDigestCRC32",
                                      "TDigestMD2",
                                      "TDigestMD4",
                                      "TDigestMD5",
                                      "TDigestSHA1",
                                      "TDigestSHA256",
                                      "TDigestSHA512",
                                      "TDigestRIPEMD128",
                                      "TDigestRIPEMD160",
                                      "TDigestED2K",
                                      "TDigestSHA224",
                                      "TDigestSHA384",
                                      "TDigestSHA512_256",
                                      "TDigestSHA3_224",
                                      "TDigestSHA3_256",
                                      "TDigestSHA3_384",
                                      "TDigestSHA3_512",
                                      "TDigestBLAKE2B512",
                                      "TDigestBLAKE2B256",
                                      "TDigestBLAKE2S256",
                                      "TDigestBLAKE3",
                                      "TDigestXXH32",
                                      "TDigestXXH64",
                                      "TDigestXXH3",
                                      "TDigestXXH128",
                                      "TDigestCRC32C"};
    // Keeps the table in step with the number of types.
    static_assert(std::size(classNames) == htLast + 1);
    TDigestAlgorithmList list;
    for (int t = htFirst; t <= htLast; ++t) {
        auto algorithm = TDigestAlgorithm::CreateByType(t);
        EXPECT_EQ(algorithm->HashType, t);
        EXPECT_STREQ(algorithm->ClassName(), classNames[t]);
        // A list holds an instance for every type from construction, before any Init.
        EXPECT_STREQ(list.Item(static_cast<THashType>(t)).ClassName(), classNames[t]);
        EXPECT_EQ(list.Item(static_cast<THashType>(t)).HashType, t);
    }
    // Nothing is active until Init selects types.
    EXPECT_TRUE(list.Active().empty());
}

// Out-of-range ordinals, including 32, are rejected with the number in the message.
TEST(Digests, CreateByTypeRejectsOrdinalsOutsideTheTypes) {
    for (int t : {0, 27, -1, 32}) {
        EXPECT_EQ(errorText([t] { TDigestAlgorithm::CreateByType(t); }),
                  "Not supported hash type: " + std::to_string(t));
    }
}

// Texts are read when raised, so a translation installed after start-up applies.
TEST(Digests, ErrorTextsAreRegisteredAndTranslatable) {
    // Each text must be found in the registry under its full name and keep its English default.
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

    // setValue changes the registered text; CreateByType builds its message only when it fails, so
    // the new wording appears.
    TMessageRegistry::instance().find("udigests.snotsupportedhashtype")->setValue("Typ %s nicht unterstützt");
    const std::string translated = errorText([] { TDigestAlgorithm::CreateByType(27); });
    // The registry is reset before the check, so a failing expectation still leaves English texts
    // for later tests.
    TMessageRegistry::instance().resetAll();
    EXPECT_EQ(translated, "Typ 27 nicht unterstützt");
}

// The same bytes cut into pieces of any sizes (empty and one-byte pieces
// included) and fed from unaligned addresses give the digest of one piece.
TEST(Digests, PiecesAndAlignmentDoNotChangeTheDigest) {
    const std::string data = randomBytes(40000, 7);

    // The reference digests, all types over the data in one call.
    TDigestAlgorithmList whole;
    whole.Init(AllHashTypes());
    whole.UpdateString(data);
    whole.Final();
    THashList expected;
    whole.GetResults(expected);

    TDigestAlgorithmList cut;
    std::mt19937 gen(11);
    // Offsets 0 to 7 place the data at every alignment modulo 8.
    for (size_t offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        std::vector<uint8_t> buffer(data.size() + offset);
        std::copy(data.begin(), data.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        const uint8_t* p = buffer.data() + offset;

        cut.Init(AllHashTypes());
        size_t done = 0;
        while (done < data.size()) {
            // Mostly small pieces, with empty and one-byte ones and an
            // occasional long run across many internal blocks.
            const uint32_t kind = gen() % 8;
            // One draw in eight gives an empty piece, one a single byte, one 1000 to 9999 bytes,
            // and the other five 0 to 199 bytes.
            size_t n = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 1000 + gen() % 9000 : gen() % 200;
            // The last piece is clipped to what remains.
            n = std::min(n, data.size() - done);
            cut.Update(p + done, n);
            done += n;
        }
        // Empty updates after the last byte, at the end address and with a null pointer, must not
        // change any digest.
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
    // ED2K's block size in bytes.
    constexpr size_t kBlock = 9728000;
    const std::string data = randomBytes(2 * kBlock, 3);
    const auto md4 = TDigestAlgorithm::CreateByType(htMD4);

    // Turns MD4's hex text back into its raw bytes, two digits to a byte, to build the chained
    // form by hand.
    auto md4Raw = [&](std::string_view bytes) {
        std::string hex = digestOf(*md4, bytes);
        std::string raw;
        for (size_t i = 0; i < hex.size(); i += 2)
            raw += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return raw;
    };
    const std::string_view all(data);
    // A file of exactly one block has the plain MD4 of that block. A longer one has the MD4 of its
    // block digests joined together: kBlock + 1 joins the first block's digest with that of a
    // one-byte tail, and 2 * kBlock joins two full block digests.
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

    // One ED2K instance serves all sizes and plans; Init must clear the block state each time.
    auto ed2k = TDigestAlgorithm::CreateByType(htED2K);
    for (const auto& s : sizes) {
        for (size_t planIndex = 0; planIndex < plans.size(); ++planIndex) {
            SCOPED_TRACE("size " + std::to_string(s.size) + ", plan " + std::to_string(planIndex));
            const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
            ed2k->Init();
            size_t done = 0;
            for (size_t piece : plans[planIndex]) {
                // Plan pieces are clipped to the size being tested; the empty plan leaves all
                // bytes to the last Update.
                const size_t n = std::min(piece, s.size - done);
                ed2k->Update(bytes + done, n);
                done += n;
            }
            // Whatever the plan left, possibly nothing, goes in one last piece.
            ed2k->Update(bytes + done, s.size - done);
            ed2k->Final();
            EXPECT_EQ(ed2k->DigestHex(), s.expected);
        }
    }
}

TEST(Digests, EmptySelectionLeavesResultsUntouched) {
    TDigestAlgorithmList list;
    THashList results;
    // Results already holding values, one of them empty, that an empty selection must not touch.
    results.SetValue(htCRC32, "kept");
    results.SetValue(htSHA1, "");

    // With no types selected, Update and Final compute nothing and GetResults writes nothing.
    list.Init(THashTypes{});
    list.UpdateString("data");
    list.Final();
    list.GetResults(results);
    EXPECT_TRUE(list.Active().empty());
    // An empty value still makes its type a member of the results.
    EXPECT_EQ(results.Types(), (THashTypes{htCRC32, htSHA1}));
    EXPECT_EQ(results.GetValue(htCRC32), "kept");

    // Only the active types are written; others keep their values.
    list.Init(THashTypes{htMD5});
    // An empty input still gets a digest: MD5's value for zero bytes.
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
        {htSHA224, "SHA224", "SHA224"},
        {htSHA384, "SHA384", "SHA384"},
        {htSHA512_256, "SHA512/256", "SHA512_256"},
        {htSHA3_224, "SHA3-224", "SHA3_224"},
        {htSHA3_256, "SHA3-256", "SHA3_256"},
        {htSHA3_384, "SHA3-384", "SHA3_384"},
        {htSHA3_512, "SHA3-512", "SHA3_512"},
        {htBLAKE2B512, "BLAKE2b-512", "BLAKE2B512"},
        {htBLAKE2B256, "BLAKE2b-256", "BLAKE2B256"},
        {htBLAKE2S256, "BLAKE2s-256", "BLAKE2S256"},
        {htBLAKE3, "BLAKE3", "BLAKE3"},
        {htXXH32, "XXH32", "XXH32"},
        {htXXH64, "XXH64", "XXH64"},
        {htXXH3, "XXH3", "XXH3"},
        {htXXH128, "XXH128", "XXH128"},
        {htCRC32C, "CRC32C", "CRC32C"},
        {27, "", ""},
        {-1, "", ""},
    };
    // Display names round-trip through HashTypeFromName; htNone and the out-of-range ordinals have
    // an empty name and suffix.
    for (const auto& c : cases) {
        EXPECT_EQ(HashTypeToName(c.type), c.name) << c.type;
        EXPECT_EQ(HashTypeControlSuffix(static_cast<THashType>(c.type)), c.suffix) << c.type;
        if (*c.name) {
            EXPECT_EQ(HashTypeFromName(c.name), c.type);
        }
    }
    // HashTypeFromName takes only the exact display name: other case, a hyphen, surrounding spaces
    // or a control suffix all give htNone.
    for (const char* unknown :
         {"", "sha1", "SHA-1", "RIPEMD160", "RipeMD160 ", " MD5", "RMD160", "blake3", "b3"})
        EXPECT_EQ(HashTypeFromName(unknown), htNone) << '"' << unknown << '"';
}

// What people type after -a: every display name in any case, and the other
// spellings of the tools and libraries they know.
TEST(HashTypeNames, NamesPeopleType) {
    // HashTypeFromUserName accepts every display name in its own case, all lower and all upper.
    for (int t = htFirst; t <= htLast; ++t) {
        EXPECT_EQ(HashTypeFromUserName(HashTypeToName(t)), t);
        EXPECT_EQ(HashTypeFromUserName(CaseHashText(HashTypeToName(t), false)), t);
        EXPECT_EQ(HashTypeFromUserName(CaseHashText(HashTypeToName(t), true)), t);
    }
    const struct {
        const char* typed;
        THashType type;
    } cases[] = {
        {"sha3-256", htSHA3_256},
        {"SHA3_512", htSHA3_512},
        {"sha3224", htSHA3_224},
        {"sha512-256", htSHA512_256},
        {"sha512/256", htSHA512_256},
        {"SHA-512/256", htSHA512_256},
        {"blake2b", htBLAKE2B512},
        {"b2", htBLAKE2B512},
        {"BLAKE2B-512", htBLAKE2B512},
        {"blake2b-256", htBLAKE2B256},
        {"blake2b256", htBLAKE2B256},
        {"blake2s", htBLAKE2S256},
        {"blake2s-256", htBLAKE2S256},
        {"blake3", htBLAKE3},
        {"B3", htBLAKE3},
        {"xxh3", htXXH3},
        {"xxh3-64", htXXH3},
        {"xxh128", htXXH128},
        {"xxh3_128", htXXH128},
        {"xxh64", htXXH64},
        {"xxh32", htXXH32},
        {"crc32c", htCRC32C},
        {"CRC-32C", htCRC32C},
        {"crc32", htCRC32},
        {"sha224", htSHA224},
        {"sha-384", htSHA384},
        {"sha2-256", htSHA256},
        {"sha-1", htSHA1},
        {"ripemd160", htRIPEMD160},
        {"rmd128", htRIPEMD128},
        {"ed2k", htED2K},
        {"md2", htMD2},
    };
    // Spellings used by common tools and libraries map to the same types as the display names.
    for (const auto& c : cases)
        EXPECT_EQ(HashTypeFromUserName(c.typed), c.type) << '"' << c.typed << '"';
    // Bare family names, unknown algorithms, near misses and names with surrounding spaces are
    // rejected.
    for (const char* unknown : {"", "-", "sha", "sha3", "blake2", "xxh", "b4", "sha512/224", "crc", " md5",
                                "md5 ", "whirlpool", "sha3-256x"})
        EXPECT_EQ(HashTypeFromUserName(unknown), htNone) << '"' << unknown << '"';
}

TEST(HashTypeNames, SetText) {
    // The default set is the ten classic types, in ordinal order.
    const std::string allTen = "CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K";
    EXPECT_EQ(HashTypesToText(DefaultHashTypes()), allTen);
    EXPECT_EQ(HashTypeCount(DefaultHashTypes()), 10);
    // Membership in the default set agrees with IsClassicHashType for every ordinal.
    for (int t = htFirst; t <= htLast; ++t)
        EXPECT_EQ(DefaultHashTypes().contains(static_cast<THashType>(t)), IsClassicHashType(t)) << t;
    const std::string all = allTen +
                            ",SHA224,SHA384,SHA512/256,SHA3-224,SHA3-256,SHA3-384,SHA3-512,BLAKE2b-512,"
                            "BLAKE2b-256,BLAKE2s-256,BLAKE3,XXH32,XXH64,XXH3,XXH128,CRC32C";
    EXPECT_EQ(HashTypesToText(AllHashTypes()), all);
    // Text lists types in ordinal order, not in the order they were given.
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
        {all.c_str(), AllHashTypes()},
        {"SHA512/256,blake3,BLAKE3", THashTypes{htSHA512_256, htBLAKE3}},
    };
    // Empty items are skipped; " MD5" and unknown names drop out; duplicates count once; "blake3"
    // is taken in lower case here though HashTypeFromName rejects it.
    for (const auto& c : cases) {
        EXPECT_EQ(HashTypesFromText(c.text), c.types) << '"' << c.text << '"';
        EXPECT_EQ(HashTypeCount(HashTypesFromText(c.text)), HashTypeCount(c.types));
    }
    // Bits outside 1..26 are not members and are not counted.
    EXPECT_EQ(HashTypeCount(THashTypes(0xFFFFFFFFu)), 26);
    EXPECT_EQ(THashTypes(0xFFFFFFFFu), AllHashTypes());
    // Bit 0 is not a member, so only MD2 is written.
    EXPECT_EQ(HashTypesToText(THashTypes(0x1u | (1u << htMD2))), "MD2");
}

TEST(HashText, BytesToHexAndCase) {
    // BytesToHex writes two upper-case digits per byte; zero bytes give an empty text.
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
    // Only ASCII letters change case; digits, punctuation, spaces and the non-ASCII bytes pass
    // unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(CaseHashText(c.in, true), c.upper);
        EXPECT_EQ(CaseHashText(c.in, false), c.lower);
    }
}

TEST(HashText, NormalizeAndCompare) {
    // Spaces, tabs, line ends, NUL and other control bytes are removed wherever they appear.
    const std::string withControls = std::string(" 4C27\t50 BD\r\n") + '\0' + "\x1F";
    EXPECT_EQ(NormalizeHashText(withControls), "4C2750BD");
    // Non-ASCII bytes and punctuation are kept as they are.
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
    // SameHashText ignores ASCII letter case but not a trailing space; non-ASCII bytes that differ
    // count as different.
    for (const auto& c : cases)
        EXPECT_EQ(SameHashText(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
}
