/*
 * Builds the texts of two views: a class's figures per question, and one pupil's run. For the
 * first, QuestionRows joins the figures with the bank's texts once, and the table, CSV and sorting
 * functions work from those rows without reading the bank again. For the second, RunTableTexts
 * loads the test and looks up each recorded answer, using the bank's text only while its hash
 * equals the recorded one. Question numbers index the bank's questions directly, options run from
 * 1 to 3, and option 0 stands for no answer.
 */
#include "core/classresults/questiontable.h"

#include <QDateTime>

#include <cmath>
#include <limits>

#include "core/bank/picturedescriptions.h"
#include "core/bank/questionbank.h"
#include "core/records.h"

namespace {

// simplified() folds line breaks and runs of spaces, so a question stays on one line in its cell.
// A picture with an empty description adds nothing.
QString QuestionText(const vopros& question)
{
    QString text = QString::fromStdString(question.text).simplified();
    if (question.haspicture == 0)
        return text;
    const QString shown = QString::fromUtf8(PictureDescription(question.picture)).simplified();
    if (shown.isEmpty())
        return text;
    // Both texts go in with one arg call, so a %2 inside the question's own text is left as it is.
    return text.isEmpty() ? QStringLiteral("[рисунок: %1]").arg(shown)
                          : QStringLiteral("%1 [рисунок: %2]").arg(text, shown);
}

// Texts carry their number ("2. Нет"); pictures are told by what they show.
QString OptionInWords(const vopros& question, int option)
{
    const std::array<const std::string*, 3> options = {&question.answer1, &question.answer2,
                                                       &question.answer3};
    // `option` must be 1 to 3: 0, no answer, has to be handled by the caller, as it would index
    // before the array.
    const std::string& text = *options[std::size_t(option - 1)];
    if (text.empty())
        return QStringLiteral("%1. скрытый третий вариант (засчитан неверным)").arg(option);
    if (!question.picanswers)
        return QString::fromStdString(text).simplified();
    return QStringLiteral("%1. [рисунок: %2]")
        .arg(option)
        .arg(QString::fromUtf8(PictureDescription(text)).simplified());
}

// The options shown, and no answer where some left it blank.
std::vector<int> ListedOptions(const QuestionRow& row)
{
    std::vector<int> listed;
    // A two-answer question with counts 1, 5, 4, 0 for options 0 to 3 lists 1, 2, 0; with a count
    // of 2 for option 3 it lists 1, 2, 3, 0.
    for (int option = 1; option <= ShownOptions(row); ++option)
        listed.push_back(option);
    if (row.figures.options[0] > 0)
        listed.push_back(0);
    return listed;
}

QString OptionsText(const QuestionRow& row)
{
    QStringList lines;
    for (int option : ListedOptions(row)) {
        QString line = QStringLiteral("%1 — %2")
                           .arg(OptionWords(row, option))
                           .arg(row.figures.options[std::size_t(option)]);
        if (option == row.rightOption)
            line += QStringLiteral(" (верный)");
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString Optional(const std::optional<double>& value, const QLocale& locale, int decimals)
{
    return value ? locale.toString(*value, 'f', decimals) : QStringLiteral("—");
}

} // namespace

const std::vector<QuestionColumn>& QuestionColumns()
{
    // Built once and kept, so the returned reference stays valid. The order here also sets the
    // positions of the cells in QuestionTableTexts.
    static const std::vector<QuestionColumn> columns = {
        QuestionColumn::Number,   QuestionColumn::Text,   QuestionColumn::ShareRight,
        QuestionColumn::Options,  QuestionColumn::Median, QuestionColumn::Discrimination,
        QuestionColumn::Answered,
    };
    return columns;
}

QString QuestionColumnTitle(QuestionColumn column)
{
    switch (column) {
    case QuestionColumn::Number: return QStringLiteral("№");
    case QuestionColumn::Text: return QStringLiteral("Вопрос");
    case QuestionColumn::ShareRight: return QStringLiteral("Верно, %");
    case QuestionColumn::Options: return QStringLiteral("Выбранные ответы");
    case QuestionColumn::Median: return QStringLiteral("Медиана времени, с");
    case QuestionColumn::Discrimination: return QStringLiteral("Различение D (27 %)");
    case QuestionColumn::Answered: return QStringLiteral("Ответов");
    }
    return {};
}

std::vector<QuestionRow> QuestionRows(const TestFigures& figures)
{
    test t;
    LoadTest(t, figures.testCode);
    std::vector<QuestionRow> rows;
    for (const QuestionFigures& question : figures.questions) {
        // The figures' number is used as the index as it stands, so it must name a question of
        // this test.
        const vopros& q = t.questions[question.number];
        // The values follow the order of QuestionRow's fields, so reordering that struct means
        // changing this too. An empty third answer makes it a two-answer question, while its third
        // option still gets the hidden button's words.
        rows.push_back({QuestionText(q),
                        {OptionInWords(q, 1), OptionInWords(q, 2), OptionInWords(q, 3)},
                        int(q.right),
                        q.answer3.empty() ? 2 : 3,
                        question});
    }
    return rows;
}

int ShownOptions(const QuestionRow& row)
{
    // An optionCount of 2 gives way to 3 once options[3] is above 0, so ticks on the hidden button
    // are not dropped from the lists.
    return row.figures.options[3] > 0 ? 3 : row.optionCount;
}

QString OptionWords(const QuestionRow& row, int option)
{
    if (option == 0)
        return QStringLiteral("без ответа");
    return row.options[std::size_t(option - 1)];
}

QString QuestionCellText(const QuestionRow& row, QuestionColumn column, const QLocale& locale)
{
    const QuestionFigures& f = row.figures;
    switch (column) {
    case QuestionColumn::Number: return QString::number(f.number);
    case QuestionColumn::Text: return row.text;
    case QuestionColumn::ShareRight:
        // The share is a fraction, shown as a whole percent with halves rounded up: 0.125 gives
        // 13. A question without a share shows a dash rather than 0.
        return f.shareRight ? QString::number(std::lround(*f.shareRight * 100))
                            : QStringLiteral("—");
    case QuestionColumn::Options: return OptionsText(row);
    case QuestionColumn::Median:
        // One decimal only where the median is not whole: 12 stays 12, while 12.5 is written 12.5
        // or 12,5 by locale. The test for a value comes first, as floor may read it only when
        // there is one.
        return Optional(f.medianSeconds, locale,
                        f.medianSeconds && std::floor(*f.medianSeconds) != *f.medianSeconds ? 1
                                                                                            : 0);
    case QuestionColumn::Discrimination: return Optional(f.discrimination, locale, 2);
    case QuestionColumn::Answered: return QString::number(f.answered);
    }
    return {};
}

double QuestionSortValue(const QuestionRow& row, QuestionColumn column)
{
    constexpr double kLast = std::numeric_limits<double>::infinity();
    const QuestionFigures& f = row.figures;
    switch (column) {
    case QuestionColumn::Number: return f.number;
    case QuestionColumn::ShareRight: return f.shareRight.value_or(kLast);
    case QuestionColumn::Options: return f.right;
    case QuestionColumn::Median: return f.medianSeconds.value_or(kLast);
    case QuestionColumn::Discrimination: return f.discrimination.value_or(kLast);
    case QuestionColumn::Answered: return f.answered;
    // Text has no number to sort by, so its rows all give 0 and an order by text has to come from
    // the caller.
    case QuestionColumn::Text: break;
    }
    return 0;
}

std::vector<QStringList> QuestionTableTexts(const std::vector<QuestionRow>& rows,
                                            const QLocale& locale)
{
    std::vector<QStringList> table(1);
    for (QuestionColumn column : QuestionColumns())
        table.front() << QuestionColumnTitle(column);
    for (const QuestionRow& row : rows) {
        QStringList& cells = table.emplace_back();
        for (QuestionColumn column : QuestionColumns())
            cells << QuestionCellText(row, column, locale);
    }
    return table;
}

std::vector<QStringList> QuestionCsvTexts(const QString& testName,
                                          const std::vector<QuestionRow>& rows,
                                          const QLocale& locale)
{
    // Options is left out, as its content is spread over the rows and the last four columns
    // instead.
    constexpr std::array kPerQuestion = {QuestionColumn::Number,         QuestionColumn::Text,
                                         QuestionColumn::ShareRight,     QuestionColumn::Median,
                                         QuestionColumn::Discrimination, QuestionColumn::Answered};
    std::vector<QStringList> table(1);
    table.front() << QStringLiteral("Тест");
    for (QuestionColumn column : kPerQuestion)
        table.front() << QuestionColumnTitle(column);
    table.front() << QStringLiteral("Вариант") << QStringLiteral("Ответ")
                  << QStringLiteral("Верный") << QStringLiteral("Выбрали");
    for (const QuestionRow& row : rows) {
        // These seven cells, the test's name and six for the question, are copied to each option's
        // row and four more are added: eleven, as in the header. The question's figures thus
        // repeat, so adding up such a column counts a question more than once.
        QStringList question(testName);
        for (QuestionColumn column : kPerQuestion)
            question << QuestionCellText(row, column, locale);
        for (int option : ListedOptions(row)) {
            table.push_back(question);
            table.back() << QString::number(option) << OptionWords(row, option)
                         << QString::number(option == row.rightOption ? 1 : 0)
                         << QString::number(row.figures.options[std::size_t(option)]);
        }
    }
    return table;
}

QString QuestionSummary(const TestFigures& figures, bool lastAttemptsOnly)
{
    QString text = QStringLiteral("Учтено учеников: %1").arg(figures.pupils);
    text += lastAttemptsOnly ? QStringLiteral(" (последняя попытка каждого).")
                             : QStringLiteral(" (все попытки).");
    if (figures.refused > 0)
        text +=
            QStringLiteral(" Не учтено записей хода от других записей: %1.").arg(figures.refused);
    if (figures.disagreeing > 0)
        text += QStringLiteral(" Не учтено записей хода, ответы в которых не совпадают с "
                               "результатом: %1.")
                    .arg(figures.disagreeing);
    text += QStringLiteral(" Различение D — индекс верхних и нижних 27 %: доля верных ответов у "
                           "сильнейших 27 % учеников "
                           "минус доля у слабейших 27 %, от −1 до 1.");
    return text;
}

namespace {

// The bank's text of the question and of the option ticked, as the record
// names them; a text changed since the run is said to be.
std::pair<QString, QString> AskedTexts(const test& t, const RecordedAnswer& answer)
{
    if (answer.number < 1 || answer.number > t.count)
        return {QStringLiteral("(нет в тесте)"), QString()};
    const vopros& q = t.questions[answer.number];
    // With the question changed, the option number may no longer mean what the pupil ticked, so
    // neither text is shown.
    if (TextHash(q.text) != answer.questionHash)
        return {QStringLiteral("(текст вопроса с тех пор изменён)"), QString()};
    // Has to precede the option lookup, where 0 would give an index of -1.
    if (answer.option == 0)
        return {QuestionText(q), QStringLiteral("не выбран")};
    const std::array<const std::string*, 3> options = {&q.answer1, &q.answer2, &q.answer3};
    const std::string& option = *options[std::size_t(answer.option - 1)];
    // The question still matches, so it is shown, with the option's number but not its present
    // words. For a picture answer the hash covers the stored string, not the description.
    if (TextHash(option) != answer.optionHash) {
        return {QuestionText(q),
                QStringLiteral("%1. (текст ответа с тех пор изменён)").arg(answer.option)};
    }
    return {QuestionText(q), OptionInWords(q, answer.option)};
}

// The bank's right answer to the question the record names, while the
// question is the one the pupil saw.
QString RightWords(const test& t, const RecordedAnswer& answer)
{
    if (answer.number < 1 || answer.number > t.count)
        return {};
    const vopros& q = t.questions[answer.number];
    // A right answer outside 1 to 3 would break the lookup in OptionInWords, so it gives an empty
    // cell, as a changed question does.
    if (TextHash(q.text) != answer.questionHash || q.right < 1 || q.right > 3)
        return {};
    return OptionInWords(q, q.right);
}

} // namespace

std::vector<QStringList> RunTableTexts(const RunRecord& record)
{
    test t;
    if (IsTestCode(record.testCode))
        LoadTest(t, record.testCode);
    std::vector<QStringList> table = {{QStringLiteral("№"), QStringLiteral("Вопрос"),
                                       QStringLiteral("Ответ"), QStringLiteral("Верный ответ"),
                                       QStringLiteral("Верно"), QStringLiteral("Время, с")}};
    for (const RecordedAnswer& answer : record.answers) {
        const auto [question, option] = AskedTexts(t, answer);
        // Right or wrong comes from the record, not from the bank, so it stands even where the
        // texts have changed since.
        table.push_back({QString::number(answer.number), question, option, RightWords(t, answer),
                         answer.right ? QStringLiteral("да") : QStringLiteral("нет"),
                         QString::number(answer.seconds)});
    }
    return table;
}

namespace {

// "1 (02.03.2026 09:05), 3 (…)": each question seen before, with when.
QString SeenText(const std::vector<SeenQuestion>& seenBefore)
{
    QStringList seen;
    for (const SeenQuestion& question : seenBefore) {
        seen << QStringLiteral("%1 (%2)")
                    .arg(question.number)
                    .arg(QDateTime::fromSecsSinceEpoch(question.at)
                             .toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    }
    return seen.join(QStringLiteral(", "));
}

} // namespace

QString RunSummary(const RunRecord& record, bool agreesWithScore)
{
    QStringList seconds;
    // The first start is listed too: starts 0, 40, 95 give two restarts and the seconds 0, 40, 95.
    for (int start : record.starts)
        seconds << QString::number(start);
    // The cast comes before the subtraction, as an unsigned size of 0 would wrap; an empty list
    // gives -1 and so 0 restarts.
    const int restarts = std::max(0, int(record.starts.size()) - 1);
    QStringList sentences;
    if (restarts > 0) {
        sentences << QStringLiteral("Перезапусков: %1 (кнопка «начали» нажата на секундах %2).")
                         .arg(restarts)
                         .arg(seconds.join(QStringLiteral(", ")));
    }
    if (!record.seenBefore.empty()) {
        sentences << QStringLiteral("До этого прохода ученику уже показывали вопросы этого "
                                    "теста: %1.")
                         .arg(SeenText(record.seenBefore));
    }
    // Asked here, before the saves and the mismatch are added, so that those do not suppress it. A
    // run with questions seen before but no restart gets no such sentence.
    if (sentences.isEmpty())
        sentences << QStringLiteral("Тест не начинали заново.");
    if (record.saves > 1)
        sentences << QStringLiteral("Сохранение %1-е за этот проход.").arg(record.saves);
    if (!agreesWithScore) {
        sentences << QStringLiteral("Ответы в записи хода не совпадают с результатом: запись "
                                    "хода изменена, в сводку по вопросам она не входит.");
    }
    return sentences.join(u' ');
}
