#include "cli/check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <system_error>

#include "cli/noticepump.h"
#include "core/base/functions.h"
#include "core/check/checkfile.h"
#include "core/check/checkplan.h"
#include "core/check/checkrun.h"
#include "core/check/unlisted.h"
#include "core/engine/hashjob.h"

namespace dorvane::cli {

namespace {

// "WARNING: 1 line is improperly formatted", "WARNING: 3 lines are improperly formatted".
std::string warning(size_t count, const char* one, const char* many) {
    return "WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many);
}

// One check file as given on the command line, what became of it, and its
// counts as its lines are printed.
struct TCheckFileSlot {
    std::string Name;    // as given; "-" for standard input
    std::string Error;   // why it could not be used at all; empty when it was read
    std::string Warning; // it was cut at the bound
    size_t BadLines = 0;
    size_t Matched = 0, Failed = 0, Unreadable = 0, Unsupported = 0, Unlisted = 0;
    TFileIdentities Listed; // with --unlisted: the files its lines name, and the check files
};

// A part of a check file in the batch being checked: its lines are the plan's
// entries Begin..End; the last part of a check file ends it.
struct TPart {
    size_t Slot = 0;
    size_t Begin = 0, End = 0;
    std::vector<int> BadLines;
    bool Last = false;
};

// Check files are read and checked a batch of lines at a time: memory stays
// flat however long they are, and a file named by several lines of one batch
// is still read once for all of them.
constexpr size_t kBatchLines = 65536;
// A check file that never ends (a device, a pipe that keeps writing) is cut here.
constexpr int64_t kMaxCheckFileBytes = int64_t{4} << 30;

class TChecker {
public:
    TChecker(const TCheckOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err) {}

    int Run() {
        std::vector<std::string> names = m_options.CheckFiles;
        if (names.empty())
            names.push_back("-");
        m_checkFiles = names;
        m_job = std::make_unique<THashJob>(m_options.Threading);
        m_client = m_job->NewClient();
        newBatch();
        for (const std::string& name : names)
            readCheckFile(name);
        checkBatch();
        m_out.flush();
        if (!m_out) {
            m_err << "dorvane-cli: the results could not be written\n";
            m_status = std::max(m_status, 1);
        }
        return m_status;
    }

private:
    bool printsResults() const { return m_options.Output != TCheckOutput::Status; }

    void newBatch() {
        m_plan = std::make_unique<TCheckPlan>();
        m_parts.clear();
        m_part = 0;
        m_partBegun = false;
    }

    void readCheckFile(const std::string& name) {
        const size_t slot = m_slots.size();
        m_slots.push_back(TCheckFileSlot{name, {}, {}, 0, 0, 0, 0, 0, 0, {}});
        if (m_options.Unlisted)
            for (const std::string& checkFile : m_checkFiles)
                m_slots[slot].Listed.Add(checkFile);
        TCheckReadOptions options;
        options.MaxBytes = kMaxCheckFileBytes;
        options.Allowed = m_options.Allowed;
        try {
            TCheckFileReader reader(name, options);
            for (;;) {
                TCheckFile lines;
                const bool more = reader.ReadSome(kBatchLines - m_plan->Entries().size(), lines);
                TPart part{slot, m_plan->Entries().size(), 0, std::move(lines.BadLines), !more};
                if (m_options.Unlisted)
                    for (const TCheckEntry& entry : lines.Entries)
                        m_slots[slot].Listed.Add(entry.Path);
                if (!more && reader.EntriesRead() == 0)
                    throw ECheckFileError(
                        FormatMessage(sNoChecksumLines.text(), {CheckFileDisplayName(name)}));
                if (lines.CutShort)
                    m_slots[slot].Warning = FormatMessage(
                        sCheckFileCut.text(), {CheckFileDisplayName(name), FormatSize(kMaxCheckFileBytes)});
                m_plan->Add(std::move(lines));
                part.End = m_plan->Entries().size();
                m_parts.push_back(std::move(part));
                if (m_plan->Entries().size() >= kBatchLines) {
                    checkBatch();
                    newBatch();
                }
                if (!more)
                    return;
            }
        } catch (const ECheckFileError& e) {
            m_slots[slot].Error = e.what();
        } catch (const std::system_error& e) {
            m_slots[slot].Error = CheckFileDisplayName(name) + ": " + e.code().message();
        }
        // What was read of it before the failure stays in the batch; the failure ends it.
        TPart last{slot, m_plan->Entries().size(), m_plan->Entries().size(), {}, true};
        m_parts.push_back(std::move(last));
    }

