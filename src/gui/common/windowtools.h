#pragma once
// What every window does the same way: coming to the front, the stay-on-top
// style and the busy cursor.

#include <QRect>

class QWidget;

/// Shows a non-modal window in front, also when the desktop had minimized it.
void BringToFront(QWidget* window);

/// The window's frame (title bar and borders included) as far as it is known.
QRect FrameGeometry(const QWidget* window);

/// Moves a window, by its frame, to the middle of its screen's free area; a frame larger than
/// the area keeps its top-left corner on it.
void CenterOnScreen(QWidget* window);

/// Moves a window next to owner so that keepVisible (in global coordinates, a part of owner)
/// stays uncovered and the window is fully on the screen: beside the owner, else below or
/// above it; centred over the owner when no such place is free.
void PlaceClearOf(QWidget* window, const QWidget* owner, const QRect& keepVisible);

/// Gives a window the stay-on-top style or takes it away. A modal dialog that
/// is showing keeps its style until it is shown again: changing the style
/// re-creates a shown window, which would end the dialog's run.
void SetStayOnTop(QWidget* window, bool onTop);

/// The busy cursor for the whole screen while it exists; the normal cursor
/// comes back however the block is left.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
