#include "cli/clitool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/check.h"
#include "cli/noticepump.h"
#include "core/base/functions.h"
#include "core/base/safefile.h"
#include "core/base/textutil.h"
#include "core/check/verificationfile.h"
#include "core/engine/digests.h"
#include "core/engine/hashingthread.h"
#include "core/engine/hashrecords.h"
#include "core/engine/noticequeue.h"
#include "core/engine/pathintake.h"
#include "core/view/exporttext.h"

namespace dorvane::cli {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "Usage: dorvane-cli [options] PATH...\n"
    "       dorvane-cli -c [options] [CHECKFILE...]\n"
    "Hashes files, and every file below folders, in one pass each; or checks the\n"
    "files that checksum files list (SFV, sum and tagged files, ours and others').\n"
    "A PATH of - is standard input, named - in the results.\n"
    "\n"
    "  -a, --algorithms LIST  comma-separated names (default: all ten):\n"
    "                         CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K\n"
    "      --sfv              write an SFV file of the results\n"
    "      --sum              write a sum file (digest, two spaces, name)\n"
    "      --tsv              write a tab-separated table of the results\n"
    "      --hash-type NAME   digest written by --sfv/--sum: Auto (default) or a name\n"
    "      --full-path        --sfv/--sum name files by absolute paths instead of\n"
    "                         the paths as given\n"
    "      --upper            digests in upper case\n"
    "  -o, --output FILE      write to FILE instead of standard output\n"
    "      --threads N        1: hash on one thread; 2 (default): spread the algorithms over two\n"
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
    "\n"
    "Exit status: 0 when every file was hashed or matched; 1 when a path or file\n"
    "failed, or did not match its checksum; 2 for a usage error or a check file\n"
    "that cannot be used at all.\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OutputMode { Blocks, SFV, SUM, TSV };

struct Options {
    THashTypes Types{0x7FEu}; // all ten
    bool TypesGiven = false;
    OutputMode Mode = OutputMode::Blocks;
    int HashType = htNone;
    bool FullPath = false;
    bool Upper = false;
    TDigestThreading Threading = TDigestThreading::Automatic;
    std::optional<std::string> Output;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Paths;
    bool Checking = false; // -c: Paths are check files
    TCheckOptions Check;
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

THashType typeFromAnyCase(std::string_view name) {
    for (int t = htFirst; t <= htLast; ++t)
        if (SameTextIgnoringAsciiCase(name, HashTypeToName(t)))
            return static_cast<THashType>(t);
    return htNone;
}

THashTypes parseAlgorithms(std::string_view list) {
    std::vector<std::string> names;
    SplitString(list, ",", names);
    THashTypes types;
    for (const std::string& piece : names) {
        const std::string_view name = trimmed(piece);
        if (name.empty())
            continue;
        const THashType t = typeFromAnyCase(name);
        if (t == htNone)
            throw UsageError("unknown algorithm: " + std::string(name));
        types.include(t);
    }
    if (types.empty())
        throw UsageError("no algorithm given");
    return types;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    bool sawMode = false;
    auto setMode = [&](OutputMode mode) {
        if (sawMode && o.Mode != mode)
            throw UsageError("choose only one of --sfv, --sum and --tsv");
        o.Mode = mode;
        sawMode = true;
    };
    std::optional<std::string> hashTypeName;
    std::string checkOption; // the last option given that only --check takes
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.Paths.push_back(arg);
            continue;
        }
        // The value of an option: "--name=value", "-xvalue" or the next argument.
        auto value = [&](std::string_view longName,
                         std::string_view shortName) -> std::optional<std::string> {
            if (arg == longName || (!shortName.empty() && arg == shortName)) {
                if (i + 1 >= argc)
                    throw UsageError("option " + arg + " needs a value");
                return std::string(argv[++i]);
            }
            if (arg.size() > longName.size() && arg.compare(0, longName.size(), longName) == 0 &&
                arg[longName.size()] == '=')
                return arg.substr(longName.size() + 1);
            if (!shortName.empty() && arg.size() > shortName.size() && arg.compare(0, 2, shortName) == 0 &&
                arg[1] != '-')
                return arg.substr(2);
            return std::nullopt;
        };
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            o.Help = true;
        } else if (arg == "--version") {
            o.Version = true;
        } else if (arg == "--sfv") {
            setMode(OutputMode::SFV);
        } else if (arg == "--sum") {
            setMode(OutputMode::SUM);
        } else if (arg == "--tsv") {
            setMode(OutputMode::TSV);
        } else if (arg == "--full-path") {
            o.FullPath = true;
        } else if (arg == "--upper") {
            o.Upper = true;
        } else if (arg == "-c" || arg == "--check") {
            o.Checking = true;
        } else if (arg == "--quiet" || arg == "--status" || arg == "-w" || arg == "--warn") {
            o.Check.Output = arg == "--quiet"    ? TCheckOutput::Quiet
                             : arg == "--status" ? TCheckOutput::Status
                                                 : TCheckOutput::Warn;
            checkOption = arg;
        } else if (arg == "--ignore-missing") {
            o.Check.IgnoreMissing = true;
            checkOption = arg;
        } else if (arg == "--strict") {
            o.Check.Strict = true;
            checkOption = arg;
        } else if (auto list = value("--algorithms", "-a")) {
            o.Types = parseAlgorithms(*list);
            o.TypesGiven = true;
        } else if (auto name = value("--hash-type", "")) {
            hashTypeName = *name;
        } else if (auto file = value("--output", "-o")) {
            o.Output = *file;
        } else if (auto threads = value("--threads", "")) {
            if (*threads == "1")
                o.Threading = TDigestThreading::Serial;
            else if (*threads == "2")
                o.Threading = TDigestThreading::Automatic;
            else
                throw UsageError("--threads takes 1 or 2, not " + *threads);
        } else {
            throw UsageError("unknown option: " + arg);
        }
    }
    if (hashTypeName && !SameTextIgnoringAsciiCase(trimmed(*hashTypeName), "Auto")) {
        o.HashType = typeFromAnyCase(trimmed(*hashTypeName));
        if (o.HashType == htNone)
            throw UsageError("unknown hash type: " + *hashTypeName);
        // A fixed type that is not computed would leave every line without a digest.
        if (!o.Types.contains(static_cast<THashType>(o.HashType)))
            throw UsageError("hash type " + HashTypeToName(o.HashType) + " is not among the algorithms");
    }
    if (o.Checking) {
        // The check files say which digests to compute and which files to read.
        if (sawMode || hashTypeName || o.TypesGiven || o.FullPath || o.Upper || o.Output)
            throw UsageError(
                "--check takes none of -a, -o, --sfv, --sum, --tsv, --hash-type, --full-path and --upper");
        o.Check.CheckFiles = o.Paths;
        o.Check.Threading = o.Threading;
    } else if (!checkOption.empty()) {
        throw UsageError(checkOption + " only goes with --check");
    }
    if (!o.Help && !o.Version && !o.Checking && o.Paths.empty())
        throw UsageError("no path given");
    return o;
}

