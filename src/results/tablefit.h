#pragma once
// Windows as wide as their tables: every column at its contents' or its
// header's width, whichever is wider, and the window grown to show them
// all, as far as its screen allows.
#include <vector>

class QTableView;
class QWidget;

// Sizes `table`'s columns and then `window`, which is `besideTable` wider
// than the table (margins, frames). Where the screen is too narrow, the
// `flexible` columns (wrapped or elided, their full text in a tooltip)
// give up the room, the widest first, none below its header's width. The
// last column then stretches to the table's edge.
void FitWindowToTable(QWidget* window, QTableView* table, const std::vector<int>& flexible,
                      int besideTable);
