#include "cli/check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <system_error>

#include "cli/noticepump.h"
#include "core/check/checkfile.h"
#include "core/check/checkrun.h"
#include "core/engine/hashingthread.h"
#include "core/engine/noticequeue.h"

namespace dorvane::cli {

namespace {

// "WARNING: 1 line is improperly formatted", "WARNING: 3 lines are improperly formatted".
std::string warning(size_t count, const char* one, const char* many) {
    return "WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many);
}

// One check file as given on the command line, and what became of it.
struct TCheckFileSlot {
    std::string Name;          // as given; "-" for standard input
    std::string Error;         // why it could not be used at all; empty when it was read
    std::vector<int> BadLines; // its lines that could not be read
    size_t Begin = 0, End = 0; // its entries in the plan
    // Counted as its lines are printed.
    size_t Matched = 0, Failed = 0, Unreadable = 0;
};

class TChecker {
public:
    TChecker(const TCheckOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err) {}

    int Run() {
        readCheckFiles();
        if (!m_plan.Items().empty())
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
        for (const std::string& name : names) {
            TCheckFileSlot slot;
            slot.Name = name;
            slot.Begin = slot.End = m_plan.Entries().size();
            try {
                TCheckFile file = ReadCheckFile(name);
                slot.BadLines = file.BadLines;
                m_plan.Add(std::move(file));
                slot.End = m_plan.Entries().size();
            } catch (const ECheckFileError& e) {
                slot.Error = e.what();
            } catch (const std::system_error& e) {
                slot.Error = CheckFileDisplayName(name) + ": " + e.code().message();
            }
            m_slots.push_back(std::move(slot));
        }
    }

    // Each item goes through the worker once, for the algorithms its lines need;
    // the lines are printed as the results come in.
    void hashItems() {
        TNoticeQueue notices;
        THashingThread worker;
        TFileQueue& queue = FileQueue();
        worker.SetQueue(&queue);
        worker.SetWindow(&notices);
        worker.SetDigestThreading(m_options.Threading);
        worker.Start();
        // The items go on the queue as the results come in, a few thousand
        // ahead, so that the queue holds no copy of the whole list.
        TCheckRun run(m_plan);
        run.Queue(queue, 4096);
        // An error that is none of the items' (a warning after a file's digests) is told as it comes.
        auto handle = [&](const THashingNotice& notice) {
            if (!run.Handle(notice) && notice.Kind == heError)
                diagnostic(notice.Text);
        };
        PumpNotices(
            notices, [&] { return run.Finished(); }, handle, [this] { printReady(); });
        // A notice the worker still posts about the last file (a warning after
        // its digests) is reported before the worker goes.
        worker.Terminate();
        worker.WaitFor();
        std::vector<THashingNotice> batch;
        notices.TakeAll(batch);
        for (const THashingNotice& notice : batch)
            handle(notice);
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
                if (m_plan.Status(m_entry) == csWaiting)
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
        if (m_options.Output == TCheckOutput::Warn)
            for (int line : slot.BadLines)
                diagnostic(CheckFileDisplayName(slot.Name) + ": " + std::to_string(line) +
                           ": improperly formatted checksum line");
    }

    void printEntry(TCheckFileSlot& slot, size_t entry) {
        const TCheckOutcome outcome = m_plan.Outcome(entry);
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
            diagnostic(m_plan.Entries()[entry].Path + ": " + std::strerror(ENOENT));
            break;
        case csError:
            ++slot.Unreadable;
            diagnostic(outcome.Reason);
            break;
        case csWaiting:
            return;
        }
        if (print) {
            const std::string line = m_plan.ResultLine(entry);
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
                            !(m_options.Strict && !slot.BadLines.empty());
        if (!passed)
            m_status = std::max(m_status, 1);
    }

    const TCheckOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    TCheckPlan m_plan;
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