// The progress line on a terminal: shown only for a file that takes a while.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled) {}

    void fileStarted(int64_t totalBytes) {
        m_started = Clock::now();
        m_startBytes = totalBytes;
        m_percent = 0;
    }
    void progress(int percent) { m_percent = percent; }

    void refresh(int64_t totalBytes) {
        if (!m_enabled)
            return;
        const auto now = Clock::now();
        if (now - m_started < std::chrono::milliseconds(500) ||
            now - m_drawn < std::chrono::milliseconds(100))
            return;
        m_drawn = now;
        const double seconds = std::chrono::duration<double>(now - m_started).count();
        std::string text = std::to_string(m_percent) + "% " +
                           FormatSpeed(static_cast<double>(totalBytes - m_startBytes) / seconds);
        const size_t length = text.size();
        if (text.size() < m_shown)
            text.append(m_shown - text.size(), ' ');
        std::cerr << '\r' << text << std::flush;
        m_shown = length;
    }

    void erase() {
        if (m_shown == 0)
            return;
        std::cerr << '\r' << std::string(m_shown, ' ') << '\r' << std::flush;
        m_shown = 0;
    }

private:
    bool m_enabled;
    Clock::time_point m_started{};
    Clock::time_point m_drawn{};
    int64_t m_startBytes = 0;
    int m_percent = 0;
    size_t m_shown = 0;
};

// The path from the root, with "." and ".." of the given text resolved.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

std::string fileBlock(const THashFile& record, bool upper) {
    TFileExport e;
    e.FileName = record.FileName();
    FillFileExport(e, record.FileInfo());
    const THashList hashes = record.Hashes();
    for (int t = htFirst; t <= htLast; ++t)
        if (hashes.HasValue(t))
            e.Hashes.SetValue(t, CaseHashText(hashes.GetValue(t), upper));
    return FileExportText(e, "\n");
}

