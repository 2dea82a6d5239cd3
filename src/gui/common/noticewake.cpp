/*
 * Folds wake requests from any thread into calls of onWake on the thread the object lives in.
 * Request posts an event only when none is pending, event either fires at once or starts a
 * single-shot timer for the rest of the gathering interval, and fire clears the pending flag
 * before calling back.
 */
#include "gui/common/noticewake.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class TWakeEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 10);
    TWakeEvent() : QEvent(EventType) {}
};

} // namespace

TNoticeWake::TNoticeWake(std::function<void()> onWake, std::chrono::milliseconds gather, QObject* parent)
    : QObject(parent), m_onWake(std::move(onWake)), m_gather(gather) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TNoticeWake::fire);
}

void TNoticeWake::Request() {
    // exchange returns the old flag, so only the first request after a fire posts an event and
    // later ones join it.
    if (!m_pending.exchange(true))
        QCoreApplication::postEvent(this, new TWakeEvent());
}

bool TNoticeWake::event(QEvent* e) {
    if (e->type() != TWakeEvent::EventType)
        return QObject::event(e);
    const auto since = std::chrono::steady_clock::now() - m_last;
    if (since >= m_gather) {
        fire();
    } else if (!m_timer.isActive()) {
        // With gather 50 ms and 20 ms since the last call, the timer waits 30 ms; a timer already
        // running covers this request.
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(m_gather - since);
        // Never below 1 ms.
        m_timer.start(std::max<int>(1, static_cast<int>(rest.count())));
    }
    return true;
}

void TNoticeWake::fire() {
    m_timer.stop();
    m_last = std::chrono::steady_clock::now();
    // Notices that arrive while these are taken ask again.
    m_pending = false;
    m_onWake();
}
