/*
 * Runs the quiz's real forms inside a temporary folder holding copies of the pictures, so tests
 * may write files there freely. The constructor moves the process into that folder and the
 * destructor moves it back. Start() must come before the forms are used: it replaces the
 * application, clears the global quiz state and collects reported errors in a list.
 */
#include "fixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

ProgramFixture::ProgramFixture() : previousDir_(QDir::currentPath())
{
    const QDir pictures(QStringLiteral(QUIZ_PICTURES_DIR));
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        QFile::copy(pictures.filePath(name), dir_.filePath(name));
    QDir::setCurrent(dir_.path());
}

ProgramFixture::~ProgramFixture()
{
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
    // Without this the new application would be built while the old one still lives, since the
    // assignment drops the old one last.
    app_.reset();
    ResetGlobals();
    errors.clear();
    app_ = std::make_unique<TApplication>();
    app_->Initialize();
    app_->SetFormatSettings(settings);
    app_->SetExceptionReporter([this](const QString& message) { errors << message; });
    app_->CreateForm(Form1);
    app_->CreateForm(Form2);
    app_->CreateForm(Form3);
    Form1->Show();
}

void ProgramFixture::UseMessageBoxes() { app_->SetExceptionReporter(nullptr); }

// Box numbers count from 1: {1, 4} leaves just CheckBox1 and CheckBox4 ticked.
void TickOnly(const QList<int>& boxes)
{
    TCheckBox* all[] = {Form2->CheckBox1, Form2->CheckBox2, Form2->CheckBox3,
                        Form2->CheckBox4, Form2->CheckBox5, Form2->CheckBox6};
    for (TCheckBox* box : all)
        box->setChecked(false);
    for (int box : boxes)
        all[box - 1]->setChecked(true);
}

// The tens digit picks among boxes 1 to 3 and the units digit among 4 to 6: 23 ticks boxes 2 and
// 6.
void ChooseTest(int code)
{
    Form2->Show();
    TickOnly({code / 10, 3 + code % 10});
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}
