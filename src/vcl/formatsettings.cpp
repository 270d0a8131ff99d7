/*
 * Takes the short date format from a locale and writes day numbers as dates with it.
 */
#include "formatsettings.h"

#include <QDate>
#include <cmath>

namespace {
// The first character of the format that is not part of a field or a quote.
QChar SeparatorOf(const QString& format)
{
    // "dd.MM.yyyy" gives a dot; a format of letters and quotes alone falls through to the slash.
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}
} // namespace

FormatSettings FormatSettings::FromLocale(const QLocale& locale)
{
    // The C locale keeps the defaults of FormatSettings.
    if (locale.language() == QLocale::C)
        return FormatSettings{};
    FormatSettings settings;
    settings.locale = locale;
    settings.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    settings.dateSeparator = SeparatorOf(settings.shortDateFormat);
    return settings;
}

FormatSettings FormatSettings::FromSystem() { return FromLocale(QLocale::system()); }

QString DateToStr(TDateTime date, const FormatSettings& settings)
{
    // The fraction is the time of day and is dropped: 2.75 gives 1 January 1900.
    const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(date)));
    return settings.locale.toString(day, settings.shortDateFormat);
}
