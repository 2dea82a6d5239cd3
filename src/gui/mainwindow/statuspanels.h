#pragma once
// The main window's status bar: six panels (worker icon, messages icon, counts,
// speed, percent, status text and hints) and the progress bar, with the clicks
// and hovers of the panels.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QPoint;
class QProgressBar;
class QStatusBar;

/// The controls of the status bar.
struct TStatusWidgets {
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelFileProgress = nullptr;      ///< bytes done and time left of the file
    QProgressBar* ProgressBarQueue = nullptr; ///< the whole queue of the window's work
    QLabel* LabelQueueProgress = nullptr;     ///< "file 589 of 2,413"
    QAction* ActionViewLog = nullptr;         ///< run by a click on panel 0 or 2
    QAction* ActionToggleMessages = nullptr;  ///< run by a click on panel 1
};

class TStatusPanels : public QObject {
    Q_OBJECT
public:
    static constexpr int PanelCount = 6;

    /// Adds the panels to the window's status bar. A click on panel 0 or 2 runs
    /// View Log, on panel 1 Toggle Messages; their hints show on hovering.
    explicit TStatusPanels(const TStatusWidgets& widgets);

    QString PanelText(int panel) const;
    /// Panel 5. A hint shown before is forgotten: hovering its control again shows it again.
    void SetStatusText(const QString& text);
    /// The hint of the control under the mouse: shown in panel 5 when it changes.
    void SetApplicationHint(const QString& hint);
    /// The bar and panel 4; a negative percent empties both.
    void SetProgress(int percent);
    /// The line beside the file's bar: bytes done and time left.
    void SetFileProgress(const QString& text);
    /// The queue's bar (thousandths) and its line; an empty text empties both.
    void SetQueueProgress(int permille, const QString& text);
    /// Panel 3; empty unless bytesPerSecond > 0.
    void SetSpeed(int64_t bytesPerSecond);
    /// Panel 2: the log's entries and, in parentheses, the names waiting.
    void SetFileCounts(int64_t logCount, int64_t queueCount);
    /// Panels 0 and 1: the worker's state and the messages state (0 to 3).
    void SetStatusIcons(bool busy, int messagesState);
    /// Makes panel 5 wide enough for every one of these hints.
    void FitHints(const QStringList& hints);

    /// Index of the panel under a point of the status bar, -1 when none.
    int StatusBarPanelAt(const QPoint& pos) const;
    void StatusBarClick(int panel);
    void StatusBarMouseMove(int panel);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* panel(int index) const { return m_panels[static_cast<size_t>(index)]; }
    /// A text panel's text, and its accessible name: what it is and what it shows.
    void setPanelText(int index, const QString& text);
    static void setNamedText(QLabel* label, const QString& name, const QString& text);

    const TStatusWidgets ui;
    std::array<QLabel*, PanelCount> m_panels{};
    std::array<QIcon, 5> m_icons; // idle, busy, messages none, warning, error
    QString m_applicationHint;
    QString m_countsMeasured; // the file counts' text and font the panel's width was last fitted to
};
