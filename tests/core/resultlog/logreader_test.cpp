// Reading the result log back: a table of whole files with the entries and
// the damaged line ranges each must give.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/convert/conversions.h"
#include "core/resultlog/cp1251.h"
#include "core/resultlog/logentry.h"
#include "core/resultlog/logreader.h"

namespace {

// Day, month, year with dots, the form of the 15.01.2006 that Entry writes by default.
const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

// An entry as the quiz writes it (Windows-1251, CR LF, five lines).
std::string Entry(const std::string& name, int age = 12, int seconds = 95, int percent = 80,
                  const std::string& date = "15.01.2006")
{
    return ComposeLogEntry(date, name, age, seconds, percent);
}

// For the rows whose entries are torn or altered, which Entry cannot make.
std::string Cp1251(const std::string& utf8) { return Utf8ToCp1251(utf8); }

// Drops every CR, so the lines end in LF alone and their numbers stay the same.
std::string LfOnly(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    return out;
}

struct Expected {
    // The line of the entry's date, counted from 1 over the whole file.
    int line;
    std::string name;
    // These defaults repeat those of Entry, so a row made with Entry("Иван") need name only its
    // line and name. Change both together.
    int age = 12;
    int seconds = 95;
    int percent = 80;
};

struct Damage {
    // Both ends belong to the range, so one bad line has first equal to last.
    int first;
    int last;
    std::string reason;
};

// The bytes are a whole file. Entries and damaged ranges are each listed in file order, and an
// empty damaged list means that nothing may be reported.
struct Case {
    const char* title;
    std::string bytes;
    std::vector<Expected> entries;
    std::vector<Damage> damaged;
};

// The first bytes of a PNG picture: its signature holds CR LF, LF and a
// control character, its header NUL bytes.
constexpr char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\x00\r\n";
// The length is given because the data holds NUL bytes; from the pointer alone the string would
// stop after the first eight. One is taken off for the literal's own terminator.
const std::string kPngStart(kPng, sizeof kPng - 1);

std::string LongName(int length = 10000)
{
    std::string name;
    // Appends whole characters, as Ж takes two bytes in UTF-8: 10000 of them make 20000 bytes.
    for (int i = 0; i < length; ++i)
        name += "Ж";
    return name;
}

// What the reader keeps of a longer name: the first characters and "…".
std::string CappedLongName() { return LongName(int(kMaxCellLength) - 1) + "…"; }

std::vector<Case> Cases()
{
    return {
        {"whole entries",
         Entry("Иван") + Entry("Мария", 13, 200, 100),
         {{1, "Иван"}, {6, "Мария", 13, 200, 100}},
         {}},
        {"torn last entry",
         Entry("Иван") + Cp1251("15.01.2006\r\nимя - Петя возраст 12\r\nвремя прох"),
         {{1, "Иван"}},
         {{6, 8, "запись оборвана в конце файла"}}},
        {"extra blank lines",
         "\r\n\r\n" + Entry("Иван") + "\r\n  \r\n\r\n" + Entry("Мария"),
         {{3, "Иван"}, {11, "Мария"}},
         {}},
        {"LF only", LfOnly(Entry("Иван") + Entry("Мария")), {{1, "Иван"}, {6, "Мария"}}, {}},
        {"a line break put into the name by hand",
         Cp1251("15.01.2006\r\nимя - Иван\r\nПетров возраст 22\r\nвремя прохождения теста 95\r\n"
                "результат 80%\r\n\r\n") +
             Entry("Мария"),
         {{1, "Иван\nПетров", 22}, {7, "Мария"}},
         {}},
        {"a 10,000-character name, kept cut",
         Entry(LongName()) + Entry("Мария"),
         {{1, CappedLongName()}, {6, "Мария"}},
         {}},
        {"a name just short enough to keep whole",
         Entry(LongName(int(kMaxCellLength))),
         {{1, LongName(int(kMaxCellLength))}},
         {}},
        {"UTF-8 text, as an editor re-saves it",
         Entry("Иван") + "15.01.2006\r\nимя - Ёлка Ъ возраст 9\r\nвремя прохождения теста "
                         "61\r\nрезультат 40%\r\n\r\n",
         {{1, "Иван"}, {6, "Ёлка Ъ", 9, 61, 40}},
         {}},
        {"binary junk between entries",
         Entry("Иван") + kPngStart + Entry("Мария"),
         {{1, "Иван"}, {9, "Мария"}},
         {{6, 8, "не текст: двоичные данные"}}},
        {"foreign text before the first entry",
         "hello, world\r\n" + Entry("Иван"),
         {{2, "Иван"}},
         {{1, 1, "посторонний текст, не запись результата"}}},
        {"an entry without its time line, then a whole one",
         Cp1251("15.01.2006\r\nимя - Петя возраст 12\r\nрезультат 5%\r\n\r\n") + Entry("Мария"),
         {{5, "Мария"}},
         {{1, 3, "неполная или испорченная запись"}}},
        {"an entry whose closing empty line is missing",
         Entry("Иван").substr(0, Entry("Иван").size() - 2) + Entry("Мария"),
         {{1, "Иван"}, {5, "Мария"}},
         {}},
        {"the word of the age mark inside the name",
         Entry("Анна возраст 7 лет", 12),
         {{1, "Анна возраст 7 лет"}},
         {}},
        {"an empty name", Entry(""), {{1, ""}}, {}},
        {"more name lines than a hand could have added",
         Cp1251(
             "15.01.2006\r\nимя - а\r\nб\r\nв\r\nг\r\nд возраст 1\r\nвремя прохождения теста 1\r\n"
             "результат 1%\r\n\r\n"),
         {},
         {{1, 8, "неполная или испорченная запись"}}},
        {"a score without its per cent sign",
         Cp1251("15.01.2006\r\nимя - Петя возраст 12\r\n"
                "время прохождения теста 5\r\nрезультат 80\r\n\r\n") +
             Entry("Мария"),
         {{6, "Мария"}},
         {{1, 4, "неполная или испорченная запись"}}},
        {"nothing at all", "", {}, {}},
    };
}

TEST(ReadLog, FixtureTable)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.title);
        const LogReading reading = ReadLog(c.bytes, kRussianDates);
        // The sizes are asserted before the loops so that neither list is indexed past its end. A
        // failed assertion leaves the whole test, so the later rows are not run.
        ASSERT_EQ(reading.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const ResultEntry& got = reading.entries[i];
            const Expected& want = c.entries[i];
            EXPECT_EQ(got.line, want.line) << "entry " << i;
            EXPECT_EQ(got.name.toStdString(), want.name) << "entry " << i;
            EXPECT_EQ(got.age, want.age) << "entry " << i;
            EXPECT_EQ(got.seconds, want.seconds) << "entry " << i;
            EXPECT_EQ(got.percent, want.percent) << "entry " << i;
            // The date is not part of Expected: a row whose entry has another date cannot go in
            // this table.
            EXPECT_EQ(got.dateText.toStdString(), "15.01.2006");
            // Compared as an optional, so a date that was not read fails the check and is not
            // dereferenced.
            EXPECT_EQ(got.date, std::optional<TDateTime>(EncodeDate(2006, 1, 15)));
        }
        ASSERT_EQ(reading.damaged.size(), c.damaged.size());
        for (std::size_t i = 0; i < c.damaged.size(); ++i) {
            EXPECT_EQ(reading.damaged[i].firstLine, c.damaged[i].first) << "block " << i;
            EXPECT_EQ(reading.damaged[i].lastLine, c.damaged[i].last) << "block " << i;
            EXPECT_EQ(reading.damaged[i].reason.toStdString(), c.damaged[i].reason)
                << "block " << i;
        }
    }
}

