/*
 * Checks the built-in question bank against tables of expected codes, counts, texts and pictures
 * written out here. Most tests load each test afresh through one helper and walk its questions
 * with a visitor, while a few reuse one object to pin down what loading overwrites and what it
 * leaves. Loading only writes the fields a question sets, so the order of clearing and loading
 * matters and is tested from both sides. Picture names gathered from the questions are then held
 * against the bank's own list, the build's list, the shipped files and the spoken descriptions, so
 * a change to one of these needs the others to follow.
 */
#include "core/bank/picturedescriptions.h"
#include "core/bank/questionbank.h"
#include "core/picture/jpegpicture.h"
#include "reading/picturefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct CodeAndCount {
    int code;
    int count;
};

// The loops over the bank take their codes from here, so a test added to the bank is not visited
// until it has a row. The counts add up to the 39 that is checked below.
constexpr CodeAndCount kExpectedTests[] = {
    {11, 7}, {12, 4}, {13, 5}, {21, 5}, {22, 4}, {23, 4}, {31, 5}, {32, 3}, {33, 2},
};

// The defaulted comparison orders by code and then by number, which std::set needs.
struct QuestionId {
    int code;
    int number;
    friend auto operator<=>(const QuestionId&, const QuestionId&) = default;
};

auto Fields(const vopros& q)
{
    // std::tie holds references, so the question must outlive the result. A field missing from
    // this list is ignored by every comparison of questions in these tests.
    return std::tie(q.text, q.answer1, q.answer2, q.answer3, q.right, q.haspicture, q.picture,
                    q.picanswers);
}

bool SameQuestion(const vopros& a, const vopros& b) { return Fields(a) == Fields(b); }

bool SameTest(const test& a, const test& b)
{
    if (a.code != b.code || a.count != b.count)
        return false;
    // Compares all slots from 1 to the last, not only those up to the count, so leftovers behind a
    // shorter test show up as a difference.
    for (int k = 1; k <= QuestionSlots::kSlots; ++k)
        if (!SameQuestion(a.questions[k], b.questions[k]))
            return false;
    return true;
}

