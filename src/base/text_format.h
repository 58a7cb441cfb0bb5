#pragma once

#include <QString>

#include <optional>

// The text forms of quantities, two-digit fields and money that every screen shares.
namespace TextFormat {

// Whole numbers without decimals, anything else with one decimal, halves away from zero.
[[nodiscard]] QString fmt(double value);
// At least two digits, padded with "0" on the left.
[[nodiscard]] QString two(int value);
// "$" and the amount rounded to units, grouped in threes with ".".
[[nodiscard]] QString currency(double value);
// The largest magnitude a form field accepts. No stock count, limit or price comes near it,
// and with every figure inside it the derived totals (stock, value, branch sums) stay finite.
inline constexpr double kMaxFieldMagnitude = 1e9;

// The number typed in a form field: surrounding spaces ignored, "," read as the decimal point.
// Empty text, other text, what is no finite number ("nan", "inf", 1e999) and magnitudes above
// kMaxFieldMagnitude ("1e308", "-1e10") give no number.
[[nodiscard]] std::optional<double> parseNumber(const QString &text);
// The text a form field starts with for a stored figure: the shortest plain decimal (no
// exponent, no trailing zeros) that parseNumber reads back as exactly `value`, so a form
// saved without edits keeps every figure (2.25 gives "2.25", 3 gives "3", 1e-4 "0.0001").
// A value that is not finite gives "", which the forms read as "keep the current figure".
[[nodiscard]] QString exact(double value);

} // namespace TextFormat
