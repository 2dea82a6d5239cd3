// Any bytes read as a check file must be read without a fault, every entry must be
// well formed, every entry written back as a tagged line must read back the same, and
// the plan built from the entries must account for each of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/check/checkplan.h"

namespace {

using namespace dorvane;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool isHexText(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The check file's name decides the algorithm of untagged lines and the folder of names.
const char* const kCheckFileNames[] = {"x.sfv", "x.md5",       "SHA256SUMS", "dir/x.rmd160",
                                       "-",     "/abs/x.ed2k", "x.txt"};

void checkEntry(const TCheckEntry& entry, const std::string& checkFileName) {
    check(entry.HashType >= htFirst && entry.HashType <= htLast);
    check(entry.Digest.size() == static_cast<size_t>(HashTypeHexDigits(entry.HashType)) &&
          isHexText(entry.Digest));
    check(!entry.Name.empty() && entry.Name.find('\0') == std::string::npos);
    check(entry.Path == ResolveCheckName(entry.Name, CheckFileFolder(checkFileName)));

    std::string escaped, back;
    const bool needed = EscapeCheckName(entry.Name, escaped);
    check(UnescapeCheckName(escaped, back) && back == entry.Name);

    // Written back as a tagged line, in the escaped form where needed, it reads the same.
    const std::string line =
        (needed ? "\\" : "") + HashTypeToName(entry.HashType) + " (" + escaped + ") = " + entry.Digest;
    if (line.size() >= 65536)
        return;
    const TCheckFile again = ParseCheckFile(line, "x.txt");
    check(again.Entries.size() == 1 && again.BadLines.empty());
    check(again.Entries[0].Name == entry.Name && again.Entries[0].HashType == entry.HashType &&
          again.Entries[0].Digest == entry.Digest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string checkFileName = kCheckFileNames[size % std::size(kCheckFileNames)];
    TCheckFile file;
    try {
        file = ParseCheckFile(content, checkFileName);
    } catch (const ECheckFileError&) {
        return 0;
    }
    check(!file.Entries.empty());

    // Entries and unreadable lines: distinct line numbers, ascending, within the content.
    size_t lines = 0;
    for (char c : content)
        lines += c == '\n';
    if (!content.empty() && content.back() != '\n')
        ++lines;
    int previous = 0;
    size_t bad = 0;
    for (const TCheckEntry& entry : file.Entries) {
        check(entry.Line > previous && static_cast<size_t>(entry.Line) <= lines);
        while (bad < file.BadLines.size() && file.BadLines[bad] < entry.Line)
            ++bad;
        check(bad == file.BadLines.size() || file.BadLines[bad] != entry.Line);
        previous = entry.Line;
        checkEntry(entry, checkFileName);
    }
    for (size_t i = 0; i < file.BadLines.size(); ++i)
        check(file.BadLines[i] >= 1 && static_cast<size_t>(file.BadLines[i]) <= lines &&
              (i == 0 || file.BadLines[i] > file.BadLines[i - 1]));

    // Every entry belongs to exactly one item, which reads its algorithm.
    TCheckPlan plan;
    plan.Add(file);
    std::vector<int> owners(file.Entries.size(), 0);
    for (const TCheckItem& item : plan.Items())
        for (size_t index : item.Entries) {
            ++owners[index];
            check(item.Types.contains(plan.Entries()[index].HashType));
        }
    for (int owner : owners)
        check(owner == 1);

    // Each odd item gives the digest of its first line of each algorithm, each even one is missing.
    for (size_t i = 0; i < plan.Items().size(); ++i) {
        if (i % 2 == 0) {
            plan.SetMissing(i);
            continue;
        }
        THashList hashes;
        for (size_t index : plan.Items()[i].Entries) {
            const TCheckEntry& entry = plan.Entries()[index];
            if (!hashes.HasValue(entry.HashType))
                hashes.SetValue(entry.HashType, entry.Digest);
        }
        plan.SetHashes(i, hashes);
        for (size_t index : plan.Items()[i].Entries) {
            const TCheckEntry& entry = plan.Entries()[index];
            const TCheckStatus expected =
                SameHashText(hashes.GetValue(entry.HashType), entry.Digest) ? csOK : csFailed;
            check(plan.Outcome(index).Status == expected);
        }
    }
    const TCheckCounts& counts = plan.Counts();
    check(counts.Waiting == 0 && counts.Error == 0 &&
          static_cast<size_t>(counts.OK + counts.Failed + counts.Missing) == file.Entries.size());
    check(static_cast<size_t>(counts.BadLines) == file.BadLines.size());
    return 0;
}