test Loaded(int code)
{
    // A new object for each load: loading leaves unset fields as they were, so a reused one could
    // carry over values from another test.
    test t;
    LoadTest(t, code);
    return t;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size is checked first because the subtraction is unsigned: for "x" and ".jpg", 1 - 4
    // would wrap round to a huge position and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every filled question of the bank with its test code and number.
template <typename Visit>
void ForEachQuestion(Visit visit)
{
    for (const auto& [code, count] : kExpectedTests) {
        const test t = Loaded(code);
        // Questions are numbered from 1. The visitor gets a reference into `t`, which lives for
        // one round of the outer loop, so a visitor must copy whatever it wants to keep.
        for (int k = 1; k <= t.count; ++k)
            visit(QuestionId{code, k}, t.questions[k]);
    }
}

TEST(QuestionBank, KnowsExactlyTheNineCodes)
{
    std::set<int> codes;
    for (const auto& expected : kExpectedTests)
        codes.insert(expected.code);
    // Asks about each number from -1 to 300, so codes that are wrongly accepted are found as well
    // as those wrongly turned down.
    for (int code = -1; code <= 300; ++code)
        EXPECT_EQ(IsTestCode(code), codes.contains(code)) << "code " << code;
}

TEST(QuestionBank, LoadsCodeAndCountOfEachTest)
{
    int total = 0;
    for (const auto& [code, count] : kExpectedTests) {
        const test t = Loaded(code);
        EXPECT_EQ(t.code, code);
        EXPECT_EQ(t.count, count) << "test " << code;
        total += t.count;
    }
    EXPECT_EQ(total, 39);
}

TEST(QuestionBank, EveryQuestionHasARightAnswerAndTwoAnswers)
{
    ForEachQuestion([](QuestionId id, const vopros& q) {
        SCOPED_TRACE("test " + std::to_string(id.code) + " question " + std::to_string(id.number));
        EXPECT_FALSE(q.text.empty());
        EXPECT_GE(q.right, 1);
        EXPECT_LE(q.right, 3);
        EXPECT_FALSE(q.answer1.empty());
        EXPECT_FALSE(q.answer2.empty());
        // Two answers are enough for a question, so the third may be empty unless it is the right
        // one.
        if (q.right == 3) {
            EXPECT_FALSE(q.answer3.empty()) << "the right answer does not exist";
        }
    });
}

TEST(QuestionBank, SlotsAboveTheCountAreLeftAlone)
{
    for (const auto& [code, count] : kExpectedTests) {
        const test t = Loaded(code);
        // A fresh test must still have default questions behind its count: for code 33 with 2
        // questions, that is each slot from 3 on.
        for (int k = count + 1; k <= QuestionSlots::kSlots; ++k)
            EXPECT_TRUE(SameQuestion(t.questions[k], vopros{})) << "test " << code << " slot " << k;
    }
}

TEST(QuestionBank, PictureAnswersExactlyWhereExpected)
{
    const std::set<QuestionId> expected = {
        {11, 2}, {11, 3}, {11, 4}, {11, 5}, {11, 6}, {11, 7},
        {21, 4}, {31, 1}, {31, 2}, {31, 3}, {31, 5},
    };
    std::set<QuestionId> found;
    ForEachQuestion([&](QuestionId id, const vopros& q) {
        const std::string where =
            "test " + std::to_string(id.code) + " question " + std::to_string(id.number);
        if (q.picanswers == 0) {
            // A question marked as having text answers must not name a picture, or the pupil would
            // be shown a file name.
            for (const std::string* a : {&q.answer1, &q.answer2, &q.answer3})
                EXPECT_FALSE(EndsWith(*a, ".jpg")) << where << ": " << *a;
            return;
        }
        EXPECT_EQ(q.picanswers, 1) << where;
        found.insert(id);
        for (const std::string* a : {&q.answer1, &q.answer2, &q.answer3}) {
            // Question 5 of test 31 has only two picture answers, so an empty one is allowed here.
            if (!a->empty()) {
                EXPECT_TRUE(EndsWith(*a, ".jpg")) << where << ": " << *a;
            }
        }
    });
    // Comparing the whole sets catches a question that lost its picture answers as well as one
    // that gained them.
    EXPECT_TRUE(found == expected);
}

TEST(QuestionBank, QuestionPicturesExactlyWhereExpected)
{
    struct Expected {
        QuestionId id;
        std::string picture;
    };
    const Expected expected[] = {
        {{22, 2}, "2220.jpg"}, {{32, 3}, "3230.jpg"}, {{33, 1}, "3310.jpg"}};
    int seen = 0;
    ForEachQuestion([&](QuestionId id, const vopros& q) {
        const auto match = std::ranges::find_if(expected, [&](const Expected& e) {
            return e.id.code == id.code && e.id.number == id.number;
        });
        const std::string where =
            "test " + std::to_string(id.code) + " question " + std::to_string(id.number);
        if (match == std::end(expected)) {
            EXPECT_EQ(q.haspicture, 0) << where;
            EXPECT_EQ(q.picture, "") << where;
            return;
        }
        // The visitor only checks questions it meets. The count shows that all three rows were
        // met, so a row whose question has gone from the bank does not pass unnoticed.
        ++seen;
        EXPECT_EQ(q.haspicture, 1) << where;
        EXPECT_EQ(q.picture, match->picture) << where;
        EXPECT_EQ(q.picanswers, 0) << where;
    });
    EXPECT_EQ(seen, 3);
}

// Every picture file the bank names.
std::set<std::string> PictureNames()
{
    // A set, so a picture used by several questions counts once. Names come from the question's
    // own picture and from picture answers, and empty answers are left out.
    std::set<std::string> names;
    ForEachQuestion([&](QuestionId, const vopros& q) {
        if (q.haspicture)
            names.insert(q.picture);
        if (q.picanswers)
            for (const std::string* a : {&q.answer1, &q.answer2, &q.answer3})
                if (!a->empty())
                    names.insert(*a);
    });
    return names;
}

std::set<std::string> ListedPictures()
{
    // If the list cannot be opened, the set stays empty and the comparison with the bank's names
    // fails, as those must not be empty.
    std::ifstream list(ZACHET_PICTURES_DIR "/pictures.txt");
    std::set<std::string> names;
    for (std::string name; std::getline(list, name);)
        names.insert(name);
    return names;
}

// The bank's own list, the build's list (pictures.txt) and the questions as
// loaded name the same pictures, each a four-digit name.
TEST(QuestionBank, PictureListsAgreeWithTheQuestions)
{
    const std::set<std::string> names = PictureNames();
    EXPECT_EQ(PictureFileNames(), names);
    EXPECT_EQ(ListedPictures(), names);
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        // Eight characters are four digits and ".jpg". The size is tested first, so begin() + 4 is
        // within the string.
        const bool fourDigits = name.size() == 8 && EndsWith(name, ".jpg") &&
                                std::all_of(name.begin(), name.begin() + 4, ::isdigit);
        EXPECT_TRUE(fourDigits) << name;
    }
}

