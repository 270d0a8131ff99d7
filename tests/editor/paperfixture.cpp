#include "paperfixture.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>

namespace {

Answer MakeAnswer(const char* id, const char* text, double percent = 0)
{
    Answer answer;
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

Question MakeQuestion(const char* id, QuestionType type, const char* text,
                      std::vector<Answer> answers)
{
    Question question;
    question.id = QString::fromLatin1(id);
    question.type = type;
    question.text = {TextFormat::Plain, QString::fromUtf8(text)};
    question.answers = std::move(answers);
    return question;
}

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
        MakeQuestion("q-single", QuestionType::SingleChoice, "",
                     {MakeAnswer("a1", "одна вторая", 100), MakeAnswer("a2", "одна третья"),
                      MakeAnswer("a3", "одна пятая"), MakeAnswer("a4", "одна шестая", 50)});
    single.text = {TextFormat::Html,
                   QStringLiteral("<p>Какая дробь больше всех?</p><img src=\"pie.png\">")};
    Question number =
        MakeQuestion("q-number", QuestionType::Numerical, "Запишите четверть десятичной дробью",
                     {MakeAnswer("d1", "", 100)});
    number.answers[0].value = 0.25;
    number.answers[0].tolerance = 0.001;
    Question pairs = MakeQuestion("q-pairs", QuestionType::Matching, "Соедините дробь с записью",
                                  {MakeAnswer("e1", "0,5"), MakeAnswer("e2", "0,25"),
                                   MakeAnswer("e3", "0,125"), MakeAnswer("e4", "0,3")});
    pairs.answers[0].prompt = {TextFormat::Plain, QStringLiteral("половина")};
    pairs.answers[1].prompt = {TextFormat::Plain, QStringLiteral("четверть")};
    pairs.answers[2].prompt = {TextFormat::Plain, QStringLiteral("восьмая")};
    test.questions = {
        MakeQuestion("q-about", QuestionType::Description, "Дальше задачи о долях", {}),
        single,
        MakeQuestion("q-multiple", QuestionType::MultipleChoice, "Какие дроби равны половине?",
                     {MakeAnswer("b1", "две четвёртых", 50), MakeAnswer("b2", "три шестых", 50),
                      MakeAnswer("b3", "две третьих", -100), MakeAnswer("b4", "три пятых")}),
        MakeQuestion("q-word", QuestionType::ShortAnswer, "Как называется число под чертой?",
                     {MakeAnswer("c1", "знаменатель", 100), MakeAnswer("c2", "знамен*", 50)}),
        number,
        pairs,
        MakeQuestion("q-order", QuestionType::Ordering, "Расставьте по возрастанию",
                     {MakeAnswer("f1", "одна восьмая"), MakeAnswer("f2", "одна четвёртая"),
                      MakeAnswer("f3", "одна вторая"), MakeAnswer("f4", "целое")}),
        MakeQuestion("q-square", QuestionType::SingleChoice, "Сколько сторон у квадрата?",
                     {MakeAnswer("g1", "четыре", 100), MakeAnswer("g2", "три")}),
        MakeQuestion("q-triangle", QuestionType::SingleChoice, "Сколько сторон у треугольника?",
                     {MakeAnswer("h1", "три", 100), MakeAnswer("h2", "пять")}),
    };
    test.groups = {{QStringLiteral("g"),
                    QStringLiteral("Фигуры"),
                    1,
                    {QStringLiteral("q-square"), QStringLiteral("q-triangle")}}};
    QImage pie(64, 48, QImage::Format_RGB32);
    pie.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pie.save(&buffer, "PNG");
    test.pictures = {{QStringLiteral("pie.png"), png}};
    return test;
}

PaperPictures PaperTestPictures()
{
    PaperPictures pictures;
    for (const auto& [name, bytes] : PaperTest().pictures)
        pictures[name] = QImage::fromData(bytes);
    return pictures;
}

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
        if (columns.size() > 4)
            sizes << columns[3] + 'x' + columns[4];
    }
    return sizes;
}
