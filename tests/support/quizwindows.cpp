/*
 * Creates the application with its three global forms and ticks the boxes that select a test. The
 * forms exist only after CreateQuizWindows, so the tick functions must be called later.
 */
#include "quizwindows.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

std::unique_ptr<TApplication> CreateQuizWindows(QStringList& errors,
                                                const std::optional<FormatSettings>& settings)
{
    auto application = std::make_unique<TApplication>();
    application->Initialize();
    if (settings)
        application->SetFormatSettings(*settings);
    // The list is captured by reference and must outlive the application or its reporter.
    application->SetExceptionReporter([&errors](const QString& message) { errors << message; });
    application->CreateForm(Form1);
    application->CreateForm(Form2);
    application->CreateForm(Form3);
    return application;
}

void TickOnly(const QList<int>& boxes)
{
    TCheckBox* all[] = {Form2->CheckBox1, Form2->CheckBox2, Form2->CheckBox3,
                        Form2->CheckBox4, Form2->CheckBox5, Form2->CheckBox6};
    for (TCheckBox* box : all)
        box->setChecked(false);
    for (int box : boxes)
        all[box - 1]->setChecked(true);
}

// Code 23 ticks box 2 for the subject and box 3 + 3 = 6 for the level.
void TickTest(int code) { TickOnly({code / 10, 3 + code % 10}); }