// The file the output is written to, which a folder walk may come across
// (dorvane-cli --sum -o tree/SUMS tree): it is not one of the files to hash.
// That is the temporary file being written and, until it is replaced, the
// target an earlier run wrote.
class OutputFile {
public:
    explicit OutputFile(const TSafeFile* file) {
        if (!file)
            return;
        add(file->WrittenPath());
        add(file->Target());
    }
    bool isIt(const std::string& path) const {
        for (const Known& k : m_known) {
            if (path.size() < k.Name.size() ||
                path.compare(path.size() - k.Name.size(), k.Name.size(), k.Name) != 0)
                continue;
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0 && st.st_dev == k.Stat.st_dev && st.st_ino == k.Stat.st_ino)
                return true;
        }
        return false;
    }

private:
    struct Known {
        std::string Name;
        struct stat Stat {};
    };
    void add(const std::string& path) {
        Known k;
        k.Name = path.substr(path.rfind('/') + 1);
        if (::stat(path.c_str(), &k.Stat) == 0)
            m_known.push_back(std::move(k));
    }

    std::vector<Known> m_known;
};

// Writes the results as files end, so that nothing but the table needs the
// whole log: a block or an SFV or sum line (after the header) per finished
// file; with one worker, files finish in the order they were begun. Files are
// named by their paths as given, as checksum tools name them, so that a sum
// file made for a tree can be checked from where it was made. A file that
// could not be hashed gets no line: a line without a digest could never be
// checked.
class ResultWriter {
public:
    ResultWriter(const Options& o, std::ostream& out, int& status)
        : m_options(o), m_out(out), m_status(status) {
        if (o.Mode == OutputMode::SFV || o.Mode == OutputMode::SUM) {
            m_writer.Format = o.Mode == OutputMode::SFV ? vfSFV : vfSUM;
            m_writer.HashType = o.HashType;
            m_writer.UseFullPath = true;
            m_writer.UpperCase = o.Upper;
            line(m_writer.HeaderLine());
        }
    }

    void fileStarted(const THashFilePtr& record) {
        if (m_options.Mode == OutputMode::TSV)
            m_log.Add(record);
    }
    void fileFinished(const THashFile& record) {
        if (m_options.Mode == OutputMode::SFV || m_options.Mode == OutputMode::SUM) {
            sumLine(record);
            return;
        }
        if (m_options.Mode != OutputMode::Blocks)
            return;
        if (!m_firstBlock)
            m_out << '\n';
        m_out << fileBlock(record, m_options.Upper);
        m_firstBlock = false;
    }
    void finish() {
        if (m_options.Mode == OutputMode::TSV) {
            std::vector<std::string> header;
            std::vector<std::vector<std::string>> rows;
            LogTable(m_log, m_options.Upper, header, rows);
            m_out << TabSeparatedText(&header, rows, &m_altered);
        }
        if (m_altered > 0)
            std::cerr << FormatMessage(sLineBreaksReplaced.text(), {std::to_string(m_altered)}) << "\n";
    }

private:
    void sumLine(const THashFile& record) {
        bool altered = false;
        const std::string text = m_writer.FileLine(record, &altered);
        if (altered) {
            // An SFV line has no escape for a line break: the file cannot be listed.
            std::cerr << "Cannot write " << text.substr(0, text.rfind(' '))
                      << " to an SFV file: its name holds a line break\n";
            m_status = 1;
        } else {
            line(text);
        }
    }
    void line(const std::string& text) {
        m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_out.write("\r\n", 2);
    }

    const Options& m_options;
    std::ostream& m_out;
    int& m_status;
    TVerificationWriter m_writer;
    THashFileList m_log; // the table only
    bool m_firstBlock = true;
    int m_altered = 0;
};

