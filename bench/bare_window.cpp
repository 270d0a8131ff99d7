// The yardsticks for start-up and memory: a Qt program with one window of
// the welcome window's size, empty, or (built as bare_text_window) showing
// one line of text, so that loading fonts is counted on both sides.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "barewindow.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    ShapeLikeWelcomeWindow(window);
#ifdef BARE_WINDOW_WITH_TEXT
    QLabel greeting(QStringLiteral("Здравствуйте!"), &window);
    greeting.move(232, 32);
#endif
    window.show();
    return QApplication::exec();
}
