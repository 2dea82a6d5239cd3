#include "gui/verify/verifysession.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <string>

#include "core/i18n/messages.h"
#include "gui/verify/formverify.h"

using namespace dorvane;

namespace {

const TMessageText sImproperLines("fverify", "sImproperLines", "%s: improperly formatted lines: %s");

// The numbers of the lines that could not be read, the first few of many.
std::string lineNumbers(const std::vector<int>& lines) {
    constexpr size_t kShown = 20;
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i)
        text += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > kShown)
        text += ", \u2026";
    return text;
}

// Reads the check files into one plan; a check file that cannot be used at
// all is an error, and the others are still checked. Runs on a pool thread.
std::shared_ptr<TVerifySession::TChecksRead> readChecks(const std::vector<std::string>& checkFiles) {
    auto read = std::make_shared<TVerifySession::TChecksRead>();
    read->Plan = std::make_unique<TCheckPlan>();
    for (const std::string& name : checkFiles) {
        try {
            TCheckFile file = ReadCheckFile(name);
            if (!file.BadLines.empty())
                read->Errors.push_back(FormatMessage(
                    sImproperLines.text(), {CheckFileDisplayName(name), lineNumbers(file.BadLines)}));
            read->Plan->Add(std::move(file));
        } catch (const std::exception& e) {
            read->Errors.push_back(e.what());
        }
    }
    return read;
}

} // namespace

TVerifySession::TVerifySession(TFormVerify& window, THashingThread& worker, TFileQueue& queue,
                               QObject* parent)
    : QObject(parent), m_window(window), m_worker(worker), m_queue(queue) {
    connect(&m_reader, &QFutureWatcherBase::finished, this, &TVerifySession::planRead);
}

TVerifySession::~TVerifySession() {
    m_reader.waitForFinished();
    if (m_run)
        m_run->Cancel();
    // The window shows the plan, which goes with the session.
    m_window.BeginCheck(nullptr);
}

void TVerifySession::Start(const std::vector<std::string>& checkFiles) {
    if (checkFiles.empty())
        return;
    if (Running())
        m_waiting.push_back(checkFiles);
    else
        begin(checkFiles);
}

void TVerifySession::begin(const std::vector<std::string>& checkFiles) {
    // A check file of a million lines takes a second or more to read: not on
    // the window's thread. The window shows the new check from the start.
    m_window.BeginCheck(nullptr);
    m_reading = true;
    m_reader.setFuture(QtConcurrent::run(readChecks, checkFiles));
}

void TVerifySession::planRead() {
    m_reading = false;
    std::shared_ptr<TChecksRead> read = m_reader.result();
    // The window let go of the old plan when the reading began.
    m_window.BeginCheck(read->Plan.get());
    m_plan = std::move(read->Plan);
    for (const std::string& error : read->Errors)
        m_window.ShowCheckFileError(QString::fromStdString(error));
    if (m_plan->Items().empty()) {
        finish(false);
        return;
    }
    m_run = std::make_unique<TCheckRun>(*m_plan);
    m_run->Queue(m_queue);
}

// The notices taken may be well behind the worker: only the worker knows
// whether the file it reads is one of the check's.
void TVerifySession::Skip() {
    if (m_run)
        m_worker.SkipOwnedBy(m_run->Owner());
}

void TVerifySession::Cancel() {
    m_waiting.clear();
    if (!m_run)
        return;
    // Files the worker took already still settle as their notices come (the
    // one being read, as skipped); the check ends with the last of them.
    if (m_run->Cancel())
        m_worker.SkipOwnedBy(m_run->Owner());
    else
        finish(true);
}

bool TVerifySession::HandleNotice(const THashingNotice& notice) {
    if (!m_run)
        return false;
    if (notice.Kind == heIdle) {
        // The worker reads nothing more: a cancelled check (here, or by the
        // main window's Cancel, which empties the queue) ends, once the file it
        // was reading, whose skip is told after the idle, is settled.
        if (m_run->Idle() && m_run->CurrentItem() == TCheckPlan::npos)
            finish(true);
        return false;
    }
    const size_t current = m_run->CurrentItem();
    const size_t settled = m_run->Settled();
    if (!m_run->Handle(notice))
        return false;
    if (m_run->Settled() != settled) {
        m_window.ItemChecked(current);
        if (m_run->Finished() || (m_run->Cancelled() && !m_run->InFlight()))
            finish(m_run->Cancelled());
    } else if (notice.Kind == heFileStarted) {
        m_window.SetCurrentItem(m_run->CurrentItem());
    } else if (notice.Kind == heProgress) {
        m_window.SetCurrentPercent(notice.Number);
    }
    return true;
}

void TVerifySession::finish(bool cancelled) {
    m_run.reset();
    m_window.CheckFinished(cancelled);
    if (!m_waiting.empty()) {
        const std::vector<std::string> next = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        begin(next);
    }
}
