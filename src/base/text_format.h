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

// A quantity as a person reads it beside the form: like fmt (one decimal unless whole, halves
// away from zero) with the digits grouped in threes by "." and "," before the decimal, as the
// money is written: 18896 gives "18.896", -1234.56 "-1.234,6", 2.5 "2,5".
[[nodiscard]] QString grouped(double value);
// A count of things (orders, movements, products): the digits grouped in threes by ".",
// 33538 gives "33.538".
[[nodiscard]] QString count(qint64 value);

// The number typed in a quantity field: surrounding spaces ignored, "," read as the decimal
// point. Empty text, other text, a text with both "." and "," (a thousands separator cannot be
// told from a decimal point there), what is no finite number ("nan", "inf", 1e999) and
// magnitudes above kMaxFieldMagnitude ("1e308", "-1e10") give no number.
[[nodiscard]] std::optional<double> parseNumber(const QString &text);
// The amount typed in a money field, read as the program writes money: an optional "$" and
// "-" (in either order), the digits either plain or grouped in threes by "." ("24.000",
// "$1.250.000"), and an optional "," with the cents ("18,5", "$24.000,50"); spaces around and
// after the sign ignored. Anything else ("24.5", where the point groups no three digits, "1e5",
// "12 000") and magnitudes above kMaxFieldMagnitude give no amount.
[[nodiscard]] std::optional<double> parseMoney(const QString &text);
// The text a form field starts with for a stored figure: the shortest plain decimal (no
// exponent, no trailing zeros) that parseNumber reads back as exactly `value`, so a form
// saved without edits keeps every figure (2.25 gives "2.25", 3 gives "3", 1e-4 "0.0001").
// A value that is not finite gives "", which the forms read as "keep the current figure".
[[nodiscard]] QString exact(double value);

} // namespace TextFormat
