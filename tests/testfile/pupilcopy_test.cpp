// The pupils' copy holds no key in any encoding: none of the key's texts
// or numbers, in the file's bytes or inflated, yet everything a pupil
// needs to answer, with the teacher's ids.
#include "testfile/pupilcopy.h"
#include "testfile/testcontainer.h"
#include "testfile/testjson.h"
#include "testfile/testscoring.h"

#include <gtest/gtest.h>

#include "testfixtures.h"

namespace {

// Extends the sample test with values odd enough that finding one in the output can only mean the
// key leaked. The picture hint.png is tied here to the feedback alone, so when the feedback goes,
// the picture's name and entry must go with it.
Test KeyedTest()
{
    ::Test test = SampleTest();
    test.questions[2].answers[0].text.text = QStringLiteral("знаменательно-секретный");
    test.questions[3].answers[0].value = 0.987654321;
    test.questions[0].feedback = {TextFormat::Html,
                                  QStringLiteral("<img src=\"hint.png\"> подсказка-отзыв")};
    test.pictures.emplace(QStringLiteral("hint.png"), PngHeader(5, 5));
    return test;
}

TEST(PupilsCopy, HoldsNoKeyInAnyForm)
{
    // The leading :: is needed inside a TEST body, whose class inherits the name Test from gtest.
    const ::Test copy = PupilsCopy(KeyedTest());
    const QByteArray json = TestToJson(copy);
    const QByteArray zip = WriteTestContainer(copy, QStringLiteral("копия.ztest"));
    // The JSON is searched as plain text because compressed zip entries would hide a match; the
    // zip's own bytes still show entry names. The field names are quoted so that the same word in
    // ordinary text does not count.
    for (const char* secret :
         {"знаменательно-секретный", "0.987654321", "подсказка-отзыв", "\"credit\"", "\"value\"",
          "\"tolerance\"", "\"feedback\"", "Чем больше знаменатель", "hint.png"}) {
        EXPECT_FALSE(json.contains(secret)) << secret;
        EXPECT_FALSE(zip.contains(secret)) << secret;
    }
    EXPECT_TRUE(copy.withoutKey);
    EXPECT_EQ(ReadTestContainer(zip, QStringLiteral("копия.ztest")), copy) << "a valid test file";
}

TEST(PupilsCopy, MatchingPromptsDoNotPointAtTheirAnswers)
{
    const ::Test copy = PupilsCopy(KeyedTest());
    const Question& pairs = copy.questions[4];
    QStringList rightHand;
    for (const Answer& answer : pairs.answers) {
        // The copy splits each pair into an item with only a prompt and an item with only a
        // right-hand text, so neither half leads to the other.
        if (!answer.prompt.empty()) {
            EXPECT_TRUE(answer.text.empty()) << "a prompt carries no answer";
        } else {
            EXPECT_TRUE(answer.id.isEmpty()) << "a right-hand text carries no id to pair it";
            rightHand << answer.text.text;
        }
    }
    // Sorting matters because right-hand texts left in the teacher's order would line up with the
    // prompts and give the pairs away.
    EXPECT_EQ(rightHand,
              (QStringList{QStringLiteral("0,2"), QStringLiteral("0,25"), QStringLiteral("0,5")}))
        << "sorted";
}

TEST(PupilsCopy, KeepsTheIdsARunIsScoredByWithTheTeachersFile)
{
    const ::Test keyed = KeyedTest();
    const ::Test copy = PupilsCopy(keyed);
    ASSERT_EQ(copy.questions.size(), keyed.questions.size());
    // A pupil orders the copy's items as they should go; the teacher's file scores it.
    const Question& order = copy.questions[5];
    std::vector<QString> ids;
    for (const Answer& item : keyed.questions[5].answers) {
        // Id and text must match together: an id moved to another item's text would still be found
        // by id alone, yet would score the wrong order.
        const auto found =
            std::find_if(order.answers.begin(), order.answers.end(),
                         [&](const Answer& a) { return a.id == item.id && a.text == item.text; });
        ASSERT_NE(found, order.answers.end());
        ids.push_back(found->id);
    }
    EXPECT_EQ(QuestionCredit(keyed.questions[5], {ids, {}, {}}), kFullCredit);
    for (std::size_t i = 0; i < copy.questions.size(); ++i)
        EXPECT_EQ(copy.questions[i].id, keyed.questions[i].id);
}

} // namespace
