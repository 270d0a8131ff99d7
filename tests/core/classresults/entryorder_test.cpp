// Rows compare by value (numbers and dates as such), and the filter by name
// and date range.
#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

#include "core/classresults/columns.h"
#include "core/convert/conversions.h"
#include "resultsfixture.h"

namespace {

// Sorts a copy of the fixture with CompareEntries and returns the names in that order. The test
// has to be < 0: with <= equal rows would each come before the other, which std::stable_sort does
// not allow.
std::vector<std::string> NamesSortedBy(Column column)
{
    std::vector<ResultRow> entries = SmallFixture();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    std::stable_sort(entries.begin(), entries.end(), [&](const ResultRow& a, const ResultRow& b) {
        return CompareEntries(a, b, column, collator) < 0;
    });
    std::vector<std::string> names;
    for (const ResultRow& entry : entries)
        names.push_back(entry.name.toStdString());
    return names;
}

TEST(CompareEntries, SortsEachColumnByValue)
{
    using Names = std::vector<std::string>;
    // The fixture's values tell order by value from order by text. Times of 59, 95 and 600 seconds
    // would sort as 59, 600, 95 if compared as text, and 10.01.2007 would come before 15.01.2006.
    EXPECT_EQ(NamesSortedBy(Column::Age), (Names{"Иван", "Алексей", "Мария Ивановна", "мария"}));
    EXPECT_EQ(NamesSortedBy(Column::Time), (Names{"Алексей", "Иван", "мария", "Мария Ивановна"}));
    EXPECT_EQ(NamesSortedBy(Column::Score), (Names{"Алексей", "Мария Ивановна", "Иван", "мария"}));
    // Real dates by day, the unreadable one after them.
    EXPECT_EQ(NamesSortedBy(Column::Date), (Names{"Алексей", "мария", "Иван", "Мария Ивановна"}));
    // Alphabetical, case aside.
    EXPECT_EQ(NamesSortedBy(Column::Name), (Names{"Алексей", "Иван", "мария", "Мария Ивановна"}));
}

// The entries in the order of their ranks.
std::vector<std::string> NamesRankedBy(const std::vector<ResultRow>& entries, Column column)
{
    // Each rank is the place its row takes after sorting, not the index of the row that belongs at
    // that place.
    const std::vector<int> ranks =
        SortRanks(entries, column, QLocale(QLocale::Russian, QLocale::Russia));
    std::vector<std::string> names(entries.size());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        // The name is therefore written to the place ranks[row]. A rank out of range throws from
        // at(), and one given twice leaves some name empty, so either fails the test.
        names.at(std::size_t(ranks.at(row))) = entries[row].name.toStdString();
    }
    return names;
}

// Ranks order the rows as the comparison does, for every kind of column:
// numbers and dates by value, texts by the collator (any case, numbers in
// them by value), a computed text (the marks), and the owner in place of
// the user.
TEST(SortRanks, OrderAsTheComparisonDoesInEveryColumn)
{
    std::vector<ResultRow> entries = SmallFixture();
    // Mixed case and one- and two-digit numbers set the collator apart from a plain byte
    // comparison: the order must be Pc-1, pc-2, PC-9, pc-10, which is the rows from last to first.
    const char* computers[] = {"pc-10", "PC-9", "pc-2", "Pc-1"};
    const int tests[] = {33, 13, 21, 12};
    const char* users[] = {"vova", "Anna", "boris", "anna"};
    const int attempts[][2] = {{0, 0}, {2, 2}, {1, 2}, {0, 0}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].computer = QString::fromUtf8(computers[i]);
        entries[i].testCode = tests[i];
        entries[i].user = QString::fromUtf8(users[i]);
        entries[i].attempt = attempts[i][0];
        entries[i].attempts = attempts[i][1];
    }
    entries[0].owner = QStringLiteral("zoe");
    entries[3].marks = kChangedAfterDelivery;
    // Made for the same locale that NamesRankedBy hands to SortRanks; with another one the text
    // columns could differ for no fault of the ranks.
    const QCollator collator = EntryCollator(QLocale(QLocale::Russian, QLocale::Russia));
    // The class folder's columns are used because they include the computer, test, user and marks
    // filled in above. Both orders start from the same rows and must keep ties alike, so whole
    // lists can be compared. The four names differ, so a name is enough to identify a row.
    for (Column column : ColumnsFor(true)) {
        std::vector<ResultRow> sorted = entries;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const ResultRow& a, const ResultRow& b) {
            return CompareEntries(a, b, column, collator) < 0;
        });
        std::vector<std::string> expected;
        for (const ResultRow& entry : sorted)
            expected.push_back(entry.name.toStdString());
        EXPECT_EQ(NamesRankedBy(entries, column), expected) << ColumnTitle(column).toStdString();
    }
    using Names = std::vector<std::string>;
    // These orders are written out so that a mistake shared by CompareEntries and SortRanks would
    // still show.
    EXPECT_EQ(NamesRankedBy(entries, Column::Computer),
              (Names{"Мария Ивановна", "Алексей", "мария", "Иван"}));
    EXPECT_EQ(NamesRankedBy(entries, Column::Date),
              (Names{"Алексей", "мария", "Иван", "Мария Ивановна"}));
}

