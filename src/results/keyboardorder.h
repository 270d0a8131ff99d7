#pragma once
// The teacher's windows by keyboard: Tab leaves a table (the arrow keys move
// in it) and stops at a summary, where a screen reader reads it.
#include <QLabel>
#include <QTableView>

inline void LetTabLeave(QTableView* table) { table->setTabKeyNavigation(false); }

inline void StopTabAt(QLabel* summary)
{
    summary->setTextInteractionFlags(summary->textInteractionFlags() |
                                     Qt::TextSelectableByKeyboard);
    summary->setFocusPolicy(Qt::StrongFocus);
}
