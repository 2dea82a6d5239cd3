#pragma once
// dorvane-cli --check: verifies the files that checksum files list, printing each
// line's result as checksum tools do ("NAME: OK", "NAME: FAILED", "NAME: FAILED open or read").

#include <iosfwd>
#include <string>
#include <vector>

#include "core/engine/digests.h"

namespace dorvane::cli {

/// What the check prints besides its results; the last of --warn, --quiet and --status given counts.
enum class TCheckOutput {
    Normal, ///< every result line and the summary
    Warn,   ///< also each improperly formatted line of a check file, by number
    Quiet,  ///< no "OK" lines
    Status, ///< no result lines and no summary: the exit status tells
};

struct TCheckOptions {
    std::vector<std::string> CheckFiles; ///< "-" is standard input; none at all means standard input
    TCheckOutput Output = TCheckOutput::Normal;
    bool IgnoreMissing = false; ///< listed files that do not exist are neither printed nor counted
    bool Strict = false;        ///< an improperly formatted line fails its check file
    /// The algorithms an untagged line may be taken for (-a); empty: any of its length.
    THashTypes Allowed;
    /// Also list the files below each check file's folder that none of its lines names.
    bool Unlisted = false;
    TDigestThreading Threading = TDigestThreading::Automatic;
};

/// Checks every file that the check files list, each read once on the program's worker for the
/// algorithms its lines need. Results go to out in line order as they arrive, diagnostics and
/// each check file's summary to err. Returns the exit status: 0 when every listed file matched,
/// 1 when one did not or could not be read, 2 when a check file could not be used at all
/// (the other check files are checked all the same).
int RunCheck(const TCheckOptions& options, std::ostream& out, std::ostream& err);

} // namespace dorvane::cli
