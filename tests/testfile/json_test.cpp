// test.json: what the reader refuses, each with the place and the reason,
// and the README's example, which must be a valid test.
#include "testfile/safehtml.h"
#include "testfile/testfileerror.h"
#include "testfile/testjson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "testfixtures.h"
#include "thrownmessage.h"

namespace {

// The sample's JSON with `edit` applied to its object.
template <class Edit>
QByteArray Edited(Edit edit)
{
    // Each broken file starts as the valid sample and differs by one edit, so a refusal can be put
    // down to that edit.
    QJsonObject root = QJsonDocument::fromJson(TestToJson(SampleTest())).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// Returns a copy: changing it does not reach `root` until SetQuestion stores it back.
QJsonObject QuestionAt(const QJsonObject& root, int index)
{
    return root[QStringLiteral("questions")].toArray()[index].toObject();
}

// The array is taken out, changed and put back, because toArray also gives a copy. The index must
// name an existing question, as assigning through it does not extend the array.
void SetQuestion(QJsonObject& root, int index, const QJsonObject& question)
{
    QJsonArray questions = root[QStringLiteral("questions")].toArray();
    questions[index] = question;
    root[QStringLiteral("questions")] = questions;
}

// Does the whole round for one question: copy out, edit, store. An edit that works on `q`
// therefore takes effect only when it returns.
template <class Edit>
void SetQuestionField(QJsonObject& root, int index, Edit edit)
{
    QJsonObject question = QuestionAt(root, index);
    edit(question);
    SetQuestion(root, index, question);
}

// `reason` must appear in the refusal, often along with the place; `what` only labels a failure.
struct Broken {
    const char* what;
    QByteArray json;
    const char* reason;
};

// Places in the messages count from 1 while the edits use indexes from 0, so an edit of question 0
// is expected as `вопрос 1`. Several rows rely on ids and the order of questions in SampleTest, so
// changing the sample can break them.
std::vector<Broken> BrokenTests()
{
    return {
        {"a later format", Edited([](QJsonObject& r) {
             r[QStringLiteral("format")] = QStringLiteral("zachet-test/2");
         }),
         "«zachet-test/2» не поддерживается"},
        {"a misspelt field",
         Edited([](QJsonObject& r) { r[QStringLiteral("tilte")] = QStringLiteral("x"); }),
         "неизвестное поле «tilte»"},
        {"a bad test id",
         Edited([](QJsonObject& r) { r[QStringLiteral("id")] = QStringLiteral("a/b"); }),
         "id теста «a/b»"},
        {"an unknown type", Edited([](QJsonObject& r) {
             SetQuestionField(
                 r, 0, [](QJsonObject& q) { q[QStringLiteral("type")] = QStringLiteral("essay"); });
         }),
         "вопрос 1: неизвестное значение «essay»"},
        {"an id twice", Edited([](QJsonObject& r) {
             // The id is already used by another question of the sample. The refusal names
             // question 3, where the id turns up again.
             SetQuestionField(r, 2, [](QJsonObject& q) {
                 q[QStringLiteral("id")] = QStringLiteral("q-single");
             });
         }),
         "вопрос 3: id «q-single» уже есть"},
        {"a credit over 100", Edited([](QJsonObject& r) {
             SetQuestionField(r, 0, [](QJsonObject& q) {
                 // Each level is a copy, so the change is carried outward step by step: the answer
                 // into the array, the array into the question, and then SetQuestionField stores
                 // the question. Leaving one step out would keep the old credit and the file
                 // valid.
                 QJsonArray answers = q[QStringLiteral("answers")].toArray();
                 QJsonObject first = answers[0].toObject();
                 first[QStringLiteral("credit")] = 150;
                 answers[0] = first;
                 q[QStringLiteral("answers")] = answers;
             });
         }),
         "вопрос 1, ответ 1: поле «credit» должно быть числом от -100 до 100"},
        {"a script in a text", Edited([](QJsonObject& r) {
             SetQuestionField(r, 1, [](QJsonObject& q) {
                 // In test.json such a tag is an error and the file is refused, whereas CleanHtml
                 // takes it out and goes on.
                 q[QStringLiteral("text")] = QJsonObject{
                     {QStringLiteral("html"), QStringLiteral("<script>alert(1)</script>")}};
             });
         }),
         "вопрос 2: недопустимый HTML: тег <script>"},
        {"an outside picture", Edited([](QJsonObject& r) {
             SetQuestionField(r, 1, [](QJsonObject& q) {
                 q[QStringLiteral("text")] = QJsonObject{
                     {QStringLiteral("html"), QStringLiteral("<img src=\"http://x/y.png\">")}};
             });
         }),
         "рисунок не из теста"},
        {"a picture not in the test", Edited([](QJsonObject& r) {
             SetQuestionField(r, 1, [](QJsonObject& q) {
                 // The address has the right form, a bare file name, so only the missing picture
                 // can be the reason. The row before it fails on the form already.
                 q[QStringLiteral("text")] =
                     QJsonObject{{QStringLiteral("html"), QStringLiteral("<img src=\"cat.png\">")}};
             });
         }),
         "рисунка «cat.png» нет в тесте"},
        {"a group drawing more than it has", Edited([](QJsonObject& r) {
             // The group lists one existing question and wants to draw 3, so the count is the only
             // thing wrong.
             r[QStringLiteral("groups")] = QJsonArray{
                 QJsonObject{{QStringLiteral("id"), QStringLiteral("g")},
                             {QStringLiteral("draw"), 3},
                             {QStringLiteral("questions"), QJsonArray{QStringLiteral("q-word")}}}};
         }),
         "выбрать 3 вопросов из 1"},
        {"a group naming no question", Edited([](QJsonObject& r) {
             r[QStringLiteral("groups")] = QJsonArray{
                 QJsonObject{{QStringLiteral("id"), QStringLiteral("g")},
                             {QStringLiteral("questions"), QJsonArray{QStringLiteral("q-none")}}}};
         }),
         "нет вопроса «q-none»"},
        {"thresholds out of order", Edited([](QJsonObject& r) {
             // A 5 would need 50 percent and a 4 would need 70, so the higher grade would be the
             // easier one to get.
             r[QStringLiteral("settings")] =
                 QJsonObject{{QStringLiteral("grades"), QJsonObject{{QStringLiteral("5"), 50},
                                                                    {QStringLiteral("4"), 70},
                                                                    {QStringLiteral("3"), 30}}}};
         }),
         "пороги оценок"},
        {"a choice of one", Edited([](QJsonObject& r) {
             // Only the first answer is kept, and a choice needs at least two.
             SetQuestionField(r, 0, [](QJsonObject& q) {
                 q[QStringLiteral("answers")] =
                     QJsonArray{q[QStringLiteral("answers")].toArray()[0]};
             });
         }),
         "нужно ответов не меньше 2"},
        {"not JSON", "{\"format\": ", "не JSON"},
    };
}

TEST(TestJson, RefusesABrokenTestSayingWhereAndWhy)
{
    for (const Broken& c : BrokenTests()) {
        // The JSON goes straight to TestFromJson without an archive around it, so the messages
        // come from the JSON reader alone.
        const std::string message = ThrownMessage<ETestFileError>([&] { TestFromJson(c.json); });
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    }
}

TEST(SafeHtml, KeepsTheSubsetAndSaysWhatItTookOut)
{
    // One string holds many deviations: capitals, single and missing quotes, forbidden attributes
    // and tags, an outside picture and a bare `<`.
    const CleanedHtml cleaned = CleanHtml(QStringLiteral(
        "<P CLASS='x'>a<sub>2</sub> <b onclick=\"evil()\">b</b><script>alert(1)</script>"
        "<a href=\"http://x\">link</a><table border=1><tr><td colspan='2'>c</td></tr></table>"
        "<img src='cat.png' style='x'> <img src=\"file:///etc/passwd\"> 1 < 2</p>"));
    // A removed link leaves its words behind, but a removed script takes its content along. Tag
    // names come out in small letters, attribute values in double quotes and the bare `<` escaped.
    // The two spaces before the 1 are those that stood on both sides of the dropped picture.
    EXPECT_EQ(cleaned.html, QStringLiteral("<p>a<sub>2</sub> <b>b</b>link<table "
                                           "border=\"1\"><tr><td colspan=\"2\">c</td></tr></table>"
                                           "<img src=\"cat.png\">  1 &lt; 2</p>"));
    // Only the picture that stayed is listed, so the outside one cannot be asked for later.
    EXPECT_EQ(cleaned.pictures, QStringList{QStringLiteral("cat.png")});
    EXPECT_EQ(cleaned.removed.size(), 7) << cleaned.removed.join(QLatin1Char('\n')).toStdString();
    // Cleaned text has to be a fixed point: were the `&lt;` escaped once more, each pass would
    // alter the text.
    EXPECT_EQ(CleanHtml(cleaned.html).html, cleaned.html) << "cleaning twice changes nothing";
    EXPECT_TRUE(CleanHtml(cleaned.html).removed.isEmpty());
}

// The README's complete example, between its marker comments.
QByteArray ReadmeExample()
{
    // ZACHET_README is a macro holding the path as a string literal and must be defined by the
    // build. A file that cannot be opened gives an empty result, which the caller reports.
    QFile readme(QStringLiteral(ZACHET_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    // The lazy `.*?` stops at the first closing fence, and the option lets the dot cross line
    // breaks. Without a match captured(1) is empty, so lost markers show up in the same way as a
    // missing file.
    static const QRegularExpression example(
        QStringLiteral("<!-- test.json example -->\\s*```json\\n(.*?)```"),
        QRegularExpression::DotMatchesEverythingOption);
    return example.match(text).captured(1).toUtf8();
}

TEST(TestJson, ReadsTheReadmeExample)
{
    const QByteArray json = ReadmeExample();
    ASSERT_FALSE(json.isEmpty()) << "the README has the example between its markers";
    ::Test test;
    // The error is caught so that the failure prints the reader's own reason. FAIL leaves the
    // test, so the checks below see only a test that was read.
    try {
        test = TestFromJson(json);
    } catch (const ETestFileError& error) {
        FAIL() << error.what();
    }
    // A set counts each type once, however many questions share it. True/false adds nothing to the
    // count, being a flag on a single choice.
    std::set<QuestionType> types;
    for (const Question& question : test.questions)
        types.insert(question.type);
    EXPECT_EQ(types.size(), 7u) << "the example shows every type";
    EXPECT_FALSE(test.groups.empty());
}

} // namespace