// Equal values keep the entries' own order; unreadable dates sort by text
// after every real date.
TEST(SortRanks, EqualValuesKeepTheirOrder)
{
    std::vector<ResultRow> entries = {
        MakeEntry("позавчера", "a", 10, 1, 50, std::nullopt),
        MakeEntry("01.01.2006", "b", 10, 1, 50, EncodeDate(2006, 1, 1)),
        MakeEntry("вчера", "c", 10, 1, 50, std::nullopt),
        MakeEntry("01.01.2006", "d", 10, 1, 50, EncodeDate(2006, 1, 1)),
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(NamesRankedBy(entries, Column::Score), (Names{"a", "b", "c", "d"}));
    // b and d share a real date and stay in that order. c and a have none and follow by text,
    // "вчера" before "позавчера", although a came first in the list.
    EXPECT_EQ(NamesRankedBy(entries, Column::Date), (Names{"b", "d", "c", "a"}));
    EXPECT_TRUE(SortRanks({}, Column::Name, QLocale()).empty());
}

// Returns the names of the accepted rows in the fixture's own order: Иван, мария, Алексей, Мария
// Ивановна. The expected lists below follow that order, not an alphabetical one.
std::vector<std::string> Accepted(const EntryFilter& filter)
{
    std::vector<std::string> names;
    for (const ResultRow& entry : SmallFixture()) {
        if (filter.Accepts(entry))
            names.push_back(entry.name.toStdString());
    }
    return names;
}

TEST(EntryFilter, NameMatchesAnyPartInAnyCase)
{
    using Names = std::vector<std::string>;
    // The braces fill the name, first day, last day and test, in that order. An empty field sets
    // no limit, which is why the empty filter below accepts all four rows.
    EXPECT_EQ(Accepted({QStringLiteral("МАРИЯ"), {}, {}, {}}), (Names{"мария", "Мария Ивановна"}));
    // Мария Ивановна is found through her patronymic, which contains "иван".
    EXPECT_EQ(Accepted({QStringLiteral("иван"), {}, {}, {}}), (Names{"Иван", "Мария Ивановна"}));
    EXPECT_EQ(Accepted({}).size(), 4u);
    EXPECT_FALSE(EntryFilter{}.IsActive());
}

TEST(EntryFilter, DateRangeIsInclusiveAndLeavesOutUnreadDates)
{
    using Names = std::vector<std::string>;
    // The two ends are exactly the dates of Алексей and мария, so both rows drop out if either end
    // stops being inclusive.
    EXPECT_EQ(Accepted({{}, QDate(2006, 1, 15), QDate(2006, 3, 2), {}}),
              (Names{"мария", "Алексей"}));
    EXPECT_EQ(Accepted({{}, QDate(2006, 3, 3), std::nullopt, {}}), (Names{"Иван"}));
    // This is the day before the earliest date. The open start does not let in the row whose date
    // could not be read.
    EXPECT_EQ(Accepted({{}, std::nullopt, QDate(2006, 1, 14), {}}), Names{});
    // Name and range must both hold: Мария Ивановна fits the name but has no date to place in the
    // range.
    EXPECT_EQ(Accepted({QStringLiteral("мария"), QDate(2006, 1, 1), std::nullopt, {}}),
              (Names{"мария"}));
}

// The range can be of the day of handing in instead: an entry whose time
// of handing in is unknown (a log's) cannot be placed in it.
TEST(EntryFilter, DateRangeCanBeOfTheDayOfHandingIn)
{
    std::vector<ResultRow> entries = SmallFixture();
    const auto at = [](int day, int hour) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 30)).toMSecsSinceEpoch();
    };
    // Half an hour either side of midnight: 23:30 on the 18th is out, while 00:30 and 23:30 on the
    // 19th are both in. The last day of a range thus counts up to its end, not just its first
    // moment.
    entries[0].handedInMs = at(18, 23);
    entries[1].handedInMs = at(19, 0);
    entries[2].handedInMs = at(19, 23);
    EntryFilter filter;
    filter.dateOf = FilterDate::HandedIn;
    filter.from = QDate(2026, 12, 19);
    filter.to = QDate(2026, 12, 19);
    std::vector<std::string> names;
    for (const ResultRow& entry : entries) {
        if (filter.Accepts(entry))
            names.push_back(entry.name.toStdString());
    }
    // Typed in 2006 and 2007, handed in today; the fourth has no time.
    EXPECT_EQ(names, (std::vector<std::string>{"мария", "Алексей"}));
    // The same limits now apply to the typed date, which for мария is 02.03.2006.
    filter.dateOf = FilterDate::Typed;
    EXPECT_FALSE(filter.Accepts(entries[1]));
}

