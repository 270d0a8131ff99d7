// The quiz program: a welcome window, a test selection window and a test run
// window.
#include <QApplication>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "application.h"
#include "classroom.h"
#include "platform.h"

int main(int argc, char* argv[])
{
    PlatformInit();
    // The font configuration loads while Qt connects to the display.
    auto fonts = PreloadFontConfiguration();
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Project1"));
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
