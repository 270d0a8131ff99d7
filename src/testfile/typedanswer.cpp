/*
 * Compares what a pupil typed with an accepted answer, as text or as a number. For text, the
 * accepted answer is cut at its wildcards and each piece is normalized by the same rules as the
 * typed text, so the comparison itself is exact. Numbers take a separate route: a strict pattern,
 * a conversion, then a comparison with a tolerance.
 */
#include "testfile/typedanswer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

bool IsTrailingPunctuation(QChar c) { return QStringLiteral(".,;:!?…").contains(c); }

// The pieces of `accepted` between its unescaped stars.
QStringList WildcardPieces(const QString& accepted)
{
    // Starts with one empty piece, so n stars give n + 1 pieces, some perhaps empty: "a*b\*c"
    // gives "a" and "b*c".
    QStringList pieces{QString()};
    for (qsizetype i = 0; i < accepted.size(); ++i) {
        if (accepted[i] == QLatin1Char('\\') && i + 1 < accepted.size() &&
            accepted[i + 1] == QLatin1Char('*')) {
            pieces.back() += QLatin1Char('*');
            ++i;
        } else if (accepted[i] == QLatin1Char('*')) {
            pieces << QString();
        } else {
            pieces.back() += accepted[i];
        }
    }
    return pieces;
}

bool MatchesPieces(const QString& typed, const QStringList& pieces)
{
    if (pieces.size() == 1)
        return typed == pieces.front();
    // The length check keeps the first and last pieces from sharing characters: "aba" begins with
    // "ab" and ends with "ba" but does not match "ab*ba".
    if (!typed.startsWith(pieces.front()) || !typed.endsWith(pieces.back()) ||
        typed.size() < pieces.front().size() + pieces.back().size())
        return false;
    qsizetype at = pieces.front().size();
    const qsizetype end = typed.size() - pieces.back().size();
    // Each middle piece takes its earliest place, which leaves the most room for those after it.
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        const qsizetype found = typed.indexOf(pieces[i], at);
        if (found < 0 || found + pieces[i].size() > end)
            return false;
        at = found + pieces[i].size();
    }
    return true;
}

} // namespace

QString NormalizedAnswer(const QString& text, bool exactCase)
{
    QString normal = text.simplified();
    while (!normal.isEmpty() && IsTrailingPunctuation(normal.back()))
        normal.chop(1);
    normal = normal.trimmed();
    normal.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    normal.replace(QChar(0x0401), QChar(0x0415)); // Ё → Е
    return exactCase ? normal : normal.toLower();
}

bool TypedMatches(const QString& typed, const QString& accepted, bool exactCase)
{
    // Cut before normalizing, while an escaped star can still be told from a wildcard.
    QStringList pieces = WildcardPieces(accepted);
    for (QString& piece : pieces)
        piece = NormalizedAnswer(piece, exactCase);
    return MatchesPieces(NormalizedAnswer(typed, exactCase), pieces);
}

std::optional<double> TypedNumber(const QString& typed)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d{1,3}(?: \\d{3})+|\\d+)?(?:[.,]\\d+)?(?:[eE][+-]?\\d+)?$"));
    QString text = typed.trimmed();
    text.replace(QChar(0x2212), QLatin1Char('-')); // the minus sign
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    // Every part of the pattern is optional, so a lone "+" passes it; the digit check turns that
    // away.
    if (text.isEmpty() || !number.match(text).hasMatch() ||
        !text.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool WithinTolerance(double number, double value, double tolerance)
{
    // In binary 0.4 - 0.3 comes out slightly above 0.1, so a bare comparison would refuse 0.4 for
    // 0.3 ± 0.1.
    const double slack = 1e-9 * std::max({1.0, std::fabs(value), std::fabs(tolerance)});
    return std::fabs(number - value) <= tolerance + slack;
}
