#include "results/tablefit.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace {

// Takes `excess` pixels off the widest of `columns` until they are as
// narrow as the rest, then off all of them alike.
void Shrink(QTableView* table, const std::vector<int>& columns, int excess)
{
    QHeaderView* header = table->horizontalHeader();
    while (excess > 0) {
        int widest = -1;
        for (int column : columns) {
            const int room = header->sectionSize(column) - header->sectionSizeHint(column);
            if (room > 0 &&
                (widest < 0 || header->sectionSize(column) > header->sectionSize(widest)))
                widest = column;
        }
        if (widest < 0)
            return; // every flexible column is down to its header
        const int step =
            std::min({excess, 8, header->sectionSize(widest) - header->sectionSizeHint(widest)});
        header->resizeSection(widest, header->sectionSize(widest) - step);
        excess -= step;
    }
}

} // namespace

void FitWindowToTable(QWidget* window, QTableView* table, const std::vector<int>& flexible,
                      int besideTable)
{
    QHeaderView* header = table->horizontalHeader();
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    const int chrome =
        besideTable + table->verticalHeader()->width() * int(!table->verticalHeader()->isHidden()) +
        2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const QRect screen = window->screen()->availableGeometry();
    // The window's frame, once it has one, is on the screen too.
    const int frame = window->frameGeometry().width() - window->width();
    const int room = screen.width() - frame;
    const int wanted = header->length() + chrome;
    if (wanted > room)
        Shrink(table, flexible, wanted - room);
    header->setStretchLastSection(true);
    table->resizeRowsToContents();
    const int width = std::min(std::max(header->length() + chrome, window->width()), room);
    window->resize(width, window->height());
    if (window->isVisible() && window->x() + width + frame > screen.right())
        window->move(std::max(screen.left(), screen.right() - width - frame), window->y());
}
