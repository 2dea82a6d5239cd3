#include "cli/check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <system_error>

#include "cli/noticepump.h"
#include "core/check/checkplan.h"
#include "core/check/checkrun.h"
#include "core/engine/hashjob.h"

namespace dorvane::cli {

namespace {

// "WARNING: 1 line is improperly formatted", "WARNING: 3 lines are improperly formatted".
std::string warning(size_t count, const char* one, const char* many) {
    return "WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many);
}

// One check file as given on the command line, what became of it, and its
// counts as its lines are printed.
struct TCheckFileSlot : TCheckFileRead {
    size_t Matched = 0, Failed = 0, Unreadable = 0;
};

class TChecker {
public:
    TChecker(const TCheckOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err) {}

    int Run() {
        readCheckFiles();
        if (!m_plan->Items().empty())
            hashItems();
        printReady();
        m_out.flush();
        if (!m_out) {
            m_err << "dorvane-cli: the results could not be written\n";
            m_status = std::max(m_status, 1);
        }
        return m_status;
    }

private:
    bool printsResults() const { return m_options.Output != TCheckOutput::Status; }

    // Every check file is read before the first file is hashed: the plan reads
    // a file named by several of them only once.
    void readCheckFiles() {
        std::vector<std::string> names = m_options.CheckFiles;
        if (names.empty())
            names.push_back("-");
        TCheckPlanRead read = ReadCheckPlan(names, TCheckReadOptions{});
        m_plan = std::move(read.Plan);
        for (TCheckFileRead& file : read.Files) {
            TCheckFileSlot slot;
            static_cast<TCheckFileRead&>(slot) = std::move(file);
            m_slots.push_back(std::move(slot));
        }
    }

    // Each item goes through the worker once, for the algorithms its lines need;
    // the lines are printed as the results come in.
    void hashItems() {
        THashJob job(m_options.Threading);
        const std::unique_ptr<TJobClient> client = job.NewClient();
        TCheckRun run(*m_plan, *client);
        bool idle = false;
        // An error that is none of the items' (a warning after a file's digests) is told as it comes.
        auto handle = [&](const THashingNotice& notice) {
            if (notice.Kind == heBusy || notice.Kind == heIdle)
                idle = notice.Kind == heIdle;
            if (!run.Handle(notice) && notice.Kind == heError)
                diagnostic(notice.Text);
        };
        run.Start();
        // Done once every line is settled and nothing more comes about the last file.
        PumpNotices(
            *client, [&] { return run.Finished() && idle; }, handle, [this] { printReady(); });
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
        while (m_slot < m_slots.size()) {
            TCheckFileSlot& slot = m_slots[m_slot];
            if (!m_slotBegun) {
                beginCheckFile(slot);
                m_slotBegun = true;
                m_entry = slot.Begin;
            }
            for (; m_entry < slot.End; ++m_entry) {
                if (m_plan->Status(m_entry) == csWaiting)
                    return;
                printEntry(slot, m_entry);
            }
            endCheckFile(slot);
            ++m_slot;
            m_slotBegun = false;
        }
    }

    void beginCheckFile(const TCheckFileSlot& slot) {
        if (!slot.Error.empty()) {
            diagnostic(slot.Error);
            return;
        }
        // Told whatever the output asked for: the lines after the cut are not checked.
        if (!slot.Warning.empty())
            diagnostic(slot.Warning);
        if (m_options.Output == TCheckOutput::Warn)
            for (int line : slot.BadLines)
                diagnostic(CheckFileDisplayName(slot.Name) + ": " + std::to_string(line) +
                           ": improperly formatted checksum line");
    }

    void printEntry(TCheckFileSlot& slot, size_t entry) {
        const TCheckOutcome outcome = m_plan->Outcome(entry);
        bool print = printsResults();
        switch (outcome.Status) {
        case csOK:
            ++slot.Matched;
            print = print && m_options.Output != TCheckOutput::Quiet;
            break;
        case csFailed:
            ++slot.Failed;
            break;
        case csMissing:
            if (m_options.IgnoreMissing)
                return;
            ++slot.Unreadable;
            diagnostic(m_plan->Entries()[entry].Path + ": " + std::strerror(ENOENT));
            break;
        case csError:
            ++slot.Unreadable;
            diagnostic(outcome.Reason);
            break;
        case csWaiting:
        case csSkipped:
        case csNotChecked:
            return;
        }
        if (print) {
            const std::string line = m_plan->ResultLine(entry);
            m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
            m_out.put('\n');
        }
    }

    void endCheckFile(const TCheckFileSlot& slot) {
        if (!slot.Error.empty()) {
            m_status = 2;
            return;
        }
        if (printsResults()) {
            if (!slot.BadLines.empty())
                diagnostic(warning(slot.BadLines.size(), "line is improperly formatted",
                                   "lines are improperly formatted"));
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
        const bool passed = slot.Matched > 0 && slot.Failed == 0 && slot.Unreadable == 0 &&
                            slot.Warning.empty() && !(m_options.Strict && !slot.BadLines.empty());
        if (!passed)
            m_status = std::max(m_status, 1);
    }

    const TCheckOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<TCheckPlan> m_plan;
    std::vector<TCheckFileSlot> m_slots;
    int m_status = 0;

    // How far the results have been printed.
    size_t m_slot = 0, m_entry = 0;
    bool m_slotBegun = false;
};

} // namespace

int RunCheck(const TCheckOptions& options, std::ostream& out, std::ostream& err) {
    return TChecker(options, out, err).Run();
}

} // namespace dorvane::cli
