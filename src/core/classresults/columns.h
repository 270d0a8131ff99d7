#pragma once
// The columns of the results table and what each shows, how rows compare by
// value, and which rows the filter lets through. The window, the CSV and the
// printed report all take their texts from here.
#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

#include "core/classresults/resultrow.h"

enum class Column { Date, Name, Age, Time, Score, Test, Computer, User, Marks };

// The columns of a log; a class folder adds test, computer, user and marks.
std::vector<Column> ColumnsFor(bool classFolder);

QString ColumnTitle(Column column);

// "95 (1:35)": seconds, then minutes:seconds.
QString TimeText(qint64 seconds);
// "excel, итоговый тест (13)"; an unknown code shows as its number.
QString TestTitle(int testCode);
// The test as the test filter and the summary name it: TestName, and
// "тест не указан" for 0 (a log names no test).
QString ShownTestName(int testCode);
QString CellText(const ResultRow& entry, Column column);
// What is marked about a delivered entry, in Russian, "; " between marks;
// empty for a plain entry: "сдано от имени другого пользователя (<claimed>)",
// "изменено после сдачи", "попытка <n> из <count>".
QString MarksText(const ResultRow& entry);
// The user shown: the owner of the delivered file where known, else the
// user its name claims.
QString UserText(const ResultRow& entry);

// Negative, zero or positive as `a` sorts before, with or after `b`: dates
// and numbers by value, texts by the collator. A date that could not be read
// sorts after every real date, by its text.
int CompareEntries(const ResultRow& a, const ResultRow& b, Column column,
                   const QCollator& collator);

// The collator the table's texts are compared with: any case, numbers
// within a text by value.
QCollator EntryCollator(const QLocale& locale);

// Each entry's place (from 0) in the order CompareEntries gives for
// `column` with EntryCollator(locale); equal values keep the entries' own
// order. Texts compare through collation keys made once per entry, so a
// large table is ordered in a fraction of the time comparing texts takes.
// Runs on any thread: the collator is its own.
std::vector<int> SortRanks(const std::vector<ResultRow>& entries, Column column,
                           const QLocale& locale);

struct EntryFilter {
    QString name; // part of the name or the login, any case; empty = all
    std::optional<QDate> from; // inclusive
    std::optional<QDate> to; // inclusive
    std::optional<int> testCode; // empty = every test

    bool IsActive() const;
    // With a date bound set, an entry whose date could not be read is left
    // out: it cannot be placed in the range.
    bool Accepts(const ResultRow& entry) const;
};

// True unless the entry is an earlier attempt of its pupil at its test.
bool IsLastAttempt(const ResultRow& entry);

// Whether the summary and the chart count the entry: a save again of one
// run never (its first save counts), an earlier attempt not with
// `lastAttemptsOnly`, an entry with a mark about its delivery or run not
// with `leaveMarkedOut`.
bool IsCounted(const ResultRow& entry, bool lastAttemptsOnly, bool leaveMarkedOut);

// A TDateTime of the log as a calendar date.
QDate DateOf(TDateTime date);
