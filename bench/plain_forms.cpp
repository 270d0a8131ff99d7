// The start-up yardstick: a plain Qt program with the quiz's three windows,
// loaded from the same layouts, showing the welcome window. It names itself
// and sets its window icon with the quiz's own calls, as any desktop program
// does, so that both sides count the same.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "plainforms.h"
#include "startup/startup.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plain_forms"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
    try {
        const PlainForms forms = LoadPlainForms(QStringLiteral(ZACHET_LAYOUTS_DIR));
        forms.welcome->show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plain_forms: %s\n", error.what());
        return 1;
    }
}
