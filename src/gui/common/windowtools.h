#pragma once
// What every window does the same way: coming to the front, the stay-on-top
// style and the busy cursor.

class QWidget;

/// Shows a non-modal window in front, also when the desktop had minimized it.
void BringToFront(QWidget* window);

/// Moves a window to the middle of its screen's free area.
void CenterOnScreen(QWidget* window);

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
