/*
 * Holds the helpers behind the test model: credits turned into text and back, ids made and
 * checked, and question types named. Credits are handled as scaled integers, so CreditFromText
 * gives back exactly what CreditText wrote, up to four whole digits. AssignMissingIds is the one
 * function here that changes a test.
 */
#include "testfile/test.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <set>

Credit CreditFromPercent(double percent)
{
    return static_cast<Credit>(std::llround(percent * double(kCreditScale)));
}

QString CreditText(Credit credit)
{
    // The sign is set aside because the whole part may be 0: -5'000'000 would otherwise lose its
    // minus and not read "-0.5".
    const Credit magnitude = credit < 0 ? -credit : credit;
    QString text = QString::number(magnitude / kCreditScale);
    if (const Credit fraction = magnitude % kCreditScale; fraction != 0) {
        // Padding to seven digits keeps the leading zeros: 500'000 becomes "0500000", then "05",
        // which gives "0.05".
        QString digits = QStringLiteral("%1").arg(fraction, 7, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return credit < 0 ? QLatin1Char('-') + text : text;
}

std::optional<Credit> CreditFromText(const QString& text)
{
    // Decimals after the seventh are accepted but cut off, not rounded. Four whole digits at most
    // keep the product far from overflow.
    static const QRegularExpression number(
        QStringLiteral("^\\s*(-?)(\\d{1,4})(?:\\.(\\d{0,7})\\d*)?\\s*$"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Padded on the right, the decimals become ten-millionths: "12.5" gives 120'000'000 +
    // 5'000'000.
    const QString digits = match.captured(3).leftJustified(7, QLatin1Char('0'));
    const Credit magnitude = match.captured(2).toLongLong() * kCreditScale + digits.toLongLong();
    return match.captured(1).isEmpty() ? magnitude : -magnitude;
}

QString NewTestId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString NewItemId()
{
    // The mask keeps 48 bits, exactly 12 hex digits of 4 bits each; smaller numbers are padded
    // with zeros.
    const quint64 bits = QRandomGenerator::system()->generate64() & 0xFFFF'FFFF'FFFFULL;
    return QStringLiteral("%1").arg(bits, 12, 16, QLatin1Char('0'));
}

void AssignMissingIds(Test& test)
{
    if (test.id.isEmpty())
        test.id = NewTestId();
    // All present ids are gathered before the first new one is made, so a new id can't repeat one
    // that stands later in the test.
    std::set<QString> taken;
    for (const Question& question : test.questions) {
        taken.insert(question.id);
        for (const Answer& answer : question.answers)
            taken.insert(answer.id);
    }
    const auto fresh = [&taken] {
        QString id;
        do {
            id = NewItemId();
        } while (!taken.insert(id).second);
        return id;
    };
    for (Question& question : test.questions) {
        if (question.id.isEmpty())
            question.id = fresh();
        for (Answer& answer : question.answers) {
            if (answer.id.isEmpty())
                answer.id = fresh();
        }
    }
}

bool IsValidId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,40}$"));
    return pattern.match(id).hasMatch();
}

QString TypeName(QuestionType type)
{
    switch (type) {
    case QuestionType::SingleChoice: return QStringLiteral("выбор одного ответа");
    case QuestionType::MultipleChoice: return QStringLiteral("выбор нескольких ответов");
    case QuestionType::ShortAnswer: return QStringLiteral("ввод слова");
    case QuestionType::Numerical: return QStringLiteral("ввод числа");
    case QuestionType::Matching: return QStringLiteral("соответствие");
    case QuestionType::Ordering: return QStringLiteral("порядок");
    case QuestionType::Description: return QStringLiteral("описание");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}
