// Moodle XML: a table of small sources and what each must become, pictures
// in texts and answers, what is skipped, the round trip Moodle XML → test
// → Moodle XML, and hostile sources refused before anything is expanded.
#include "testfile/moodlexml.h"
#include "testfile/testfileerror.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

#include "testfixtures.h"
#include "thrownmessage.h"

namespace {

QByteArray Quiz(const QByteArray& questions)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + questions + "\n</quiz>\n";
}

// Takes only the question elements and adds the frame. Sources that need their own declaration or
// DOCTYPE go to ImportMoodleXml directly.
Imported Import(const QByteArray& questions)
{
    return ImportMoodleXml(Quiz(questions), QStringLiteral("банк"));
}

QByteArray Base64(const QByteArray& bytes) { return bytes.toBase64(); }

// `question` is a bare element without the quiz around it, so that the round trip can join all the
// rows into one file. `check` gets the imported question.
struct MoodleCase {
    const char* what;
    QByteArray question;
    std::function<void(const Question&)> check;
};

// These rows serve twice: alone in MakesWhatEachSourceSays and joined in MoodleRoundTrip. A new
// row must therefore make exactly one question, import without loss and survive being exported.
std::vector<MoodleCase> Cases()
{
    return {
        {"single choice with fractions, feedback, shuffle off and an id number",
         R"(<question type="multichoice"><name><text>Выбор</text></name>
            <questiontext format="html"><text><![CDATA[<p>Что <i>больше</i>?</p>]]></text></questiontext>
            <generalfeedback format="plain_text"><text>Общий</text></generalfeedback>
            <defaultgrade>2.0000000</defaultgrade><idnumber>q-7</idnumber>
            <single>true</single><shuffleanswers>0</shuffleanswers>
            <answer fraction="100" format="plain_text"><text>1/2</text><feedback format="plain_text"><text>да</text></feedback></answer>
            <answer fraction="33.33333" format="plain_text"><text>1/3</text></answer></question>)",
         [](const Question& q) {
             // The idnumber becomes the question's id and defaultgrade its weight. The fraction
             // 33.33333 is a percentage, stored in ten-millionths of a percent as 333,333,300.
             EXPECT_EQ(q.type, QuestionType::SingleChoice);
             EXPECT_EQ(q.id, QStringLiteral("q-7"));
             EXPECT_EQ(q.name, QStringLiteral("Выбор"));
             EXPECT_EQ(q.text,
                       (RichText{TextFormat::Html, QStringLiteral("<p>Что <i>больше</i>?</p>")}));
             EXPECT_EQ(q.feedback.text, QStringLiteral("Общий"));
             EXPECT_EQ(q.weight, 2);
             EXPECT_FALSE(q.shuffleAnswers);
             EXPECT_EQ(q.answers[1].credit, 333'333'300);
             EXPECT_EQ(q.answers[0].feedback.text, QStringLiteral("да"));
         }},
        {"multiple choice",
         R"(<question type="multichoice"><questiontext format="plain_text"><text>М</text></questiontext>
            <single>false</single><answer fraction="50"><text>a</text></answer><answer fraction="-100"><text>b</text></answer></question>)",
         [](const Question& q) {
             // `single` set to false decides the type here, not the fractions. A fraction of -100
             // takes away as much as a full answer gives.
             EXPECT_EQ(q.type, QuestionType::MultipleChoice);
             EXPECT_EQ(q.answers[1].credit, -kFullCredit);
         }},
        {"true/false with false first",
         R"(<question type="truefalse"><questiontext><text>Т</text></questiontext>
            <answer fraction="0"><text>false</text><feedback><text>нет</text></feedback></answer>
            <answer fraction="100"><text>true</text></answer></question>)",
         [](const Question& q) {
             // The source puts false first, but the import puts the true answer first and gives it
             // the Russian word. Credit and feedback have to move with their answers, so the text
             // given for false ends up at index 1.
             EXPECT_TRUE(q.trueFalse);
             EXPECT_EQ(q.answers[0].text.text, QStringLiteral("Верно"));
             EXPECT_EQ(q.answers[0].credit, kFullCredit);
             EXPECT_EQ(q.answers[1].feedback.text, QStringLiteral("нет"));
         }},
        {"short answer with case",
         R"(<question type="shortanswer"><questiontext><text>С</text></questiontext><usecase>1</usecase>
            <answer fraction="100"><text>Москва</text></answer><answer fraction="0"><text>*</text><feedback><text>нет</text></feedback></answer></question>)",
         [](const Question& q) {
             // The `*` is kept as the answer's plain text with its own credit, so it goes back out
             // unchanged in the round trip.
             EXPECT_EQ(q.type, QuestionType::ShortAnswer);
             EXPECT_TRUE(q.caseSensitive);
             EXPECT_EQ(q.answers[1].text.text, QStringLiteral("*"));
         }},
        {"numbers with tolerances",
         R"(<question type="numerical"><questiontext><text>Ч</text></questiontext>
            <answer fraction="100"><text>3.14</text><tolerance>0.01</tolerance></answer>
            <answer fraction="50"><text>3</text><tolerance>0.5</tolerance></answer></question>)",
         [](const Question& q) {
             // The two answers carry different tolerances, so mixing them up between the answers
             // would show.
             EXPECT_EQ(q.type, QuestionType::Numerical);
             EXPECT_DOUBLE_EQ(q.answers[0].value, 3.14);
             EXPECT_DOUBLE_EQ(q.answers[1].tolerance, 0.5);
         }},
        {"matching with a distractor",
         R"(<question type="matching"><questiontext><text>П</text></questiontext>
            <subquestion format="html"><text>кот</text><answer><text>корм</text></answer></subquestion>
            <subquestion format="html"><text></text><answer><text>сено</text></answer></subquestion></question>)",
         [](const Question& q) {
             // A subquestion with an empty text is a distractor: its answer can be picked but
             // belongs to no prompt.
             EXPECT_EQ(q.type, QuestionType::Matching);
             EXPECT_EQ(q.answers[0].prompt.text, QStringLiteral("кот"));
             EXPECT_EQ(q.answers[0].text.text, QStringLiteral("корм"));
             EXPECT_TRUE(q.answers[1].prompt.empty());
         }},
        {"ordering in its right order",
         R"(<question type="ordering"><questiontext><text>О</text></questiontext>
            <answer fraction="1"><text>первый</text></answer><answer fraction="2"><text>второй</text></answer></question>)",
         [](const Question& q) {
             // The fractions 1 and 2 are not percentages here. What counts is the order of the
             // answers, which has to be the one in the source.
             EXPECT_EQ(q.type, QuestionType::Ordering);
             EXPECT_EQ(q.answers[1].text.text, QStringLiteral("второй"));
         }},
        {"a description",
         R"(<question type="description"><questiontext><text>Описание</text></questiontext></question>)",
         [](const Question& q) { EXPECT_EQ(q.type, QuestionType::Description); }},
    };
}

