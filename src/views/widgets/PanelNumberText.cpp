/*
 * Converts between field text and doubles without using the locale. Reading strips spaces and
 * sign, then requires from_chars to consume all the rest. Fixed formatting rounds by hand on the
 * decimal digits of the exact value, and hands huge or non-finite values to formatUnrounded.
 */
#include "views/widgets/PanelNumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "io/JsonWriter.h"

namespace rigwell {

std::optional<double> parseDecimal(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and a second sign.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    // Refuses trailing text as in "1.5x", a lone "." and out-of-range values such as "1e400".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parseDecimal(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return parseDecimal(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString formatFixed(double value, int decimals) {
    // From 1e21 on, fixed places would spell out every digit of the double.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return formatUnrounded(value);
    // The exact decimal expansion of the double: no digit of it is rounded
    // yet, so the first dropped digit alone decides the rounding.
    std::array<char, 1500> buffer{};
    // No double needs more than 1074 decimal places, and below 1e21 at most 21 digits stand before
    // the point, so the buffer is large enough.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                            std::chars_format::fixed, 1074);
    if (error != std::errc()) return QString::number(value, 'f', decimals);
    std::string digits(buffer.data(), end);
    const auto point = digits.find('.');
    std::string kept = digits.substr(0, point + 1 + static_cast<std::size_t>(decimals));
    // With no decimals the kept text ends in the point, which is dropped.
    if (decimals == 0) kept.pop_back();
    // For 0.25 at one place, "0.2" is kept and the dropped digit is 5, giving "0.3". The digit
    // exists only for decimals from 0 to 1073.
    const bool roundUp = digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    if (roundUp) {
        // Carries leftwards past nines: 9.96875 at one place keeps "9.9", turns it into "0.0", and
        // the leading 1 added below makes "10.0".
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    // Tested after rounding, so -0.04 at one place gives "0.0" but -0.06 gives "-0.1".
    const bool zero = kept.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) kept.insert(kept.begin(), '-');
    return QString::fromStdString(kept);
}

QString formatUnrounded(double value) {
    // JSON has no notation for infinity or NaN, so these never reach the JSON writer.
    if (!std::isfinite(value)) return QString::number(value);
    std::string out;
    appendJsonNumber(out, value);
    return QString::fromStdString(out);
}

}  // namespace rigwell
