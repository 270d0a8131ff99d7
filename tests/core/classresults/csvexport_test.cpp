// The CSV bytes against files written out by hand.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/classresults/csvexport.h"
#include "resultsfixture.h"

namespace {

// The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding. It is expected
// once, ahead of the header row.
const std::string kBom = "\xEF\xBB\xBF";

std::string Csv(const std::vector<ResultRow>& entries, bool classFolder, const QLocale& locale)
{
    // classFolder picks the set of columns and the locale picks the separators. The result is
    // compared as raw bytes, so the \r\n line ends count too.
    const QByteArray bytes =
        ResultsCsv(Pointers(entries), ColumnsFor(classFolder), CsvStyleFor(locale));
    return bytes.toStdString();
}

TEST(ResultsCsv, RussianSpreadsheet)
{
    // 95 seconds are 1.583 minutes, shown as 1,58. The decimal comma goes with ; as separator, so
    // "Время, с" needs no quotes.
    const std::vector<ResultRow> entries = SmallFixture();
    EXPECT_EQ(Csv({entries[0], entries[2]}, false, QLocale(QLocale::Russian, QLocale::Russia)),
              kBom + "Дата;Имя;Возраст;Время, с;Время, мин;Результат, %\r\n"
                     "10.01.2007;Иван;9;95;1,58;80\r\n"
                     "15.01.2006;Алексей;10;59;0,98;9\r\n");
}

TEST(ResultsCsv, EnglishSpreadsheetQuotesCellsHoldingTheSeparator)
{
    // Here the comma separates cells, so the headers that hold one are quoted as well as the name.
    // The date keeps its day.month.year form in this locale too.
    std::vector<ResultRow> entries = {SmallFixture()[0]};
    entries[0].name = QStringLiteral("Иванов, Иван");
    EXPECT_EQ(Csv(entries, false, QLocale(QLocale::English, QLocale::UnitedStates)),
              kBom + "Дата,Имя,Возраст,\"Время, с\",\"Время, мин\",\"Результат, %\"\r\n"
                     "10.01.2007,\"Иванов, Иван\",9,95,1.58,80\r\n");
}

TEST(ResultsCsv, ClassFolderAddsHandingInTestComputerUserAndMarks)
{
    std::vector<ResultRow> entries = {SmallFixture()[1], SmallFixture()[1]};
    // Made from local time and expected back as the same clock reading, so the machine's time zone
    // does not matter. The 123 milliseconds are not shown.
    entries[0].handedInMs =
        QDateTime(QDate(2026, 12, 19), QTime(19, 31, 34, 123)).toMSecsSinceEpoch();
    entries[0].testCode = 23;
    entries[0].computer = QStringLiteral("class-07");
    entries[0].user = QStringLiteral("pupil");
    // The owner is shown; the name's claim is in the marks.
    entries[1] = entries[0];
    entries[1].owner = QStringLiteral("other");
    entries[1].handedInMs = 0; // the system keeps no such time
    // The marks and the attempt are joined by "; ", which holds the separator, so that cell is
    // quoted.
    entries[1].marks = kSavedForAnotherUser | kChangedAfterDelivery;
    entries[1].attempt = 1;
    entries[1].attempts = 2;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(Csv(entries, true, QLocale(QLocale::Russian, QLocale::Russia)),
              kBom +
                  "Дата;Имя;Возраст;Время, с;Время, мин;Результат, "
                  "%;Сдано;Тест;Компьютер;Пользователь;Отметки\r\n"
                  "02.03.2006;мария;12;600;10,00;100;19.12.2026 19:31:34;paint, итоговый тест "
                  "(23);class-07;pupil;\r\n"
                  "02.03.2006;мария;12;600;10,00;100;;paint, итоговый тест (23);class-07;other;"
                  "\"сдано от имени другого пользователя (pupil); изменено после сдачи; попытка 1 "
                  "из 2\"\r\n");
    // The default locale is shared by the whole process. EXPECT_EQ does not leave the test on a
    // mismatch, so this line still runs.
    QLocale::setDefault(QLocale::system());
}

TEST(CsvCell, FormulasAreDisarmedAndQuotesDoubled)
{
    // A leading =, +, - or @ would start a formula in a spreadsheet, so an apostrophe goes before
    // it. The first case needs quoting as well: the apostrophe ends up inside the outer quotes.
    const CsvStyle style{QLatin1Char(';'), QLatin1Char(',')};
    EXPECT_EQ(CsvCell(QStringLiteral("=HYPERLINK(\"x\")"), style),
              QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\""));
    EXPECT_EQ(CsvCell(QStringLiteral("+7"), style), QStringLiteral("'+7"));
    EXPECT_EQ(CsvCell(QStringLiteral("-1"), style), QStringLiteral("'-1"));
    EXPECT_EQ(CsvCell(QStringLiteral("@SUM(A1)"), style), QStringLiteral("'@SUM(A1)"));
    EXPECT_EQ(CsvCell(QStringLiteral("Иван\nПетров"), style), QStringLiteral("\"Иван\nПетров\""));
    EXPECT_EQ(CsvCell(QStringLiteral("а;б"), style), QStringLiteral("\"а;б\""));
    // A hyphen matters only as the first character.
    EXPECT_EQ(CsvCell(QStringLiteral("Анна-Мария"), style), QStringLiteral("Анна-Мария"));
}

} // namespace