    // Each item goes through the worker once, for the algorithms its lines need;
    // the lines are printed as the results come in.
    void checkBatch() {
        if (!m_plan->Items().empty()) {
            TCheckRun run(*m_plan, *m_client);
            // An error that is none of the items' (a warning after a file's digests) is told as it comes.
            auto handle = [&](const THashingNotice& notice) {
                if (!run.Handle(notice) && notice.Kind == heError)
                    diagnostic(notice.Text);
            };
            run.Start();
            // Done once every line is settled and nothing more comes about the last file.
            PumpNotices(
                *m_client, [&] { return run.Finished() && run.Drained(); }, handle, [this] { printReady(); });
        }
        printReady();
    }

    void diagnostic(const std::string& text) {
        // Standard output first, so that on a terminal the message follows the lines before it.
        m_out.flush();
        m_err << "dorvane-cli: " << text << '\n';
    }

    // Prints, in the order of the check files and their lines, every line whose
    // file has been read, up to the first line still waiting; a check file's
    // summary follows its last line.
    void printReady() {
        while (m_part < m_parts.size()) {
            TPart& part = m_parts[m_part];
            TCheckFileSlot& slot = m_slots[part.Slot];
            if (!m_partBegun) {
                beginPart(part, slot);
                m_partBegun = true;
                m_entry = part.Begin;
            }
            while (m_entry < part.End) {
                // The digests of one line (a line may list several) are told together.
                size_t end = m_entry + 1;
                const int line = m_plan->Entries()[m_entry].Line;
                while (end < part.End && m_plan->Entries()[end].Line == line)
                    ++end;
                for (size_t entry = m_entry; entry < end; ++entry)
                    if (m_plan->Status(entry) == csWaiting)
                        return;
                printLine(slot, m_entry, end);
                m_entry = end;
            }
            if (part.Last)
                endCheckFile(slot);
            ++m_part;
            m_partBegun = false;
        }
    }

    void beginPart(const TPart& part, TCheckFileSlot& slot) {
        if (part.Last && !slot.Error.empty()) {
            diagnostic(slot.Error);
            return;
        }
        slot.BadLines += part.BadLines.size();
        if (m_options.Output == TCheckOutput::Warn)
            for (int line : part.BadLines)
                diagnostic(CheckFileDisplayName(slot.Name) + ": " + std::to_string(line) +
                           ": improperly formatted checksum line");
    }

