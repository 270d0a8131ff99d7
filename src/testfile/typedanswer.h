#pragma once
// Typed answers compared the way a Russian teacher reads them.
#include <QString>

#include <optional>

// The answer as compared: surrounding and repeated spaces and trailing
// punctuation gone, «ё» read as «е», and, unless `exactCase`, the letters
// in lower case.
QString NormalizedAnswer(const QString& text, bool exactCase);

// Whether `typed` is `accepted`, both normalized. In `accepted`, '*' stands
// for any characters (Moodle's wildcard) and "\*" for a star itself.
bool TypedMatches(const QString& typed, const QString& accepted, bool exactCase);

// The number a pupil typed: a decimal comma or point, an optional sign,
// spaces between digit groups («1 000,5»); nullopt for anything else.
std::optional<double> TypedNumber(const QString& typed);

// Whether `number` is within `tolerance` of `value`, allowing for the
// rounding of decimal fractions in binary.
bool WithinTolerance(double number, double value, double tolerance);
