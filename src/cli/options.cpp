/*
 * Turns the command line into an Options value with getopt_long and the long-option table below.
 * Each option only sets its field while the loop runs. Once every argument is seen, the
 * combinations are checked, so the order in which options are given does not change the outcome.
 * Any problem throws UsageError with a message in the user's own spelling, and Run prints it with
 * kUsage. The operands become the paths to hash, or the check files with --check.
 */
#include "cli/options.h"

#include <getopt.h>

#include <string_view>

#include "core/base/functions.h"
#include "core/base/textutil.h"

namespace dorvane::cli {

// Printed by Run for --help, and after the message of every UsageError.
const char* const kUsage =
    "Usage: dorvane-cli [options] PATH...\n"
    "       dorvane-cli -c [options] [CHECKFILE...]\n"
    "Hashes files, and every file below folders, in one pass each; or checks the\n"
    "files that checksum files list (SFV, sum and tagged files, ours and others').\n"
    "A PATH of - is standard input, named - in the results.\n"
    "\n"
    "  -a, --algorithms LIST  comma-separated names, in any letter case (default: the ten\n"
    "                         classic ones, CRC32 to ED2K); with -c, the algorithms an\n"
    "                         untagged line may have been written by:\n"
    "                         CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K,\n"
    "                         SHA224,SHA384,SHA512/256,SHA3-224,SHA3-256,SHA3-384,SHA3-512,\n"
    "                         BLAKE2b-512,BLAKE2b-256,BLAKE2s-256,BLAKE3,XXH32,XXH64,XXH3,\n"
    "                         XXH128,CRC32C; also b2 (BLAKE2b-512), b3, sha512-256 and the like\n"
    "      --sfv              write an SFV file of the results (name, space, digest)\n"
    "      --sum              write a sum file as sha256sum and its kind do (digest,\n"
    "                         two spaces, name), which their -c checks\n"
    "      --tag              write tagged lines, \"TAG (name) = digest\", one for each\n"
    "                         algorithm, with the tags b2sum, xxhsum and the like write\n"
    "      --windows          --sfv/--sum exactly as the window saves a log: a header\n"
    "                         line, then CR LF line ends\n"
    "      --tsv              write a tab-separated table of the results\n"
    "      --hash-type NAME   digest written by --sfv/--sum/--tag: Auto (default: the\n"
    "                         first of each file's; all of them for --tag) or a name\n"
    "      --full-path        --sfv/--sum/--tag name files by absolute paths instead of\n"
    "                         the paths as given\n"
    "      --upper            digests in upper case\n"
    "  -o, --output FILE      write to FILE instead of standard output\n"
    "      --threads N        1: hash on one thread; 2 (default): spread the algorithms over two\n"
    "      --progress         write \"PERCENT% NAME\" on standard error each time the file being\n"
    "                         hashed moves on a whole percent (that of its slowest algorithm)\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "  -c, --check            check the files that each CHECKFILE lists, named relative\n"
    "                         to its folder; - or no CHECKFILE: standard input, names\n"
    "                         relative to the current folder\n"
    "      --ignore-missing   with -c: say nothing of listed files that do not exist\n"
    "      --quiet            with -c: no lines for the files that are OK\n"
    "      --status           with -c: no output; the exit status tells\n"
    "      --strict           with -c: improperly formatted lines fail the check\n"
    "  -w, --warn             with -c: report each improperly formatted line\n"
    "      --unlisted         with -c: also list the files below each check file's\n"
    "                         folder that none of its lines names (NAME: UNLISTED)\n"
    "\n"
    "Exit status: 0 when every file was hashed or matched; 1 when a path or file\n"
    "failed, or did not match its checksum; 2 for a usage error or a check file\n"
    "that cannot be used at all.\n";

namespace {

// Splits on commas and trims each piece; empty pieces are skipped, so " md5,,SHA1 " gives two
// algorithms. A list with no name at all, such as "," or "", is rejected, so the result is never
// empty.
THashTypes parseAlgorithms(std::string_view list) {
    std::vector<std::string> names;
    SplitString(list, ",", names);
    THashTypes types;
    for (const std::string& piece : names) {
        const std::string_view name = TrimBlanks(piece);
        if (name.empty())
            continue;
        const THashType t = HashTypeFromUserName(name);
        if (t == htNone)
            throw UsageError("unknown algorithm: " + std::string(name));
        types.include(t);
    }
    if (types.empty())
        throw UsageError("no algorithm given");
    return types;
}

// Long options without a short form get codes above any character.
enum : int {
    // Numbering starts at 256 so that no code can equal a short option's character ('a', 'o', 'h',
    // 'c', 'w'), which getopt_long returns for the short forms.
    kSfv = 256,
    kSum,
    kTsv,
    kTag,
    kWindows,
    kHashType,
    kFullPath,
    kUpper,
    kThreads,
    kProgress,
    kVersion,
    kIgnoreMissing,
    kQuiet,
    kStatus,
    kStrict,
    kUnlisted,
};

// The all-zero last entry ends the table for getopt_long; longIndex indexes into this array to
// name the option in messages.
constexpr option kLongOptions[] = {
    {"algorithms", required_argument, nullptr, 'a'},
    {"sfv", no_argument, nullptr, kSfv},
    {"sum", no_argument, nullptr, kSum},
    {"tsv", no_argument, nullptr, kTsv},
    {"tag", no_argument, nullptr, kTag},
    {"windows", no_argument, nullptr, kWindows},
    {"hash-type", required_argument, nullptr, kHashType},
    {"full-path", no_argument, nullptr, kFullPath},
    {"upper", no_argument, nullptr, kUpper},
    {"output", required_argument, nullptr, 'o'},
    {"threads", required_argument, nullptr, kThreads},
    {"progress", no_argument, nullptr, kProgress},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"check", no_argument, nullptr, 'c'},
    {"ignore-missing", no_argument, nullptr, kIgnoreMissing},
    {"quiet", no_argument, nullptr, kQuiet},
    {"status", no_argument, nullptr, kStatus},
    {"strict", no_argument, nullptr, kStrict},
    {"warn", no_argument, nullptr, 'w'},
    {"unlisted", no_argument, nullptr, kUnlisted},
    {nullptr, 0, nullptr, 0},
};

} // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    bool sawMode = false;
    // Giving the same mode twice is accepted; two different ones fail. For example, --sum --sum
    // passes and --sum --tsv throws.
    auto setMode = [&](OutputMode mode) {
        if (sawMode && o.Mode != mode)
            throw UsageError("choose only one of --sfv, --sum, --tag and --tsv");
        o.Mode = mode;
        sawMode = true;
    };
    std::optional<std::string> hashTypeName;
    // Kept only to name an offending option if --check turns out to be absent; a later check-only
    // option overwrites an earlier one.
    std::string checkOption; // the last option given that only --check takes

    // The messages are ours, not getopt's; a second parse starts afresh.
    opterr = 0;
    optind = 0;
    int code;
    int longIndex = -1;
    // The leading ':' in the option string makes a missing value come back as ':' instead of '?',
    // so it gets its own message apart from unknown options.
    while ((code = getopt_long(argc, argv, ":a:o:hcw", kLongOptions, &longIndex)) != -1) {
        // The option as the user wrote it, for the messages.
        const std::string given = longIndex >= 0
                                      ? std::string("--") + kLongOptions[longIndex].name
                                      : std::string("-") + static_cast<char>(optopt ? optopt : code);
        // getopt_long writes longIndex only when it matches a long option; resetting it keeps the
        // next short option from being named after a stale long one.
        longIndex = -1;
        switch (code) {
        case 'a':
            // A later -a replaces the whole set from an earlier one instead of adding to it.
            o.Types = parseAlgorithms(optarg);
            o.TypesGiven = true;
            break;
        case kSfv:
            setMode(OutputMode::SFV);
            break;
        case kSum:
            setMode(OutputMode::SUM);
            break;
        case kTsv:
            setMode(OutputMode::TSV);
            break;
        case kTag:
            setMode(OutputMode::TAG);
            break;
        case kWindows:
            o.Windows = true;
            break;
        case kHashType:
            hashTypeName = optarg;
            break;
        case kFullPath:
            o.FullPath = true;
            break;
        case kUpper:
            o.Upper = true;
            break;
        case 'o':
            o.Output = optarg;
            break;
        case kProgress:
            o.Progress = true;
            break;
        case kThreads:
            // Only the exact texts "1" and "2" are accepted; "02" or " 2" are rejected.
            if (std::string_view(optarg) == "1")
                o.Threading = TDigestThreading::Serial;
            else if (std::string_view(optarg) == "2")
                o.Threading = TDigestThreading::Automatic;
            else
                throw UsageError(std::string("--threads takes 1 or 2, not ") + optarg);
            break;
        case 'h':
            o.Help = true;
            break;
        case kVersion:
            o.Version = true;
            break;
        case 'c':
            o.Checking = true;
            break;
        case kQuiet:
        case kStatus:
        case 'w':
            // The three share one field, so the last of --quiet, --status and --warn given wins.
            o.Check.Output = code == kQuiet    ? TCheckOutput::Quiet
                             : code == kStatus ? TCheckOutput::Status
                                               : TCheckOutput::Warn;
            // Both -w and --warn are named "-w" in the message.
            checkOption = code == 'w' ? "-w" : given;
            break;
        case kIgnoreMissing:
            o.Check.IgnoreMissing = true;
            checkOption = given;
            break;
        case kStrict:
            o.Check.Strict = true;
            checkOption = given;
            break;
        case kUnlisted:
            o.Check.Unlisted = true;
            checkOption = given;
            break;
        case ':':
            // argv[optind - 1] is the argument that lacked its value, as typed; for example, a
            // trailing "-o" gives "option -o needs a value".
            throw UsageError("option " + std::string(argv[optind - 1]) + " needs a value");
        // For a long option the text after '=' is cut off, so "--bogus=1" is reported as "unknown
        // option: --bogus".
        default:
            // An unknown long option leaves optopt at 0; the argument names it.
            throw UsageError(
                "unknown option: " +
                (optopt ? std::string("-") + static_cast<char>(optopt)
                        : std::string(argv[optind - 1]).substr(0, std::string(argv[optind - 1]).find('='))));
        }
    }
    // Every argument left after the options, from optind on, is an operand.
    for (int i = optind; i < argc; ++i)
        o.Paths.emplace_back(argv[i]);

    // "Auto" in any letter case, with blanks around it, leaves HashType as it was, exactly as if
    // --hash-type had not been given.
    if (hashTypeName && !SameTextIgnoringAsciiCase(TrimBlanks(*hashTypeName), "Auto")) {
        o.HashType = HashTypeFromUserName(TrimBlanks(*hashTypeName));
        if (o.HashType == htNone)
            throw UsageError("unknown hash type: " + *hashTypeName);
        // A fixed type that is not computed would leave every line without a digest.
        if (!o.Types.contains(static_cast<THashType>(o.HashType)))
            throw UsageError("hash type " + HashTypeToName(o.HashType) + " is not among the algorithms");
    }
    // These cross-checks run only after the loop, so -c may come before or after the other
    // options.
    if (o.Checking) {
        // The check files say which digests to compute and which files to read.
        if (sawMode || hashTypeName || o.FullPath || o.Upper || o.Output || o.Windows || o.Progress)
            throw UsageError("--check takes none of -o, --sfv, --sum, --tag, --tsv, --windows, --hash-type, "
                             "--full-path, --upper and --progress");
        // With -c, -a narrows the algorithms an untagged line may be taken for.
        if (o.TypesGiven)
            o.Check.Allowed = o.Types;
        // No operands leaves CheckFiles empty, which RunCheck takes as standard input.
        o.Check.CheckFiles = o.Paths;
        o.Check.Threading = o.Threading;
    } else if (!checkOption.empty()) {
        throw UsageError(checkOption + " only goes with --check");
    }
    // Also rejects --windows when no output mode was given at all, unless the default Mode is SFV
    // or SUM.
    if (o.Windows && o.Mode != OutputMode::SFV && o.Mode != OutputMode::SUM)
        throw UsageError("--windows goes with --sfv or --sum");
    // --help and --version need no path, and --check reads standard input without one; plain
    // hashing needs at least one.
    if (!o.Help && !o.Version && !o.Checking && o.Paths.empty())
        throw UsageError("no path given");
    return o;
}

} // namespace dorvane::cli
