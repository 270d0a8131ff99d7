#pragma once
// A small set of entries for the sorting, filter, summary and CSV tests.
#include <vector>

#include "core/convert/conversions.h"
#include "core/classresults/resultrow.h"

inline ResultRow MakeEntry(const char* date, const char* name, int age, qint64 seconds, int percent,
                           std::optional<TDateTime> value)
{
    ResultRow entry;
    entry.dateText = QString::fromUtf8(date);
    entry.date = value;
    entry.name = QString::fromUtf8(name);
    entry.age = age;
    entry.seconds = seconds;
    entry.percent = percent;
    return entry;
}

// Dates and numbers chosen so that text order and value order differ:
// "9" sorts after "10" as text, 02.03.2006 after 10.01.2007 as text.
inline std::vector<ResultRow> SmallFixture()
{
    return {
        MakeEntry("10.01.2007", "Иван", 9, 95, 80, EncodeDate(2007, 1, 10)),
        MakeEntry("02.03.2006", "мария", 12, 600, 100, EncodeDate(2006, 3, 2)),
        MakeEntry("15.01.2006", "Алексей", 10, 59, 9, EncodeDate(2006, 1, 15)),
        MakeEntry("вчера", "Мария Ивановна", 11, 1000, 40, std::nullopt),
    };
}

inline std::vector<const ResultRow*> Pointers(const std::vector<ResultRow>& entries)
{
    std::vector<const ResultRow*> out;
    for (const ResultRow& entry : entries)
        out.push_back(&entry);
    return out;
}
