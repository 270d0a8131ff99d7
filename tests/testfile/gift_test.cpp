// GIFT as its documentation defines it: a table of small sources and what
// each must become, what is skipped with its line, and the round trip
// GIFT → test → GIFT.
#include "testfile/gift.h"
#include "testfile/testfileerror.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

#include "testfixtures.h"
#include "thrownmessage.h"

namespace {

// The source is taken up to its first zero byte, as for any C string. The title is a fixed one,
// since these sources are not read from a file.
Imported Import(const char* source)
{
    return ImportGift(QByteArray(source), QStringLiteral("тест"));
}

// Comparing the whole list checks the number and the order of the answers along with their
// credits.
std::vector<Credit> Credits(const Question& question)
{
    std::vector<Credit> credits;
    for (const Answer& answer : question.answers)
        credits.push_back(answer.credit);
    return credits;
}

QStringList Texts(const Question& question)
{
    QStringList texts;
    for (const Answer& answer : question.answers)
        texts << answer.text.text;
    return texts;
}

constexpr Credit P(double percent) { return Credit(percent * 1e7 + (percent < 0 ? -0.5 : 0.5)); }

// `check` gets the only question that the source made, so a new row must yield exactly one. An
// ASSERT inside a check leaves that check alone, not the whole table.
struct GiftCase {
    const char* what;
    const char* source;
    std::function<void(const Question&)> check;
};

// clang-format off
const GiftCase kCases[] = {
    {"true with feedback for a wrong and a right answer", "::T1:: 1+1=2 {T#Неверно!#Верно!}", [](const Question& q) {
        // True/false is a single choice with a flag, and the "true" answer comes first. GIFT gives
        // the feedback for a wrong answer before that for a right one, so here the first text
        // belongs to answers[1].
        EXPECT_EQ(q.type, QuestionType::SingleChoice);
        EXPECT_TRUE(q.trueFalse);
        EXPECT_EQ(q.name, QStringLiteral("T1"));
        EXPECT_EQ(Credits(q), (std::vector<Credit>{kFullCredit, 0}));
        EXPECT_EQ(q.answers[1].feedback.text, QStringLiteral("Неверно!"));
        EXPECT_EQ(q.answers[0].feedback.text, QStringLiteral("Верно!"));
    }},
    {"FALSE spelt out", "Солнце — планета. {FALSE}", [](const Question& q) {
        // The order of the two answers stays the same as for T; only the full credit moves to the
        // second.
        EXPECT_EQ(Credits(q), (std::vector<Credit>{0, kFullCredit}));
    }},
    {"single choice with feedback", "Цвет? { =жёлтый # да ~красный # нет }", [](const Question& q) {
        EXPECT_EQ(q.type, QuestionType::SingleChoice);
        EXPECT_EQ(Texts(q), (QStringList{QStringLiteral("жёлтый"), QStringLiteral("красный")}));
        EXPECT_EQ(q.answers[0].feedback.text, QStringLiteral("да"));
    }},
    {"weights make a multiple choice", "Простые? {~%50%2 ~%50%3 ~%-100%4 ~%33.33333%5}", [](const Question& q) {
        // There is no `=` answer, only weighted `~` ones, and that makes it a multiple choice.
        // Negative and fractional weights are kept as written.
        EXPECT_EQ(q.type, QuestionType::MultipleChoice);
        EXPECT_EQ(Credits(q), (std::vector<Credit>{P(50), P(50), P(-100), P(33.33333)}));
    }},
    {"short answer with two forms and a weight", "Столица? {=Москва =%50%москва-река}", [](const Question& q) {
        // With only `=` answers there is nothing to choose from, so the pupil types the answer. A
        // form without a weight earns full credit.
        EXPECT_EQ(q.type, QuestionType::ShortAnswer);
        EXPECT_EQ(Credits(q), (std::vector<Credit>{kFullCredit, P(50)}));
    }},
    {"missing word keeps the blank's place", "Два плюс {=два =2} равно четырём.", [](const Question& q) {
        // The text is split where the braces stood, and the spaces beside the blank belong to
        // neither half.
        EXPECT_EQ(q.text.text, QStringLiteral("Два плюс"));
        EXPECT_EQ(q.textAfter.text, QStringLiteral("равно четырём."));
    }},
    {"matching with a distractor", "Пары { =кот -> корм =пёс -> кость = -> сено }", [](const Question& q) {
        // The third pair has nothing on its left, so `сено` is a right-hand side without a
        // partner. The size is asserted before the answers are indexed.
        EXPECT_EQ(q.type, QuestionType::Matching);
        ASSERT_EQ(q.answers.size(), 3u);
        EXPECT_EQ(q.answers[1].prompt.text, QStringLiteral("пёс"));
        EXPECT_EQ(q.answers[1].text.text, QStringLiteral("кость"));
        EXPECT_TRUE(q.answers[2].prompt.empty());
    }},
    {"a number with a tolerance", "Пи? {#3.14:0.01}", [](const Question& q) {
        EXPECT_EQ(q.type, QuestionType::Numerical);
        EXPECT_DOUBLE_EQ(q.answers[0].value, 3.14);
        EXPECT_DOUBLE_EQ(q.answers[0].tolerance, 0.01);
    }},
    {"a range", "От 1 до 5? {#1..5}", [](const Question& q) {
        // A range is stored as its middle and half its width: (1 + 5) / 2 = 3 and (5 - 1) / 2 = 2.
        EXPECT_DOUBLE_EQ(q.answers[0].value, 3);
        EXPECT_DOUBLE_EQ(q.answers[0].tolerance, 2);
    }},
    {"several numbers with credits and feedback", "Год? {# =1822:0 #точно =%50%1822:2 #почти}", [](const Question& q) {
        // Every answer carries its own weight, tolerance and feedback, and all three must stay
        // with the right one.
        ASSERT_EQ(q.answers.size(), 2u);
        EXPECT_EQ(Credits(q), (std::vector<Credit>{kFullCredit, P(50)}));
        EXPECT_DOUBLE_EQ(q.answers[1].tolerance, 2);
        EXPECT_EQ(q.answers[1].feedback.text, QStringLiteral("почти"));
    }},
    {"general feedback", "Да? {T####Общий отзыв}", [](const Question& q) {
        // Four hashes begin feedback that belongs to the question itself, not to one of its
        // answers.
        EXPECT_EQ(q.feedback.text, QStringLiteral("Общий отзыв"));
    }},
    {"every escape", "::a\\:b:: \\~\\=\\#\\{\\}\\\\ и\\nстрока {=\\=ok \\# ~нет}", [](const Question& q) {
        // C++ halves the backslashes first, so GIFT sees `\:` in the name, `\\` for one backslash
        // and `\n` for a line break. The escaped colon must not end the name, nor the escaped `=`
        // start another answer.
        EXPECT_EQ(q.name, QStringLiteral("a:b"));
        EXPECT_EQ(q.text.text, QStringLiteral("~=#{}\\ и\nстрока"));
        EXPECT_EQ(q.answers[0].text.text, QStringLiteral("=ok #"));
    }},
    {"html text", "[html]<p>Что <b>это</b>?</p><script>x</script> {=да ~нет}", [](const Question& q) {
        // The script goes together with its content, while the allowed tags stay. The answers take
        // the html format from the question, having none of their own.
        EXPECT_EQ(q.text.format, TextFormat::Html);
        EXPECT_EQ(q.text.text, QStringLiteral("<p>Что <b>это</b>?</p>"));
        EXPECT_EQ(q.answers[0].text.format, TextFormat::Html);
    }},
    {"markdown and plain", "[markdown]**Жирный** {T}", [](const Question& q) {
        EXPECT_EQ(q.text.format, TextFormat::Markdown);
    }},
    {"a description", "Это просто пояснение перед вопросами.", [](const Question& q) {
        EXPECT_EQ(q.type, QuestionType::Description);
    }},
    {"a question over lines, with a comment inside", "Какой\n// комментарий\nцвет? {\n=жёлтый\n~синий\n}", [](const Question& q) {
        // The comment takes its own line break with it, so one break remains between the two
        // halves of the text.
        EXPECT_EQ(q.text.text, QStringLiteral("Какой\nцвет?"));
        EXPECT_EQ(q.answers.size(), 2u);
    }},
};
// clang-format on

TEST(GiftImport, MakesWhatEachSourceSays)
{
    // The trace names the row in every failure below. The ASSERT leaves the whole test, so rows
    // after a source that does not make one question are not run.
    for (const GiftCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const Imported imported = Import(c.source);
        ASSERT_EQ(imported.test.questions.size(), 1u);
        c.check(imported.test.questions[0]);
    }
}

TEST(GiftImport, CategoriesAndIdsGoWithTheQuestionsAfterThem)
{
    // A category holds until the next one, while an id comment serves only the question that
    // follows it. `$course$/` is dropped from the path, but `top/` stays.
    const Imported imported =
        Import("$CATEGORY: $course$/top/Алгебра\n\n// id: q-17\nА? {T}\n\nБ? {F}\n\n"
               "$CATEGORY: Геометрия\n\nВ? {T}\n");
    ASSERT_EQ(imported.test.questions.size(), 3u);
    EXPECT_EQ(imported.test.questions[0].category, QStringLiteral("top/Алгебра"));
    EXPECT_EQ(imported.test.questions[0].id, QStringLiteral("q-17"));
    EXPECT_EQ(imported.test.questions[1].category, QStringLiteral("top/Алгебра"));
    EXPECT_NE(imported.test.questions[1].id, QString()) << "a question without one gets a new id";
    EXPECT_EQ(imported.test.questions[2].category, QStringLiteral("Геометрия"));
}

TEST(GiftImport, SkipsWhatItCannotTakeWithTheNumberAndLine)
{
    // A blank line ends a question even inside open braces, so `Незакрыт` does not swallow those
    // after it. Question 2 is accepted but still counted, hence the notes go from 1 to 3; lines
    // count from 1, with the blank ones included.
    const Imported imported = Import("Эссе {}\n\nХорошо {T}\n\nНезакрыт {=a ~b\n\n::Без "
                                     "конца\n\nЧисло {#abc}\n\nОдин {~%100%a}\n");
    EXPECT_EQ(imported.test.questions.size(), 1u);
    const std::vector<std::pair<int, int>> places = {{1, 1}, {3, 5}, {4, 7}, {5, 9}, {6, 11}};
    ASSERT_EQ(imported.notes.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(imported.notes[i].question, places[i].first);
        EXPECT_EQ(imported.notes[i].line, places[i].second);
        EXPECT_TRUE(imported.notes[i].text.contains(QStringLiteral("пропущен")))
            << imported.notes[i].text.toStdString();
    }
}

TEST(GiftImport, RefusesASourceThatIsNotUtf8WithItsLine)
{
    const std::string message = ThrownMessage<ETestFileError>(
        [] { ImportGift("А? {T}\n\n\xC0\xC1 {F}", QStringLiteral("т")); });
    EXPECT_NE(message.find("строка 3"), std::string::npos) << message;
}

// A raw string, so its backslashes are GIFT's own. The nine questions are separated by blank lines
// and cover both ends of the format, among them a choice with no full-credit answer, weights with
// decimals, a missing word and a distractor.
const char* const kRoundTrip = R"($CATEGORY: Дроби

::Сравнение::[html]<p>Какая <b>больше</b>?</p> { =1/2 #да ~%25%1/3 ~1/4 #нет ####Сравните знаменатели}

::Верно::Половина больше трети {TRUE#Подумайте#Да}

Ни одной полной {=%50%почти ~нет}

Несколько {~%50%a ~%50%b ~%-100%c}

Слово {=дробь =%33.33333%часть}

Пропуск {=два} посередине.

Числа {# =0.5:0.01 #так =%50%0.5:0.1}

Пары { =1/2 -> 0,5 =1/4 -> 0,25 = -> 0,3 }

[markdown]**Описание** \{ и \: знаки
)";

TEST(GiftRoundTrip, GivesTheSameTestBack)
{
    // The source is imported, exported and imported again, and the two imports are compared.
    // Comparing with the source text itself would fail on mere differences of layout.
    const Imported first = Import(kRoundTrip);
    ASSERT_EQ(first.test.questions.size(), 9u);
    EXPECT_TRUE(first.notes.empty());
    const Exported exported = ExportGift(first.test);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(exported.notes.empty()) << NoteLine(exported.notes.front()).toStdString();
    const Imported second = ImportGift(exported.bytes, first.test.title);
    ::Test expected = WithoutAnswerIds(first.test);
    ::Test got = WithoutAnswerIds(second.test);
    // The test's own id is copied over to leave it out of the comparison. The title matches
    // because the second import was given the first one's.
    got.id = expected.id;
    EXPECT_EQ(got, expected) << exported.bytes.toStdString();
}

TEST(GiftExport, SaysWhatGiftCannotCarry)
{
    ::Test test = SampleTest();
    // Indexes count from 0 and notes from 1, so these changes are expected under questions 3 and
    // 4.
    test.questions[2].caseSensitive = true;
    test.questions[3].weight = 2;
    const Exported exported = ExportGift(test);
    EXPECT_EQ(exported.written, 6) << "the ordering question is not written";
    QStringList lines;
    // The notes are joined so that each expected fragment may stand anywhere; further notes or
    // another order do not fail the test.
    for (const ConversionNote& note : exported.notes)
        lines << NoteLine(note);
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* expected : {"вопрос 1: рисунки", "вопрос 3: учёт регистра", "вопрос 4: вес",
                                 "вопрос 5: рисунки", "вопрос 6: в GIFT нет вопросов на порядок"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << all.toStdString();
}

} // namespace
