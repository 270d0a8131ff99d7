#pragma once
// Starts the program's windows as the program does, in a fresh working
// directory holding the pictures, with error reports recorded instead of
// shown in a message box.
#include <QDir>
#include <QStringList>
#include <memory>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "vcl/application.h"
#include "qtfolder.h"
#include "quizwindows.h"

class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();

    // Day.month.four-digit year with "." (ru_RU), and month-first with "/" (en_US).
    static FormatSettings DayFirst();
    static FormatSettings MonthFirst();

    // A fresh application object and windows, records and counters zeroed,
    // and the account's memory of the questions shown to it forgotten.
    void Start(const FormatSettings& settings = DayFirst());
    // The program started again by the same account, its working folder as
    // the last one left it.
    void StartAgain(const FormatSettings& settings = DayFirst());

    // Error reports go to the program's own message box from now on.
    void UseMessageBoxes();

    QStringList errors; // every error report, in order (until UseMessageBoxes)
    QDir workDir() const { return QDir(dir_.path()); }

private:
    void ResetGlobals();

    QtTemporaryFolder dir_{"quiz"};
    QString previousDir_;
    std::unique_ptr<TApplication> app_;
};

// Chooses test `code` with the default entries and presses "начать тестирование".
void ChooseTest(int code);
