#include "gui/mainwindow/messagespanel.h"

#include <QAction>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "core/base/functions.h"
#include "core/view/statustext.h"
#include "gui/common/locationtracker.h"
#include "gui/common/themecolors.h"

using namespace dorvane;

namespace {

constexpr int kMessageKindRole = Qt::UserRole + 1;

// ListBox_MessagesDrawItem: the kind's background over the full width, the
// text at the top-left corner without margin, whatever the selection.
class TMessageLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int kind = index.data(kMessageKindRole).toInt();
        // Light amber and light red as designed where the text reads on them; on a dark
        // palette darker tints of the same, toward the list's own background.
        const QColor base = option.palette.color(QPalette::Base);
        const QColor text = option.palette.color(QPalette::WindowText);
        QColor background = base;
        if (kind == mkWarning)
            background = ReadableBackground(QColor(255, 223, 102), base, text);
        else if (kind == mkError)
            background = ReadableBackground(QColor(255, 154, 154), base, text);
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()), metrics.height() + 1};
    }
};

} // namespace

TMessagesPanel::TMessagesPanel(QMainWindow* window, const TMessagesWidgets& widgets)
    : m_window(window), ui(widgets) {
    QListWidget* list = ui.ListBox_Messages;
    list->setItemDelegate(new TMessageLineDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Copy Messages and Clear Messages on the list.
    auto* messagesMenu = new QMenu(list);
    messagesMenu->setObjectName("PopupMenu_Messages");
    messagesMenu->addAction(ui.ActionCopyMessages);
    messagesMenu->addAction(ui.ActionClearMessages);
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, messagesMenu](const QPoint& p) { messagesMenu->popup(list->viewport()->mapToGlobal(p)); });
}

void TMessagesPanel::AddMessage(int kind, const QString& text) {
    if (kind == mkInformation)
        ++m_infoCount;
    else if (kind == mkWarning)
        ++m_warningCount;
    else if (kind == mkError)
        ++m_errorCount;
    auto* item = new QListWidgetItem(QString::fromStdString(TimeStampedText(Now(), text.toStdString())));
    item->setData(kMessageKindRole, kind);
    ui.ListBox_Messages->addItem(item);
    m_messagesState = MessagesStateOf(m_infoCount, m_warningCount, m_errorCount);
}

void TMessagesPanel::AddMessageLine(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setData(kMessageKindRole, static_cast<int>(mkDetail));
    ui.ListBox_Messages->addItem(item);
}

void TMessagesPanel::ClearMessages() {
    ui.ListBox_Messages->clear();
    m_infoCount = m_warningCount = m_errorCount = 0;
    m_messagesState = MessagesStateOf(0, 0, 0);
}

QString TMessagesPanel::MessagesText() const {
    std::vector<std::string> lines;
    for (int i = 0; i < ui.ListBox_Messages->count(); ++i)
        lines.push_back(ui.ListBox_Messages->item(i)->text().toStdString());
    return QString::fromStdString(JoinLinesCrLf(lines));
}

void TMessagesPanel::ScrollToLast() {
    ui.ListBox_Messages->scrollToBottom();
}

void TMessagesPanel::layOut() const {
    // While the window is being shown the children's resize events are still
    // pending and their positions stale: lay out now.
    if (QLayout* layout = m_window->layout())
        layout->activate();
    if (QLayout* central = m_window->centralWidget()->layout())
        central->setGeometry(m_window->centralWidget()->rect());
}

int TMessagesPanel::CompactClientHeight() const {
    // The area keeps its top, right under the content, and follows the window's bottom; at this
    // height it has none and the content has all it asks for.
    layOut();
    const int top =
        ui.Panel_Content->mapTo(m_window, QPoint(0, 0)).y() + ui.Panel_Content->sizeHint().height();
    return top + ui.StatusBar->height();
}

bool TMessagesPanel::MessagesAreaVisible() const {
    layOut();
    return ui.Panel_Messages->height() > 10;
}

void TMessagesPanel::ShowMessagesArea(bool show, bool force) {
    const bool normalState =
        !m_window->isMinimized() && !m_window->isMaximized() && !m_window->isFullScreen();
    const int height =
        MessagesAreaClientHeight(show, force, MessagesAreaVisible(), normalState, CompactClientHeight());
    if (height >= 0) {
        m_window->resize(m_window->width(), height);
        // Grown near the bottom of the screen (or at a large scale factor), the window moves
        // up or gives the area less, rather than leaving its status bar below the screen.
        if (m_window->isVisible())
            FitWindowIntoScreen(m_window);
    }
}
