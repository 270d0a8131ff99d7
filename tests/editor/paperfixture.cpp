/*
 * Builds one fixed test for the printing tests, decodes its pictures, and reads finished PDFs back
 * through the command line tools pdftotext, pdffonts and pdfimages, which must be on the PATH. The
 * name "pie.png" ties the parts together: the question's HTML, the test's stored bytes and the
 * decoded picture map all use it. The PDF readers share one process runner and return plain
 * strings, so a failed tool shows up as unexpected or missing text and not as an error code.
 */
#include "paperfixture.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>

#include "everytypetest.h"

namespace {

// Returns what the program printed. If it does not start, runs past 30 seconds or exits with a
// nonzero code, the result is one bracketed line, which PdfText passes on for a failing check to
// show. The two list readers skip two lines and so give an empty list.
QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "(" + program.toUtf8() + " failed)";
    return process.readAllStandardOutput();
}

} // namespace

Test PaperTest()
{
    Test test;
    test.id = QStringLiteral("paper-test");
    test.title = QStringLiteral("Дроби, 5 класс");
    test.settings.shuffleQuestions = true;
    test.settings.shuffleOptions = true;
    Question single =
        SampleQuestion("q-single", QuestionType::SingleChoice, "",
                       {SampleAnswer("a1", "одна вторая", 100), SampleAnswer("a2", "одна третья"),
                        SampleAnswer("a3", "одна пятая"), SampleAnswer("a4", "одна шестая", 50)});
    // The sample's empty text is replaced with HTML here, and the src must match the picture's
    // name in test.pictures.
    single.text = {TextFormat::Html,
                   QStringLiteral("<p>Какая дробь больше всех?</p><img src=\"pie.png\">")};
    Question number =
        SampleQuestion("q-number", QuestionType::Numerical, "Запишите четверть десятичной дробью",
                       {SampleAnswer("d1", "", 100)});
    // The answer's text is empty; what counts is the value, and 0.25 with a tolerance of 0.001
    // spans 0.249 to 0.251.
    number.answers[0].value = 0.25;
    number.answers[0].tolerance = 0.001;
    Question pairs = SampleQuestion("q-pairs", QuestionType::Matching, "Соедините дробь с записью",
                                    {SampleAnswer("e1", "0,5"), SampleAnswer("e2", "0,25"),
                                     SampleAnswer("e3", "0,125"), SampleAnswer("e4", "0,3")});
    // Only three of the four answers get a prompt, which leaves "0,3" as a choice that pairs with
    // nothing.
    pairs.answers[0].prompt = {TextFormat::Plain, QStringLiteral("половина")};
    pairs.answers[1].prompt = {TextFormat::Plain, QStringLiteral("четверть")};
    pairs.answers[2].prompt = {TextFormat::Plain, QStringLiteral("восьмая")};
    test.questions = {
        SampleQuestion("q-about", QuestionType::Description, "Дальше задачи о долях", {}),
        single,
        SampleQuestion("q-multiple", QuestionType::MultipleChoice, "Какие дроби равны половине?",
                       {SampleAnswer("b1", "две четвёртых", 50),
                        SampleAnswer("b2", "три шестых", 50),
                        SampleAnswer("b3", "две третьих", -100), SampleAnswer("b4", "три пятых")}),
        SampleQuestion("q-word", QuestionType::ShortAnswer, "Как называется число под чертой?",
                       {SampleAnswer("c1", "знаменатель", 100), SampleAnswer("c2", "знамен*", 50)}),
        number,
        pairs,
        SampleQuestion("q-order", QuestionType::Ordering, "Расставьте по возрастанию",
                       {SampleAnswer("f1", "одна восьмая"), SampleAnswer("f2", "одна четвёртая"),
                        SampleAnswer("f3", "одна вторая"), SampleAnswer("f4", "целое")}),
        SampleQuestion("q-square", QuestionType::SingleChoice, "Сколько сторон у квадрата?",
                       {SampleAnswer("g1", "четыре", 100), SampleAnswer("g2", "три")}),
        SampleQuestion("q-triangle", QuestionType::SingleChoice, "Сколько сторон у треугольника?",
                       {SampleAnswer("h1", "три", 100), SampleAnswer("h2", "пять")}),
    };
    // The group refers to its members by id, so these must stay equal to the ids of the last two
    // questions above.
    test.groups = {{QStringLiteral("g"),
                    QStringLiteral("Фигуры"),
                    1,
                    {QStringLiteral("q-square"), QStringLiteral("q-triangle")}}};
    QImage pie(64, 48, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    pie.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into png, which therefore holds the whole encoded file once
    // save() returns.
    buffer.open(QIODevice::WriteOnly);
    pie.save(&buffer, "PNG");
    test.pictures = {{QStringLiteral("pie.png"), png}};
    return test;
}

PaperPictures PaperTestPictures()
{
    PaperPictures pictures;
    // The loop keeps the temporary test alive because pictures is a data member; through a getter
    // returning a reference it would be destroyed too early.
    for (const auto& [name, bytes] : PaperTest().pictures)
        pictures[name] = QImage::fromData(bytes);
    return pictures;
}

// The final "-" sends the text to standard output. simplified() turns line breaks and runs of
// spaces into single spaces, so a phrase wrapped on the page can still be found.
QString PdfText(const QString& pdf)
{
    return QString::fromUtf8(
               Run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}))
        .simplified();
}

QStringList PdfFonts(const QString& pdf)
{
    // Two lines of heading, then a line for each font.
    QStringList lines =
        QString::fromUtf8(Run(QStringLiteral("pdffonts"), {pdf})).split('\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

QStringList PdfPictureSizes(const QString& pdf)
{
    // Two lines of heading, then: page, num, type, width, height, …
    const QStringList lines =
        QString::fromUtf8(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
            .split('\n', Qt::SkipEmptyParts);
    QStringList sizes;
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        // Column 4 is read below, so shorter lines are skipped. A row starting "1 0 image 64 48"
        // gives "64x48".
        if (columns.size() > 4)
            sizes << columns[3] + 'x' + columns[4];
    }
    return sizes;
}
