/*
 * Turns result rows into cell texts, an order and a choice of rows. CellText builds each cell with
 * the smaller text functions, some of which also serve sorting and filtering, so changing a
 * wording can change the order or what a filter matches. CompareEntries compares two rows
 * directly, while SortRanks makes one key per row and sorts by those; the two must agree column by
 * column, so a change to one needs the same change in the other. EntryFilter and IsCounted judge
 * single rows, and nothing here alters a row. Times of handing in are converted to local time.
 */
#include "core/classresults/columns.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "core/convert/conversions.h"
#include "core/runrecord/runjournal.h"

namespace {

// Needs only operator< of the type and gives -1, 0 or 1; values of which neither is less count as
// equal.
template <typename T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

int CompareDates(const ResultRow& a, const ResultRow& b, const QCollator& collator)
{
    if (a.date && b.date)
        return Order(*a.date, *b.date);
    // Just one of the two has a readable date here, and that one goes first.
    if (a.date || b.date)
        return a.date ? -1 : 1;
    return collator.compare(a.dateText, b.dateText);
}

// Each entry's place in the order of its key, equal keys in the entries'
// own order.
template <typename KeyOf>
std::vector<int> RanksBy(const std::vector<ResultRow>& entries, KeyOf keyOf)
{
    using Key = decltype(keyOf(entries.front()));
    // Keys stay in the entries' order and are made once each; the sort below moves only indices,
    // so comparisons can look keys up by entry number.
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const ResultRow& entry : entries)
        keys.push_back(keyOf(entry));
    // order[place] is the entry standing at that place; it starts as 0, 1, 2 and so on, which lets
    // the stable sort keep equal keys in their original order.
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    // Turns the order inside out, from "entry at a place" to "place of an entry". Keys 30, 10, 20
    // give order {1, 2, 0} and so ranks {2, 0, 1}.
    std::vector<int> ranks(entries.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        ranks[std::size_t(order[place])] = int(place);
    return ranks;
}

// A date sorts by its value; one that could not be read after every real
// date, by its text.
struct DateKey {
    // Exactly one of the two members is set: operator< reads `text` unchecked once it has found
    // both dates absent.
    std::optional<TDateTime> date;
    std::optional<QCollatorSortKey> text;

    bool operator<(const DateKey& other) const
    {
        if (date && other.date)
            return *date < *other.date;
        // One side has a date: the result is true when it is this side, so dated keys come before
        // undated ones whichever way round they are compared.
        if (date || other.date)
            return bool(date);
        return text->compare(*other.text) < 0;
    }
};

} // namespace

std::vector<Column> ColumnsFor(bool classFolder)
{
    // The five columns of a log come first in both cases; those of a class folder are only
    // appended.
    std::vector<Column> columns = {Column::Date, Column::Name, Column::Age, Column::Time,
                                   Column::Score};
    if (classFolder)
        columns.insert(columns.end(), {Column::HandedIn, Column::Test, Column::Computer,
                                       Column::User, Column::Marks});
    return columns;
}

QString ColumnTitle(Column column)
{
    switch (column) {
    case Column::Date: return QStringLiteral("Дата");
    case Column::Name: return QStringLiteral("Имя");
    case Column::Age: return QStringLiteral("Возраст");
    case Column::Time: return QStringLiteral("Время, с (мин:с)");
    case Column::Score: return QStringLiteral("Результат, %");
    case Column::HandedIn: return QStringLiteral("Сдано");
    case Column::Test: return QStringLiteral("Тест");
    case Column::Computer: return QStringLiteral("Компьютер");
    case Column::User: return QStringLiteral("Пользователь");
    case Column::Marks: return QStringLiteral("Отметки");
    }
    return {};
}