    // The line of entries first..end (its digests): OK when every one matched, else the
    // worst of their outcomes.
    void printLine(TCheckFileSlot& slot, size_t first, size_t end) {
        size_t worst = first;
        const auto rank = [this](size_t entry) {
            switch (m_plan->Status(entry)) {
            case csFailed:
                return 3;
            case csError:
            case csMissing:
                return 2;
            case csUnsupported:
                return 1;
            default:
                return 0;
            }
        };
        for (size_t entry = first + 1; entry < end; ++entry)
            if (rank(entry) > rank(worst))
                worst = entry;
        const TCheckEntry& line = m_plan->Entries()[worst];
        const TCheckOutcome outcome = m_plan->Outcome(worst);
        bool print = printsResults();
        switch (outcome.Status) {
        case csOK:
            ++slot.Matched;
            print = print && m_options.Output != TCheckOutput::Quiet;
            break;
        case csFailed:
            ++slot.Failed;
            // An untagged digest that none of the algorithms of its length gave.
            if (HashTypeCount(line.Candidates) > 1 && printsResults())
                diagnostic(line.Path + ": the digest matched none of " + HashTypesToText(line.Candidates));
            break;
        case csMissing:
            if (m_options.IgnoreMissing)
                return;
            ++slot.Unreadable;
            diagnostic(line.Path + ": " + std::strerror(ENOENT));
            break;
        case csError:
            ++slot.Unreadable;
            diagnostic(outcome.Reason);
            break;
        case csUnsupported:
            ++slot.Unsupported;
            if (printsResults())
                diagnostic(CheckFileDisplayName(slot.Name) + ": " + std::to_string(line.Line) + ": " +
                           line.Tag + " is an algorithm this program does not compute");
            return;
        case csWaiting:
        case csSkipped:
        case csNotChecked:
        case csUnlisted: // this tool lists the files nobody named itself, after the lines
            return;
        }
        if (print) {
            const std::string text = m_plan->ResultLine(worst);
            m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
            m_out.put('\n');
        }
    }

    void endCheckFile(TCheckFileSlot& slot) {
        if (!slot.Error.empty()) {
            m_status = 2;
            return;
        }
        if (m_options.Unlisted)
            for (const std::string& name : FindUnlistedFiles(CheckFileFolder(slot.Name), slot.Listed)) {
                ++slot.Unlisted;
                if (printsResults()) {
                    std::string escaped;
                    const std::string line =
                        (EscapeCheckName(name, escaped) ? "\\" + escaped : name) + ": UNLISTED";
                    m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
                    m_out.put('\n');
                }
            }
        // Told whatever the output asked for: the lines after the cut are not checked.
        if (!slot.Warning.empty())
            diagnostic(slot.Warning);
        if (printsResults()) {
            if (slot.BadLines > 0)
                diagnostic(
                    warning(slot.BadLines, "line is improperly formatted", "lines are improperly formatted"));
            if (slot.Unlisted > 0)
                diagnostic(warning(slot.Unlisted, "file is not listed", "files are not listed"));
            if (slot.Unsupported > 0)
                diagnostic(warning(slot.Unsupported, "line names an algorithm that is not supported",
                                   "lines name an algorithm that is not supported"));
            if (slot.Unreadable > 0)
                diagnostic(warning(slot.Unreadable, "listed file could not be read",
                                   "listed files could not be read"));
            if (slot.Failed > 0)
                diagnostic(warning(slot.Failed, "computed checksum did NOT match",
                                   "computed checksums did NOT match"));
            if (m_options.IgnoreMissing && slot.Matched == 0)
                diagnostic(CheckFileDisplayName(slot.Name) + ": no file was verified");
        }
        // A check file passes when something matched and nothing failed: one whose
        // every file was missing and ignored has verified nothing.
        const bool passed =
            slot.Matched > 0 && slot.Failed == 0 && slot.Unreadable == 0 && slot.Warning.empty() &&
            !(m_options.Strict && (slot.BadLines > 0 || slot.Unsupported > 0 || slot.Unlisted > 0));
        if (!passed)
            m_status = std::max(m_status, 1);
    }

    const TCheckOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<THashJob> m_job;
    std::unique_ptr<TJobClient> m_client; // after the job: it goes first
    std::vector<TCheckFileSlot> m_slots;
    std::vector<std::string> m_checkFiles;
    int m_status = 0;

    // The batch being checked, and how far its results have been printed.
    std::unique_ptr<TCheckPlan> m_plan;
    std::vector<TPart> m_parts;
    size_t m_part = 0, m_entry = 0;
    bool m_partBegun = false;
};

} // namespace

int RunCheck(const TCheckOptions& options, std::ostream& out, std::ostream& err) {
    return TChecker(options, out, err).Run();
}

} // namespace dorvane::cli
