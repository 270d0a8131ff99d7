// Aiken: questions in, errors with their line, and out with what it
// cannot hold said.
#include "testfile/aiken.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "testfixtures.h"

namespace {

// Five blocks go in and three are broken, each in its own way: no ANSWER line, a letter skipped,
// an answer that names no option. The good ones around them must survive, and the two option
// styles, "A." and "B)", are both read.
TEST(AikenImport, ReadsQuestionsAndSkipsBrokenOnesWithTheirLine)
{
    const Imported imported =
        ImportAiken(QByteArray("Столица России?\nA. Москва\nB) Казань\nANSWER: A\n\n"
                               "Без ответа\nA. да\nB. нет\n\n"
                               "Не по порядку\nA. да\nC. нет\nANSWER: A\n\n"
                               "Нет такого\nA. да\nB. нет\nANSWER: D\n\n"
                               "Последний\nA. x\nB. y\nANSWER: B\n"),
                    QStringLiteral("т"));
    ASSERT_EQ(imported.test.questions.size(), 2u);
    const Question& first = imported.test.questions[0];
    EXPECT_EQ(first.text.text, QStringLiteral("Столица России?"));
    EXPECT_EQ(first.answers[1].text.text, QStringLiteral("Казань"));
    EXPECT_EQ(first.answers[0].credit, kFullCredit);
    EXPECT_EQ(imported.test.questions[1].answers[1].credit, kFullCredit);
    // Pairs of question and line. Questions are numbered as they stand in the input, skipped ones
    // included. The line is where the fault shows: 6 is the start of the question without an
    // answer, 12 the option C, 18 the ANSWER line.
    const std::vector<std::pair<int, int>> places = {{2, 6}, {3, 12}, {4, 18}};
    ASSERT_EQ(imported.notes.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(imported.notes[i].question, places[i].first)
            << imported.notes[i].text.toStdString();
        EXPECT_EQ(imported.notes[i].line, places[i].second) << imported.notes[i].text.toStdString();
    }
}

TEST(AikenExport, WritesSingleChoicesAndSaysWhatItLeavesOut)
{
    const Exported exported = ExportAiken(SampleTest());
    EXPECT_EQ(exported.written, 1);
    EXPECT_EQ(exported.bytes.toStdString(), "Какая дробь больше?\nA. 1/2\nB. 1/3\nANSWER: A\n\n");
    QStringList lines;
    for (const ConversionNote& note : exported.notes)
        lines << NoteLine(note);
    // Joined into one text so that the checks depend neither on the notes' order nor on there
    // being no others.
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* expected : {"вопрос 1: отзывы", "вопрос 1: рисунки", "вопрос 1: оформление",
                                 "вопрос 2: в Aiken есть только", "вопрос 7: в Aiken есть только"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << all.toStdString();
    // What was exported must read back as the same single question with its right answer kept.
    const Imported back = ImportAiken(exported.bytes, QStringLiteral("т"));
    ASSERT_EQ(back.test.questions.size(), 1u);
    EXPECT_EQ(back.test.questions[0].answers[0].credit, kFullCredit);
}

} // namespace
