/*
 * Helpers for tables of many rows. Rows get one fixed height so that no row is measured. The
 * selection is reduced to merged row runs for copying. A key filter is parented to the table. A
 * window is centred on its owner once, when first shown.
 */
#include "gui/common/rowtable.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>

namespace {

// Parented to the table, so it is deleted with it. Key releases are passed on and not consumed.
// The copy shortcut is consumed, so the view does not copy the current cell as well.
class TTableKeys : public QObject {
public:
    TTableKeys(QTableView* table, std::function<void(const QKeyEvent&)> keyUp, std::function<void()> copy)
        : QObject(table), m_keyUp(std::move(keyUp)), m_copy(std::move(copy)) {
        table->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && m_keyUp) {
            m_keyUp(*static_cast<QKeyEvent*>(event));
        } else if (event->type() == QEvent::KeyPress && m_copy &&
                   static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            m_copy();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(const QKeyEvent&)> m_keyUp;
    std::function<void()> m_copy;
};

} // namespace

void SetUpRowTable(QTableView* table) {
    QHeaderView* rows = table->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    // Row height is the font's line height plus 4 pixels.
    rows->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setSectionsMovable(false);
}

std::vector<std::pair<int, int>> SelectedRowRuns(const QTableView* table) {
    std::vector<std::pair<int, int>> runs;
    const QAbstractItemModel* model = table->model();
    if (!model || model->rowCount() == 0)
        return runs;
    if (const QItemSelectionModel* selection = table->selectionModel())
        for (const QItemSelectionRange& range : selection->selection())
            runs.emplace_back(range.top(), range.bottom());
    // No selection means every row: 5 rows give the single run {0, 4}.
    if (runs.empty())
        return {{0, model->rowCount() - 1}};
    // A selection is a list of ranges in the order they were made, cell ranges of one row included.
    std::sort(runs.begin(), runs.end());
    size_t kept = 0;
    // After sorting, runs that overlap or touch join, and kept indexes the last merged run:
    // (0,2),(3,5),(8,9) become (0,5),(8,9).
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first <= runs[kept].second + 1)
            runs[kept].second = std::max(runs[kept].second, runs[i].second);
        else
            runs[++kept] = runs[i];
    }
    // The runs past kept have been merged or copied forward, so they are dropped.
    runs.resize(kept + 1);
    return runs;
}

void HandleTableKeys(QTableView* table, std::function<void(const QKeyEvent&)> keyUp,
                     std::function<void()> copy) {
    new TTableKeys(table, std::move(keyUp), std::move(copy));
}

void PlaceOnOwnerOnce(QWidget* window, bool& placed) {
    if (placed)
        return;
    placed = true;
    QWidget* owner = window->parentWidget();
    // Qt sets WA_Moved once the window has been moved explicitly, for example by an applied
    // remembered location, so that place is kept.
    if (owner && !window->testAttribute(Qt::WA_Moved)) {
        QRect frame = window->geometry();
        frame.moveCenter(owner->geometry().center());
        window->move(frame.topLeft());
    }
}
