#pragma once

#include <optional>
#include <string_view>

#include <QString>

namespace rigwell {

// Reads a number field's text as a decimal number: optional sign, digits,
// decimal point, exponent; spaces around it are ignored. None for anything
// else, and for values that do not fit in a finite double.
std::optional<double> parseDecimal(std::string_view text);
std::optional<double> parseDecimal(const QString& text);

// Exactly `decimals` places, halves rounded away from zero, judged on the
// value the double really holds (so 0.25 shows as 0.3 and 1.005 as 1.00).
// A value that rounds to zero shows without a minus sign; from 1e21 on the
// value shows as formatUnrounded does.
QString formatFixed(double value, int decimals);

// The shortest text that reads back as the same value ("0.5", "12", "1e-7").
QString formatUnrounded(double value);

}  // namespace rigwell
