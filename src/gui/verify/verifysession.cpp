#include "gui/verify/verifysession.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <string>

#include "core/i18n/messages.h"
#include "gui/common/translator.h"
#include "gui/verify/formverify.h"

using namespace dorvane;

namespace {

const TMessageText sImproperLines("fverify", "sImproperLines", "%s: improperly formatted lines: %s");
const TMessageText sCheckReading("fverify", "sCheckReading", "Reading the check files");
const TMessageText sCheckChecking("fverify", "sCheckChecking", "Checking");
const TMessageText sCheckWaiting("fverify", "sCheckWaiting", "Waiting, number %d in line");
const TMessageText sCheckDone("fverify", "sCheckDone", "Finished");
const TMessageText sCheckStopped("fverify", "sCheckStopped", "Cancelled");

// A check file of a million lines takes a second or more to read, and one
// given by mistake may be huge: read on a pool thread, up to this size.
constexpr int64_t kMaxCheckFileBytes = int64_t{512} << 20;
// The files of a check queued ahead of the results taken, so that the queue
// holds no copy of a long check.
constexpr size_t kAhead = 4096;
// The notices of files that take microseconds each are taken in batches, at
// most this often.
constexpr std::chrono::milliseconds kGather{5};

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

// The check files as the list names a check: their names without folders.
QString checkName(const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files)
        names << QString::fromStdString(file.substr(file.rfind('/') + 1));
    return names.join(", ");
}

} // namespace

struct TVerifySession::TCheck {
    enum TState { Waiting, Reading, Running, Finished, Cancelled };
    std::vector<std::string> Files;
    // The window's choices when the check was asked for.
    THashTypes Allowed;
    bool ListUnlisted = false;
    TState State = Waiting;
    std::unique_ptr<TCheckPlan> Plan;
    std::vector<QString> Messages; // shown above its table
    std::unique_ptr<TJobClient> Client;
    std::unique_ptr<TCheckRun> Run;
};

TVerifySession::TVerifySession(TFormVerify& window, THashJob& job, QObject* parent)
    : QObject(parent), m_window(window), m_job(job), m_wake([this] { takeAllNotices(); }, kGather) {
    connect(&m_reader, &QFutureWatcherBase::finished, this, &TVerifySession::planRead);
    connect(&m_window, &TFormVerify::CheckChosen, this, [this](int index) {
        if (index >= 0)
            Show(static_cast<size_t>(index));
    });
}

TVerifySession::~TVerifySession() {
    m_stopReading = true;
    m_reader.waitForFinished();
    // The clients go with the checks: nothing of them is read or posted afterwards.
    for (auto& check : m_checks)
        check->Client.reset();
    // The window shows a plan, which goes with the session.
    m_window.BeginCheck(nullptr);
}

TVerifySession::TCheck* TVerifySession::running() const {
    for (const auto& check : m_checks)
        if (check->State == TCheck::Reading || check->State == TCheck::Running)
            return check.get();
    return nullptr;
}

bool TVerifySession::Running() const {
    return std::any_of(m_checks.begin(), m_checks.end(), [](const auto& check) {
        return check->State == TCheck::Waiting || check->State == TCheck::Reading ||
               check->State == TCheck::Running;
    });
}

bool TVerifySession::shown(const TCheck& check) const {
    return m_shown < m_checks.size() && m_checks[m_shown].get() == &check;
}

void TVerifySession::Start(const std::vector<std::string>& checkFiles) {
    if (checkFiles.empty())
        return;
    auto check = std::make_unique<TCheck>();
    check->Files = checkFiles;
    check->Allowed = m_window.AllowedHashTypes();
    check->ListUnlisted = m_window.ListUnlisted();
    m_checks.push_back(std::move(check));
    if (!running())
        begin(*m_checks.back());
    else
        showList();
}

void TVerifySession::begin(TCheck& check) {
    check.State = TCheck::Reading;
    // A check that begins is shown: its rows come now, and the ones before stay in the list.
    for (size_t i = 0; i < m_checks.size(); ++i)
        if (m_checks[i].get() == &check)
            m_shown = i;
    m_window.BeginCheck(nullptr);
    m_window.SetCommandsEnabled(true);
    showList();
    m_stopReading = false;
    const std::vector<std::string> files = check.Files;
    TCheckReadOptions options;
    options.MaxBytes = kMaxCheckFileBytes;
    options.RefuseLarger = true;
    options.RegularFilesOnly = true;
    options.Cancel = &m_stopReading;
    options.Allowed = check.Allowed;
    TCheckPlanOptions planOptions;
    planOptions.Measure = true;
    planOptions.ListUnlisted = check.ListUnlisted;
    m_reader.setFuture(QtConcurrent::run([files, options, planOptions] {
        return std::make_shared<TCheckPlanRead>(ReadCheckPlan(files, options, planOptions));
    }));
}

void TVerifySession::planRead() {
    TCheck* check = running();
    if (!check || check->State != TCheck::Reading)
        return;
    std::shared_ptr<TCheckPlanRead> read = m_reader.result();
    check->Plan = std::move(read->Plan);
    for (const TCheckFileRead& file : read->Files) {
        if (!file.Error.empty())
            check->Messages.push_back(QString::fromStdString(file.Error));
        if (!file.BadLines.empty())
            check->Messages.push_back(QString::fromStdString(FormatMessage(
                sImproperLines.text(), {CheckFileDisplayName(file.Name), lineNumbers(file.BadLines)})));
        if (!file.Warning.empty())
            check->Messages.push_back(QString::fromStdString(file.Warning));
    }
    if (read->Cancelled) {
        check->State = TCheck::Cancelled;
        if (shown(*check)) {
            m_window.BeginCheck(check->Plan.get());
            for (const QString& message : check->Messages)
                m_window.ShowCheckFileError(message);
        }
        finish(*check);
        return;
    }
    check->State = TCheck::Running;
    if (shown(*check)) {
        m_window.BeginCheck(check->Plan.get());
        for (const QString& message : check->Messages)
            m_window.ShowCheckFileError(message);
    }
    check->Client = m_job.NewClient([this] { m_wake.Request(); });
    check->Run = std::make_unique<TCheckRun>(*check->Plan, *check->Client, kAhead);
    check->Run->Start();
    showList();
    if (check->Run->Finished())
        finish(*check);
}

