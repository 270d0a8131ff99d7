/*
 * Turns the figures of the questions into text for three uses: table cells, spreadsheet rows and a
 * summary. For the table, AnswerLines lays out a question's parts as lines and AnswerLineText
 * words each of them, all within one cell; the spreadsheet instead gets a row for each answer and
 * bare numbers. Both draw on the same helpers for percentages and part names, so a change there
 * shows in both.
 */
#include "testresults/teacherquestiontable.h"

#include <array>
#include <cmath>

namespace {

// Numbers as a spreadsheet reads them: no group separator.
QLocale Plain(QLocale locale)
{
    // Otherwise some locales would write 1000 with a separator inside, and a spreadsheet could
    // take it for text.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Halves round away from zero: 1 of 8 is 12.5 % and reads 13. The result has no percent sign;
// callers add it where they need one.
QString WholePercent(double share) { return QString::number(std::lround(share * 100)); }

// With nobody asked the share is 0 rather than a division by zero.
QString Share(int count, int of) { return WholePercent(of == 0 ? 0 : double(count) / of); }

QString CreditPercent(Credit credit, const QLocale& locale)
{
    // The shortest form drops needless zeros but keeps a fraction where there is one, with the
    // locale's decimal separator.
    return Plain(locale).toString(double(credit) / double(kCreditScale), 'f',
                                  QLocale::FloatingPointShortest);
}

// Only these types show a heading and a share of their own for each part; for the rest the single
// part is the whole question.
bool HasParts(const TeacherQuestionFigures& question)
{
    return question.type == QuestionType::Matching || question.type == QuestionType::Ordering;
}

// A prompt in words, or a place by its number.
QString PartName(const TeacherQuestionFigures& question, std::size_t part)
{
    // A place has no heading in the figures, so it is named by its index counted from one.
    if (question.type == QuestionType::Ordering)
        return QStringLiteral("место %1").arg(part + 1);
    return question.parts[part].heading;
}

// An answer in words as the spreadsheet takes it.
QString AnswerWords(const GivenAnswer& answer, const QLocale& locale)
{
    // A number is written from its value, not as it was typed, so "0,50" comes out as 0.5 with the
    // locale's separator.
    if (answer.number)
        return Plain(locale).toString(*answer.number, 'g', QLocale::FloatingPointShortest);
    return answer.words;
}

// An answer in words as the table reads it: what a number typed is not,
// what the place's other item is, an option's or a form's partial credit.
QString ShownWords(const TeacherQuestionFigures& question, const GivenAnswer& answer, bool instead,
                   const QLocale& locale)
{
    const QString words = AnswerWords(answer, locale);
    switch (question.type) {
    case QuestionType::Numerical:
        return answer.number ? words : words + QStringLiteral(" (не число)");
    case QuestionType::Ordering:
        return instead ? QStringLiteral("чаще всего вместо него: ") + words : words;
    case QuestionType::Matching: return words;
    default: break;
    }
    // Reached by choices and short answers. No credit and full credit are told apart by the tick
    // alone; anything else, a negative credit included, is spelled out.
    if (answer.credit == 0 || answer.credit == kFullCredit)
        return words;
    return QStringLiteral("%1, балл %2 %").arg(words, CreditPercent(answer.credit, locale));
}

const QString kUnanswered = QStringLiteral("без ответа");

} // namespace

const std::vector<TeacherColumn>& TeacherColumns()
{
    // This order is that of the table's columns and of the rows of TeacherTableTexts; the
    // spreadsheet keeps its own list in TeacherCsvTexts.
    static const std::vector<TeacherColumn> columns = {
        TeacherColumn::Number,     TeacherColumn::Text,       TeacherColumn::Type,
        TeacherColumn::ShareRight, TeacherColumn::MeanCredit, TeacherColumn::Answers,
        TeacherColumn::Answered,   TeacherColumn::Asked,
    };
    return columns;
}

QString TeacherColumnTitle(TeacherColumn column)
{
    switch (column) {
    case TeacherColumn::Number: return QStringLiteral("№");
    case TeacherColumn::Text: return QStringLiteral("Вопрос");
    case TeacherColumn::Type: return QStringLiteral("Тип");
    case TeacherColumn::ShareRight: return QStringLiteral("Верно, %");
    case TeacherColumn::MeanCredit: return QStringLiteral("Средний балл, %");
    case TeacherColumn::Answers: return QStringLiteral("Ответы");
    case TeacherColumn::Answered: return QStringLiteral("Ответили");
    case TeacherColumn::Asked: return QStringLiteral("Задан");
    }
    return {};
}

// For each part: a heading where the type has parts, then the answers in the order the figures
// give them, then those who left it empty.
std::vector<AnswerLine> AnswerLines(const TeacherQuestionFigures& question, const QLocale& locale)
{
    std::vector<AnswerLine> lines;
    for (std::size_t p = 0; p < question.parts.size(); ++p) {
        const AnswerPart& part = question.parts[p];
        if (HasParts(question)) {
            QString name = PartName(question, p);
            // A prompt may have no words, and an empty string has no first character to change.
            if (!name.isEmpty())
                name[0] = name[0].toUpper();
            lines.push_back(
                {QStringLiteral("%1: верно %2 %").arg(name, Share(part.right, question.asked)),
                 true, 0, false});
        }
        for (std::size_t a = 0; a < part.answers.size(); ++a) {
            const GivenAnswer& answer = part.answers[a];
            // In an ordering the right item is at index 0, so whatever follows it is what was put
            // there instead. The tick goes by credit, so a partly right option gets one too.
            lines.push_back({ShownWords(question, answer, a > 0, locale), false, answer.count,
                             answer.credit > 0});
        }
        // The line appears only when somebody left the part empty.
        if (part.unanswered > 0)
            lines.push_back({kUnanswered, false, part.unanswered, false});
    }
    return lines;
}

QString AnswerLineText(const AnswerLine& line, int asked)
{
    // A heading already holds its own percentage; its count is a placeholder and isn't shown.
    if (line.heading)
        return line.words;
    // A right answer given by 5 of 20 reads "✓ Москва — 5 (25 %)". The share is of all runs asked,
    // not of those that answered.
    return QStringLiteral("%1%2 — %3 (%4 %)")
        .arg(line.right ? QStringLiteral("✓ ") : QString(), line.words)
        .arg(line.count)
        .arg(Share(line.count, asked));
}

QString TeacherCellText(const TeacherQuestionFigures& question, TeacherColumn column,
                        const QLocale& locale)
{
    switch (column) {
    case TeacherColumn::Number: return QString::number(question.number);
    case TeacherColumn::Text: return question.text;
    case TeacherColumn::Type: return TypeName(question.type);
    case TeacherColumn::ShareRight: return WholePercent(question.shareRight());
    case TeacherColumn::MeanCredit: return WholePercent(question.meanCredit);
    case TeacherColumn::Answers: {
        QStringList texts;
        for (const AnswerLine& line : AnswerLines(question, locale))
            texts << AnswerLineText(line, question.asked);
        return texts.join(QLatin1Char('\n'));
    }
    case TeacherColumn::Answered: return QString::number(question.answered);
    case TeacherColumn::Asked: return QString::number(question.asked);
    }
    return {};
}

// Shares are compared unrounded, so two questions that both show 33 % may still sort apart. The
// answers column goes by the share right, and the text column has no number, so all questions tie
// at 0 there.
double TeacherSortValue(const TeacherQuestionFigures& question, TeacherColumn column)
{
    switch (column) {
    case TeacherColumn::Number: return question.number;
    case TeacherColumn::ShareRight:
    case TeacherColumn::Answers: return question.shareRight();
    case TeacherColumn::MeanCredit: return question.meanCredit;
    case TeacherColumn::Answered: return question.answered;
    case TeacherColumn::Asked: return question.asked;
    case TeacherColumn::Type: return double(question.type);
    case TeacherColumn::Text: break;
    }
    return 0;
}

std::vector<QStringList> TeacherTableTexts(const std::vector<TeacherQuestionFigures>& questions,
                                           const QLocale& locale)
{
    // The first row is made at once for the titles, so the table has it even with no questions.
    std::vector<QStringList> table(1);
    for (TeacherColumn column : TeacherColumns())
        table.front() << TeacherColumnTitle(column);
    for (const TeacherQuestionFigures& question : questions) {
        QStringList& cells = table.emplace_back();
        for (TeacherColumn column : TeacherColumns())
            cells << TeacherCellText(question, column, locale);
    }
    return table;
}

std::vector<QStringList> TeacherCsvTexts(const QString& testName,
                                         const std::vector<TeacherQuestionFigures>& questions,
                                         const QLocale& locale)
{
    // The answers column is left out because each answer gets a row of its own further down.
    constexpr std::array kPerQuestion = {TeacherColumn::Number,     TeacherColumn::Text,
                                         TeacherColumn::Type,       TeacherColumn::ShareRight,
                                         TeacherColumn::MeanCredit, TeacherColumn::Answered,
                                         TeacherColumn::Asked};
    std::vector<QStringList> table(1);
    table.front() << QStringLiteral("Тест");
    for (TeacherColumn column : kPerQuestion)
        table.front() << TeacherColumnTitle(column);
    table.front() << QStringLiteral("Часть") << QStringLiteral("Верно в части, %")
                  << QStringLiteral("Ответ") << QStringLiteral("Верный")
                  << QStringLiteral("Балл, %") << QStringLiteral("Выбрали")
                  << QStringLiteral("Доля, %");
    for (const TeacherQuestionFigures& question : questions) {
        // These cells are repeated in every row of the question, so each row can be filtered or
        // sorted by itself.
        QStringList cells(testName);
        for (TeacherColumn column : kPerQuestion)
            cells << TeacherCellText(question, column, locale);
        for (std::size_t p = 0; p < question.parts.size(); ++p) {
            const AnswerPart& part = question.parts[p];
            QStringList inPart = cells;
            // Both branches add two cells. Every row must come to the 15 cells of the title row:
            // the test, 7 for the question, 2 for the part and 5 for the answer.
            if (HasParts(question))
                inPart << PartName(question, p) << Share(part.right, question.asked);
            else
                inPart << QString() << QString();
            for (std::size_t a = 0; a < part.answers.size(); ++a) {
                const GivenAnswer& answer = part.answers[a];
                table.push_back(inPart);
                // The words go in without the table's remarks, since the flag, the credit and the
                // count have columns of their own.
                table.back() << AnswerWords(answer, locale)
                             << QString::number(answer.credit > 0 ? 1 : 0)
                             << CreditPercent(answer.credit, locale)
                             << QString::number(answer.count)
                             << Share(answer.count, question.asked);
            }
            if (part.unanswered > 0) {
                table.push_back(inPart);
                // Leaving a part empty has no credit to state, so that cell stays blank, but it
                // must be there to keep the count and the share under their titles.
                table.back() << kUnanswered << QStringLiteral("0") << QString()
                             << QString::number(part.unanswered)
                             << Share(part.unanswered, question.asked);
            }
        }
    }
    return table;
}

QString TeacherSummary(const TeacherTestFigures& figures)
{
    QString text = QStringLiteral("Учтено прохождений теста: %1.").arg(figures.runs);
    // Mentioned only when there are such answers, as they explain why the figures hold fewer than
    // the runs.
    if (figures.missing > 0)
        text += QStringLiteral(" Не учтено ответов на вопросы, которых уже нет в файле теста: %1.")
                    .arg(figures.missing);
    // Quotes the titles from TeacherColumnTitle and the tick from AnswerLineText, so a change to
    // either has to be made here as well.
    text += QStringLiteral(" «Верно, %» — доля прохождений с полным баллом за вопрос; «Средний "
                           "балл, %» — средняя доля балла за него, частичный балл учтён; ✓ — "
                           "ответ, за который есть балл.");
    return text;
}
