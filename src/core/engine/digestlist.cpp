// TDigestAlgorithmList: the active algorithms fed from one pass, spread over
// the caller's thread and a helper thread of its own.

#include "core/engine/digests.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/engine/hashrecords.h"
#include "core/engine/passplan.h"

namespace dorvane {

namespace {

// Below this a piece is over before a second thread would have woken up, and
// typed text never needs one.
constexpr size_t kParallelMinimum = 64 * 1024;

// The helper copies at most this much of a piece at a time, so that a large
// piece (a long typed text) needs no copy of its whole size.
constexpr size_t kCopyMost = 1024 * 1024;

bool twoCores() {
    static const bool many = std::thread::hardware_concurrency() >= 2;
    return many;
}

// Feeds one share in ascending order and stops at the first failure, as the
// serial pass would; reports the failing type beside its exception.
std::exception_ptr feedShare(TDigestAlgorithm* const* items, size_t n, const uint8_t* buffer, size_t count,
                             THashType& failed) noexcept {
    for (size_t i = 0; i < n; ++i) {
        try {
            items[i]->Update(buffer, count);
        } catch (...) {
            failed = items[i]->HashType;
            return std::current_exception();
        }
    }
    return nullptr;
}

} // namespace

// How long a thread watches for the other before it goes to sleep. A wake-up
// from sleep costs some 35 microseconds on the virtual machines this runs on,
// against 10 to 150 for a share of a 256 KiB piece, so sleeping between the
// pieces of one file would lose much of what the second thread gains.
constexpr auto kWatch = std::chrono::microseconds(200);

// Returns once busy() is false or kWatch has passed, whichever comes first.
// The thread yields between looks: on a machine busy with other work, the
// thread it waits for may need this very core.
template <class TBusy> void watchWhile(TBusy busy) {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    while (busy()) {
        if (std::chrono::steady_clock::now() >= until)
            return;
        std::this_thread::yield();
    }
}

// A thread that takes one share of a piece at a time. Between pieces each side
// watches the other for a moment (kWatch), then sleeps on a condition
// variable, so an idle list costs nothing.
class TDigestAlgorithmList::THelper {
public:
    THelper() : m_thread([this] { run(); }) {}
    ~THelper() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_stopping.store(true, std::memory_order_release);
        }
        m_wake.notify_one();
        m_thread.join();
    }
    THelper(const THelper&) = delete;
    THelper& operator=(const THelper&) = delete;

    // The share and the piece must stay untouched until wait() returns.
    void start(const TShare& share, const uint8_t* buffer, size_t count) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_share = &share;
            m_buffer = buffer;
            m_count = count;
            m_error = nullptr;
            m_failed = htNone;
            m_pending = true;
            m_busy.store(true, std::memory_order_release);
        }
        m_wake.notify_one();
    }

    // Blocks until the share handed to start() is done with the piece.
    std::exception_ptr wait(THashType& failed) {
        watchWhile([this] { return m_busy.load(std::memory_order_acquire); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return !m_pending; });
        failed = m_failed;
        return std::move(m_error);
    }

