#pragma once
// The teacher's question-by-question table of one test: each question of
// the bank with the figures of the class (see questionstatistics.h), as the
// window, the CSV file and the printed page show them.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "core/runrecord/questionstatistics.h"

enum class QuestionColumn { Number, Text, ShareRight, Options, Median, Discrimination, Answered };

// The columns in the order shown.
const std::vector<QuestionColumn>& QuestionColumns();
QString QuestionColumnTitle(QuestionColumn column);

struct QuestionRow {
    QString text; // the question's text; for a picture, what it shows
    // Options 1 to 3 in words: their text, or what their picture shows; a
    // third the bank does not give is the hidden button's.
    std::array<QString, 3> options;
    int rightOption = 0; // 1 to 3
    int optionCount = 3; // 2 where the bank gives the question two answers
    QuestionFigures figures;
};

// The rows of `figures`' test, in the bank's order.
std::vector<QuestionRow> QuestionRows(const TestFigures& figures);

// The options shown: the question's own, and a third one of a two-answer
// question only where answers to it were counted (its hidden button ticked).
int ShownOptions(const QuestionRow& row);

// Option `option` (1 to 3) in words, or, for 0, that none was ticked.
QString OptionWords(const QuestionRow& row, int option);

// The text of a cell, in the locale's number format. The options are one
// line each: its words, how many chose it, the right one marked.
QString QuestionCellText(const QuestionRow& row, QuestionColumn column, const QLocale& locale);

// What a column sorts by; questions without answers come last.
double QuestionSortValue(const QuestionRow& row, QuestionColumn column);

// The header and then one row of cell texts per question in `rows`' order.
std::vector<QStringList> QuestionTableTexts(const std::vector<QuestionRow>& rows,
                                            const QLocale& locale);

// The table for a spreadsheet: the header, then a row per question and
// option shown (and one for no answer where there were such), each with
// the test's name, the question's figures as numbers, the option's number
// (0 for none ticked), words, whether it is the right one (1 or 0) and how
// many chose it.
std::vector<QStringList> QuestionCsvTexts(const QString& testName,
                                          const std::vector<QuestionRow>& rows,
                                          const QLocale& locale);

// The line above the table: pupils counted and what the figures mean.
QString QuestionSummary(const TestFigures& figures, bool lastAttemptsOnly);

// A pupil's run: the header, then per answer its question, the option
// ticked, the right one, right or wrong and the seconds.
std::vector<QStringList> RunTableTexts(const RunRecord& record);

// The restarts, the questions seen before and the saves of a run, in a
// sentence or two; and, when `agreesWithScore` is false, that its answers
// do not give its entry's score.
QString RunSummary(const RunRecord& record, bool agreesWithScore = true);
