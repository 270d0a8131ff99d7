#pragma once
// A teacher's test small enough to score by hand, its pupils' copy and the
// run records the quiz writes for them, for the tests of the results
// program's side of teachers' tests. Header-only; its users link the test
// file library.
#include <QByteArray>
#include <QString>

#include <vector>

#include "testfile/pupilcopy.h"
#include "testfile/test.h"
#include "testfile/testcontainer.h"
#include "testfile/testrun.h"

// «Дроби, 7 класс»: four single choices q1…q4, each with a right "a" and a
// wrong "b", unshuffled, graded 5 from 75 %, 4 from 50 %, 3 from 25 %: three
// right of four is 75 %, a 5 here where the school's thresholds give a 4.
inline Test FractionsTest()
{
    Test test;
    test.id = QStringLiteral("drobi-7");
    test.title = QStringLiteral("Дроби, 7 класс");
    test.settings.thresholds = {75, 50, 25};
    for (const char* id : {"q1", "q2", "q3", "q4"}) {
        Question question;
        question.id = QString::fromLatin1(id);
        question.text = {TextFormat::Plain, QStringLiteral("Вопрос %1").arg(question.id)};
        question.answers = {
            {QStringLiteral("a"),
             {TextFormat::Plain, QStringLiteral("верно")},
             {},
             0,
             0,
             kFullCredit,
             {}},
            {QStringLiteral("b"), {TextFormat::Plain, QStringLiteral("неверно")}, {}, 0, 0, 0, {}},
        };
        test.questions.push_back(question);
    }
    return test;
}

// The same test changed after it was given out: its pupils' copy differs.
inline Test ChangedFractionsTest()
{
    Test test = FractionsTest();
    test.questions[3].text.text += QStringLiteral("?");
    return test;
}

// The run record of a pupil who ticked `ticked` ("a" or "b", one per
// question) in `test` (with its key, or as its pupils' copy), delivered as
// `deliveryName`; the test file's hash as the quiz takes it from the file.
inline QByteArray FractionsRecord(const Test& keyed, bool pupilsCopy,
                                  const std::vector<const char*>& ticked,
                                  const QString& deliveryName)
{
    const Test test = pupilsCopy ? PupilsCopy(keyed) : keyed;
    TestRunRecord run;
    run.testId = test.id;
    run.testTitle = test.title;
    run.testFileSha256 = Sha256Hex(WriteTestContainer(test, QStringLiteral("t.ztest")));
    run.withoutKey = pupilsCopy;
    run.seed = 7;
    run.items = DrawRun(test, run.seed);
    for (const char* answer : ticked)
        run.responses.push_back({{QString::fromLatin1(answer)}, {}, {}});
    run.seconds = 120;
    run.version = QStringLiteral("1.0");
    run.deliveryName = deliveryName;
    return QByteArray::fromStdString(ComposeTestRunRecord(test, run));
}
