// The yardstick for start-up and memory: a Qt program with one empty window
// of the welcome window's size and nothing else.
#include <QApplication>
#include <QWidget>

#include "barewindow.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    ShapeLikeWelcomeWindow(window);
    window.show();
    return QApplication::exec();
}