TEST(ReadLog, DateInAnotherFormatIsKeptAsText)
{
    // Dashes and the year first do not fit kRussianDates. The entry must still be accepted, with
    // its date text kept and no date value.
    const LogReading reading = ReadLog(Entry("Иван", 12, 95, 80, "2006-01-15"), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].dateText.toStdString(), "2006-01-15");
    EXPECT_FALSE(reading.entries[0].date.has_value());
}

TEST(ReadLog, DateReadInTheGivenOrderAndSeparator)
{
    // 01/15/06 has no reading with the day first, as there is no month 15. With the month first it
    // is 15 January, and the year 06 has to come out as 2006.
    const DateReading american{DateOrder::MDY, U'/', 2026};
    const LogReading reading = ReadLog(Entry("Иван", 12, 95, 80, "01/15/06"), american);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].date, std::optional<TDateTime>(EncodeDate(2006, 1, 15)));
}

TEST(ReadLog, LineNumbersStartWhereTheReadingStarts)
{
    const LogReading reading = ReadLog("junk\r\n" + Entry("Иван"), kRussianDates, 1000);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].line, 1001);
    ASSERT_EQ(reading.damaged.size(), 1u);
    EXPECT_EQ(reading.damaged[0].firstLine, 1000);
}

TEST(ReadLog, DamagedBlockShowsTheBeginningOfItsFirstLine)
{
    // The score and time lines are told by their bytes; their text is still
    // shown when they begin a damaged block.
    const struct {
        std::string line;
        // Expected in UTF-8 whichever encoding the line was in: the first two cases are
        // Windows-1251, the third is UTF-8.
        std::string excerpt;
    } cases[] = {
        {Cp1251("это не запись"), "это не запись"},
        {Cp1251("результат 80%"), "результат 80%"},
        {"время прохождения теста 95", "время прохождения теста 95"},
    };
    for (const auto& c : cases) {
        // A whole entry follows each bad line, to show that the reader finds its way back after
        // the damage.
        const LogReading reading = ReadLog(c.line + "\r\n\r\n" + Entry("Иван"), kRussianDates);
        ASSERT_EQ(reading.damaged.size(), 1u) << c.excerpt;
        EXPECT_EQ(reading.damaged[0].excerpt.toStdString(), c.excerpt);
        EXPECT_EQ(reading.entries.size(), 1u) << c.excerpt;
    }
}

// A line that begins like a marker in UTF-8 but is not UTF-8 throughout is
// read as Windows-1251, where it marks nothing.
TEST(ReadLog, MarkerInBrokenUtf8IsNoMarker)
{
    // The byte 0xFF cannot occur in UTF-8, so this one byte at the end changes how the whole line
    // is read, its beginning included.
    const std::string brokenName = std::string("имя - Иван возраст 12") + "\xFF";
    const LogReading reading =
        ReadLog(Cp1251("15.01.2006\r\n") + brokenName +
                    Cp1251("\r\nвремя прохождения теста 95\r\nрезультат 80%\r\n"),
                kRussianDates);
    // Without a recognised name line, the good date, time and score lines do not make an entry.
    // All of it is reported as one damaged block.
    EXPECT_TRUE(reading.entries.empty());
    ASSERT_EQ(reading.damaged.size(), 1u);
}

} // namespace
