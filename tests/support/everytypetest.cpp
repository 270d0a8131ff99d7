/*
 * Builds one fixed test with a question of each answered type, and the responses and run record of
 * a pupil who took it. Answers are wrapped into questions and questions into the test, while the
 * pupil's side is joined to it by question id. Everything is returned by value, so a caller may
 * change its copy freely.
 */
#include "everytypetest.h"

Answer SampleAnswer(const char* id, const char* text, double percent)
{
    Answer answer;
    // Ids are read as Latin-1 and must stay plain ASCII; only the text may hold Cyrillic.
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

Question SampleQuestion(const char* id, QuestionType type, const char* text,
                        std::vector<Answer> answers)
{
    Question question;
    question.id = QString::fromLatin1(id);
    question.type = type;
    question.text = {TextFormat::Plain, QString::fromUtf8(text)};
    question.answers = std::move(answers);
    return question;
}

Test EveryTypeTest(int timeLimitSeconds)
{
    Test test;
    test.id = QStringLiteral("geografiya-7a");
    test.title = QStringLiteral("География, 7 класс");
    test.settings.timeLimitSeconds = timeLimitSeconds;
    Answer number = SampleAnswer("d1", "", 100);
    number.value = 3.14;
    number.tolerance = 0.01;
    // A pair keeps its left side in prompt and its right side in text; e3 below has no prompt,
    // which makes it the spare.
    Answer france = SampleAnswer("e1", "Париж", 0);
    france.prompt = {TextFormat::Plain, QStringLiteral("Франция")};
    Answer russia = SampleAnswer("e2", "Москва", 0);
    russia.prompt = {TextFormat::Plain, QStringLiteral("Россия")};
    // In q-multiple the right options add up to 50 + 50 = 100, and the wrong one brings that sum
    // back to 0.
    test.questions = {
        SampleQuestion("q-single", QuestionType::SingleChoice, "Столица России?",
                       {SampleAnswer("a1", "Берлин", 0), SampleAnswer("a2", "Москва", 100),
                        SampleAnswer("a3", "Рим", 0)}),
        SampleQuestion("q-multiple", QuestionType::MultipleChoice, "Какие города во Франции?",
                       {SampleAnswer("b1", "Лион", 50), SampleAnswer("b2", "Ницца", 50),
                        SampleAnswer("b3", "Мадрид", -100)}),
        SampleQuestion("q-word", QuestionType::ShortAnswer, "Самая длинная река Европы?",
                       {SampleAnswer("c1", "Волга", 100)}),
        SampleQuestion("q-number", QuestionType::Numerical, "Число пи с двумя знаками?", {number}),
        SampleQuestion("q-pairs", QuestionType::Matching, "Соедините страну и столицу",
                       {france, russia, SampleAnswer("e3", "Берлин", 0)}),
        SampleQuestion("q-order", QuestionType::Ordering, "С севера на юг",
                       {SampleAnswer("f1", "Мурманск", 0), SampleAnswer("f2", "Москва", 0),
                        SampleAnswer("f3", "Сочи", 0)}),
    };
    return test;
}

TestRunRecord RunOfEveryQuestion(const Test& test, const std::map<QString, Response>& responses)
{
    TestRunRecord run;
    run.testId = test.id;
    run.testTitle = test.title;
    for (const Question& question : test.questions) {
        // Items and responses grow together, so one index means the same question in both; an id
        // missing from the map still takes a slot.
        run.items.push_back({question.id, {}, {}});
        const auto it = responses.find(question.id);
        run.responses.push_back(it == responses.end() ? Response{} : it->second);
    }
    return run;
}

// These three fill Response by position: ids, text, pairs.
Response Chosen(std::vector<QString> ids) { return {std::move(ids), {}, {}}; }

Response Typed(const QString& text) { return {{}, text, {}}; }

Response Matched(std::map<QString, QString> pairs) { return {{}, {}, std::move(pairs)}; }