// A typed date more than a day from the save time, either way, is marked;
// a day off is not (midnight, time zones), nor a late delivery, whose name
// keeps its save time.
TEST(TypedDateFarFromSave, MoreThanADayEitherWay)
{
    // The save is at noon, so the distance has to be counted in calendar days, not hours. Midnight
    // of the 18th and midnight of the 21st are both 36 hours away, yet the 18th is one day off and
    // passes, while the 21st is two days off and is marked.
    const qint64 saved = QDateTime(QDate(2026, 12, 19), QTime(12, 0)).toSecsSinceEpoch();
    const struct {
        QDate typed;
        bool far;
    } cases[] = {
        {QDate(2026, 12, 19), false}, {QDate(2026, 12, 18), false}, {QDate(2026, 12, 20), false},
        {QDate(2026, 12, 17), true},  {QDate(2026, 12, 21), true},  {QDate(2006, 1, 15), true},
        {QDate(2027, 12, 19), true},
    };
    for (const auto& c : cases) {
        const TDateTime typed = EncodeDate(c.typed.year(), c.typed.month(), c.typed.day());
        EXPECT_EQ(TypedDateFarFromSave(typed, saved), c.far) << c.typed.toString().toStdString();
    }
    ResultRow entry;
    entry.marks = kDateUnlikeSaveTime;
    EXPECT_EQ(MarksText(entry).toStdString(), "дата в записи не совпадает с датой сохранения");
}

