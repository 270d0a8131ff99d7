// The quiz's memory of the questions shown to its account: written and read
// back, merged with another program's, bounded, and forgiving of whatever a
// pupil puts in its file.
#include <gtest/gtest.h>

#include "core/runrecord/questionsseen.h"

namespace {

QString Hash(int k) { return QStringLiteral("%1").arg(k, 8, 16, QLatin1Char('0')); }

std::vector<SeenQuestion> Seen(std::initializer_list<SeenQuestion> list) { return list; }

} // namespace

TEST(QuestionsSeenTest, KeepsTheLatestShowingOfEachQuestionPerTest)
{
    QuestionsSeen seen;
    seen.Shown(13, 2, Hash(2), 200);
    seen.Shown(13, 1, Hash(1), 100);
    seen.Shown(13, 1, Hash(1), 300);
    seen.Shown(13, 1, Hash(1), 250); // an earlier clock does not take it back
    seen.Shown(23, 1, Hash(1), 400);
    EXPECT_EQ(seen.Of(13), Seen({{1, Hash(1), 300}, {2, Hash(2), 200}}));
    EXPECT_EQ(seen.Of(23), Seen({{1, Hash(1), 400}}));
    EXPECT_TRUE(seen.Of(33).empty());

    const QuestionsSeen back = QuestionsSeen::Parse(seen.Compose());
    EXPECT_EQ(back.Of(13), seen.Of(13));
    EXPECT_EQ(back.Of(23), seen.Of(23));
}

// Two programs of one account: each keeps what the other showed.
TEST(QuestionsSeenTest, AMergeTakesTheLaterShowing)
{
    QuestionsSeen here;
    here.Shown(13, 1, Hash(1), 100);
    here.Shown(13, 2, Hash(2), 500);
    QuestionsSeen there;
    there.Shown(13, 1, Hash(1), 300);
    there.Shown(13, 2, Hash(2), 200);
    there.Shown(13, 3, Hash(3), 50);
    here.Merge(there);
    EXPECT_EQ(here.Of(13), Seen({{1, Hash(1), 300}, {2, Hash(2), 500}, {3, Hash(3), 50}}));
}

TEST(QuestionsSeenTest, KeepsOnlyTheLatestWhenFull)
{
    QuestionsSeen seen;
    for (int k = 0; k < int(kMaxQuestionsSeen) + 10; ++k)
        seen.Shown(13, 1, Hash(k), 1000 + k);
    EXPECT_EQ(seen.size(), kMaxQuestionsSeen);
    const std::vector<SeenQuestion> kept = seen.Of(13);
    const auto oldest =
        std::min_element(kept.begin(), kept.end(),
                         [](const SeenQuestion& a, const SeenQuestion& b) { return a.at < b.at; });
    EXPECT_EQ(oldest->at, 1010);
}

// What cannot be read is forgotten, never an error; a question edited into
// nonsense is dropped and the others stay.
TEST(QuestionsSeenTest, WhatIsNotAMemoryIsForgotten)
{
    const char* nothing[] = {
        "",
        "\x01\x02 junk",
        "[1,2,3]",
        R"({"format":"zachet-seen/2","questions":[{"at":1,"n":1,"question":"00000001","test":13}]})",
        R"({"format":"zachet-seen/1","questions":"none"})",
    };
    for (const char* bytes : nothing)
        EXPECT_EQ(QuestionsSeen::Parse(QByteArray(bytes)).size(), 0u) << bytes;

    const QByteArray edited = R"({"format":"zachet-seen/1","questions":[
        {"at":100,"n":1,"question":"00000001","test":13},
        {"at":100,"n":9,"question":"00000002","test":13},
        {"at":100,"n":1,"question":"XYZ","test":13},
        {"at":100,"n":1,"question":"00000003","test":14},
        {"at":-5,"n":1,"question":"00000004","test":13},
        {"at":1.5,"n":1,"question":"00000005","test":13},
        "text"]})";
    EXPECT_EQ(QuestionsSeen::Parse(edited).Of(13), Seen({{1, Hash(1), 100}}));
}
