/*
 * Binds a Qt window to a form location tracker. A helper object parented to the window filters the
 * window's events and reports program-driven show and hide, close and state changes to the tracker
 * while the tracker holds it as its form. Through the ILocationForm interface the helper also
 * answers the tracker's queries and applies its requests on visibility, window state and normal
 * and restored geometry.
 */
#include "locationtracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

using namespace dorvane;

namespace {

TRect toRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
QRect toQRect(const TRect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

// Lives as a child of the window it follows, so it goes away with it.
class TWindowLocationForm : public QObject, public ILocationForm {
public:
    // The QObject parent makes the window delete this object. The filter has to be installed
    // before Attach, so that no event is missed once the tracker knows the form.
    TWindowLocationForm(QWidget* window, TFormLocationTracker& tracker)
        : QObject(window), m_window(window), m_tracker(&tracker) {
        window->installEventFilter(this);
        m_tracker->Attach(this);
    }
    // Only the form the tracker currently holds reports its destruction, so a form that was
    // replaced does not detach its successor.
    ~TWindowLocationForm() override {
        if (m_tracker->Form() == this)
            m_tracker->OnDestroy();
    }

    bool Visible() const override { return m_window && m_window->isVisible(); }
    // The codes are 0 for normal, 1 for minimized and 2 for maximized.
    int WindowState() const override {
        if (m_window->isMinimized())
            return 1;
        if (m_window->isMaximized())
            return 2;
        return 0;
    }
    // Only 2 and 0 are acted on; a request for 1 leaves the window as it is. Maximizing also
    // clears the minimized flag.
    void SetWindowState(int state) override {
        if (state == 2)
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        else if (state == 0)
            m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
    TRect Bounds() const override { return toRect(m_window->geometry()); }
    void SetBounds(const TRect& r) override { m_window->setGeometry(toQRect(r)); }
    // While the window is maximized or minimized its geometry is not its restored size, so Qt's
    // normal geometry is reported instead.
    TRect RestoredBounds() const override {
        return toRect(m_window->isMaximized() || m_window->isMinimized() ? m_window->normalGeometry()
                                                                         : m_window->geometry());
    }
    // Setting geometry under a maximized, minimized or full screen state may not change the
    // restore size, so the state is dropped, the geometry is set and then the state is put back.
    void SetRestoredBounds(const TRect& r) override {
        if (RestoredBounds() == r)
            return;
        const Qt::WindowStates state = m_window->windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
            m_window->setWindowState(Qt::WindowNoState);
            m_window->setGeometry(toQRect(r));
            m_window->setWindowState(state);
        } else {
            m_window->setGeometry(toQRect(r));
        }
    }
    void DisableAutoPlacement() override { m_window->setProperty("AutoPlacement", false); }
    // Falls back to the window's own bounds when there is no primary screen.
    TRect VirtualDesktop() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? toRect(screen->virtualGeometry()) : Bounds();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Minimizing and restoring hide and show a window spontaneously; only
        // showing and hiding by the program counts.
        if (watched == m_window && m_tracker->Form() == this) {
            switch (e->type()) {
            case QEvent::Show:
            case QEvent::Hide:
                if (!e->spontaneous())
                    m_tracker->OnVisibleChanged(e->type() == QEvent::Show);
                break;
            case QEvent::Close:
                m_tracker->OnClose();
                break;
            case QEvent::WindowStateChange:
                m_tracker->OnWindowStateChange();
                break;
            default:
                break;
            }
        }
        // Events are passed on and never consumed, so the window still handles them.
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<QWidget> m_window;
    TFormLocationTracker* m_tracker;
};

} // namespace

// A null window is ignored. The new object is owned by the window through its parent.
void AttachLocationTracker(QWidget* window, TFormLocationTracker& tracker) {
    if (window)
        new TWindowLocationForm(window, tracker);
}
