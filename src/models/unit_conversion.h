#pragma once

#include <QList>
#include <QString>

#include <optional>

// One of a product's own equivalences between two units: `cantidad` of `unidad` is `equivale`
// of `en` ("1 PAQ = 10 PZA", "1 LATA = 397 GR"). It holds both ways.
struct UnitEquivalence
{
    double cantidad = 1;
    QString unidad;
    double equivale = 1;
    QString en;

    // Both figures finite and above 0, both units named and not the same unit.
    [[nodiscard]] bool isValid() const;
    // "1 PAQ = 10 PZA".
    [[nodiscard]] QString text() const;

    friend bool operator==(const UnitEquivalence &, const UnitEquivalence &) = default;
};

// How a quantity in one unit is written in another: the units the program knows, each with its
// dimension and its exact factor to the dimension's base (mass GR, KG = 1000 GR; volume ML,
// LT = 1000 ML; pieces UND, UNID, PZA), and a product's equivalences across dimensions or to a
// unit of its own (PAQ, LATA, DOMO…). Nothing is guessed: with no path there is no conversion.
// A conversion is the shortest path of steps; each step multiplies and divides by exact
// figures, so a quantity goes through it as it would by hand.
class UnitConversion
{
public:
    enum class Dimension { mass, volume, pieces, own };

    // One step of a path: multiply by `por`, then divide by `entre`.
    struct Step
    {
        QString desde;
        QString hacia;
        double por = 1;
        double entre = 1;
    };

    // The unit as conversion reads it: trimmed and upper case ("pza" is "PZA").
    [[nodiscard]] static QString canonical(const QString &unit);
    [[nodiscard]] static Dimension dimension(const QString &unit);
    // Whether the two texts name the same unit.
    [[nodiscard]] static bool sameUnit(const QString &a, const QString &b);

    // The way from `desde` to `hacia` through fixed factors and the product's equivalences, or
    // nothing when there is none.
    [[nodiscard]] static std::optional<UnitConversion> find(const QString &desde, const QString &hacia,
                                                            const QList<UnitEquivalence> &equivalences = {});

    // The quantity written in the target unit.
    [[nodiscard]] double apply(double cantidad) const;
    // Whether the two units are one (no step).
    [[nodiscard]] bool isIdentity() const { return m_steps.isEmpty(); }
    [[nodiscard]] const QList<Step> &steps() const { return m_steps; }
    // The path as shown: "PAQ → PZA → GR"; the one unit when there is no step.
    [[nodiscard]] QString path() const;

    // A converted figure with the decimals it needs (up to six, no trailing zeros): 0.01, 2.5,
    // 10, 0.005.
    [[nodiscard]] static QString quantityText(double cantidad);

private:
    QString m_desde;
    QList<Step> m_steps;
};
