#include "base/text_format.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// `value` rounded to `decimals` places, halves away from zero, working on the shortest decimal
// text that reads back as `value`: the number a person sees, not its binary neighbour (so 2.675
// gives 2.68 even though the double is a hair below 2.675).
struct Rounded
{
    bool negative = false;
    std::string integerDigits; // no leading zeros, "0" for zero
    std::string fractionDigits; // exactly `decimals` digits
};

// The shortest decimal digits that read back as a positive finite `magnitude` (no leading or
// trailing zeros) and the position of the decimal point among them: how many of the digits
// stand before it, which may be 0 or less (0.04: "4", -1) or more than there are (5e3: "5", 4).
struct Digits {
    std::string digits;
    int pointPos = 0;
};

Digits shortestDigits(double magnitude)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    Digits out;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            out.digits.push_back(text[i]);
    }
    out.pointPos = std::stoi(text.substr(e + 1)) + 1;
    return out;
}

Rounded roundDecimal(double value, int decimals)
{
    Rounded out;
    out.negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    std::string digits;
    int pointPos = 0; // how many of `digits` stand before the decimal point (may be <0 or >size)
    if (magnitude != 0) {
        Digits d = shortestDigits(magnitude);
        digits = std::move(d.digits);
        pointPos = d.pointPos;
    }

    // Give the text at least one digit before the point: 0.04 becomes "004" with the point after
    // the first digit, so the rounding position always falls inside or just past the digits.
    if (pointPos < 1) {
        digits.insert(0, std::size_t(1 - pointPos), '0');
        pointPos = 1;
    }

    const int keep = pointPos + decimals; // digits that survive the rounding
    std::string kept = digits.substr(0, std::min<std::size_t>(digits.size(), std::size_t(keep)));
    kept.resize(std::size_t(keep), '0');
    if (std::size_t(keep) < digits.size() && digits[std::size_t(keep)] >= '5') {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept[std::size_t(i)] == '9') {
                kept[std::size_t(i)] = '0';
            } else {
                ++kept[std::size_t(i)];
                break;
            }
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++pointPos;
        }
    }

    // Split into integer and fraction parts of exactly `decimals` digits.
    out.integerDigits = kept.substr(0, std::size_t(pointPos));
    out.fractionDigits = kept.substr(std::size_t(pointPos));
    const auto firstNonZero = out.integerDigits.find_first_not_of('0');
    out.integerDigits = firstNonZero == std::string::npos ? "0" : out.integerDigits.substr(firstNonZero);

    // A result of zero carries no sign: -0.04 shows as 0.0.
    if (out.integerDigits == "0" && out.fractionDigits.find_first_not_of('0') == std::string::npos)
        out.negative = false;
    return out;
}

// Decimal digits with "." between groups of three, counted from the right.
QString groupDigits(const std::string &digits)
{
    QString grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += QLatin1Char(digits[i]);
    }
    return grouped;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("—");
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

} // namespace

QString TextFormat::fmt(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const bool whole = value == std::round(value);
    const Rounded r = roundDecimal(value, whole ? 0 : 1);
    QString text = QString::fromLatin1(r.integerDigits.c_str());
    if (!whole)
        text += QLatin1Char('.') + QString::fromLatin1(r.fractionDigits.c_str());
    return r.negative ? QLatin1Char('-') + text : text;
}

QString TextFormat::two(int value)
{
    const QString digits = QString::number(std::abs(qint64(value)));
    const QString padded = digits.size() < 2 ? QLatin1Char('0') + digits : digits;
    return value < 0 ? QLatin1Char('-') + padded : padded;
}

QString TextFormat::currency(double value)
{
    if (!std::isfinite(value))
        return QLatin1Char('$') + nonFinite(value);
    const Rounded r = roundDecimal(value, 0);
    return QStringLiteral("$") + (r.negative ? QStringLiteral("-") : QString())
        + groupDigits(r.integerDigits);
}

QString TextFormat::grouped(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const bool whole = value == std::round(value);
    const Rounded r = roundDecimal(value, whole ? 0 : 1);
    QString text = groupDigits(r.integerDigits);
    if (!whole)
        text += QLatin1Char(',') + QString::fromLatin1(r.fractionDigits.c_str());
    return r.negative ? QLatin1Char('-') + text : text;
}

QString TextFormat::count(qint64 value)
{
    // The magnitude as unsigned: the most negative value has no positive counterpart.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = groupDigits(std::to_string(magnitude));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<double> TextFormat::parseNumber(const QString &text)
{
    QString normalized = text.trimmed();
    // "1.234,5" or "1,234.5": which of the two groups thousands cannot be told.
    if (normalized.contains(QLatin1Char('.')) && normalized.contains(QLatin1Char(',')))
        return std::nullopt;
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    // "nan", "inf" and overflowing texts read as numbers to Qt, not to a person counting stock;
    // neither does a slip such as "1e308", which would make every sum over it overflow.
    if (!ok || !std::isfinite(value) || std::fabs(value) > kMaxFieldMagnitude)
        return std::nullopt;
    return value;
}

std::optional<double> TextFormat::parseMoney(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    bool negative = false;
    bool dollar = false;
    // "$-1.234" as currency() writes it, or "-$1.234"; each sign at most once.
    for (int i = 0; i < 2 && !rest.isEmpty(); ++i) {
        if (!dollar && rest.front() == u'$') {
            dollar = true;
        } else if (!negative && rest.front() == u'-') {
            negative = true;
        } else {
            break;
        }
        rest = rest.mid(1).trimmed();
    }

    // Plain digits or digits grouped in threes by ".", then the cents after ","; ungrouped, an
    // exponent too ("1e6", as a figure may be typed in any number field).
    static const QRegularExpression amount(QStringLiteral(
        "^(?:\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,\\d+)?$|^\\d+(?:,\\d+)?[eE][+-]?\\d+$"));
    if (!amount.match(rest).hasMatch())
        return std::nullopt;
    QString digits = rest.toString();
    digits.remove(QLatin1Char('.'));
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value > kMaxFieldMagnitude)
        return std::nullopt;
    // No "-0" amount: a price of zero is zero.
    return negative && value != 0 ? -value : value;
}

QString TextFormat::exact(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // also for -0: "-0" reads as the same number, but looks odd

    // The shortest digits that read back as `value`, written out without an exponent.
    const Digits d = shortestDigits(std::fabs(value));
    std::string text;
    if (d.pointPos <= 0) {
        text = "0." + std::string(std::size_t(-d.pointPos), '0') + d.digits;
    } else if (std::size_t(d.pointPos) >= d.digits.size()) {
        text = d.digits + std::string(std::size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        text = d.digits.substr(0, std::size_t(d.pointPos)) + '.'
            + d.digits.substr(std::size_t(d.pointPos));
    }
    if (value < 0)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.c_str());
}