int run(const Options& o) {
    // The output file replaces an old one only once it is complete: a full
    // disk or an interrupted run leaves the old file as it was.
    std::unique_ptr<TSafeFile> file;
    if (o.Output) {
        try {
            file = std::make_unique<TSafeFile>(*o.Output, TInPlaceFallback::WriteInPlace);
        } catch (const std::system_error& e) {
            std::cerr << "Cannot create " << e.what() << "\n";
            return 1;
        }
    }
    std::ostream& out = file ? file->Stream() : std::cout;
    const OutputFile output(file.get());
    int status = 0;

    try {
        ResultWriter results(o, out, status);
        TNoticeQueue notices;
        THashingThread worker;
        TFileQueue& queue = FileQueue();
        worker.SetQueue(&queue);
        worker.SetWindow(&notices);
        worker.SetHashTypes(o.Types);
        worker.SetDigestThreading(o.Threading);
        worker.Start();

        ProgressLine progress(::isatty(STDERR_FILENO) == 1);

        // The paths are taken on a thread of their own, folders walked as the
        // worker hashes, at most kAhead files ahead of the results written here:
        // memory does not grow with the number of files. What the intake cannot
        // take it reports from its thread; the reports wait here for their turn.
        // The reports outlive the intake, whose thread ends before they go.
        std::mutex reportLock;
        std::deque<TIntakeReport> reports;
        constexpr int64_t kAhead = 4096;
        TPathIntake intake(queue, TIntakeOptions{kAhead, true, true});
        intake.SetOnReport([&](const TIntakeReport& report) {
            {
                std::lock_guard lock(reportLock);
                reports.push_back(report);
            }
            notices.Wake();
        });
        intake.SetOnIdle([&] { notices.Wake(); });
        intake.SetFileFilter([&](const std::string& path) { return !output.isIt(path); });

        // Every queued name is started once; the worker goes idle after the
        // last one has ended, whether it finished, failed, or finished with a warning.
        int64_t started = 0;
        bool idle = false;
        // Tells what the intake could not take once the worker is through with
        // the files queued before it, so that the messages follow the order of
        // the paths.
        auto tellReports = [&](int64_t ended) {
            std::lock_guard lock(reportLock);
            while (!reports.empty() && reports.front().QueuedBefore <= ended) {
                const TIntakeReport& r = reports.front();
                progress.erase();
                if (r.Kind == TIntakeReport::irNotFound)
                    std::cerr << "File not found: " << r.Path << ": " << r.Reason << "\n";
                else
                    std::cerr << "Cannot read folder " << r.Path << ": " << r.Reason << "\n";
                status = 1;
                reports.pop_front();
            }
        };
        auto handle = [&](THashingNotice& n) {
            switch (n.Kind) {
            case heFileStarted:
                tellReports(started);
                results.fileStarted(n.File);
                ++started;
                idle = false;
                intake.Done();
                progress.fileStarted(worker.TotalBytes());
                break;
            case heIdle:
                idle = true;
                tellReports(started);
                break;
            case heProgress:
                progress.progress(n.Number);
                break;
            case heFileFinished:
                progress.erase();
                results.fileFinished(*n.File);
                break;
            case heError:
                progress.erase();
                std::cerr << n.Text << "\n";
                status = 1;
                break;
            default:
                break;
            }
        };
        auto afterBatch = [&] {
            // The file begun last may still bring an error.
            tellReports(idle ? started : std::max<int64_t>(started - 1, 0));
            progress.refresh(worker.TotalBytes());
            // A full disk stops the run instead of hashing on for nothing.
            if (!out)
                throw std::ios_base::failure("the output could not be written");
        };
        auto finished = [&] {
            if (intake.Busy())
                return false;
            std::lock_guard lock(reportLock);
            const int64_t queued = intake.Queued();
            return reports.empty() && started >= queued && (queued == 0 || idle);
        };

        std::vector<std::string> paths;
        for (const std::string& given : o.Paths)
            paths.push_back(o.FullPath && given != "-" ? absolutePath(given) : given);
        intake.Add(std::move(paths));
        PumpNotices(notices, finished, handle, afterBatch);
        progress.erase();
        worker.DetachWindow();
        worker.Terminate();

        results.finish();
        if (file) {
            file->Commit();
        } else {
            out.flush();
            if (!out) {
                std::cerr << "Cannot write the output: " << std::strerror(errno) << "\n";
                return 1;
            }
        }
    } catch (const std::ios_base::failure&) {
        // The stream failed; the file under it knows the system's reason.
        if (!file) {
            std::cerr << "Cannot write the output: " << std::strerror(errno) << "\n";
            return 1;
        }
        try {
            file->ThrowWriteError();
        } catch (const std::system_error& e) {
            std::cerr << "Cannot write " << e.what() << "\n";
        }
        return 1;
    } catch (const std::system_error& e) {
        std::cerr << "Cannot write " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return status;
}

} // namespace

int Run(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Standard output gets a buffer of its own instead of going through stdio at every insertion.
    std::ios::sync_with_stdio(false);
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "dorvane-cli: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (options.Help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.Version) {
        std::cout << "dorvane-cli " << GetAppVersionString() << "\n";
        return 0;
    }
    if (options.Checking)
        return RunCheck(options.Check, std::cout, std::cerr);
    return run(options);
}

} // namespace dorvane::cli
