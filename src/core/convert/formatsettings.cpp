/*
 * Takes a locale's short date pattern and the separator found in it, then formats dates with that
 * same pattern and locale.
 */
#include "core/convert/formatsettings.h"

#include <QDate>

#include "core/convert/conversions.h"

namespace {
// The first character of the format that is not part of a field or a quote.
QChar SeparatorOf(const QString& format)
{
    // Letters and apostrophes are passed over, so "dd.MM.yyyy" yields '.'; a pattern made of
    // nothing else yields '/'.
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}
} // namespace

FormatSettings FormatSettings::FromLocale(const QLocale& locale)
{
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
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    // The locale goes along with the pattern because month or day names come out in its language.
    return settings.locale.toString(QDate(year, month, day), settings.shortDateFormat);
}
