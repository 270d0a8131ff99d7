// Rows compare by value (numbers and dates as such), and the filter by name
// and date range.
#include <gtest/gtest.h>

#include <algorithm>

#include "results/columns.h"
#include "resultsfixture.h"

namespace {

// Sorts and filters the small fixture of four entries and compares the resulting names with lists
// written by hand. NamesSortedBy orders a copy through CompareEntries, while Accepted keeps the
// fixture's order and drops what the filter refuses, so a change to SmallFixture can alter the
// expected lists of both. The last test checks cell texts on their own, without the fixture.
std::vector<std::string> NamesSortedBy(Column column)
{
    std::vector<ResultEntry> entries = SmallFixture();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // CompareEntries gives a three-way result, and below zero means a goes first. Equal rows keep
    // their fixture order, so ties come out the same on each run.
    std::stable_sort(entries.begin(), entries.end(), [&](const ResultEntry& a, const ResultEntry& b) {
        return CompareEntries(a, b, column, collator) < 0;
    });
    std::vector<std::string> names;
    for (const ResultEntry& entry : entries) names.push_back(entry.name.toStdString());
    return names;
}

TEST(CompareEntries, SortsEachColumnByValue) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(NamesSortedBy(Column::Age), (Names{"Иван", "Алексей", "Мария Ивановна", "мария"}));
    EXPECT_EQ(NamesSortedBy(Column::Time), (Names{"Алексей", "Иван", "мария", "Мария Ивановна"}));
    EXPECT_EQ(NamesSortedBy(Column::Score), (Names{"Алексей", "Мария Ивановна", "Иван", "мария"}));
    // Real dates by day, the unreadable one after them.
    EXPECT_EQ(NamesSortedBy(Column::Date), (Names{"Алексей", "мария", "Иван", "Мария Ивановна"}));
    // Alphabetical, case aside.
    EXPECT_EQ(NamesSortedBy(Column::Name), (Names{"Алексей", "Иван", "мария", "Мария Ивановна"}));
}

std::vector<std::string> Accepted(const EntryFilter& filter)
{
    std::vector<std::string> names;
    for (const ResultEntry& entry : SmallFixture()) {
        if (filter.Accepts(entry)) names.push_back(entry.name.toStdString());
    }
    return names;
}

TEST(EntryFilter, NameMatchesAnyPartInAnyCase) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Accepted({QStringLiteral("МАРИЯ"), {}, {}}), (Names{"мария", "Мария Ивановна"}));
    // Мария Ивановна matches through her patronymic: the text may stand inside a word.
    EXPECT_EQ(Accepted({QStringLiteral("иван"), {}, {}}), (Names{"Иван", "Мария Ивановна"}));
    EXPECT_EQ(Accepted({}).size(), 4u);
    EXPECT_FALSE(EntryFilter{}.IsActive());
}

TEST(EntryFilter, DateRangeIsInclusiveAndLeavesOutUnreadDates) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Accepted({{}, QDate(2006, 1, 15), QDate(2006, 3, 2)}), (Names{"мария", "Алексей"}));
    EXPECT_EQ(Accepted({{}, QDate(2006, 3, 3), std::nullopt}), (Names{"Иван"}));
    // With no lower bound the entry with the unreadable date is still left out, as any date limit
    // excludes it.
    EXPECT_EQ(Accepted({{}, std::nullopt, QDate(2006, 1, 14)}), Names{});
    // Both conditions must hold: Мария Ивановна fits the name but has no readable date.
    EXPECT_EQ(Accepted({QStringLiteral("мария"), QDate(2006, 1, 1), std::nullopt}), (Names{"мария"}));
}

TEST(CellText, TimeInSecondsAndMinutesAndTestByName) {
    EXPECT_EQ(TimeText(95), QStringLiteral("95 (1:35)"));
    // Minutes do not roll over into hours: 3600 / 60 gives 60:00.
    EXPECT_EQ(TimeText(3600), QStringLiteral("3600 (60:00)"));
    EXPECT_EQ(TestTitle(13), QStringLiteral("excel, итоговый тест (13)"));
    EXPECT_EQ(TestTitle(32), QStringLiteral("word, промежуточный тест (32)"));
    EXPECT_EQ(TestTitle(40), QStringLiteral("40"));
    // The tens digit 1 alone is not enough: 10 has no matching kind of test, so the bare number is
    // shown.
    EXPECT_EQ(TestTitle(10), QStringLiteral("10"));
}

}  // namespace