// Seconds are padded to two digits, so 65 becomes "65 (1:05)"; minutes are not carried into hours,
// and 3700 becomes "3700 (61:40)".
QString TimeText(qint64 seconds)
{
    return QStringLiteral("%1 (%2:%3)")
        .arg(seconds)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TestTitle(int testCode)
{
    // For an unknown code the name is already the number itself, and adding the code would show it
    // twice, as in "99 (99)".
    const QString name = TestName(testCode);
    return name == QString::number(testCode) ? name
                                             : QStringLiteral("%1 (%2)").arg(name).arg(testCode);
}

QString ShownTestName(int testCode)
{
    return testCode == 0 ? QStringLiteral("тест не указан") : TestName(testCode);
}

QString ShownTestName(const ResultRow& entry)
{
    // A teacher's test id takes precedence: testCode names the test only when there is no id.
    if (entry.teacherTest.isEmpty())
        return ShownTestName(entry.testCode);
    return entry.testTitle.isEmpty() ? QStringLiteral("тест учителя %1").arg(entry.teacherTest)
                                     : entry.testTitle;
}

QString CellText(const ResultRow& entry, Column column)
{
    switch (column) {
    case Column::Date: return entry.dateText;
    case Column::Name: return entry.name;
    case Column::Age: return QString::number(entry.age);
    case Column::Time: return TimeText(entry.seconds);
    case Column::Score:
        return entry.unscored ? QStringLiteral("не оценено") : QString::number(entry.percent);
    case Column::HandedIn: return HandedInText(entry);
    // Built-in tests show their code in the table, but the filter and the sort use ShownTestName,
    // which leaves it out.
    case Column::Test:
        return entry.teacherTest.isEmpty() ? TestTitle(entry.testCode) : ShownTestName(entry);
    case Column::Computer: return entry.computer;
    case Column::User: return UserText(entry);
    case Column::Marks: return MarksText(entry);
    }
    return {};
}

QString UserText(const ResultRow& entry)
{
    return entry.owner.isEmpty() ? entry.user : entry.owner;
}

QString CheckText(DeliveryCheck check)
{
    switch (check) {
    // Falls through to the empty text, which MarksText takes to mean that there is nothing to add.
    case DeliveryCheck::Checked: break;
    case DeliveryCheck::Unchecked: return QStringLiteral("не проверено");
    case DeliveryCheck::Copied:
        return QStringLiteral("не проверено (папка скопирована или восстановлена)");
    case DeliveryCheck::NotTaken: return QStringLiteral("ещё не принято");
    }
    return {};
}

QString HandedInText(const ResultRow& entry)
{
    // Zero stands for an unknown time, not for the start of 1970.
    if (entry.handedInMs == 0)
        return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.handedInMs);
    return QLocale().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           at.time().toString(QStringLiteral("HH:mm:ss"));
}

QString DetailsText(const ResultRow& entry)
{
    // A row without a file comes from a log, so its line number is what identifies it.
    if (entry.file.isEmpty())
        return QStringLiteral("Строка %1").arg(entry.line);
    QStringList lines = {QStringLiteral("Файл %1").arg(entry.file)};
    if (const QString at = HandedInText(entry); !at.isEmpty())
        lines << QStringLiteral("Сдано: %1").arg(at);
    if (const QString marks = MarksText(entry); !marks.isEmpty())
        lines << QStringLiteral("Отметки: %1").arg(marks);
    return lines.join(QLatin1Char('\n'));
}

bool TypedDateFarFromSave(TDateTime typed, qint64 savedAt)
{
    const QDate saved = QDateTime::fromSecsSinceEpoch(savedAt).date();
    // Whole calendar days are compared, in either direction: a difference of one day passes, so a
    // run saved just after midnight is not marked, while two days are.
    return std::abs(DateOf(typed).daysTo(saved)) > 1;
}

QString MarksText(const ResultRow& entry)
{
    // Marks are added in a fixed order, and sorting by this column compares the joined text, so
    // the first mark weighs most. A restarted run that is attempt 2 of 3 gives "тест начинали
    // заново; попытка 2 из 3".
    QStringList marks;
    if (const QString check = CheckText(entry.check); !check.isEmpty())
        marks << check;
    if (entry.marks & kSavedForAnotherUser) {
        // Names the user claimed in the entry, not the owner that UserText prefers, so that both
        // can be seen in the row.
        marks << QStringLiteral("сдано от имени другого пользователя (%1)").arg(entry.user);
    }
    if (entry.marks & kChangedAfterDelivery)
        marks << QStringLiteral("изменено после сдачи");
    if (entry.marks & kRunRestarted)
        marks << QStringLiteral("тест начинали заново");
    if (entry.marks & kSavedAgain)
        marks << QStringLiteral("повторное сохранение");
    if (entry.marks & kRecordDisagrees)
        marks << QStringLiteral("ответы в записи хода не совпадают с результатом");
    if (entry.marks & kDateUnlikeSaveTime)
        marks << QStringLiteral("дата в записи не совпадает с датой сохранения");
    // Shown only when there are several attempts; a single one needs no number.
    if (entry.attempts > 1)
        marks << QStringLiteral("попытка %1 из %2").arg(entry.attempt).arg(entry.attempts);
    if (!entry.scoredBy.isEmpty()) {
        marks << QStringLiteral("оценено по файлу учителя «%1», оценка %2")
                     .arg(entry.scoredBy)
                     .arg(entry.grade);
    }
    return marks.join(QStringLiteral("; "));
}

bool IsLastAttempt(const ResultRow& entry) { return entry.attempt == entry.attempts; }

bool IsCounted(const ResultRow& entry, bool lastAttemptsOnly, bool leaveMarkedOut)
{
    // Only the bits in entry.marks count as marks here. The check state and the attempt number
    // also appear in MarksText, but do not by themselves leave an entry out.
    return !entry.repeat && !entry.unscored && (!lastAttemptsOnly || IsLastAttempt(entry)) &&
           (!leaveMarkedOut || entry.marks == 0);
}

