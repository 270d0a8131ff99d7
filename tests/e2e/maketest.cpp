// Writes the teacher's test the end-to-end cases take, through the
// test-file library: one question of each type that is answered, in a fixed
// order, options unshuffled, so keys alone answer it.
//   e2e_maketest OUTPUT.ztest [TIME LIMIT IN SECONDS [--pupils]]
// With --pupils it writes the pupils' copy, without the key.
//   e2e_maketest OUTPUT.ztest --drawn
// writes a test of single choices shuffled, questions and options: a group
// of four of which two are drawn, and three questions besides.
#include <QString>

#include <iostream>
#include <string>

#include "base/errors.h"
#include "testfile/pupilcopy.h"
#include "testfile/testfiles.h"

namespace {

Answer Option(const char* id, const char* text, double percent)
{
    Answer answer;
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

Question Ask(const char* id, QuestionType type, const char* text, std::vector<Answer> answers)
{
    Question question;
    question.id = QString::fromLatin1(id);
    question.type = type;
    question.text = {TextFormat::Plain, QString::fromUtf8(text)};
    question.answers = std::move(answers);
    return question;
}

Test E2eTest(int limit)
{
    Test test;
    test.id = QStringLiteral("geografiya-7a");
    test.title = QStringLiteral("География, 7 класс");
    test.settings.timeLimitSeconds = limit;
    Answer number = Option("d1", "", 100);
    number.value = 3.14;
    number.tolerance = 0.01;
    Answer france = Option("e1", "Париж", 0);
    france.prompt = {TextFormat::Plain, QStringLiteral("Франция")};
    Answer russia = Option("e2", "Москва", 0);
    russia.prompt = {TextFormat::Plain, QStringLiteral("Россия")};
    test.questions = {
        Ask("q-single", QuestionType::SingleChoice, "Столица России?",
            {Option("a1", "Берлин", 0), Option("a2", "Москва", 100), Option("a3", "Рим", 0)}),
        Ask("q-multiple", QuestionType::MultipleChoice, "Какие города во Франции?",
            {Option("b1", "Лион", 50), Option("b2", "Ницца", 50), Option("b3", "Мадрид", -100)}),
        Ask("q-word", QuestionType::ShortAnswer, "Самая длинная река Европы?",
            {Option("c1", "Волга", 100)}),
        Ask("q-number", QuestionType::Numerical, "Число пи с двумя знаками?", {number}),
        Ask("q-pairs", QuestionType::Matching, "Соедините страну и столицу",
            {france, russia, Option("e3", "Берлин", 0)}),
        Ask("q-order", QuestionType::Ordering, "С севера на юг",
            {Option("f1", "Мурманск", 0), Option("f2", "Москва", 0), Option("f3", "Сочи", 0)}),
    };
    return test;
}

// Question "g1" to "g4" in the group, "s1" to "s3" besides; in each the
// answer "<id>-1" is right, "<id>-2" and "<id>-3" are not.
Test DrawnTest()
{
    Test test;
    test.id = QStringLiteral("istoriya-drawn");
    test.title = QStringLiteral("История, жребий");
    test.settings.shuffleQuestions = true;
    test.settings.shuffleOptions = true;
    QuestionGroup group;
    group.id = QStringLiteral("g");
    group.title = QStringLiteral("Даты");
    group.draw = 2;
    for (const char* id : {"g1", "g2", "g3", "s1", "g4", "s2", "s3"}) {
        const std::string prefix(id);
        Question question = Ask(id, QuestionType::SingleChoice, id, {});
        for (const char* suffix : {"-1", "-2", "-3"})
            question.answers.push_back(Option((prefix + suffix).c_str(), (prefix + suffix).c_str(),
                                              suffix[1] == '1' ? 100 : 0));
        if (prefix[0] == 'g')
            group.questions.push_back(question.id);
        test.questions.push_back(question);
    }
    test.groups = {group};
    return test;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    try {
        const bool drawn = argc > 2 && std::string(argv[2]) == "--drawn";
        const Test test = drawn ? DrawnTest() : E2eTest(argc > 2 ? std::atoi(argv[2]) : 0);
        const bool pupils = argc > 3 && std::string(argv[3]) == "--pupils";
        WriteTestFile(pupils ? PupilsCopy(test) : test, QString::fromLocal8Bit(argv[1]));
    } catch (const Exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
