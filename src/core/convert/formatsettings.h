#pragma once
// The locale's short date format and date separator, as the program uses them
// to read and show dates.
#include <QLocale>
#include <QString>

#include "core/records.h"

struct FormatSettings {
    QLocale locale = QLocale::c();
    QString shortDateFormat = QStringLiteral("MM/dd/yy");
    QChar dateSeparator = QLatin1Char('/');

    // The system locale's settings. The C/POSIX locale has no regional date
    // format of its own; it gets month/day/two-digit year with "/", as the C
    // library writes it.
    static FormatSettings FromSystem();
    static FormatSettings FromLocale(const QLocale& locale);
};

// The date part of `date` in the short date format.
QString DateToStr(TDateTime date, const FormatSettings& settings);
