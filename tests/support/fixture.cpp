/*
 * Runs the quiz's windows inside a temporary working directory and puts the process back
 * afterwards. The windows and their counters are globals, so one fixture at a time can be in use,
 * and Start or StartAgain must come before anything that touches a form.
 */
#include "fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

ProgramFixture::ProgramFixture() : previousDir_(QDir::currentPath())
{
    const QDir pictures(QStringLiteral(ZACHET_PICTURES_DIR));
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        QFile::copy(pictures.filePath(name), dir_.filePath(name));
    QDir::setCurrent(dir_.path());
}

ProgramFixture::~ProgramFixture()
{
    // The windows go first, while their working directory still exists; dir_ removes it only after
    // this body has ended.
    app_.reset();
    QDir::setCurrent(previousDir_);
}

FormatSettings ProgramFixture::DayFirst()
{
    return FormatSettings::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

FormatSettings ProgramFixture::MonthFirst()
{
    return FormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

void ProgramFixture::ResetGlobals()
{
    person = objekt{};
    activetest = test{};
    qnum = seconds = rightcount = wrongcount = reply = percent = 0;
}

void ProgramFixture::Start(const FormatSettings& settings)
{
    // A fresh start of the account, too: no questions shown before.
    QFile::remove(QString::fromLatin1(kQuestionsSeenFile));
    StartAgain(settings);
}

void ProgramFixture::StartAgain(const FormatSettings& settings)
{
    // The old application's reporter writes into errors, so it is destroyed before the list is
    // cleared and a new one made.
    app_.reset();
    ResetGlobals();
    errors.clear();
    app_ = CreateQuizWindows(errors, settings);
    Form1->Show();
}

void ProgramFixture::UseMessageBoxes() { app_->SetExceptionReporter(nullptr); }

void ChooseTest(int code)
{
    Form2->Show();
    TickTest(code);
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}