void TVerifySession::takeAllNotices() {
    for (size_t i = 0; i < m_checks.size(); ++i)
        if (m_checks[i]->Client)
            takeNotices(*m_checks[i]);
}

void TVerifySession::takeNotices(TCheck& check) {
    std::vector<THashingNotice> notices;
    check.Client->TakeNotices(notices);
    const bool visible = shown(check);
    bool progressed = false;
    for (const THashingNotice& notice : notices) {
        const bool wasFinished = check.Run->Finished();
        const size_t current = check.Run->CurrentItem();
        const bool settled = check.Run->Handle(notice);
        if (settled && visible)
            m_window.ItemChecked(current);
        else if (notice.Kind == heError) {
            // A warning that follows a file's digests (it changed while read, say).
            check.Messages.push_back(QString::fromStdString(notice.Text));
            if (visible)
                m_window.ShowCheckFileError(check.Messages.back());
        } else if (notice.Kind == heFileStarted && visible) {
            m_window.SetCurrentItem(check.Run->CurrentItem());
        }
        progressed = progressed || notice.Kind == heProgress || settled;
        if (!wasFinished && check.Run->Finished())
            finish(check);
    }
    if (progressed && visible && check.State == TCheck::Running)
        showProgress(check);
    // Once the run has ended and nothing more comes of its files, the client goes.
    if (check.Run->Finished() && check.Run->Drained())
        check.Client.reset();
}

void TVerifySession::showProgress(const TCheck& check) {
    // By bytes, so that a large file moves the bar while it is read; by files
    // when the files are all empty.
    const int64_t total = check.Plan->TotalBytes();
    const size_t items = check.Plan->Items().size();
    double fraction = 1.0;
    if (total > 0)
        fraction = static_cast<double>(check.Run->BytesDone()) / static_cast<double>(total);
    else if (items > 0)
        fraction = static_cast<double>(check.Run->Settled()) / static_cast<double>(items);
    m_window.SetProgress(fraction);
}

void TVerifySession::Skip() {
    if (TCheck* check = running(); check && check->Run)
        check->Run->Skip();
}

void TVerifySession::Cancel() {
    for (auto& check : m_checks)
        if (check->State == TCheck::Waiting)
            check->State = TCheck::Cancelled;
    TCheck* check = running();
    if (!check) {
        showList();
        m_window.SetCommandsEnabled(false);
        return;
    }
    if (check->State == TCheck::Reading) {
        // The reading stops at its next piece; planRead ends the check.
        m_stopReading = true;
        return;
    }
    check->Run->Cancel();
    if (check->Run->Finished() && check->State == TCheck::Running)
        finish(*check);
}

void TVerifySession::finish(TCheck& check) {
    if (check.State == TCheck::Running)
        check.State = check.Run && check.Run->Cancelled() ? TCheck::Cancelled : TCheck::Finished;
    const bool cancelled = check.State == TCheck::Cancelled;
    if (shown(check)) {
        showProgress(check);
        m_window.CheckFinished(cancelled);
    }
    if (check.Plan)
        m_window.ReportCheckEnded(*check.Plan);
    beginNext();
}

void TVerifySession::beginNext() {
    for (auto& check : m_checks) {
        if (check->State == TCheck::Waiting) {
            begin(*check);
            return;
        }
    }
    m_window.SetCommandsEnabled(false);
    showList();
}

void TVerifySession::Show(size_t index) {
    if (index >= m_checks.size() || index == m_shown)
        return;
    m_shown = index;
    TCheck& check = *m_checks[index];
    m_window.BeginCheck(check.Plan.get());
    for (const QString& message : check.Messages)
        m_window.ShowCheckFileError(message);
    if (check.State == TCheck::Running) {
        m_window.SetCurrentItem(check.Run->CurrentItem());
        showProgress(check);
    } else if (check.State == TCheck::Finished || check.State == TCheck::Cancelled) {
        m_window.ShowEnded(check.State == TCheck::Cancelled);
    }
    m_window.SetCommandsEnabled(Running());
    showList();
}

void TVerifySession::showList() {
    QStringList titles;
    QStringList waiting;
    int inLine = 0;
    for (size_t i = 0; i < m_checks.size(); ++i) {
        const TCheck& check = *m_checks[i];
        QString state;
        switch (check.State) {
        case TCheck::Waiting:
            state = qs(FormatMessage(sCheckWaiting.text(), {std::to_string(++inLine)}));
            waiting << checkName(check.Files) + " (" + QString::number(inLine) + ")";
            break;
        case TCheck::Reading:
            state = qs(sCheckReading);
            break;
        case TCheck::Running:
            state = qs(sCheckChecking);
            break;
        case TCheck::Finished:
            state = qs(sCheckDone);
            break;
        case TCheck::Cancelled:
            state = qs(sCheckStopped);
            break;
        }
        titles << QString("%1. %2: %3").arg(i + 1).arg(checkName(check.Files), state);
    }
    m_window.SetCheckList(titles, static_cast<int>(m_shown), waiting);
}
