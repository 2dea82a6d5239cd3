#include "gui/mainwindow/workerdispatch.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <utility>

#include "core/i18n/messages.h"
#include "core/view/statustext.h"
#include "gui/common/translator.h"
#include "gui/mainwindow/messagespanel.h"
#include "gui/mainwindow/resultpanel.h"
#include "gui/mainwindow/statuspanels.h"

using namespace dorvane;

namespace {

const TMessageText sStatusFinished("fmain", "sStatusFinished", "Finished");
const TMessageText sStatusError("fmain", "sStatusError", "Error");
const TMessageText sStatusCancelled("fmain", "sStatusCancelled", "Cancelled");
const TMessageText sStatusWorking("fmain", "sStatusWorking", "Working...");
const TMessageText sErrorOccurred("fmain", "sErrorOccurred", "An error has occurred.");
const TMessageText sFileNotFound("fmain", "sFileNotFound", "File not found");
const TMessageText sFolderNotRead("fmain", "sFolderNotRead", "Unable to read folder");
const TMessageText sFileCancelled("fmain", "sFileCancelled", "File cancelled");
const TMessageText sProgressBytesOf("fmain", "sProgressBytesOf", "%s of %s");
const TMessageText sProgressTimeLeft("fmain", "sProgressTimeLeft", "%s left");
const TMessageText sProgressFileOf("fmain", "sProgressFileOf", "file %s of %s");

TProgressTexts progressTexts() {
    return {sProgressBytesOf.text(), sProgressTimeLeft.text(), sProgressFileOf.text()};
}

// While notices arrive in a stream the widgets are repainted at most this
// often; a batch is taken in slices of at most kSliceSeconds, so that input
// waiting behind it is answered in time.
constexpr double kRepaintSeconds = 1.0 / 30;
constexpr double kSliceSeconds = 0.010;
// The notices of files that take microseconds each are taken in batches, at most this often.
constexpr std::chrono::milliseconds kGather{5};

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TWorkerDispatch::TWorkerDispatch(const TJobWidgets& widgets, THashFileList& log, THashJob& job,
                                 TResultPanel& results, TMessagesPanel& messages, TStatusPanels& status)
    : ui(widgets), m_log(log), m_job(job), m_results(results), m_messages(messages), m_status(status),
      m_wake([this] { TakeWaitingNotices(kSliceSeconds); }, kGather) {
    m_lastSpeedTime = steadySeconds();
    m_lastSpeedBytes = 0;
    m_status.SetProgress(-1);
    m_status.SetSpeed(-1);

    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    connect(m_repaintTimer, &QTimer::timeout, this, &TWorkerDispatch::RepaintResults);

    // The job posts from the worker's and the intake's threads; the first
    // notice of a batch wakes the window once, and the window takes all.
    m_client = job.NewClient([this] { RequestWake(); });

    m_timerSpeed = new QTimer(this);
    m_timerSpeed->setInterval(1000);
    connect(m_timerSpeed, &QTimer::timeout, this, &TWorkerDispatch::TimerSpeedTimer);
    m_timerSpeed->start();
}

TWorkerDispatch::~TWorkerDispatch() {
    m_client.reset();
}

void TWorkerDispatch::AddPaths(std::vector<std::string> paths) {
    m_client->AddPaths(std::move(paths));
    WorkChanged();
}

void TWorkerDispatch::Skip() {
    m_client->Skip();
}

void TWorkerDispatch::Cancel() {
    m_client->Cancel();
    WorkChanged();
}

void TWorkerDispatch::RequestWake() {
    // Any thread. One wake-up is enough however much arrives before it is handled.
    m_wake.Request();
}

void TWorkerDispatch::TakeAllWaiting() {
    TakeWaitingNotices(std::numeric_limits<double>::infinity());
}

void TWorkerDispatch::TakeWaitingNotices(double sliceSeconds) {
    m_client->TakeNotices(m_taken);

    const double deadline = steadySeconds() + sliceSeconds;
    m_inBatch = true;
    // Every notice is applied, in order; the widgets follow at the repaint.
    // A long backlog is taken in slices: input waiting behind it comes first.
    size_t applied = 0;
    while (m_takenNext < m_taken.size()) {
        THashingNotice notice = std::move(m_taken[m_takenNext++]);
        HandleWorkerEvent(notice);
        if ((++applied & 63) == 0 && steadySeconds() >= deadline)
            break;
    }
    // Still in the batch: the counts and icons it changed wait for the
    // repaint like the rest, not one repaint for each wake-up.
    WorkChanged();
    m_inBatch = false;
    if (m_takenNext == m_taken.size()) {
        m_taken.clear();
        m_takenNext = 0;
        if (m_taken.capacity() > 65536)
            std::vector<THashingNotice>().swap(m_taken);
    } else {
        if (m_takenNext > 65536) {
            m_taken.erase(m_taken.begin(), m_taken.begin() + static_cast<std::ptrdiff_t>(m_takenNext));
            m_takenNext = 0;
        }
        // The rest in the next round of the event loop, after the input waiting now.
        RequestWake();
    }
    ScheduleRepaint();
}

void TWorkerDispatch::HandleIntakeReport(const TIntakeReport& report) {
    if (report.Kind == TIntakeReport::irFolderUnreadable) {
        AddMessage(mkWarning, qs(sFolderNotRead));
        AddMessageLine(qs(report.Path));
        AddMessageLine(qs(report.Reason));
    } else {
        AddMessage(mkWarning, qs(sFileNotFound));
        AddMessageLine(qs(report.Path));
        AddMessageLine(qs(report.Reason));
    }
}

void TWorkerDispatch::SetStatus(const QString& text, bool finished) {
    TPendingDisplay& d = Pending();
    d.HasStatus = true;
    d.Status = text;
    d.Finished = finished;
}

void TWorkerDispatch::HandleWorkerEvent(const THashingNotice& notice) {
    TPendingDisplay& d = Pending();
    switch (notice.Kind) {
    case heThreadStarted:
    case heFileEnded:
        break;
    case hePathNotTaken:
        if (notice.Report)
            HandleIntakeReport(*notice.Report);
        break;
    case heError:
        SetStatus(qs(sStatusError));
        AddMessage(mkError, qs(sErrorOccurred));
        AddMessageLine(qs(notice.Text));
        break;
    case heFileStarted:
        if (!notice.File)
            break;
        m_log.Add(notice.File);
        emit FileStarted(*notice.File);
        d.Counts = true;
        // ClearDisplay, then the new path: what an earlier file left to show is void.
        d.Clear = true;
        d.HasPath = true;
        d.Path = notice.File->FileName();
        d.HasInfo = false;
        d.Done.reset();
        d.Ready.clear();
        d.RowProgress.fill(-1);
        m_hashing = notice.File;
        m_fileSize = -1;
        SetStatus(qs(sStatusWorking));
        break;
    case heFileFinished:
        if (!notice.File)
            break;
        d.Counts = true;
        d.Done = notice.File;
        d.Ready.clear(); // the record holds them all now
        d.RowProgress.fill(-1);
        m_hashing.reset();
        emit FileFinished(*notice.File);
        break;
    case heDigestReady:
        // The row fills at once: its copy, compare and select work on it while
        // the file's slower digests are still computing.
        if (notice.File && notice.File == m_hashing) {
            d.Ready.emplace_back(notice.Type, notice.Text);
            if (IsHashType(notice.Type))
                d.RowProgress[static_cast<size_t>(notice.Type)] = -1;
        }
        break;
    case heDigestProgress:
        if (m_hashing && IsHashType(notice.Type))
            d.RowProgress[static_cast<size_t>(notice.Type)] = notice.Number;
        break;
    case heFileInfo:
        if (!notice.File)
            break;
        m_currentFileInfo = notice.File->FileInfo();
        m_fileSize = m_currentFileInfo.Size;
        d.HasInfo = true;
        d.Info = m_currentFileInfo;
        break;
    case heProgress:
        d.HasProgress = true;
        d.Progress = notice.Number;
        break;
    case heFileCancelled:
        d.Counts = true;
        SetStatus(qs(sStatusCancelled));
        d.HasProgress = true;
        d.Progress = -1;
        AddMessage(mkWarning, qs(sFileCancelled));
        AddMessageLine(qs(notice.Text));
        break;
    case heBusy:
        UpdateActionStates();
        d.Icons = true;
        SetStatus(qs(sStatusWorking));
        break;
    case heIdle:
        // The window's work is over: every path taken, every file ended. A
        // cancelled one says so rather than "Finished".
        UpdateActionStates();
        d.Icons = true;
        d.Counts = true;
        if (notice.Number != 0)
            SetStatus(qs(sStatusCancelled));
        else
            SetStatus(qs(sStatusFinished), true);
        GiveBackFreedMemory();
        break;
    }
    DisplayChanged();
}

bool TWorkerDispatch::Working() const {
    return m_client->State().Active();
}

void TWorkerDispatch::WorkChanged() {
    const bool working = Working();
    // While working, the waiting count changes with every file queued or begun.
    if (working == m_wasWorking && !working)
        return;
    // New work after a pause: the queue's line counts from its first file.
    if (working && !m_wasWorking)
        m_batchEnded = m_client->State().Ended;
    m_wasWorking = working;
    // Skip and Cancel follow at once (a command must not find them stale);
    // the icons and counts at the next repaint.
    UpdateActionStates();
    TPendingDisplay& d = Pending();
    d.Icons = true;
    d.Counts = true;
    DisplayChanged();
}

void TWorkerDispatch::UpdateActionStates() {
    // Clear Log waits while a file of the log may still be filled.
    const bool busy = Working();
    ui.ActionSkip->setEnabled(busy);
    ui.ActionCancel->setEnabled(busy);
    ui.ActionClearLog->setEnabled(!busy);
}

void TWorkerDispatch::AddMessage(int kind, const QString& text) {
    m_messages.AddMessage(kind, text);
    // Scrolling, the icon and the area's height follow at the repaint: many
    // messages in a row cost one layout, not one each.
    TPendingDisplay& d = Pending();
    d.Icons = true;
    d.Messages = true;
    DisplayChanged();
}

void TWorkerDispatch::AddMessageLine(const QString& text) {
    m_messages.AddMessageLine(text);
    Pending().Messages = true;
    DisplayChanged();
}

void TWorkerDispatch::UpdateFileCounts() {
    m_status.SetFileCounts(m_log.Count(), m_client->State().Waiting());
}

void TWorkerDispatch::RepaintStatusIcons() {
    m_status.SetStatusIcons(Working(), m_messages.MessagesState());
}

TWorkerDispatch::TPendingDisplay& TWorkerDispatch::Pending() {
    m_pending.Any = true;
    return m_pending;
}

void TWorkerDispatch::DisplayChanged() {
    // Outside a batch (a test, a direct call) the widgets follow at once.
    if (!m_inBatch)
        RepaintResults();
}

void TWorkerDispatch::ScheduleRepaint() {
    if (!m_pending.Any)
        return;
    const double wait = m_lastRepaint + kRepaintSeconds - steadySeconds();
    if (wait <= 0)
        RepaintResults();
    else if (!m_repaintTimer->isActive())
        m_repaintTimer->start(static_cast<int>(wait * 1000) + 1);
}

void TWorkerDispatch::RepaintResults() {
    m_repaintTimer->stop();
    m_lastRepaint = steadySeconds();
    if (!m_pending.Any)
        return;
    const TPendingDisplay d = std::exchange(m_pending, TPendingDisplay{});
    if (d.Clear)
        m_results.ClearDisplay();
    if (d.HasPath)
        m_results.ShowPath(d.Path);
    if (d.HasInfo)
        m_results.ShowFileInfo(d.Info);
    if (d.Clear)
        m_rowsReported = {};
    for (int type = htFirst; type <= htLast; ++type)
        if (d.RowProgress[static_cast<size_t>(type)] >= 0)
            m_results.ShowHashProgress(static_cast<THashType>(type),
                                       d.RowProgress[static_cast<size_t>(type)]);
    for (const auto& [type, digest] : d.Ready) {
        m_results.ShowHash(type, digest);
        ReportDigestReady(type);
    }
    if (d.Done) {
        const THashList hashes = d.Done->Hashes();
        m_results.ShowHashes(hashes);
        for (int type = htFirst; type <= htLast; ++type)
            if (hashes.HasValue(type))
                ReportDigestReady(static_cast<THashType>(type));
    }
    if (d.HasProgress) {
        m_status.SetProgress(d.Progress);
        m_percent = d.Progress;
    }
    UpdateProgressLines();
    if (d.HasStatus)
        m_status.SetStatusText(d.Status);
    // While the intake finds files the waiting count grows with every repaint.
    if (d.Counts || m_wasWorking)
        UpdateFileCounts();
    if (d.HasStatus && d.Finished)
        ReportFinished();
    if (d.Icons)
        RepaintStatusIcons();
    if (d.Messages) {
        m_messages.ScrollToLast();
        m_messages.ShowMessagesArea(true, false);
    }
}

void TWorkerDispatch::GiveBackFreedMemory() {
    // Hashing many files leaves the heap full of small holes between the
    // records the log keeps: the queued names, notices and digest texts of
    // files long done. Once a large batch is over they go back to the system;
    // the walk over the heap costs milliseconds, once per batch.
    constexpr int kBatch = 10000;
    if (m_log.Count() < m_logAtLastGiveBack) // cleared since
        m_logAtLastGiveBack = 0;
    if (m_log.Count() - m_logAtLastGiveBack < kBatch)
        return;
    m_logAtLastGiveBack = m_log.Count();
    malloc_trim(0);
}

void TWorkerDispatch::ReportDigestReady(THashType type) {
    static const bool report = qEnvironmentVariableIsSet("DORVANE_REPORT_FINISHED");
    if (!report || m_rowsReported.contains(type) || !m_results.ShownTypes().contains(type))
        return;
    m_rowsReported.include(type);
    std::printf("digest %s ready\n", HashTypeToName(type).c_str());
    std::fflush(stdout);
}

void TWorkerDispatch::ReportFinished() {
    // For benchmarks that drive the window from outside: with DORVANE_REPORT_FINISHED
    // set, a line on standard output each time the window shows "Finished".
    static const bool report = qEnvironmentVariableIsSet("DORVANE_REPORT_FINISHED");
    if (report) {
        std::printf("finished %d\n", m_log.Count());
        std::fflush(stdout);
    }
}

void TWorkerDispatch::TimerSpeedTimer() {
    UpdateActionStates();
    const bool working = Working();
    if (working)
        UpdateFileCounts();
    const double now = steadySeconds();
    const int64_t bytes = m_job.TotalBytes();
    // The worker reads for other windows too: its speed is the window's only while the window works.
    m_speed = working ? SpeedFromSamples(bytes, m_lastSpeedBytes, now - m_lastSpeedTime) : -1;
    m_status.SetSpeed(m_speed);
    m_lastSpeedBytes = bytes;
    m_lastSpeedTime = now;
    UpdateProgressLines();
}

void TWorkerDispatch::UpdateProgressLines() {
    const TProgressTexts texts = progressTexts();
    m_status.SetFileProgress(
        qs(m_fileSize >= 0 ? FileProgressText(m_fileSize, m_percent, std::max<int64_t>(m_speed, 0), texts)
                           : ""));
    // The queue of the current work (or of the work just ended): its files begun of all queued.
    const TJobState state = m_client->State();
    const int64_t total = state.Queued - m_batchEnded;
    const int64_t number = state.Started - m_batchEnded;
    m_status.SetQueueProgress(QueueProgressPermille(state.Ended - m_batchEnded, m_percent, total),
                              qs(QueueProgressText(number, total, texts)));
}
