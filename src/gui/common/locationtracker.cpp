/*
 * Adapts a QWidget window to ILocationForm, so TFormLocationTracker can read and set its state and
 * bounds and learn of its show, hide, close and state-change events. AttachLocationTracker creates
 * the adapter as a QObject child of the window. The adapter installs itself as the window's event
 * filter and attaches itself to the tracker. Its destructor runs when the window is destroyed and
 * tells the tracker only if the tracker still points at this adapter. FitWindowIntoScreen shrinks
 * the window and moves it so its frame fits inside the available area of its screen.
 */
#include "gui/common/locationtracker.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

using namespace dorvane;

namespace {

// TRect keeps width and height, not right and bottom: QRect(10,20,100,50) becomes Left 10, Top 20,
// Width 100, Height 50, although its right() is 109.
TRect toRect(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}
QRect toQRect(const TRect& r) {
    return {r.Left, r.Top, r.Width, r.Height};
}

// Lives as a child of the window it follows, so it goes away with it.
class TWindowLocationForm : public QObject, public ILocationForm {
public:
    // The tracker is referenced, not owned, and is used again in the destructor, so it must
    // outlive the window.
    TWindowLocationForm(QWidget* window, TFormLocationTracker& tracker)
        : QObject(window), m_window(window), m_tracker(&tracker) {
        window->installEventFilter(this);
        m_tracker->Attach(this);
    }
    ~TWindowLocationForm() override {
        // If the tracker has since been attached to another form, this adapter leaves it alone.
        if (m_tracker->Form() == this)
            m_tracker->OnDestroy();
    }

    bool Visible() const override { return m_window && m_window->isVisible(); }
    // State codes: 0 normal, 1 minimized, 2 maximized. Minimized is tested first, so a minimized
    // maximized window reports 1.
    int WindowState() const override {
        if (m_window->isMinimized())
            return 1;
        if (m_window->isMaximized())
            return 2;
        return 0;
    }
    // Only 2 and 0 act, so 1 is ignored and a restored state never minimizes. Example: 2 clears
    // Minimized and adds Maximized while keeping other flags such as FullScreen.
    void SetWindowState(int state) override {
        if (state == 2)
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        else if (state == 0)
            m_window->setWindowState(m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
    TRect Bounds() const override { return toRect(m_window->geometry()); }
    void SetBounds(const TRect& r) override { m_window->setGeometry(toQRect(r)); }
    TRect RestoredBounds() const override {
        return toRect(m_window->isMaximized() || m_window->isMinimized() ? m_window->normalGeometry()
                                                                         : m_window->geometry());
    }
    // Equal bounds return early, so the window's state is not toggled for nothing.
    void SetRestoredBounds(const TRect& r) override {
        if (RestoredBounds() == r)
            return;
        const Qt::WindowStates state = m_window->windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
            // Leaving the special state briefly makes the new geometry become the normal geometry.
            // Putting the state back then shows the window as before.
            m_window->setWindowState(Qt::WindowNoState);
            m_window->setGeometry(toQRect(r));
            m_window->setWindowState(state);
        } else {
            m_window->setGeometry(toQRect(r));
        }
    }
    void DisableAutoPlacement() override { m_window->setProperty("AutoPlacement", false); }
    TRect VirtualDesktop() const override {
        // The primary screen's virtual geometry spans every screen of the virtual desktop. With no
        // screen, the window's own bounds are used.
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? toRect(screen->virtualGeometry()) : Bounds();
    }

protected:
    // Events are passed on only while this adapter is the tracker's form. The base result is
    // returned, so no event is consumed.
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
        return QObject::eventFilter(watched, e);
    }

private:
    // QPointer becomes null once the window is destroyed; Visible checks for that.
    QPointer<QWidget> m_window;
    TFormLocationTracker* m_tracker;
};

} // namespace

void AttachLocationTracker(QWidget* window, TFormLocationTracker& tracker) {
    if (window)
        new TWindowLocationForm(window, tracker);
}

void FitWindowIntoScreen(QWidget* window) {
    // On a small screen (or a large scale factor) a window could be taller than
    // the screen's free area, its top with the menu and tool bar out of reach.
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The margins are the frame thickness on each side. With frame (0,0,1000,800) and inner
    // (8,31,984,761), they come to left 8, top 31, right 999−991 = 8 and bottom 799−791 = 8.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // This is the largest client size that keeps the frame on screen. With an area of 1366×728 and
    // the margins above, that is 1350×689.
    const int maxWidth = area.width() - margins.left() - margins.right();
    const int maxHeight = area.height() - margins.top() - margins.bottom();
    // The minimum is lowered first because resize cannot go below a widget's minimum size.
    if (window->minimumWidth() > maxWidth)
        window->setMinimumWidth(std::max(0, maxWidth));
    if (window->minimumHeight() > maxHeight)
        window->setMinimumHeight(std::max(0, maxHeight));
    // The fitted rectangle is a frame rectangle, so the resize below subtracts the margins to get
    // the client size.
    const TRect fitted = TFormLocation::FitRectToDesktop(toRect(frame), toRect(area));
    if (fitted.Width != frame.width() || fitted.Height != frame.height())
        window->resize(fitted.Width - margins.left() - margins.right(),
                       fitted.Height - margins.top() - margins.bottom());
    // move places the frame's top-left corner, so the fitted frame position is used as it stands.
    if (fitted.Left != frame.left() || fitted.Top != frame.top())
        window->move(fitted.Left, fitted.Top);
}