private:
    void run() {
        for (;;) {
            watchWhile([this] {
                return !m_busy.load(std::memory_order_acquire) && !m_stopping.load(std::memory_order_acquire);
            });
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            const TShare& share = *m_share;
            const uint8_t* buffer = m_buffer;
            const size_t count = m_count;
            lock.unlock();
            THashType failed = htNone;
            std::exception_ptr error = feedShare(share.Items, share.Count, buffer, count, failed);
            lock.lock();
            m_error = std::move(error);
            m_failed = failed;
            m_pending = false;
            m_busy.store(false, std::memory_order_release);
            lock.unlock();
            m_done.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_pending = false;               // under m_mutex
    bool m_stop = false;                  // under m_mutex
    std::atomic<bool> m_busy = false;     // m_pending, for watching without the lock
    std::atomic<bool> m_stopping = false; // m_stop, likewise
    const TShare* m_share = nullptr;
    const uint8_t* m_buffer = nullptr;
    size_t m_count = 0;
    std::exception_ptr m_error;
    THashType m_failed = htNone;
    std::thread m_thread; // last: starts once everything it reads exists
};

TDigestAlgorithmList::TDigestAlgorithmList() {
    for (int t = htFirst; t <= htLast; ++t)
        m_items[t] = TDigestAlgorithm::CreateByType(t);
}

TDigestAlgorithmList::~TDigestAlgorithmList() = default;

std::exception_ptr TDigestAlgorithmList::drainHelper(THashType& failed) {
    failed = htNone;
    return m_helper ? m_helper->wait(failed) : nullptr;
}

void TDigestAlgorithmList::ReplaceItem(std::unique_ptr<TDigestAlgorithm> algorithm) {
    if (!algorithm || !IsHashType(algorithm->HashType))
        throw EDigestError(FormatMessage(sNotSupportedHashType.text(),
                                         {std::to_string(algorithm ? algorithm->HashType : htNone)}));
    THashType failed;
    drainHelper(failed); // the helper may still feed the instance about to go
    std::unique_ptr<TDigestAlgorithm>& slot = m_items[algorithm->HashType];
    slot = std::move(algorithm);
    partition(); // the shares must not keep the instance just freed
}

void TDigestAlgorithmList::Init(THashTypes types) {
    // An item given up half way (skipped, or failed on the caller's thread) may
    // leave the helper with a piece; its outcome belongs to that item.
    THashType failed;
    drainHelper(failed);
    // The shares depend on the types alone: the same types as last time (the
    // usual case, file after file) keep the shares found then.
    if (types.mask() != m_active.mask()) {
        m_active = types;
        partition();
    }
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            m_items[t]->Init();
    m_fed = false;
}

// Splits the active algorithms into the caller's share and the helper's. The
// caller also reads each piece while the helper computes, and copies it when
// the helper has a share, so the split that finishes first is the one whose
// larger side, counting the caller's reading (CallerReadCost) and copying
// (PieceCopyCost) on its side, is the smallest (SplitByCost); the best of them
// is the helper's share, unless everything on the caller, without the copy,
// ends sooner. So one algorithm alone goes to the helper, to compute while the
// caller reads, unless it costs less than its copy would.
void TDigestAlgorithmList::partition() {
    THashType active[htLast];
    double costs[htLast];
    int n = 0;
    double totalCost = 0;
    for (int t = htFirst; t <= htLast; ++t) {
        if (m_active.contains(static_cast<THashType>(t))) {
            active[n] = static_cast<THashType>(t);
            costs[n] = HashTypeCost(t);
            totalCost += costs[n++];
        }
    }
    uint32_t helperMask = 0; // bit i: active[i] goes to the helper
    if (n >= 1 && totalCost > 0) {
        const uint32_t split = SplitByCost(std::span<const double>(costs, static_cast<size_t>(n)),
                                           CallerReadCost + PieceCopyCost);
        double helper = 0;
        for (int i = 0; i < n; ++i)
            if (split & (1u << i))
                helper += costs[i];
        if (std::max(helper, totalCost - helper + CallerReadCost + PieceCopyCost) <
            totalCost + CallerReadCost)
            helperMask = split;
    }
    m_callerShare = {};
    m_helperShare = {};
    for (int i = 0; i < n; ++i) {
        TShare& share = (helperMask & (1u << i)) ? m_helperShare : m_callerShare;
        share.Items[share.Count++] = m_items[active[i]].get();
    }
}

bool TDigestAlgorithmList::useHelper(size_t count) const {
    if (m_helperShare.Count == 0 || m_helperFailed)
        return false;
    switch (m_threading) {
    case TDigestThreading::Serial:
        return false;
    case TDigestThreading::Parallel:
        return true;
    case TDigestThreading::Automatic:
        break;
    }
    // With nothing for the caller to compute, the helper only pays by working
    // while the caller reads the next piece: not for the first, which may be
    // the only one (a file of one piece would pay the copy and two wake-ups).
    if (m_callerShare.Count == 0 && !m_fed)
        return false;
    return count >= kParallelMinimum && twoCores();
}

void TDigestAlgorithmList::Update(const uint8_t* buffer, size_t count) {
    if (useHelper(count) && !m_helper) {
        // Without a second thread the digests are still right, only slower.
        try {
            m_helper = std::make_unique<THelper>();
        } catch (const std::system_error&) {
            m_helperFailed = true;
        }
    }
    if (useHelper(count) && count > 0) {
        for (size_t done = 0; done < count; done += kCopyMost)
            updateSplit(buffer + done, std::min(count - done, kCopyMost));
        m_fed = true;
        return;
    }
    // Each algorithm takes its pieces in order: the helper finishes the
    // previous one before any of its algorithms is fed here.
    THashType failed;
    if (std::exception_ptr error = drainHelper(failed))
        std::rethrow_exception(error);
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            m_items[t]->Update(buffer, count);
    m_fed = m_fed || count > 0;
}

// One piece of at most kCopyMost bytes: the helper takes a copy of it, and the
// caller feeds its own share from the buffer while the helper works.
void TDigestAlgorithmList::updateSplit(const uint8_t* buffer, size_t count) {
    // The helper is done with the previous piece (and the copy) first; a
    // failure there ends the item before this piece is fed to anyone.
    THashType helperFailed;
    if (std::exception_ptr error = drainHelper(helperFailed))
        std::rethrow_exception(error);
    if (m_copySize < count) {
        m_copy = std::make_unique_for_overwrite<uint8_t[]>(count);
        m_copySize = count;
    }
    std::memcpy(m_copy.get(), buffer, count);
    m_helper->start(m_helperShare, m_copy.get(), count);

    THashType callerFailed = htNone;
    std::exception_ptr callerError =
        feedShare(m_callerShare.Items, m_callerShare.Count, buffer, count, callerFailed);
    if (!callerError)
        return;
    // A failure here: the helper finishes the same piece, and of the two
    // failures the one of the lower ordinal is reported, as in one pass.
    std::exception_ptr helperError = drainHelper(helperFailed);
    if (helperError && helperFailed < callerFailed)
        std::rethrow_exception(helperError);
    std::rethrow_exception(callerError);
}

void TDigestAlgorithmList::UpdateString(std::string_view bytes) {
    Update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TDigestAlgorithmList::Final() {
    THashType failed;
    if (std::exception_ptr error = drainHelper(failed))
        std::rethrow_exception(error);
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            m_items[t]->Final();
}

void TDigestAlgorithmList::GetResults(THashList& list) const {
    for (int t = htFirst; t <= htLast; ++t)
        if (m_active.contains(static_cast<THashType>(t)))
            list.SetValue(t, m_items[t]->DigestHex());
}

} // namespace dorvane
