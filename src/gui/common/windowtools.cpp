#include "gui/common/windowtools.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

void BringToFront(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QRect FrameGeometry(const QWidget* window) {
    // Before the window manager has framed a window Qt may not know the frame yet; the
    // platform window does as soon as it exists.
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry() || !window->windowHandle())
        return frame;
    return frame.marginsAdded(window->windowHandle()->frameMargins());
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), FrameGeometry(window).size());
    frame.moveCenter(area.center());
    // A frame larger than the free area keeps its top-left corner (title bar, menu) on it.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    window->move(frame.topLeft());
}

void PlaceClearOf(QWidget* window, const QWidget* owner, const QRect& keepVisible) {
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect ownerFrame = FrameGeometry(owner);
    const QSize size = FrameGeometry(window).size();
    // Beside the owner, else below or above it, else over the owner's part that matters least:
    // the first place fully on the screen that leaves keepVisible uncovered.
    const int top =
        std::clamp(ownerFrame.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1));
    const int left =
        std::clamp(ownerFrame.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1));
    const QPoint candidates[] = {
        {ownerFrame.right() + 1, top},    {ownerFrame.left() - size.width(), top},
        {left, ownerFrame.bottom() + 1},  {left, ownerFrame.top() - size.height()},
        {left, keepVisible.bottom() + 1}, {left, keepVisible.top() - size.height()},
    };
    for (const QPoint& at : candidates) {
        const QRect place(at, size);
        if (area.contains(place) && !place.intersects(keepVisible)) {
            window->move(at);
            return;
        }
    }
    // Nothing is free: centred over the owner, on the screen.
    QRect place(QPoint(0, 0), size);
    place.moveCenter(ownerFrame.center());
    place.moveLeft(
        std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    place.moveTop(
        std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    window->move(place.topLeft());
}

void SetStayOnTop(QWidget* window, bool onTop) {
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    if (visible && window->isModal())
        return;
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        window->show();
}

TBusyCursor::TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    QApplication::restoreOverrideCursor();
}