TEST(MoodleImport, MakesWhatEachSourceSays)
{
    // The trace names the row in each failure. The ASSERT guards the access to the first question
    // and ends the whole test, not just the current row.
    for (const MoodleCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Imported imported = Import(c.question);
        ASSERT_EQ(imported.test.questions.size(), 1u);
        c.check(imported.test.questions[0]);
    }
}

TEST(MoodleImport, TakesPicturesOfTextsAndAnswersKeepingClashingNamesApart)
{
    // The sizes differ only to make the bytes differ: the same name with other content is the
    // clash this test is about.
    const QByteArray png = PngHeader(8, 8);
    const QByteArray other = PngHeader(16, 16);
    // The first text writes its picture as `my%20pic.png` while the file is called `my pic.png`,
    // so the address must be decoded before the two can meet. Two later questions' parts both
    // bring an `a.png`, each with its own bytes.
    const Imported imported =
        Import("<question "
               "type=\"category\"><category><text>$course$/top/Рисунки</text></category></question>"
               "<question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA[<img "
               "src=\"@@PLUGINFILE@@/my%20pic.png\">]]></text>"
               "<file name=\"my pic.png\" path=\"/\" encoding=\"base64\">" +
               Base64(png) +
               "</file></questiontext><single>true</single>"
               "<answer fraction=\"100\" format=\"html\"><text><![CDATA[<img "
               "src=\"@@PLUGINFILE@@/a.png\">]]></text>"
               "<file name=\"a.png\" path=\"/\" encoding=\"base64\">" +
               Base64(png) +
               "</file></answer>"
               "<answer fraction=\"0\" format=\"html\"><text>нет</text></answer></question>"
               "<question type=\"description\"><questiontext format=\"html\"><text><![CDATA[<img "
               "src=\"@@PLUGINFILE@@/a.png\">]]></text>"
               "<file name=\"a.png\" path=\"/\" encoding=\"base64\">" +
               Base64(other) + "</file></questiontext></question>");
    // Three question elements give two questions, since the category element only sets the path
    // for those after it.
    ASSERT_EQ(imported.test.questions.size(), 2u);
    EXPECT_TRUE(imported.notes.empty());
    const ::Test& test = imported.test;
    EXPECT_EQ(test.questions[0].category, QStringLiteral("top/Рисунки"));
    // The @@PLUGINFILE@@ prefix is gone, and the address is now the bare name under which the
    // picture is kept.
    EXPECT_EQ(test.questions[0].text.text, QStringLiteral("<img src=\"my pic.png\">"));
    EXPECT_EQ(test.questions[0].answers[0].text.text, QStringLiteral("<img src=\"a.png\">"));
    // The second `a.png` has other bytes, so it is stored as `a-2.png`, and the text that came
    // with it must point to the new name. Otherwise this question would show the picture of the
    // first one.
    EXPECT_EQ(test.questions[1].text.text, QStringLiteral("<img src=\"a-2.png\">"));
    EXPECT_EQ(test.pictures.at(QStringLiteral("a.png")), png);
    EXPECT_EQ(test.pictures.at(QStringLiteral("a-2.png")), other);
    // The pictures are `my pic.png`, `a.png` and `a-2.png`. The first two hold the same bytes and
    // are still kept apart by name.
    EXPECT_EQ(test.pictures.size(), 3u);
}

