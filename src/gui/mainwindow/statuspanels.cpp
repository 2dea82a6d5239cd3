#include "gui/mainwindow/statuspanels.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "core/base/functions.h"
#include "core/i18n/messages.h"
#include "core/view/statustext.h"
#include "gui/common/icons.h"
#include "gui/common/translator.h"

using namespace dorvane;

namespace {

constexpr int kPanelWidths[] = {30, 30, 70, 100, 50, 50};
constexpr int kIconImages[] = {siWorkerIdle, siWorkerBusy, siMessagesNone, siMessagesWarning,
                               siMessagesError};

// A panel: a picture, or a text that is elided at its end when it does not
// fit, never cut off on both sides.
class TStatusPanel : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int Padding = 3;
    /// The width at which text fits without eliding.
    int WidthFor(const QString& text) const {
        return fontMetrics().horizontalAdvance(text) + 2 * (frameWidth() + Padding) + 1;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!pixmap().isNull() || text().isEmpty()) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().adjusted(Padding, 0, -Padding, 0);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// What a screen reader calls each panel, and the two bars.
const TMessageText sPanelWorker("fmain", "sPanelWorker", "Worker");
const TMessageText sPanelMessages("fmain", "sPanelMessages", "Messages");
const TMessageText sPanelFiles("fmain", "sPanelFiles", "Files in the log (waiting)");
const TMessageText sPanelSpeed("fmain", "sPanelSpeed", "Speed");
const TMessageText sPanelPercent("fmain", "sPanelPercent", "Progress of the file");
const TMessageText sPanelStatus("fmain", "sPanelStatus", "Status");
const TMessageText sProgressQueue("fmain", "sProgressQueue", "Progress of all files");
const TMessageText* const kPanelNames[] = {&sPanelWorker, &sPanelMessages, &sPanelFiles,
                                           &sPanelSpeed,  &sPanelPercent,  &sPanelStatus};

int widthFor(const QLabel* panel, const QString& text) {
    return static_cast<const TStatusPanel*>(panel)->WidthFor(text);
}

// QProgressBar::setValue paints the bar at once, on its own, whenever its
// filled length or its text changes; with its updates held off it is only
// marked, and painted with the rest of the window's next repaint. An unchanged
// value is left alone: turning the updates back on marks the bar for painting.
void setBarValue(QProgressBar* bar, int value) {
    if (bar->value() == value)
        return;
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
}

} // namespace

TStatusPanels::TStatusPanels(const TStatusWidgets& widgets) : ui(widgets) {
    QStatusBar* bar = ui.StatusBar;
    // Clicks and hovers are resolved by panel, on the bar and on each panel (and
    // nowhere else); a click is taken where it lands, so that it acts once
    // however many widgets it would pass through.
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    bar->setMinimumHeight(23);
    for (int i = 0; i < PanelCount; ++i) {
        auto* label = new TStatusPanel(bar);
        label->setObjectName(QString("StatusPanel%1").arg(i));
        label->setMouseTracking(true);
        label->installEventFilter(this);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setAccessibleName(qs(*kPanelNames[i]));
        if (i == 5) {
            // A hint longer than the panel is elided at its end instead of widening the window.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(kPanelWidths[i]);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            label->setFixedWidth(kPanelWidths[i]);
            label->setAlignment(Qt::AlignCenter);
        }
        // Permanent widgets are never covered by the bar's own temporary messages.
        bar->addPermanentWidget(label, i == 5 ? 1 : 0);
        m_panels[static_cast<size_t>(i)] = label;
    }
    for (size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i] = SmallImage(kIconImages[i]);
    ui.ProgressBar->setAccessibleName(qs(sPanelPercent));
    if (ui.ProgressBarQueue)
        ui.ProgressBarQueue->setAccessibleName(qs(sProgressQueue));
    if (ui.LabelFileProgress)
        ui.LabelFileProgress->setAccessibleName(qs(sPanelPercent));
    if (ui.LabelQueueProgress)
        ui.LabelQueueProgress->setAccessibleName(qs(sProgressQueue));
    for (int i = 2; i < PanelCount; ++i)
        setPanelText(i, QString());
    SetQueueProgress(0, QString());
}

void TStatusPanels::SetFileProgress(const QString& text) {
    if (ui.LabelFileProgress)
        setNamedText(ui.LabelFileProgress, qs(sPanelPercent), text);
}

void TStatusPanels::setPanelText(int index, const QString& text) {
    setNamedText(panel(index), qs(*kPanelNames[index]), text);
}

void TStatusPanels::setNamedText(QLabel* label, const QString& name, const QString& text) {
    if (label->text() == text && !label->accessibleName().isEmpty())
        return;
    label->setText(text);
    // A screen reader reads what the panel is and what it shows: "Status: Finished".
    label->setAccessibleName(text.isEmpty() ? name : name + ": " + text);
}

