#pragma once
// The question table of a teacher's test, as the window, the CSV file and
// the printed page show it: per question its number, text and type, the
// share of full credit, the mean share of credit and the answers given in
// words, the right ones marked "✓".
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

#include "testresults/teacherquestions.h"

enum class TeacherColumn { Number, Text, Type, ShareRight, MeanCredit, Answers, Answered, Asked };

// The columns in the order shown.
const std::vector<TeacherColumn>& TeacherColumns();
QString TeacherColumnTitle(TeacherColumn column);

// A line of a question's answers in words: a prompt's or a place's heading
// (its share right), or an answer with how many gave it, the right ones
// (scoring anything) marked.
struct AnswerLine {
    QString words;
    bool heading = false;
    int count = 0;
    bool right = false;

    bool operator==(const AnswerLine&) const = default;
};

// The lines of a question's answers: its parts in order, each heading (but
// a whole question's) and its answers, then those who gave nothing there.
std::vector<AnswerLine> AnswerLines(const TeacherQuestionFigures& question, const QLocale& locale);

// A line as the cell's text reads it: "✓ Москва — 2 (67 %)".
QString AnswerLineText(const AnswerLine& line, int asked);

// The text of a cell, in the locale's number format; the answers are a line each.
QString TeacherCellText(const TeacherQuestionFigures& question, TeacherColumn column,
                        const QLocale& locale);

// What a column sorts by (the text's column by its text).
double TeacherSortValue(const TeacherQuestionFigures& question, TeacherColumn column);

// The header and then one row of cell texts per question in `questions`' order.
std::vector<QStringList> TeacherTableTexts(const std::vector<TeacherQuestionFigures>& questions,
                                           const QLocale& locale);

// The table for a spreadsheet: the header, then a row per question and
// answer (an option, a typed form, a number, a text chosen for a prompt,
// an item put in a place; and no answer where some gave none), each with
// the test's name, the question's figures, the part it is of (a prompt, a
// place) with the share right there, the answer in words, whether it scores
// (1 or 0), its credit, how many gave it and their share. Numbers alone in
// the numeric cells.
std::vector<QStringList> TeacherCsvTexts(const QString& testName,
                                         const std::vector<TeacherQuestionFigures>& questions,
                                         const QLocale& locale);

// The line above the table: runs counted and what the figures mean.
QString TeacherSummary(const TeacherTestFigures& figures);