TEST(MoodleImport, SkipsUnsupportedTypesAndNotesWhatIsLost)
{
    const Imported imported = Import(
        R"(<question type="cloze"><questiontext><text>{1:SA:=a}</text></questiontext></question>
<question type="essay"><questiontext><text>Э</text></questiontext></question>
<question type="calculated"><questiontext><text>К</text></questiontext></question>
<question type="random"><questiontext><text>0</text></questiontext></question>
<question type="ddwtos"><questiontext><text>Д</text></questiontext></question>
<question type="multichoice"><questiontext><text>Х</text></questiontext><single>true</single>
<correctfeedback><text>Молодец</text></correctfeedback>
<answer fraction="100"><text>a</text></answer><answer fraction="0"><text>b</text></answer>
<answer fraction="100"><text><![CDATA[<b>x</b>]]></text></answer></question>
<question type="multichoice"><questiontext format="html"><text><![CDATA[<img src="@@PLUGINFILE@@/big.png">]]></text>
<file name="big.png" path="/" encoding="base64">)" +
        Base64(PngHeader(9000, 9000)) + R"(</file></questiontext>
<answer fraction="100"><text>a</text></answer><answer fraction="0"><text>b</text></answer></question>)");
    // Only the two multiple-choice questions stay. Losing a feedback element or a picture costs a
    // note, not the question.
    EXPECT_EQ(imported.test.questions.size(), 2u);
    QStringList lines;
    for (const ConversionNote& note : imported.notes)
        lines << NoteLine(note);
    // The notes are joined into one text so that each fragment can be looked for without depending
    // on their number or order.
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* expected : {"вопрос 1, строка 3: тип вопроса «cloze» не поддерживается",
                                 "вопрос 2, строка 4: тип вопроса «essay»", "«calculated»",
                                 "«random»", "вопрос 5, строка 7: тип вопроса «ddwtos»",
                                 "вопрос 6, строка 9: <correctfeedback> не переносится",
                                 "вопрос 7, строка 13: Рисунок «big.png»: слишком велик",
                                 "убрано из HTML: рисунок не из теста «@@PLUGINFILE@@/big.png»"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << all.toStdString();
}

// `source` is a whole document, not just questions, because several rows differ in the declaration
// or the DOCTYPE.
struct HostileSource {
    const char* what;
    QByteArray source;
    const char* reason;
};