TEST(EntryFilter, NameAlsoMatchesTheLoginAndTestKeepsOneTest)
{
    std::vector<ResultRow> entries = SmallFixture();
    entries[0].testCode = 13;
    entries[0].user = QStringLiteral("pupil-07"); // claimed by the name, owner unknown
    entries[1].testCode = 23;
    entries[1].user = QStringLiteral("pupil-07");
    entries[1].owner = QStringLiteral("teacher"); // saved on another's account
    entries[2].testCode = 13;
    entries[2].owner = QStringLiteral("pupil-12");
    const auto accepted = [&entries](const EntryFilter& filter) {
        std::vector<std::string> names;
        for (const ResultRow& entry : entries) {
            if (filter.Accepts(entry))
                names.push_back(entry.name.toStdString());
        }
        return names;
    };
    using Names = std::vector<std::string>;
    // Both logins are searched. Иван matches by the claimed user, having no owner, and мария
    // matches by it too although her owner is another; the next check finds her by that owner.
    EXPECT_EQ(accepted({QStringLiteral("PUPIL-07"), {}, {}, {}}), (Names{"Иван", "мария"}));
    EXPECT_EQ(accepted({QStringLiteral("teach"), {}, {}, {}}), (Names{"мария"}));
    // The test is chosen by its shown name, and it must hold together with the login: мария also
    // has "pupil" in her user but took test 23.
    EXPECT_EQ(accepted({QStringLiteral("pupil"), {}, {}, ShownTestName(13)}),
              (Names{"Иван", "Алексей"}));
    // The name shown for code 0 selects the rows that tell no test, here the only one whose code
    // was not set above.
    EXPECT_EQ(accepted({{}, {}, {}, ShownTestName(0)}), (Names{"Мария Ивановна"}));
    EXPECT_EQ(accepted({{}, {}, {}, ShownTestName(33)}), Names{});
    EXPECT_TRUE((EntryFilter{{}, {}, {}, ShownTestName(13)}).IsActive());
}

TEST(IsCounted, RepeatsNeverEarlierAttemptsAndMarkedEntriesOnlyAsAsked)
{
    const auto row = [](int attempt, int attempts, bool repeat, unsigned marks) {
        ResultRow entry;
        entry.attempt = attempt;
        entry.attempts = attempts;
        entry.repeat = repeat;
        entry.marks = marks;
        return entry;
    };
    // It is repeat, not the kSavedAgain mark, that rules an entry out under every setting tried
    // here. The same mark without repeat still counts until marked entries are switched out. With
    // lastOnly, attempt 1 of 2 drops out as an earlier one, while 0 of 0 stays.
    const struct {
        ResultRow entry;
        bool plain, lastOnly, markedOut; // counted with no switch, each switch
    } cases[] = {
        {row(1, 1, false, 0), true, true, true},
        {row(1, 2, false, 0), true, false, true},
        {row(2, 2, false, 0), true, true, true},
        {row(2, 2, true, kSavedAgain), false, false, false},
        {row(1, 1, false, kSavedAgain), true, true, false}, // its first save never arrived
        {row(1, 1, false, kSavedForAnotherUser), true, true, false},
        {row(0, 0, false, 0), true, true, true}, // a log's entry
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(IsCounted(cases[k].entry, false, false), cases[k].plain) << k;
        EXPECT_EQ(IsCounted(cases[k].entry, true, false), cases[k].lastOnly) << k;
        EXPECT_EQ(IsCounted(cases[k].entry, false, true), cases[k].markedOut) << k;
    }
}

TEST(CellText, TimeInSecondsAndMinutesAndTestByName)
{
    // 95 seconds are one minute and 35 seconds. Minutes are not carried into hours, so 3600 gives
    // 60:00.
    EXPECT_EQ(TimeText(95), QStringLiteral("95 (1:35)"));
    EXPECT_EQ(TimeText(3600), QStringLiteral("3600 (60:00)"));
    // The tens digit gives the subject and the last digit the level. A code that lacks either,
    // such as 40 or 10, is shown as the bare number.
    EXPECT_EQ(TestTitle(13), QStringLiteral("excel, итоговый тест (13)"));
    EXPECT_EQ(TestTitle(32), QStringLiteral("word, промежуточный тест (32)"));
    EXPECT_EQ(TestTitle(40), QStringLiteral("40"));
    EXPECT_EQ(TestTitle(10), QStringLiteral("10"));
    // Unlike TestTitle, this form leaves out the code in brackets, and 0 gets words of its own.
    EXPECT_EQ(ShownTestName(13), QStringLiteral("excel, итоговый тест"));
    EXPECT_EQ(ShownTestName(0), QStringLiteral("тест не указан"));
    EXPECT_EQ(ShownTestName(40), QStringLiteral("40"));
}

} // namespace
