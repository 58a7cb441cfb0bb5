/*
 * Treats units as points joined by steps and finds a chain of steps from one to another. find()
 * searches breadth first over the fixed table and the valid equivalences passed in, and keeps the
 * chain it finds. apply() then replays that chain on a quantity, and path() prints it. The search
 * compares names by exact text, so they go through canonical() first.
 */
#include "models/unit_conversion.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <deque>

namespace {

struct KnownUnit
{
    const char16_t *name;
    UnitConversion::Dimension dimension;
    double factor; // to the dimension's base unit
};

// Units of one dimension are linked pair by pair through these factors, so a new row is at once
// reachable from the others of its dimension.
constexpr KnownUnit kKnown[] = {
    {u"GR", UnitConversion::Dimension::mass, 1},
    {u"KG", UnitConversion::Dimension::mass, 1000},
    {u"ML", UnitConversion::Dimension::volume, 1},
    {u"LT", UnitConversion::Dimension::volume, 1000},
    {u"UND", UnitConversion::Dimension::pieces, 1},
    {u"UNID", UnitConversion::Dimension::pieces, 1},
    {u"PZA", UnitConversion::Dimension::pieces, 1},
};

// The match is exact, so the caller passes canonical text: "KG" is found, "kg" gives null.
const KnownUnit *known(const QString &canonicalUnit)
{
    for (const KnownUnit &unit : kKnown) {
        if (canonicalUnit == QStringView(unit.name))
            return &unit;
    }
    return nullptr;
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

bool UnitEquivalence::isValid() const
{
    // Zero or infinite figures must not reach apply(), which divides by either one depending on
    // the direction taken.
    return positiveFinite(cantidad) && positiveFinite(equivale) && !UnitConversion::canonical(unidad).isEmpty()
        && !UnitConversion::canonical(en).isEmpty() && !UnitConversion::sameUnit(unidad, en);
}

QString UnitEquivalence::text() const
{
    return UnitConversion::quantityText(cantidad) + QLatin1Char(' ') + UnitConversion::canonical(unidad)
        + QStringLiteral(" = ") + UnitConversion::quantityText(equivale) + QLatin1Char(' ')
        + UnitConversion::canonical(en);
}

QString UnitConversion::canonical(const QString &unit)
{
    return unit.trimmed().toUpper();
}

UnitConversion::Dimension UnitConversion::dimension(const QString &unit)
{
    const KnownUnit *found = known(canonical(unit));
    return found ? found->dimension : Dimension::own;
}

bool UnitConversion::sameUnit(const QString &a, const QString &b)
{
    return QStringView(a).trimmed().compare(QStringView(b).trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<UnitConversion> UnitConversion::find(const QString &desde, const QString &hacia,
                                                   const QList<UnitEquivalence> &equivalences)
{
    UnitConversion out;
    out.m_desde = canonical(desde);
    const QString target = canonical(hacia);
    // Equal names need no step, even for a unit that is not in the table.
    if (out.m_desde == target)
        return out;

    // The steps that leave a unit: to every other unit of its dimension by the fixed factors,
    // and both ways along each valid equivalence, in the order they are held.
    const auto stepsFrom = [&](const QString &unit) {
        QList<Step> steps;
        if (const KnownUnit *from = known(unit)) {
            for (const KnownUnit &other : kKnown) {
                // Going from KG to GR multiplies by 1000 and divides by 1; the other way
                // multiplies by 1 and divides by 1000, so 250 GR is 0.25 KG.
                if (other.dimension == from->dimension && &other != from)
                    steps.append({unit, QString::fromUtf16(other.name), from->factor, other.factor});
            }
        }
        for (const UnitEquivalence &equivalence : equivalences) {
            if (!equivalence.isValid())
                continue;
            const QString a = canonical(equivalence.unidad);
            const QString b = canonical(equivalence.en);
            // With "1 PAQ = 10 PZA", leaving PAQ multiplies by 10, and leaving PZA divides by 10:
            // 25 PZA is 2.5 PAQ.
            if (a == unit)
                steps.append({unit, b, equivalence.equivale, equivalence.cantidad});
            else if (b == unit)
                steps.append({unit, a, equivalence.cantidad, equivalence.equivale});
        }
        return steps;
    };

    // Breadth first: the path of fewest steps, the first found among equals.
    QHash<QString, Step> reachedBy;
    QSet<QString> seen{out.m_desde};
    std::deque<QString> queue{out.m_desde};
    while (!queue.empty()) {
        const QString unit = queue.front();
        queue.pop_front();
        for (const Step &step : stepsFrom(unit)) {
            if (seen.contains(step.hacia))
                continue;
            // Marked when first reached, not when taken from the queue, so a unit is queued once
            // and keeps its earliest step. Links run both ways, and without this the search would
            // circle.
            seen.insert(step.hacia);
            reachedBy.insert(step.hacia, step);
            if (step.hacia == target) {
                // Walks from the target back to the start, prepending so the steps end up in
                // travel order.
                for (QString at = target; at != out.m_desde;) {
                    const Step &back = reachedBy[at];
                    out.m_steps.prepend(back);
                    at = back.desde;
                }
                return out;
            }
            queue.push_back(step.hacia);
        }
    }
    return std::nullopt;
}

double UnitConversion::apply(double cantidad) const
{
    // The two figures stay apart because a ready-made ratio would round: 3 × 0.1 is not exactly
    // 0.3, while 3 × 1 / 10 gives the nearest double to it.
    for (const Step &step : m_steps) {
        if (step.por != 1)
            cantidad *= step.por;
        if (step.entre != 1)
            cantidad /= step.entre;
    }
    return cantidad;
}

QString UnitConversion::path() const
{
    QString out = m_desde;
    for (const Step &step : m_steps)
        out += QStringLiteral(" → ") + step.hacia;
    return out;
}

QString UnitConversion::quantityText(double cantidad)
{
    // Fixed decimals guarantee a point, where the stripping of zeros stops: 10 becomes
    // "10.000000", then "10.", then "10".
    QString text = QString::number(cantidad, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative figure such as -0.0000001 rounds to zero but keeps its sign.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}
