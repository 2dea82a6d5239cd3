#pragma once
// The messages area of the main window: a coloured, time-stamped list of
// warnings and errors with its counters, shown and hidden by growing and
// shrinking the window.

#include <QObject>
#include <QString>

class QAction;
class QListWidget;
class QMainWindow;
class QStatusBar;
class QWidget;

/// The controls of the messages area.
struct TMessagesWidgets {
    QListWidget* ListBox_Messages = nullptr;
    QWidget* Panel_Messages = nullptr;
    /// Directly above the area: the compact height gives it its whole height (the hash rows
    /// in it unscrolled), whatever it has while the window is too small for it.
    QWidget* Panel_Content = nullptr;
    QStatusBar* StatusBar = nullptr; ///< below the area: the compact height ends with it
    QAction* ActionCopyMessages = nullptr;
    QAction* ActionClearMessages = nullptr;
};

/// Message kinds of the messages list.
enum TMessageKind : int { mkDetail = 0, mkInformation = 1, mkWarning = 2, mkError = 3 };

class TMessagesPanel : public QObject {
    Q_OBJECT
public:
    /// window is the one the area grows and shrinks.
    TMessagesPanel(QMainWindow* window, const TMessagesWidgets& widgets);

    /// A time-stamped line of kind 1 to 3; counts it and recomputes the state.
    void AddMessage(int kind, const QString& text);
    /// A line belonging to the message above it: no time, not counted.
    void AddMessageLine(const QString& text);
    /// Removes every line and sets the counters and the state to 0.
    void ClearMessages();
    /// Every line in order, each followed by CR LF.
    QString MessagesText() const;
    /// The worst kind present since the last clearing: 0 none, 1 information, 2 warnings, 3 errors.
    int MessagesState() const { return m_messagesState; }
    /// Brings the newest line into view.
    void ScrollToLast();

    /// The client height at which the area has no height.
    int CompactClientHeight() const;
    bool MessagesAreaVisible() const;
    /// Grows the window by 80 to show the area, or shrinks it to the compact
    /// height; unless forced, not while minimized or maximized, and not when
    /// the area already is as asked.
    void ShowMessagesArea(bool show, bool force);

private:
    void layOut() const;

    QMainWindow* m_window;
    const TMessagesWidgets ui;
    int m_infoCount = 0;
    int m_warningCount = 0;
    int m_errorCount = 0;
    int m_messagesState = 0;
};
