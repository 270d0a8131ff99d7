// The start-up yardstick: a plain Qt program with the quiz's three windows,
// loaded from the same layouts, showing the welcome window.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "plainforms.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    try {
        const PlainForms forms = LoadPlainForms(QStringLiteral(QUIZ_LAYOUTS_DIR));
        forms.welcome->show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plain_forms: %s\n", error.what());
        return 1;
    }
}
