// The run window of a teacher's test starting as the quiz's program starts
// it for "--test FILE", less the pupil's start window (a name and an age
// typed in): Qt and the display as the quiz's start has them, then the test
// file read and checked, the run drawn and its window shown with the first
// question. bench/startup.cpp times it from the fork to the first paint.
//   testrun_window FILE           shows FILE's run
//   testrun_window --make FILE    writes the benchmark's test of 1,000
//                                 questions, 100 of them with a picture
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "platform/language.h"
#include "platform/startup.h"
#include "startup/display.h"
#include "startup/startup.h"
#include "testfile/testcontainer.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"
#include "testrun/testrunwindow.h"

namespace {

constexpr int kQuestions = 1000;
constexpr int kPictureEvery = 10;

Answer Option(const QString& id, const QString& text, double percent)
{
    Answer answer;
    answer.id = id;
    answer.text = {TextFormat::Plain, text};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

QByteArray Picture(int n)
{
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 37 % 360, 120, 230));
    QPainter painter(&image);
    painter.drawEllipse(20 + n % 100, 20, 80, 80);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The types in turn: single and multiple choice (four options), a word, a
// number, a matching of three pairs, an ordering of four; shuffled.
Question MakeQuestion(Test& test, int n)
{
    const QString id = QStringLiteral("q%1").arg(n);
    Question question;
    question.id = id;
    question.type = std::array{QuestionType::SingleChoice, QuestionType::MultipleChoice,
                               QuestionType::ShortAnswer,  QuestionType::Numerical,
                               QuestionType::Matching,     QuestionType::Ordering}[n % 6];
    QString text = QStringLiteral("<p>Вопрос %1: что из названного относится к теме «Природа "
                                  "родного края», раздел %2?</p>")
                       .arg(n)
                       .arg(n % 17);
    if (n % kPictureEvery == 0) {
        const QString name = QStringLiteral("p%1.png").arg(n);
        test.pictures[name] = Picture(n);
        text += QStringLiteral("<img src=\"%1\">").arg(name);
    }
    question.text = {TextFormat::Html, text};
    for (int a = 0; a < 4; ++a) {
        Answer answer =
            Option(QStringLiteral("%1-%2").arg(id).arg(a),
                   QStringLiteral("Ответ %1 к вопросу %2").arg(a + 1).arg(n), a == 0 ? 100 : 0);
        if (question.type == QuestionType::Numerical && a == 0) {
            answer.value = n;
            answer.tolerance = 0.5;
        }
        if (question.type == QuestionType::Matching)
            answer.prompt = {TextFormat::Plain, QStringLiteral("Пункт %1").arg(a + 1)};
        question.answers.push_back(answer);
        const bool one =
            question.type == QuestionType::ShortAnswer || question.type == QuestionType::Numerical;
        if (one)
            break;
    }
    return question;
}

void MakeTest(const QString& path)
{
    Test test;
    test.id = QStringLiteral("bench-1000");
    test.title = QStringLiteral("Тысяча вопросов");
    test.settings.shuffleQuestions = true;
    test.settings.shuffleOptions = true;
    test.settings.timeLimitSeconds = 3600;
    for (int n = 1; n <= kQuestions; ++n)
        test.questions.push_back(MakeQuestion(test, n));
    WriteTestFile(test, path);
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
            MakeTest(QString::fromLocal8Bit(argv[2]));
            return 0;
        }
        if (argc != 2)
            return 2;
        UseProgramLanguageWhereNoneIsSet();
        auto fonts = PreloadFontConfiguration();
        DisplayConnection display;
        QApplication application(argc, argv);
        if (!display.Opened())
            return 1;
        QApplication::setApplicationName(QStringLiteral("Project1"));
        SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
        LoadQtTranslations(application);
        fonts.wait();
        const QString path = QString::fromLocal8Bit(argv[1]);
        const QByteArray bytes = ReadBoundedFile(path, kMaxTestFileBytes);
        const Test test = ReadTestContainer(bytes, path);
        // The run's record names the file by its hash, taken as it is read.
        const QString sha256 = Sha256Hex(bytes);
        TestRunWindow window(test, {DrawRun(test, sha256.left(16).toULongLong(nullptr, 16)), {}, 0},
                             QStringLiteral("Ученик"));
        window.show();
        return QApplication::exec();
    } catch (const Exception& error) {
        std::fprintf(stderr, "testrun_window: %s\n", error.what());
        return 1;
    }
}
