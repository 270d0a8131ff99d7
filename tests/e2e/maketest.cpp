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
#include "everytypetest.h"
#include "testfile/pupilcopy.h"
#include "testfile/testfiles.h"

namespace {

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
        Question question = SampleQuestion(id, QuestionType::SingleChoice, id, {});
        for (const char* suffix : {"-1", "-2", "-3"})
            question.answers.push_back(SampleAnswer(
                (prefix + suffix).c_str(), (prefix + suffix).c_str(), suffix[1] == '1' ? 100 : 0));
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
        const Test test = drawn ? DrawnTest() : EveryTypeTest(argc > 2 ? std::atoi(argv[2]) : 0);
        const bool pupils = argc > 3 && std::string(argv[3]) == "--pupils";
        WriteTestFile(pupils ? PupilsCopy(test) : test, QString::fromLocal8Bit(argv[1]));
    } catch (const Exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
