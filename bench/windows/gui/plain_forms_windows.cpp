// The start-up yardstick on Windows: a plain Qt program with the quiz's three
// windows made from the same layouts, showing the welcome window. Like the
// Linux yardstick it names itself and sets its window icon with the quiz's
// own calls, so that both sides count the same.
#include <QApplication>
#include <QWidget>

#include "plainfonts.h"
#include "startup/startup.h"
#include "ui_PlainUnit1.h"
#include "ui_PlainUnit2.h"
#include "ui_PlainUnit3.h"

namespace {

template <typename Layout>
void SetUp(QWidget& window)
{
    Layout layout;
    layout.setupUi(&window);
    ApplyFontPropertiesToAll(window);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plain_forms"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
    QWidget welcome, selection, run;
    SetUp<Ui::PlainForm1>(welcome);
    SetUp<Ui::PlainForm2>(selection);
    SetUp<Ui::PlainForm3>(run);
    welcome.show();
    return QApplication::exec();
}
