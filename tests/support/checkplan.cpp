#include "support/checkplan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/digests.h"
#include "core/hashrecords.h"

namespace dorvane::test {

TCheckFixture::TCheckFixture() {
    const std::string md5Abc = "900150983cd24fb0d6963f7d28e17f72";
    Dir.write("good.txt", "abc");
    Dir.write("changed.txt", "abd");
    Dir.write("line\nbreak.txt", "abc");
    std::filesystem::create_directory(Dir.path() / "folder.txt");
    CheckFile = Dir.write("check.md5", md5Abc + "  good.txt\n" +        //
                                           md5Abc + "  changed.txt\n" + //
                                           "not a checksum line\n" +    //
                                           md5Abc + "  gone.txt\n" +    //
                                           "SHA1 (good.txt) = a9993e364706816aba3e25717850c26c9cd0d89d\n" +
                                           "\\" + md5Abc + "  line\\nbreak.txt\n" + //
                                           md5Abc + "  folder.txt\n");
    Plan.Add(ReadCheckFile(CheckFile));
}

void SettleCheckItem(TCheckPlan& plan, size_t item) {
    const TCheckItem& what = plan.Items()[item];
    std::error_code ec;
    if (!std::filesystem::exists(what.Path, ec)) {
        plan.SetMissing(item);
        return;
    }
    FILE* file = std::fopen(what.Path.c_str(), "rb");
    if (!file) {
        plan.SetError(item, std::strerror(errno));
        return;
    }
    TDigestAlgorithmList digests;
    digests.Init(what.Types);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        digests.Update(reinterpret_cast<const uint8_t*>(buffer), n);
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError) {
        plan.SetError(item, std::strerror(readError));
        return;
    }
    digests.Final();
    THashList hashes;
    digests.GetResults(hashes);
    plan.SetHashes(item, hashes);
}

void SettleCheckPlan(TCheckPlan& plan) {
    for (size_t item = 0; item < plan.Items().size(); ++item)
        SettleCheckItem(plan, item);
}

} // namespace dorvane::test
