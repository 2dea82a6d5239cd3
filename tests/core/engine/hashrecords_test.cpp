#include "core/engine/hashrecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "support/tempdir.h"

using namespace dorvane;

namespace {

THashList listOf(std::initializer_list<std::pair<THashType, const char*>> values) {
    THashList list;
    for (const auto& [type, value] : values)
        list.SetValue(type, value);
    return list;
}

std::string readError(THashFile& record) {
    try {
        record.ReadFileInfo();
    } catch (const EDigestError& e) {
        return e.what();
    }
    return "(no EDigestError)";
}

} // namespace

// Values set in any order and replaced by longer, shorter and empty ones keep
// every other value as it was.
TEST(HashList, ReplacingAValueLeavesTheOthers) {
    THashList list = listOf({{htSHA1, "5555"}, {htCRC32, "11"}, {htED2K, "aaaaaaaaaa"}, {htMD5, "444"}});
    const struct {
        THashType type;
        const char* value;
    } steps[] = {
        {htMD5, "4444444444444444"}, {htCRC32, ""}, {htSHA1, "5"}, {htED2K, "a"}, {htMD2, "22"}, {htMD5, ""}};
    std::string expected[htLast + 1] = {"", "11", "", "", "444", "5555", "", "", "", "", "aaaaaaaaaa"};
    static_assert(htLast + 1 > 11); // the types after the tenth start out empty
    for (const auto& step : steps) {
        list.SetValue(step.type, step.value);
        expected[step.type] = step.value;
        for (int t = htFirst; t <= htLast; ++t)
            EXPECT_EQ(list.GetValue(t), expected[t]) << "type " << t << " after setting " << step.type;
    }
    EXPECT_EQ(list.Types(), (THashTypes{htCRC32, htMD2, htMD5, htSHA1, htED2K}));
    EXPECT_EQ(list.FindType("5"), htSHA1);
    EXPECT_EQ(list.FirstValue(), "");
}

// Every type, set in a scrambled order with values around the lengths where a
// stored length takes a second and a third byte, then each replaced by a
// value of another length: every value reads back as set.
TEST(HashList, AllTypesWithLongAndShortValues) {
    const size_t lengths[] = {0, 1, 127, 128, 129, 255, 16383, 16384, 70000, 8, 64, 128};
    std::string expected[htLast + 1];
    THashList list;
    auto checkAll = [&](const std::string& when) {
        for (int t = htFirst; t <= htLast; ++t)
            ASSERT_EQ(list.GetValue(t), expected[t]) << "type " << t << " " << when;
    };
    for (int i = 0; i < htLast; ++i) {
        const int type = htFirst + (i * 7) % htLast; // 7 and 26 share no factor: every type once
        expected[type] = std::string(lengths[i % std::size(lengths)], static_cast<char>('a' + type));
        list.SetValue(type, expected[type]);
        checkAll("after setting " + std::to_string(type));
    }
    EXPECT_EQ(list.Types(), AllHashTypes());
    EXPECT_EQ(list.FirstValue(), expected[htFirst]);
    for (int type = htLast; type >= htFirst; --type) {
        expected[type] = std::string(lengths[(type * 5) % std::size(lengths)], static_cast<char>('A' + type));
        list.SetValue(type, expected[type]);
        checkAll("after replacing " + std::to_string(type));
    }
    EXPECT_EQ(list.FindType(CaseHashText(expected[htBLAKE3], false)), htBLAKE3);
}