void TStatusPanels::SetQueueProgress(int permille, const QString& text) {
    if (!ui.ProgressBarQueue)
        return;
    setBarValue(ui.ProgressBarQueue, text.isEmpty() ? 0 : std::clamp(permille, 0, 1000));
    setNamedText(ui.LabelQueueProgress, qs(sProgressQueue), text);
}

QString TStatusPanels::PanelText(int index) const {
    if (index < 0 || index >= PanelCount)
        return {};
    return panel(index)->text();
}

void TStatusPanels::SetStatusText(const QString& text) {
    m_applicationHint.clear();
    setPanelText(5, text);
}

void TStatusPanels::SetApplicationHint(const QString& hint) {
    if (hint == m_applicationHint)
        return;
    setPanelText(5, hint);
    m_applicationHint = hint;
}

void TStatusPanels::SetProgress(int percent) {
    setBarValue(ui.ProgressBar, percent < 0 ? 0 : std::min(percent, 100));
    setPanelText(4, QString::fromStdString(PercentText(percent)));
}

void TStatusPanels::SetSpeed(int64_t bytesPerSecond) {
    setPanelText(3, bytesPerSecond > 0
                        ? QString::fromStdString(FormatSpeed(static_cast<double>(bytesPerSecond)))
                        : QString());
}

void TStatusPanels::SetFileCounts(int64_t logCount, int64_t queueCount) {
    QLabel* counts = panel(2);
    setPanelText(2, QString::fromStdString(FileCountsText(logCount, queueCount)));
    // Measuring shapes the text: only when the text or the font has changed,
    // not at every repaint while the counts stand still.
    const QString measured = counts->text() + QChar(0) + counts->font().key();
    if (measured == m_countsMeasured)
        return;
    m_countsMeasured = measured;
    // Large counts widen the panel rather than being cut; it is never narrower than designed.
    const int width = std::max(kPanelWidths[2], widthFor(counts, counts->text()));
    if (width != counts->width())
        counts->setFixedWidth(width);
}

void TStatusPanels::SetStatusIcons(bool busy, int messagesState) {
    const int images[] = {busy ? siWorkerBusy : siWorkerIdle, messagesState == 3   ? siMessagesError
                                                              : messagesState == 2 ? siMessagesWarning
                                                                                   : siMessagesNone};
    for (int i = 0; i < 2; ++i) {
        QLabel* label = panel(i);
        const qreal ratio = label->devicePixelRatioF();
        if (label->property("ImageIndex").toInt() == images[i] && !label->pixmap().isNull() &&
            label->pixmap().devicePixelRatio() == ratio)
            continue;
        const auto icon = std::find(std::begin(kIconImages), std::end(kIconImages), images[i]);
        const QIcon& picture = m_icons[static_cast<size_t>(icon - std::begin(kIconImages))];
        label->setPixmap(picture.pixmap(QSize(16, 16), ratio));
        label->setProperty("ImageIndex", images[i]);
    }
}

void TStatusPanels::FitHints(const QStringList& hints) {
    QLabel* hintPanel = panel(5);
    int width = kPanelWidths[5];
    for (const QString& hint : hints)
        width = std::max(width, widthFor(hintPanel, hint));
    hintPanel->setMinimumWidth(width);
    // The bar's inner layouts keep their old minimum until activated.
    if (QLayout* layout = ui.StatusBar->layout())
        layout->activate();
}

int TStatusPanels::StatusBarPanelAt(const QPoint& pos) const {
    for (int i = 0; i < PanelCount; ++i) {
        const QWidget* label = panel(i);
        if (label->isVisible() && label->geometry().contains(pos))
            return i;
    }
    return -1;
}

void TStatusPanels::StatusBarClick(int index) {
    if (index == 0 || index == 2)
        ui.ActionViewLog->trigger();
    else if (index == 1)
        ui.ActionToggleMessages->trigger();
}

void TStatusPanels::StatusBarMouseMove(int index) {
    if (index >= 0 && index <= 2) {
        ui.StatusBar->setCursor(Qt::PointingHandCursor);
        SetApplicationHint(index == 1 ? ui.ActionToggleMessages->statusTip() : ui.ActionViewLog->statusTip());
    } else {
        ui.StatusBar->unsetCursor();
        SetApplicationHint(QString());
    }
}

bool TStatusPanels::eventFilter(QObject* watched, QEvent* e) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (e->type()) {
    case QEvent::Leave:
        if (widget == ui.StatusBar)
            StatusBarMouseMove(-1);
        return false;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(e);
        const int index = StatusBarPanelAt(widget->mapTo(ui.StatusBar, mouse->position().toPoint()));
        if (e->type() == QEvent::MouseMove) {
            StatusBarMouseMove(index);
            return false;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        StatusBarClick(index);
        return true;
    }
    default:
        return false;
    }
}