std::vector<HostileSource> HostileSources()
{
    // None of the 10,000 elements is closed, so the text is broken XML as well. The refusal must
    // name the depth, which shows that the parser stops on the way down and does not wait for the
    // missing end tags.
    QByteArray deep =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><question type=\"description\">";
    for (int i = 0; i < 10'000; ++i)
        deep += "<a>";
    // The nested entities grow tenfold at each step: 10, 100, 1000 and 10,000 characters, and five
    // uses make 50,000. The reason expected is the DOCTYPE itself, not the size. `&nbsp;` is not
    // one of the five entities XML knows by itself, and the byte D0 opens a two-byte UTF-8
    // character that `<` cannot complete.
    return {
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]>\n<quiz><question type=\"description\">"
         "<questiontext><text>&x;</text></questiontext></question></quiz>",
         "DOCTYPE"},
        {"an entity expansion bomb",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
         "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
         "<quiz><question "
         "type=\"description\"><questiontext><text>&d;&d;&d;&d;&d;</text></questiontext></"
         "question></quiz>",
         "DOCTYPE"},
        {"an undeclared entity",
         Quiz("<question "
              "type=\"description\"><questiontext><text>&nbsp;</text></questiontext></question>"),
         "строка 3"},
        {"deep nesting", deep, "глубже 32"},
        {"invalid UTF-8",
         Quiz("<question "
              "type=\"description\"><questiontext><text>\xD0</text></questiontext></question>\n"),
         "строка 3: байт"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><quiz/>",
         "«windows-1251»"},
        {"not XML", "просто текст", "не XML"},
        {"XML of another kind", "<?xml version=\"1.0\"?><html/>", "нет элемента <quiz>"},
        {"broken XML", Quiz("<question type=\"description\"><questiontext>"), "не XML"},
    };
}

TEST(MoodleImport, RefusesHostileSources)
{
    // Importing directly, without the helper, keeps each document exactly as the table gives it.
    for (const HostileSource& c : HostileSources()) {
        const std::string message =
            ThrownMessage<ETestFileError>([&] { ImportMoodleXml(c.source, QStringLiteral("т")); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

TEST(MoodleRoundTrip, GivesTheSameTestBack)
{
    // All the rows become one quiz, so questions of different types also have to follow one
    // another without disturbing their neighbours.
    QByteArray all;
    for (const MoodleCase& c : Cases())
        all += c.question;
    // The category goes in front because it applies to the questions after it; placed last, it
    // would reach none of them.
    all = "<question "
          "type=\"category\"><category><text>$course$/top/Всё</text></category></question>" +
          all;
    Imported first = Import(all);
    // The category element is not counted, so the number equals that of the rows, and no row was
    // skipped.
    ASSERT_EQ(first.test.questions.size(), Cases().size());
    ::Test withPictures = SampleTest();
    // The rows bring no pictures of their own, so replacing the whole collection loses nothing. It
    // has to be there for the two sample questions added next, whose texts refer to it.
    first.test.pictures = withPictures.pictures;
    first.test.questions.push_back(withPictures.questions[0]);
    // The added questions get the same category as the rest, so the whole export stays under one
    // path.
    first.test.questions.back().category = QStringLiteral("top/Всё");
    first.test.questions.push_back(withPictures.questions[4]);
    first.test.questions.back().category = QStringLiteral("top/Всё");

    const Exported exported = ExportMoodleXml(first.test);
    // Every question is written, the ordering one included, which GIFT has to leave out.
    EXPECT_EQ(exported.written, int(first.test.questions.size()));
    const Imported second = ImportMoodleXml(exported.bytes, first.test.title);
    // The message is built only on failure, when there is a first note to show.
    EXPECT_TRUE(second.notes.empty()) << NoteLine(second.notes.front()).toStdString();
    ::Test expected = WithoutAnswerIds(first.test);
    ::Test got = WithoutAnswerIds(second.test);
    // The test's id is taken out of the comparison by copying it, while the title was handed to
    // the second import. On a mismatch the exported XML is printed to show which side lost
    // something.
    got.id = expected.id;
    EXPECT_EQ(got, expected) << exported.bytes.toStdString();
}

} // namespace
