#pragma once
// A small check in a temporary folder, and the results the worker would give
// for it: each file read once for the algorithms its lines need.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/check/checkplan.h"
#include "support/tempdir.h"

namespace dorvane::test {

/// Digests of the fixture's files: "abc" (good.txt, "line\nbreak.txt") and "abd" (changed.txt).
inline constexpr std::string_view kMd5Abc = "900150983cd24fb0d6963f7d28e17f72";
inline constexpr std::string_view kMd5Abd = "4911e516e5aa21d327512e0c8b197616";
inline constexpr std::string_view kSha1Abc = "a9993e364706816aba3e25717850c26c9cd0d89d";

/// A folder with the check file "check.md5", read into Plan with nothing settled yet. Its lines, in
/// entry order: good.txt (MD5, matches), changed.txt (MD5, the file changed since), gone.txt (MD5,
/// not there), good.txt again (SHA1 tag, matches), "line\nbreak.txt" (escaped form, matches) and
/// folder.txt (a folder: cannot be read); its third line cannot be read.
struct TCheckFixture {
    enum Entry : size_t { Good, Changed, Gone, GoodSha1, LineBreak, Folder, EntryCount };
    TCheckFixture();

    TempDir Dir;
    std::string CheckFile;
    TCheckPlan Plan;
};

/// Reads the file of one item and gives the plan its digests, or marks it missing when it does not
/// exist, or an error with the system's reason when it cannot be read.
void SettleCheckItem(TCheckPlan& plan, size_t item);
/// SettleCheckItem for every item, in order.
void SettleCheckPlan(TCheckPlan& plan);

} // namespace dorvane::test
