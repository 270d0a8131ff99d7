// The quiz program: a welcome window, a test selection window and a test run
// window.
#include <QApplication>
#include <iostream>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "application.h"
#include "classroom.h"
#include "platform.h"
#include "startup.h"

namespace {

const ProgramInfo kProgramInfo{
    "Project1", ZACHET_VERSION,
    "The windows of the quiz \"Зачёт\". It reads its pictures and appends results to\n"
    "rezultat.txt in the working folder; the launcher zachet starts it in the\n"
    "user's own folder."};

}  // namespace

int main(int argc, char* argv[])
{
    if (const auto status = AnswerInfoOption(argc, argv, kProgramInfo, std::cout))
        return *status;
    PlatformInit();
    // The font configuration loads while Qt connects to the display.
    auto fonts = PreloadFontConfiguration();
    QApplication qtApplication(argc, argv);
    // Also the class in the windows' WM_CLASS, which the desktop entry's
    // StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("Project1"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
    LoadQtTranslations(qtApplication);
    TApplication application;
    application.Initialize();
    fonts.wait();
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    // Results kept here while the class folder was out of reach go out now.
    if (const auto classFolder = ClassFolder::FromEnvironment())
        classFolder->DeliverWaiting();
    return application.Run();
}
