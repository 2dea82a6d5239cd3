#pragma once
// dorvane-cli's command line: what it was asked to do.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/check.h"
#include "core/engine/digests.h"

namespace dorvane::cli {

/// A command line that asks for something the tool cannot do; the text says what.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OutputMode { Blocks, SFV, SUM, TAG, TSV };

struct Options {
    THashTypes Types{0x7FEu}; // all ten
    bool TypesGiven = false;
    OutputMode Mode = OutputMode::Blocks;
    int HashType = htNone;
    bool FullPath = false;
    bool Upper = false;
    bool Windows = false; // --sfv/--sum as the window saves them: the header line and CR LF
    TDigestThreading Threading = TDigestThreading::Automatic;
    bool Progress = false; // --progress: a line on standard error as each file's percent changes
    std::optional<std::string> Output;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Paths;
    bool Checking = false; // -c: Paths are check files
    TCheckOptions Check;
};

/// The help text.
extern const char* const kUsage;

/// Reads the arguments (argv[0] is the program). Short options may be bundled (-cw) and take
/// their value attached or as the next argument (-aMD5, -a MD5), long ones as --name=value or
/// --name value; options and paths may come in any order, and "--" ends the options.
/// UsageError for anything the tool cannot do.
Options ParseOptions(int argc, char** argv);

} // namespace dorvane::cli