// Texts where a slip in copying is easy: trailing spaces, inner quotes, the
// ellipsis, "ё", odd leading characters.
TEST(QuestionBank, TextsThatAreEasyToMistype)
{
    // The order must match the array of field pointers in the loop below, which is indexed by
    // these values.
    enum Field { Text, Answer1, Answer2, Answer3 };
    struct Case {
        int code;
        int number;
        Field field;
        std::string expected;
    };
    // Spaces at the end are part of the expected text: the first case ends in two, the third in
    // one. Question 4 of test 11 and question 2 of test 31 differ only by such a space, so neither
    // may be copied from the other.
    const Case cases[] = {
        {22, 2, Text, "Как называется эта кнопка  "},
        {33, 1, Text, "Что мы можем сделать с помощью этой кнопки  "},
        {32, 3, Text, "Что мы можем сделать с помощью этой кнопки "},
        {11, 4, Text, "Какая кнопка предназначена для \"отмены действия\": "},
        {31, 2, Text, "Какая кнопка предназначена для \"отмены действия\":"},
        {13, 1, Text, "Что можно ввести в \"строку формул\":"},
        {13, 1, Answer3, "3. Всё"},
        {21, 3, Answer1, "1. Найти в горизонтальном меню \"Рисунок\""},
        {21, 3, Answer2, "2. Щёлчком мыши"},
        {12, 4, Answer2, "2. Щёлкнуть на верхний угол формы"},
        {21, 1, Text, "Paint- это\xE2\x80\xA6"}, // the ellipsis is one character, not "..."
        {21, 1, Answer1,
         "1. Программа, предназначенная для создания и редактирования на экране изображений"},
        {13, 5, Text, ". Можно ли добавить рисунок в таблицу:"},
        {32, 1, Text, ". Что в себя НЕ включает процедура редактирования:"},
        {32, 1, Answer3, "3. Сохранение документа "},
        {23, 1, Text,
         "ЧС помощью какого набора клавиш можно поместить палитру цветов на рабочее поле:"},
        {12, 2, Text,
         "С помощью какой вкладки на горизонтальном меню можно отформатировать ячейки: "},
        {31, 1, Answer1, "3111.jpg"},
        {31, 1, Answer2, "1112.jpg"},
        {31, 1, Answer3, "1113.jpg"},
    };
    for (const Case& c : cases) {
        // A copy, not a reference, since the loaded test is a temporary that is gone after this
        // statement while the pointers below still need the question.
        const vopros q = Loaded(c.code).questions[c.number];
        const std::string* fields[] = {&q.text, &q.answer1, &q.answer2, &q.answer3};
        EXPECT_EQ(*fields[c.field], c.expected) << "test " << c.code << " question " << c.number;
    }
}

TEST(QuestionBank, LongestAnswerIsTheFirstOfPaintPreTest)
{
    std::string longest;
    ForEachQuestion([&](QuestionId, const vopros& q) {
        // Sizes are in bytes, where a Cyrillic letter takes two in UTF-8. The strict comparison
        // keeps the first of equally long answers.
        for (const std::string* a : {&q.answer1, &q.answer2, &q.answer3})
            if (a->size() > longest.size())
                longest = *a;
    });
    EXPECT_EQ(longest, Loaded(21).questions[1].answer1);
}

TEST(QuestionBank, ShorterTestAfterClearingLeavesNoTraceOfLongerOne)
{
    test t;
    LoadTest(t, 11);
    // Test 11 fills seven slots and test 33 only two, so without clearing in between, slots 3 to 7
    // would keep questions of the longer test.
    ClearQuestions(t);
    LoadTest(t, 33);
    EXPECT_EQ(t.code, 33);
    EXPECT_EQ(t.count, 2);
    for (int k = 3; k <= QuestionSlots::kSlots; ++k)
        EXPECT_TRUE(SameQuestion(t.questions[k], vopros{})) << "slot " << k;
    EXPECT_TRUE(SameTest(t, Loaded(33)));
}

