#pragma once
// What the windows showing a table of many rows share: the table's set-up,
// the rows a copy takes, the keys of the table and the first placement.

#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QTableView;
class QWidget;

/// Whole rows of one fixed height for the font, so that a table of 100,000 rows costs nothing to
/// lay out, and columns that stay where they are.
void SetUpRowTable(QTableView* table);

/// The selected rows as ascending runs [top, bottom] that neither overlap nor touch; every row as
/// one run when none is selected; nothing when the table is empty.
std::vector<std::pair<int, int>> SelectedRowRuns(const QTableView* table);

/// Passes every key released over the table to keyUp, and makes the copy key call copy (the rows a
/// window copies) instead of copying the current cell. Lasts as long as the table.
void HandleTableKeys(QTableView* table, std::function<void(const QKeyEvent&)> keyUp,
                     std::function<void()> copy);

/// The first time a window is shown: centred on its owner, unless it has a place of its own (a
/// remembered location applied). Call from showEvent.
void PlaceOnOwnerOnce(QWidget* window, bool& placed);
