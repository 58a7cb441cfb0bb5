/*
 * Checks how units are converted, classified and written, mostly through tables of rows with an
 * expected result. The convert test asks UnitConversion::find for a way between two units, given a
 * list of equivalences, and applies it to a figure. The others cover the kind of quantity a unit
 * measures, which equivalences are valid, and how numbers are shown. No state is shared, so the
 * tests can run in any order.
 */
#include "test_main.h"
#include "models/unit_conversion.h"

#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QList<UnitEquivalence>)

namespace {

// Reads as a sentence: eq(1, "PAQ", 10, "PZA") says that 1 PAQ equals 10 PZA. The strings are
// taken as UTF-8.
UnitEquivalence eq(double cantidad, const char *unidad, double equivale, const char *en)
{
    return {cantidad, QString::fromUtf8(unidad), equivale, QString::fromUtf8(en)};
}

} // namespace

class TestUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data()
    {
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hacia");
        QTest::addColumn<QList<UnitEquivalence>>("equivalences");
        QTest::addColumn<double>("cantidad");
        // When this is false the test stops after checking that no way was found, so the last two
        // columns of such rows are only fillers.
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("path");

        const QList<UnitEquivalence> none;
        QTest::newRow("same unit") << "GR" << "GR" << none << 120.0 << true << 120.0 << "GR";
        // A unit with no known conversions still converts to itself.
        QTest::newRow("same unit, own") << "PAQ" << "PAQ" << none << 3.0 << true << 3.0 << "PAQ";
        // Spaces and case are ignored on both sides, and the path shows the cleaned name once.
        QTest::newRow("case and spaces") << " pza" << "PZA " << none << 8.0 << true << 8.0 << "PZA";
        QTest::newRow("GR to KG") << "GR" << "KG" << none << 5.0 << true << 0.005 << "GR → KG";
        QTest::newRow("KG to GR") << "kg" << "GR" << none << 0.25 << true << 250.0 << "KG → GR";
        QTest::newRow("ML to LT") << "ML" << "LT" << none << 330.0 << true << 0.33 << "ML → LT";
        QTest::newRow("LT to ML") << "LT" << "ML" << none << 1.5 << true << 1500.0 << "LT → ML";
        QTest::newRow("pieces are one") << "UND" << "PZA" << none << 4.0 << true << 4.0 << "UND → PZA";
        QTest::newRow("mass to volume: none") << "GR" << "ML" << none << 10.0 << false << 0.0 << "";
        QTest::newRow("own unit: none") << "PAQ" << "PZA" << none << 1.0 << false << 0.0 << "";
        QTest::newRow("unknown to known: none") << "DOMO" << "GR" << none << 1.0 << false << 0.0 << "";
        // 2 × 10 / 1 = 20.
        QTest::newRow("equivalence forward")
            << "PAQ" << "PZA" << QList{eq(1, "PAQ", 10, "PZA")} << 2.0 << true << 20.0 << "PAQ → PZA";
        // The same equivalence read the other way: 5 × 1 / 10 = 0.5.
        QTest::newRow("equivalence backward")
            << "PZA" << "PAQ" << QList{eq(1, "PAQ", 10, "PZA")} << 5.0 << true << 0.5 << "PZA → PAQ";
        QTest::newRow("equivalence in lower case")
            << "lata" << "gr" << QList{eq(1, "Lata", 397, "gr")} << 2.0 << true << 794.0 << "LATA → GR";
        // Two steps: 1 × 397 = 397 GR, then 397 / 1000 = 0.397 KG.
        QTest::newRow("chain: equivalence then fixed")
            << "LATA" << "KG" << QList{eq(1, "LATA", 397, "GR")} << 1.0 << true << 0.397 << "LATA → GR → KG";
        // 0.25 × 1000 = 250 GR, then 250 / 125 = 2 DOMO, so an equivalence can also be used
        // backwards in the middle of a chain.
        QTest::newRow("chain: fixed then equivalence")
            << "KG" << "DOMO" << QList{eq(1, "DOMO", 125, "GR")} << 0.25 << true << 2.0 << "KG → GR → DOMO";
        // Mass and volume have no fixed link, as the "mass to volume" row shows; the equivalence
        // supplies it: 500 GR are 500 ML, which are 0.5 LT.
        QTest::newRow("chain: across dimensions")
            << "GR" << "LT" << QList{eq(1, "ML", 1, "GR")} << 500.0 << true << 0.5 << "GR → ML → LT";
        // 1 × 12 × 10 = 120, through a unit that is neither the start nor the goal.
        QTest::newRow("chain of two equivalences")
            << "CJ" << "PZA" << QList{eq(1, "CJ", 12, "PAQ"), eq(1, "PAQ", 10, "PZA")} << 1.0 << true
            << 120.0 << "CJ → PAQ → PZA";
        QTest::newRow("unrelated equivalence: none")
            << "PAQ" << "GR" << QList{eq(1, "LATA", 397, "GR")} << 1.0 << false << 0.0 << "";
        // An equivalence with a zero side is passed over as if it were not in the list, since
        // using it would mean dividing by zero.
        QTest::newRow("invalid equivalence ignored")
            << "PAQ" << "PZA" << QList{eq(0, "PAQ", 10, "PZA")} << 1.0 << false << 0.0 << "";
        // Going through PZA would give 10 × 30 = 300, the direct equivalence 250. The way with
        // fewer steps is taken even though it is listed last.
        QTest::newRow("shortest path wins")
            << "PAQ" << "GR"
            << QList{eq(1, "PAQ", 10, "PZA"), eq(1, "PZA", 30, "GR"), eq(1, "PAQ", 250, "GR")} << 1.0 << true
            << 250.0 << "PAQ → GR";
    }
    void convert()
    {
        QFETCH(QString, desde);
        QFETCH(QString, hacia);
        QFETCH(QList<UnitEquivalence>, equivalences);
        QFETCH(double, cantidad);
        QFETCH(bool, found);
        QFETCH(double, expected);
        QFETCH(QString, path);

        const std::optional<UnitConversion> conversion = UnitConversion::find(desde, hacia, equivalences);
        QCOMPARE(conversion.has_value(), found);
        if (!conversion)
            return;
        // Exact to the double: the figure a person gets dividing and multiplying by hand.
        QCOMPARE(conversion->apply(cantidad), expected);
        QCOMPARE(conversion->path(), path);
        // Compared with sameUnit and not with a factor of one, because UND to PZA also leaves the
        // figure unchanged.
        QCOMPARE(conversion->isIdentity(), UnitConversion::sameUnit(desde, hacia));
    }

    void exactness()
    {
        // Dividing by 1000 gives the nearest double of the decimal; multiplying by 0.001 would
        // not (3 × 0.001 is 0.0030000000000000001).
        const auto toKg = UnitConversion::find(QStringLiteral("GR"), QStringLiteral("KG"));
        QVERIFY(toKg);
        for (int grams : {1, 3, 5, 7, 10, 30, 333, 999})
            QCOMPARE(toKg->apply(grams), grams / 1000.0);
        // There and back gives the figure again.
        const auto back = UnitConversion::find(QStringLiteral("KG"), QStringLiteral("GR"));
        // Checked before use, because dereferencing an empty optional is undefined.
        QVERIFY(back);
        QCOMPARE(back->apply(toKg->apply(5)), 5.0);
    }

    void dimension_data()
    {
        QTest::addColumn<QString>("unit");
        // Held as int, with the enum cast in each row, so the enum need not be a column type.
        QTest::addColumn<int>("dimension");
        QTest::newRow("GR") << "GR" << int(UnitConversion::Dimension::mass);
        QTest::newRow("kg lower") << "kg" << int(UnitConversion::Dimension::mass);
        QTest::newRow("ML") << "ML" << int(UnitConversion::Dimension::volume);
        QTest::newRow("LT") << "LT" << int(UnitConversion::Dimension::volume);
        QTest::newRow("UND") << "UND" << int(UnitConversion::Dimension::pieces);
        QTest::newRow("UNID") << "UNID" << int(UnitConversion::Dimension::pieces);
        QTest::newRow("pza") << " pza " << int(UnitConversion::Dimension::pieces);
        QTest::newRow("PAQ") << "PAQ" << int(UnitConversion::Dimension::own);
        // A missing unit is not an error here; it is classed with the units that have no fixed
        // conversion.
        QTest::newRow("empty") << "" << int(UnitConversion::Dimension::own);
    }
    void dimension()
    {
        QFETCH(QString, unit);
        QFETCH(int, dimension);
        QCOMPARE(int(UnitConversion::dimension(unit)), dimension);
    }

    void equivalenceValidity_data()
    {
        QTest::addColumn<UnitEquivalence>("equivalence");
        QTest::addColumn<bool>("valid");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("plain") << eq(1, "PAQ", 10, "PZA") << true;
        // The left side need not be 1 or whole.
        QTest::newRow("fraction") << eq(0.5, "LT", 480, "GR") << true;
        QTest::newRow("zero") << eq(0, "PAQ", 10, "PZA") << false;
        QTest::newRow("negative") << eq(1, "PAQ", -10, "PZA") << false;
        // NaN is neither above nor below zero, so it must be turned away explicitly or by
        // requiring a value above zero.
        QTest::newRow("nan") << eq(nan, "PAQ", 10, "PZA") << false;
        QTest::newRow("infinite") << eq(1, "PAQ", inf, "PZA") << false;
        // A name of spaces only counts as no name.
        QTest::newRow("no unit") << eq(1, " ", 10, "PZA") << false;
        // Case is ignored, so this would claim that 1 PZA equals 10 PZA.
        QTest::newRow("same unit") << eq(1, "pza", 10, "PZA") << false;
    }
    void equivalenceValidity()
    {
        QFETCH(UnitEquivalence, equivalence);
        QFETCH(bool, valid);
        QCOMPARE(equivalence.isValid(), valid);
    }

    void texts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("hundredth") << 0.01 << "0.01";
        QTest::newRow("thousandth") << 0.005 << "0.005";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("negative") << -0.397 << "-0.397";
        // Rounded to six decimals, 0.0000004 is nothing, and no trailing zeros are left behind.
        QTest::newRow("past six decimals") << 0.0000004 << "0";
        // The sign of a negative zero must not reach the text as "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void texts()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(UnitConversion::quantityText(value), expected);
        // Does not depend on the row, so it is repeated with each one. The units are written in
        // upper case whatever case they were given in.
        QCOMPARE(UnitEquivalence({1, QStringLiteral("paq"), 10, QStringLiteral("pza")}).text(),
                 QStringLiteral("1 PAQ = 10 PZA"));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