// Loading writes only what a question sets; clearing is the caller's job.
TEST(QuestionBank, LoadingKeepsFieldsTheQuestionDoesNotSet)
{
    // Every field has a value of its own, so whatever loading leaves untouched can be recognised
    // afterwards.
    const vopros stale{"старый", "a.jpg", "b.jpg", "c.jpg", 2, 1, "old.jpg", 1};
    test t;
    for (int k = 1; k <= QuestionSlots::kSlots; ++k)
        t.questions[k] = stale;
    LoadTest(t, 31);

    const vopros& fifth = t.questions[5]; // picture answers, only two of them
    EXPECT_EQ(fifth.answer1, "3151.jpg");
    EXPECT_EQ(fifth.answer3, stale.answer3);
    EXPECT_EQ(fifth.right, 1);
    EXPECT_EQ(fifth.haspicture, stale.haspicture);
    EXPECT_EQ(fifth.picture, stale.picture);

    const vopros& fourth = t.questions[4]; // text answers
    EXPECT_EQ(fourth.answer3, "3. Enter");
    // The flag still says picture answers although the answers are now text. This is why a caller
    // has to clear the questions before loading into a used object.
    EXPECT_EQ(fourth.picanswers, stale.picanswers);

    // Test 31 has five questions, so the slots from 6 on keep the stale question whole.
    for (int k = 6; k <= QuestionSlots::kSlots; ++k)
        EXPECT_TRUE(SameQuestion(t.questions[k], stale)) << "slot " << k;
}

TEST(QuestionBank, UnknownCodeThrowsAndChangesNothing)
{
    // A filled test, so a load that clears or writes something before it throws is seen in the
    // comparison at the end.
    const test before = Loaded(22);
    // Mostly neighbours of valid codes, such as 10 and 14 around 11 to 13, along with zero, a
    // negative number and larger values.
    for (int code : {0, 10, 14, 20, 30, 34, 255, -1, 1100}) {
        test t = before;
        try {
            LoadTest(t, code);
            ADD_FAILURE() << "no exception for code " << code;
        } catch (const std::invalid_argument& e) {
            // The message has to contain the code that was asked for.
            EXPECT_NE(std::string(e.what()).find(std::to_string(code)), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(SameTest(t, before)) << "code " << code;
    }
}

} // namespace

// The program ships exactly the pictures the bank names, and each is a JPEG
// that decodes whole.
TEST(QuestionBank, ShippedPicturesAreTheNamedOnesAndDecode)
{
    const std::filesystem::path folder = ZACHET_PICTURES_DIR;
    std::set<std::string> shipped;
    // Only names ending in exactly ".jpg" count, so the list pictures.txt in the same folder is
    // passed over.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg")
            shipped.insert(entry.path().filename().string());
    EXPECT_EQ(shipped, PictureNames());
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        const JpegPicture picture = LoadPictureFile((folder / name).string());
        EXPECT_GT(picture.width(), 0);
        EXPECT_GT(picture.height(), 0);
        const JpegPicture::Decoded decoded = picture.decode();
        // The width and height stand in the JPEG header, so a file cut short can still report
        // them. The empty error and the full number of rows show that the image data is complete
        // too.
        EXPECT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.rowsDecoded, picture.height());
    }
}

// A screen reader tells every picture in words, and the words say what the
// picture shows, not what the button is for: that is what the question asks.
TEST(QuestionBank, EveryPictureIsDescribedWithoutGivingTheAnswer)
{
    std::set<std::string> described;
    for (const PictureText& picture : PictureTexts()) {
        SCOPED_TRACE(std::string(picture.fileName));
        // insert() reports false in `second` when the name was already there, which exposes a
        // picture with two descriptions.
        EXPECT_TRUE(described.insert(std::string(picture.fileName)).second) << "described twice";
        EXPECT_EQ(PictureDescription(picture.fileName), picture.description);
        EXPECT_GT(picture.description.size(), 10u);
        // These are word stems, so one entry covers many endings: "сортир" also finds
        // "сортировка". A description containing one of them would name the button's function and
        // so give away the answer.
        for (const char* function :
             {"сортир", "возраст", "убыв",   "печат",  "просмотр", "отмен", "повтор", "процент",
              "денежн", "распыл",  "заливк", "шрифт",  "выравн",   "центр", "панель", "палитр",
              "абзац",  "толщин",  "сумм",   "формул", "состояни", "вырез"}) {
            EXPECT_EQ(picture.description.find(function), std::string_view::npos) << function;
        }
    }
    // Equal in both directions: each picture the bank names has a description, and no description
    // belongs to a picture it does not name.
    EXPECT_EQ(described, PictureNames());
    // A name without a description gives an empty text instead of an error, even when it looks
    // like a valid picture name.
    EXPECT_EQ(PictureDescription("1111.jpg"), "");
    EXPECT_EQ(PictureDescription(""), "");
}
