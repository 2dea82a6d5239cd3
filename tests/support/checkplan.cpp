/*
 * Builds the check fixture: a temporary folder with files of known content, a directory named like
 * a file, and a check file that mixes plain MD5 lines, a tagged SHA1 line, an escaped name, a
 * missing file and one malformed line, read into a plan. SettleCheckItem settles an item the way
 * the worker does, recording missing, an error or digests; SettleCheckPlan does that for each item
 * in order.
 */
#include "support/checkplan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

namespace dorvane::test {

TCheckFixture::TCheckFixture() {
    const std::string md5(kMd5Abc);
    Dir.write("good.txt", "abc");
    Dir.write("changed.txt", "abd");
    Dir.write("line\nbreak.txt", "abc");
    std::filesystem::create_directory(Dir.path() / "folder.txt");
    // The malformed third line gives the one improperly formatted line; the backslash prefix marks
    // the name's "\n" as an escaped newline.
    std::string lines;
    lines += md5 + "  good.txt\n";
    lines += md5 + "  changed.txt\n";
    lines += "not a checksum line\n";
    lines += md5 + "  gone.txt\n";
    lines += "SHA1 (good.txt) = " + std::string(kSha1Abc) + "\n";
    lines += "\\" + md5 + "  line\\nbreak.txt\n";
    lines += md5 + "  folder.txt\n";
    CheckFile = Dir.write("check.md5", lines);
    Plan.Add(ReadCheckFile(CheckFile));
}

namespace {

// The digests of a file for types; false, with the system's reason, when it cannot be read.
bool digestsOf(const std::string& path, THashTypes types, THashList& hashes, std::string& reason) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    TDigestAlgorithmList digests;
    digests.Init(types);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        digests.Update(reinterpret_cast<const uint8_t*>(buffer), n);
    // errno is read right after ferror and before fclose, which may change it.
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError) {
        reason = std::strerror(readError);
        return false;
    }
    digests.Final();
    digests.GetResults(hashes);
    return true;
}

} // namespace

void SettleCheckItem(TCheckPlan& plan, size_t item) {
    const TCheckItem& what = plan.Items()[item];
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(what.Path, ec)) {
        plan.SetMissing(item);
        return;
    }
    // Read again for the slow algorithms while the plan asks for them, as the worker would.
    for (THashTypes types = what.Types; !types.empty();) {
        THashList hashes;
        std::string reason;
        if (!digestsOf(what.Path, types, hashes, reason)) {
            plan.SetError(item, reason);
            return;
        }
        types = plan.SetHashes(item, hashes);
    }
}

void SettleCheckPlan(TCheckPlan& plan) {
    for (size_t item = 0; item < plan.Items().size(); ++item)
        SettleCheckItem(plan, item);
}

} // namespace dorvane::test