int CompareEntries(const ResultRow& a, const ResultRow& b, Column column, const QCollator& collator)
{
    switch (column) {
    case Column::Date: return CompareDates(a, b, collator);
    case Column::Name: return collator.compare(a.name, b.name);
    case Column::Age: return Order(a.age, b.age);
    case Column::Time: return Order(a.seconds, b.seconds);
    case Column::Score: return Order(a.percent, b.percent);
    // An unknown time is 0 and so sorts before the known ones, unlike an unreadable date, which
    // sorts last.
    case Column::HandedIn: return Order(a.handedInMs, b.handedInMs);
    case Column::Test:
        // Entries with the same code can still be different teacher's tests, so the shown name
        // decides between them.
        if (const int order = Order(a.testCode, b.testCode); order != 0)
            return order;
        return collator.compare(ShownTestName(a), ShownTestName(b));
    case Column::Computer: return collator.compare(a.computer, b.computer);
    case Column::User: return collator.compare(UserText(a), UserText(b));
    case Column::Marks: return collator.compare(MarksText(a), MarksText(b));
    }
    return 0;
}

QCollator EntryCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares digits within a text as numbers, so "ПК2" comes before "ПК10".
    collator.setNumericMode(true);
    return collator;
}

std::vector<int> SortRanks(const std::vector<ResultRow>& entries, Column column,
                           const QLocale& locale)
{
    if (entries.empty())
        return {};
    const QCollator collator = EntryCollator(locale);
    // Holds the collator by reference; this is sound because RanksBy has finished with the keys'
    // making before this function returns.
    const auto textKey = [&collator](const QString& text) { return collator.sortKey(text); };
    switch (column) {
    case Column::Date:
        // A collation key is made only for a date that could not be read; the others compare by
        // value alone.
        return RanksBy(entries, [&](const ResultRow& e) {
            return e.date ? DateKey{e.date, std::nullopt}
                          : DateKey{std::nullopt, textKey(e.dateText)};
        });
    case Column::Name: return RanksBy(entries, [&](const ResultRow& e) { return textKey(e.name); });
    case Column::Age: return RanksBy(entries, [](const ResultRow& e) { return e.age; });
    case Column::Time: return RanksBy(entries, [](const ResultRow& e) { return e.seconds; });
    case Column::Score: return RanksBy(entries, [](const ResultRow& e) { return e.percent; });
    case Column::HandedIn: return RanksBy(entries, [](const ResultRow& e) { return e.handedInMs; });
    case Column::Test:
        // The pair compares codes first and names second, the same two steps as in CompareEntries.
        return RanksBy(entries, [&](const ResultRow& e) {
            return std::pair(e.testCode, textKey(ShownTestName(e)));
        });
    case Column::Computer:
        return RanksBy(entries, [&](const ResultRow& e) { return textKey(e.computer); });
    case Column::User:
        return RanksBy(entries, [&](const ResultRow& e) { return textKey(UserText(e)); });
    case Column::Marks:
        return RanksBy(entries, [&](const ResultRow& e) { return textKey(MarksText(e)); });
    }
    return {};
}

QDate DateOf(TDateTime date)
{
    // Drops the time of day, so filter bounds and day differences work on whole days.
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return QDate(year, month, day);
}

// dateOf is left out on purpose of the test: without a bound it has no effect on which rows pass.
bool EntryFilter::IsActive() const { return !name.isEmpty() || from || to || test; }

bool EntryFilter::Accepts(const ResultRow& entry) const
{
    // The whole shown name must match, so different tests with the same title pass together.
    if (test && ShownTestName(entry) != *test)
        return false;
    // One match among name, claimed user and owner is enough; the entry is dropped only when all
    // three miss.
    if (!name.isEmpty() && !entry.name.contains(name, Qt::CaseInsensitive) &&
        !entry.user.contains(name, Qt::CaseInsensitive) &&
        !entry.owner.contains(name, Qt::CaseInsensitive))
        return false;
    // Leaves before any date is looked at, so entries without a date are still shown while no
    // bound is set.
    if (!from && !to)
        return true;
    // Starts out invalid and stays so when the chosen kind of date is unknown; the other kind is
    // not used in its place.
    QDate date;
    if (dateOf == FilterDate::HandedIn && entry.handedInMs != 0)
        date = QDateTime::fromMSecsSinceEpoch(entry.handedInMs).date();
    else if (dateOf == FilterDate::Typed && entry.date)
        date = DateOf(*entry.date);
    if (!date.isValid())
        return false;
    // A missing bound leaves its side open, and both bounds include their own day: from and to on
    // the same day let just that day through.
    return (!from || date >= *from) && (!to || date <= *to);
}