// Digests are kept as bytes when their text allows it; whatever the form, a
// value reads back exactly as it was set, letter case included.
TEST(HashList, ValuesReadBackInTheirOwnForm) {
    const struct {
        THashType type;
        std::string value;
    } cases[] = {
        {htCRC32, "4C2750BD"},                                // upper-case digest
        {htMD5, "d41d8cd98f00b204e9800998ecf8427e"},          // lower-case digest
        {htSHA1, "0123456789012345678901234567890123456789"}, // no letters at all
        {htMD4, "D41d8cd98f00b204e9800998ecf8427f"},          // mixed case: kept as text
        {htMD2, "d41d8cd98f00b204e9800998ecf8427"},           // one digit short
        {htED2K, "d41d8cd98f00b204e9800998ecf8427e0"},        // one digit long
        {htSHA256, std::string(63, 'a') + "g"},               // not hexadecimal
        {htXXH32, "0a1b2c3d"},
        {htRIPEMD128, std::string(32, ' ')},
    };
    THashList list;
    for (const auto& c : cases)
        list.SetValue(c.type, c.value);
    // Copies and moves hold the same values; the original stays whole after a
    // copy, and a moved-from list is empty.
    THashList copy = list;
    THashList assigned;
    assigned.SetValue(htSHA512, "x");
    assigned = copy;
    THashList moved = std::move(copy);
    for (const THashList* l : {&list, &assigned, &moved})
        for (const auto& c : cases)
            EXPECT_EQ(l->GetValue(c.type), c.value) << "type " << c.type;
    EXPECT_FALSE(assigned.HasValue(htSHA512));
    EXPECT_TRUE(copy.Types().empty()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(list.FindType("4c2750bd"), htCRC32);
    EXPECT_EQ(list.FindType("D41D8CD98F00B204E9800998ECF8427E"), htMD5);
}

TEST(HashList, PresenceFollowsSetValueAndClear) {
    THashList list;
    for (int t = htNone; t <= htLast; ++t) {
        EXPECT_FALSE(list.HasValue(t));
        EXPECT_EQ(list.GetValue(t), "");
    }
    EXPECT_EQ(list.FirstValue(), "");

    // An empty value still counts as present.
    list.SetValue(htMD5, "");
    EXPECT_TRUE(list.HasValue(htMD5));
    EXPECT_EQ(list.Types(), THashTypes{htMD5});
    list.SetValue(htSHA1, "abc");
    EXPECT_EQ(list.FirstValue(), "");
    list.SetValue(htSHA1, "ABD");
    EXPECT_EQ(list.GetValue(htSHA1), "ABD");

    // Ordinals without a slot are never stored.
    list.SetValue(htNone, "x");
    list.SetValue(htLast + 1, "x");
    list.SetValue(-1, "x");
    EXPECT_EQ(list.Types(), (THashTypes{htMD5, htSHA1}));

    list.Clear();
    EXPECT_TRUE(list.Types().empty());
    EXPECT_FALSE(list.HasValue(htMD5));
    EXPECT_EQ(list.GetValue(htSHA1), "");
}

TEST(HashList, FirstValueIsTheLowestTypeWhateverTheOrder) {
    EXPECT_EQ(listOf({{htSHA1, "sha"}, {htCRC32, "crc"}}).FirstValue(), "crc");
    EXPECT_EQ(listOf({{htCRC32, "crc"}, {htSHA1, "sha"}}).FirstValue(), "crc");
    EXPECT_EQ(listOf({{htED2K, "e"}, {htRIPEMD160, "r"}}).FirstValue(), "r");
}

TEST(HashList, FindType) {
    // MD4 and ED2K agree for data shorter than one ED2K block.
    const THashList list = listOf({{htCRC32, "4C2750BD"},
                                   {htMD4, "d79e1c308aa5bbcdeea8ed63df412da9"},
                                   {htED2K, "d79e1c308aa5bbcdeea8ed63df412da9"},
                                   {htSHA1, ""}});
    const struct {
        const char* text;
        THashType found;
    } cases[] = {
        {"D79E1C308AA5BBCDEEA8ED63DF412DA9", htMD4},
        {"4c2750bd", htCRC32},
        {"4c2750bd ", htNone}, // compared unchanged; callers normalise first
        {"00000000", htNone},
        {"", htSHA1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.FindType(c.text), c.found) << '"' << c.text << '"';
    EXPECT_EQ(THashList().FindType(""), htNone);
}

TEST(HashList, Compare) {
    const struct {
        const char* name;
        THashList a;
        THashList b;
        bool result;
        THashTypes matched;
        THashTypes mismatched;
    } cases[] = {
        {"no common type", listOf({{htCRC32, "1"}}), listOf({{htMD5, "1"}}), false, {}, {}},
        {"both empty", THashList(), THashList(), false, {}, {}},
        {"common type differing only in case",
         listOf({{htCRC32, "00ff"}, {htMD5, "abcdef"}}),
         listOf({{htMD5, "ABCDEF"}, {htSHA1, "99"}}),
         true,
         {htMD5},
         {}},
        {"one common type differs", listOf({{htMD5, "abc"}}), listOf({{htMD5, "abd"}}), false, {}, {htMD5}},
        {"one of two differs",
         listOf({{htCRC32, "1"}, {htSHA1, "2"}}),
         listOf({{htCRC32, "1"}, {htSHA1, "3"}}),
         false,
         {htCRC32},
         {htSHA1}},
        {"both empty values", listOf({{htMD2, ""}}), listOf({{htMD2, ""}}), true, {htMD2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stale contents of the output sets must not survive.
        THashTypes matched{htED2K}, mismatched{htED2K};
        EXPECT_EQ(c.a.Compare(c.b, matched, mismatched), c.result);
        EXPECT_EQ(matched, c.matched);
        EXPECT_EQ(mismatched, c.mismatched);
        EXPECT_EQ(c.b.Compare(c.a, matched, mismatched), c.result);
    }
}

TEST(HashFile, ReadFileInfo) {
    test::TempDir dir;
    const std::string path = dir.write("data.bin", std::string(1234, 'x'));

    const THashFilePtr held = THashFile::New(path);
    THashFile& record = *held;
    EXPECT_EQ(record.FileName(), path);
    EXPECT_EQ(record.ViewerIndex, 0);
    EXPECT_TRUE(record.Hashes().Types().empty());
    EXPECT_FALSE(record.FileInfo().Valid);

    record.ReadFileInfo();
    const TFileInfo read = record.FileInfo();
    EXPECT_TRUE(read.Valid);
    EXPECT_EQ(read.Size, 1234);
    EXPECT_FALSE(read.Modified.IsZero());

    // A file gone after it was queued: the error names the file and the system's
    // reason, and the information stays as it was.
    std::filesystem::remove(path);
    const std::string gone = "Failed to read file properties \"" + path + "\": No such file or directory";
    EXPECT_EQ(readError(record), gone);
    EXPECT_TRUE(record.FileInfo().Valid);
    EXPECT_EQ(record.FileInfo().Size, 1234);

    const THashFilePtr never = THashFile::New(path);
    EXPECT_EQ(readError(*never), gone);
    EXPECT_FALSE(never->FileInfo().Valid);
    const THashFilePtr underAFile =
        THashFile::New(path + "/.."); // a file taken for a folder: a reason other than "missing"
    dir.write("data.bin", "x");
    EXPECT_EQ(readError(*underAFile), "Failed to read file properties \"" + path + "/..\": Not a directory");
}

// A record keeps its file information packed; every time a clock gives and
// both states of Valid come back as they were set.
TEST(HashFile, FileInformationComesBackAsSet) {
    const TDateTime times[] = {
        {},                         // a file system without birth times
        {1970, 1, 1, 0, 0, 0},      // the epoch
        {2016, 12, 31, 23, 59, 60}, // a leap second
        {1601, 1, 1, 0, 0, 1},      // the oldest time some file systems hold
        {9999, 12, 31, 23, 59, 59},
        {-292, 2, 29, 12, 30, 45},    // far before the epoch
        {2147483647, 7, 15, 6, 7, 8}, // the largest year an int holds
    };
    const THashFilePtr record = THashFile::New("/data/file");
    for (const TDateTime& created : times) {
        for (bool valid : {true, false}) {
            TFileInfo info;
            info.Size = valid ? INT64_MAX : -1;
            info.Created = created;
            info.Modified = times[std::size(times) - 1 - static_cast<size_t>(&created - times)];
            info.Attributes = faReadOnly | faSymLink | faArchive;
            info.Valid = valid;
            record->SetFileInfo(info);
            const TFileInfo back = record->FileInfo();
            EXPECT_EQ(back.Created, info.Created) << FormatDateTime(created);
            EXPECT_EQ(back.Modified, info.Modified) << FormatDateTime(info.Modified);
            EXPECT_EQ(back.Size, info.Size);
            EXPECT_EQ(back.Attributes, info.Attributes);
            EXPECT_EQ(back.Valid, valid);
        }
    }
}

TEST(HashFile, HashesAreStoredAsGiven) {
    const THashFilePtr held = THashFile::New("/nowhere/name");
    THashFile& record = *held;
    record.SetHashes(listOf({{htSHA256, "ABCDEF"}, {htMD5, "abcdef"}}));
    const THashList hashes = record.Hashes();
    EXPECT_EQ(hashes.Types(), (THashTypes{htMD5, htSHA256}));
    EXPECT_EQ(hashes.GetValue(htSHA256), "ABCDEF");
    EXPECT_EQ(hashes.GetValue(htMD5), "abcdef");
}

// Records made one after the other give back the path each was made from,
// whether or not it shares its folder with the record before.
TEST(SharedFolderNames, EveryRecordKeepsItsWholePath) {
    const char* paths[] = {"/data/a/one.bin",
                           "/data/a/two.bin",
                           "/data/b/one.bin",
                           "/data/a/three.bin",
                           "relative.txt",
                           "dir/x",
                           "/",
                           "/data/a/",
                           "/data/a/one.bin",
                           "trail.txt ",
                           "-"};
    TSharedFolderNames names;
    std::vector<THashFilePtr> records;
    for (const char* path : paths)
        records.push_back(names.NewRecord(path));
    for (size_t i = 0; i < std::size(paths); ++i)
        EXPECT_EQ(records[i]->FileName(), paths[i]);
}

TEST(HashFileList, PreviousByIdentity) {
    THashFileList log;
    for (const char* name : {"a", "b", "c"})
        log.Add(THashFile::New(name));
    // A record with the same name as one in the log is still not in the log.
    const THashFilePtr stranger = THashFile::New("b");

    const struct {
        const THashFile* record;
        const THashFile* previous;
    } cases[] = {
        {log.Items(0), nullptr},   {log.Items(1), log.Items(0)}, {log.Items(2), log.Items(1)},
        {stranger.get(), nullptr}, {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.Previous(c.record), c.previous);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(log.Items(2)->FileName(), "c");
}

// Clearing the log frees its records, except one the hashing thread still holds.
TEST(HashFileList, ClearFreesRecordsNotHeldElsewhere) {
    THashFileList log;
    THashFilePtr heldByWorker = THashFile::New("busy");
    log.Add(THashFile::New("done"));
    log.Add(heldByWorker);
    EXPECT_EQ(heldByWorker.use_count(), 2u);
    log.Clear();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(heldByWorker.use_count(), 1u);
    EXPECT_EQ(log.Previous(heldByWorker.get()), nullptr);
}
