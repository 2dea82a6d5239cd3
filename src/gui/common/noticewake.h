#pragma once
// Waking the window's thread for a job client's notices: once per batch, and
// no more often than a gathering interval, however fast the notices come.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>

/// Calls onWake on the window's thread after Request, from any thread. Requests that come while
/// one is pending are one; a request that comes sooner than gather after the last call waits for
/// the rest of that time, so that the notices of files that take microseconds each are taken
/// in batches instead of waking the window for each.
class TNoticeWake : public QObject {
public:
    TNoticeWake(std::function<void()> onWake, std::chrono::milliseconds gather, QObject* parent = nullptr);

    /// Any thread.
    void Request();

protected:
    bool event(QEvent* e) override;

private:
    void fire();

    std::function<void()> m_onWake;
    const std::chrono::milliseconds m_gather;
    std::atomic<bool> m_pending{false};
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last{};
};
