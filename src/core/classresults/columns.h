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

enum class Column { Date, Name, Age, Time, Score, HandedIn, Test, Computer, User, Marks };

// The columns of a log; a class folder adds the time of handing in, test,
// computer, user and marks.
std::vector<Column> ColumnsFor(bool classFolder);

QString ColumnTitle(Column column);

// "95 (1:35)": seconds, then minutes:seconds.
QString TimeText(qint64 seconds);
// "excel, итоговый тест (13)"; an unknown code shows as its number.
QString TestTitle(int testCode);
// The test as the test filter and the summary name it: TestName, and
// "тест не указан" for 0 (a log names no test).
QString ShownTestName(int testCode);
// An entry's test as the table, the test filter and the summary name it: a
// teacher's test by the title its run record gives (by its id while that is
// unknown), a built-in one as above.
QString ShownTestName(const ResultRow& entry);
QString CellText(const ResultRow& entry, Column column);
// What is marked about a delivered entry, in Russian, "; " between marks;
// empty for a plain entry: how far it could be checked ("не проверено",
// "ещё не принято"), "сдано от имени другого пользователя (<claimed>)",
// "изменено после сдачи", ..., "попытка <n> из <count>".
QString MarksText(const ResultRow& entry);
// "не проверено", "не проверено (папка скопирована или восстановлена)",
// "ещё не принято"; empty for an entry checked.
QString CheckText(DeliveryCheck check);
// «Сдано»: the local date and time of handing in, to the second; empty
// where unknown.
QString HandedInText(const ResultRow& entry);
// True when a typed date lies more than a day from the save time (seconds
// since 1970, UTC) as this computer's calendar has it: a date typed wrong,
// or a clock set wrong. An entry delivered late from the outbox keeps its
// save time in its name and so is not taken for one.
bool TypedDateFarFromSave(TDateTime typed, qint64 savedAt);
// A row's details, as its tooltip shows them: its line in a log, or its
// file, the time of handing in and what is marked about it.
QString DetailsText(const ResultRow& entry);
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

// Which date the filter's range is of: the one typed in the entry, or the
// day of handing in.
enum class FilterDate { Typed, HandedIn };

struct EntryFilter {
    QString name; // part of the name or the login, any case; empty = all
    std::optional<QDate> from; // inclusive
    std::optional<QDate> to; // inclusive
    std::optional<QString> test; // the ShownTestName of the entries shown; empty = every test
    FilterDate dateOf = FilterDate::Typed; // what `from` and `to` bound

    bool IsActive() const;
    // With a date bound set, an entry whose date could not be read (or
    // whose time of handing in is unknown) is left out: it cannot be placed
    // in the range.
    bool Accepts(const ResultRow& entry) const;
};

// True unless the entry is an earlier attempt of its pupil at its test.
bool IsLastAttempt(const ResultRow& entry);

// Whether the summary and the chart count the entry: a save again of one
// run or a run not scored never (its first save counts), an earlier attempt not with
// `lastAttemptsOnly`, an entry with a mark about its delivery or run not
// with `leaveMarkedOut`.
bool IsCounted(const ResultRow& entry, bool lastAttemptsOnly, bool leaveMarkedOut);

// A TDateTime of the log as a calendar date.
QDate DateOf(TDateTime date);
