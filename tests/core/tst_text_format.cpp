#include "test_main.h"
#include "base/text_format.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

class TestTextFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fmt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative whole") << -3.0 << "-3";
        QTest::newRow("one decimal") << 2.5 << "2.5";
        QTest::newRow("half up") << 0.25 << "0.3";
        QTest::newRow("rounds to whole keeps decimal") << 2.96 << "3.0";
        // 0.15 and 1.05 are stored a hair below the half; the user typed the half.
        QTest::newRow("binary below half") << 0.15 << "0.2";
        QTest::newRow("binary below half 2") << 1.05 << "1.1";
        QTest::newRow("binary above half") << 0.35 << "0.4";
        QTest::newRow("negative half away from zero") << -0.25 << "-0.3";
        QTest::newRow("tiny negative") << -0.04 << "0.0";
        QTest::newRow("large whole") << 55075.0 << "55075";
        QTest::newRow("large fraction") << 9876543.45 << "9876543.5";
        QTest::newRow("carry through nines") << 99.95 << "100.0";
        QTest::newRow("small") << 0.04 << "0.0";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "—";
    }
    void fmt()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::fmt(value), expected);
    }

    void two_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("7") << 7 << "07";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("123") << 123 << "123";
    }
    void two()
    {
        QFETCH(int, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::two(value), expected);
    }

    void currency_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half rounds up") << 9876543.5 << "$9.876.544";
        QTest::newRow("below half") << 999.4 << "$999";
        QTest::newRow("thousand") << 1000.0 << "$1.000";
        QTest::newRow("zero") << 0.0 << "$0";
        QTest::newRow("negative") << -1234.0 << "$-1.234";
        QTest::newRow("negative half away from zero") << -0.5 << "$-1";
        QTest::newRow("small negative rounds to zero") << -0.4 << "$0";
        QTest::newRow("millions") << 10100000.0 << "$10.100.000";
        QTest::newRow("binary below half") << 1.005e3 + 0.5 << "$1.006";
        QTest::newRow("carry adds a group") << 999999.5 << "$1.000.000";
    }
    void currency()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::currency(value), expected);
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "2,5" << true << 2.5;
        QTest::newRow("point") << "2.5" << true << 2.5;
        QTest::newRow("spaces around") << "  7 \t" << true << 7.0;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("spaces only") << "   " << false << 0.0;
        QTest::newRow("letters") << "doce" << false << 0.0;
        QTest::newRow("thousands separator") << "1.234,5" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-infinity") << "-infinity" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("comma and spaces") << " 0,25 " << true << 0.25;
        // Magnitudes above a thousand million are slips, not counts: they read as no number.
        QTest::newRow("1e308") << "1e308" << false << 0.0;
        QTest::newRow("-1e10") << "-1e10" << false << 0.0;
        QTest::newRow("just above the bound") << "1000000000,5" << false << 0.0;
        QTest::newRow("the bound") << "1000000000" << true << 1e9;
        QTest::newRow("the bound as exponent") << "1e9" << true << 1e9;
        QTest::newRow("minus the bound") << "-1e9" << true << -1e9;
        QTest::newRow("tiny") << "1e-300" << true << 1e-300;
        // A quantity with both marks is refused, whichever of them groups the thousands.
        QTest::newRow("point then comma") << "16.219,5" << false << 0.0;
        QTest::newRow("comma then point") << "16,219.5" << false << 0.0;
        QTest::newRow("point and comma only") << ".," << false << 0.0;
        QTest::newRow("unit typed along") << "12,5kg" << false << 0.0;
        QTest::newRow("money sign") << "$12" << false << 0.0;
        QTest::newRow("point alone is a decimal") << "1.234" << true << 1.234;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto parsed = TextFormat::parseNumber(text);
        QCOMPARE(parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*parsed, value);
    }

    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAmount");
        QTest::addColumn<double>("value");
        // As the program writes money.
        QTest::newRow("grouped") << "24.000" << true << 24000.0;
        QTest::newRow("with the sign") << "$24.000" << true << 24000.0;
        QTest::newRow("millions") << "$1.250.000" << true << 1250000.0;
        QTest::newRow("negative as written") << "$-1.234" << true << -1234.0;
        QTest::newRow("minus before the sign") << "-$1.234" << true << -1234.0;
        QTest::newRow("zero") << "$0" << true << 0.0;
        QTest::newRow("minus zero") << "-0" << true << 0.0;
        // As a person types it.
        QTest::newRow("plain") << "24000" << true << 24000.0;
        QTest::newRow("small") << "950" << true << 950.0;
        QTest::newRow("cents") << "18,5" << true << 18.5;
        QTest::newRow("grouped with cents") << "$24.000,50" << true << 24000.5;
        QTest::newRow("plain with cents") << "1250000,75" << true << 1250000.75;
        QTest::newRow("spaces around and after the sign") << "  $ 24.000 " << true << 24000.0;
        QTest::newRow("the bound") << "$1.000.000.000" << true << 1e9;
        QTest::newRow("the bound as exponent") << "1e9" << true << 1e9;
        QTest::newRow("exponent with cents") << "1,5e3" << true << 1500.0;
        // What does not read as money.
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("spaces") << "   " << false << 0.0;
        QTest::newRow("sign alone") << "$" << false << 0.0;
        QTest::newRow("letters") << "veinte" << false << 0.0;
        QTest::newRow("point groups no three digits") << "24.5" << false << 0.0;
        QTest::newRow("group of four") << "24.0000" << false << 0.0;
        QTest::newRow("first group of four") << "1250.000" << false << 0.0;
        QTest::newRow("point at the end") << "24." << false << 0.0;
        QTest::newRow("point at the start") << ".500" << false << 0.0;
        QTest::newRow("comma at the end") << "24," << false << 0.0;
        QTest::newRow("comma at the start") << ",5" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("point after the comma") << "24,000.5" << false << 0.0;
        QTest::newRow("space inside") << "24 000" << false << 0.0;
        QTest::newRow("grouped with an exponent") << "1.000e3" << false << 0.0;
        QTest::newRow("two signs") << "$$24" << false << 0.0;
        QTest::newRow("two minus") << "--24" << false << 0.0;
        QTest::newRow("sign at the end") << "24$" << false << 0.0;
        QTest::newRow("unit typed along") << "24.000 pesos" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("plus") << "+24" << false << 0.0;
        QTest::newRow("above the bound") << "$1.000.000.001" << false << 0.0;
        QTest::newRow("huge") << "9999999999999999999999" << false << 0.0;
        QTest::newRow("exponent above the bound") << "1e10" << false << 0.0;
        QTest::newRow("overflowing exponent") << "1e999" << false << 0.0;
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(bool, isAmount);
        QFETCH(double, value);
        const auto parsed = TextFormat::parseMoney(text);
        QCOMPARE(parsed.has_value(), isAmount);
        if (isAmount) {
            QCOMPARE(*parsed, value);
            QVERIFY(!std::signbit(*parsed) || *parsed != 0);
        }
    }

    // Whatever currency() writes reads back as the amount it wrote.
    void parseMoneyReadsCurrency()
    {
        for (const double amount : { 0.0, 1.0, 999.0, 1000.0, 24000.0, 18500.0, 1250000.0,
                 -1234.0, 123456789.0, 1e9 }) {
            const auto back = TextFormat::parseMoney(TextFormat::currency(amount));
            QVERIFY2(back && *back == amount, qPrintable(TextFormat::currency(amount)));
        }
    }

    void grouped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stock") << 18896.0 << "18.896";
        QTest::newRow("below a thousand") << 95.0 << "95";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("decimal with comma") << 2.5 << "2,5";
        QTest::newRow("grouped decimal") << 16219.25 << "16.219,3";
        QTest::newRow("negative") << -1234.56 << "-1.234,6";
        QTest::newRow("rounds to whole keeps decimal") << 2.96 << "3,0";
        QTest::newRow("carry adds a group") << 999999.96 << "1.000.000,0";
        QTest::newRow("millions") << 1250000.0 << "1.250.000";
        QTest::newRow("tiny negative") << -0.04 << "0,0";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "—";
    }
    void grouped()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::grouped(value), expected);
    }

    void count_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("three digits") << qint64(999) << "999";
        QTest::newRow("thousand") << qint64(1000) << "1.000";
        QTest::newRow("delivered orders") << qint64(33538) << "33.538";
        QTest::newRow("movements") << qint64(100276) << "100.276";
        QTest::newRow("millions") << qint64(1234567) << "1.234.567";
        QTest::newRow("negative") << qint64(-4500) << "-4.500";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << "-9.223.372.036.854.775.808";
    }
    void count()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::count(value), expected);
    }

    void exact_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quarter") << 2.25 << "2.25";
        QTest::newRow("eighth") << 0.125 << "0.125";
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("stock with quarter") << 3042.25 << "3042.25";
        QTest::newRow("stored below the half") << 2.675 << "2.675";
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("third") << 1.0 / 3.0 << "0.3333333333333333";
        QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
        QTest::newRow("ten millionth") << 1e-7 << "0.0000001";
        QTest::newRow("nine digits") << 123456789.0 << "123456789";
        QTest::newRow("the bound") << 1e9 << "1000000000";
        QTest::newRow("trailing zeros of a whole") << 5000.0 << "5000";
        QTest::newRow("beyond the bound") << 1e21 << "1000000000000000000000";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    }
    void exact()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(TextFormat::exact(value), expected);
    }

    // Every figure a field accepts comes back from its text unchanged, in plain decimals.
    void exactReadsBack_data()
    {
        QTest::addColumn<QList<double>>("values");
        QList<double> thousandths;
        for (int i = -20000; i <= 20000; i += 7)
            thousandths.append(i / 1000.0);
        QTest::newRow("thousandths") << thousandths;

        // Fixed-seed draws over the whole accepted range, with every magnitude down to the
        // smallest doubles.
        std::mt19937_64 random(20260305);
        QList<double> uniform;
        QList<double> logUniform;
        std::uniform_real_distribution<double> anywhere(-1e9, 1e9);
        std::uniform_real_distribution<double> exponent(-1074.0, 29.8);
        for (int i = 0; i < 3000; ++i) {
            uniform.append(anywhere(random));
            const double magnitude = std::pow(2.0, exponent(random));
            logUniform.append(i % 2 ? magnitude : -magnitude);
        }
        QTest::newRow("uniform") << uniform;
        QTest::newRow("every magnitude") << logUniform;
        QTest::newRow("edges") << QList<double> { 1e9, -1e9, std::nextafter(1e9, 0.0),
            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), 0.1,
            0.7 };
    }
    void exactReadsBack()
    {
        QFETCH(QList<double>, values);
        for (const double value : values) {
            const QString text = TextFormat::exact(value);
            QVERIFY2(!text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E')),
                qPrintable(text));
            const auto back = TextFormat::parseNumber(text);
            QVERIFY2(back.has_value(), qPrintable(text));
            QVERIFY2(*back == value, qPrintable(text));
            // The comma a person types reads the same.
            QCOMPARE(
                TextFormat::parseNumber(QString(text).replace(QLatin1Char('.'), QLatin1Char(','))),
                back);
        }
    }

    // The shortest text: a number typed with few decimals comes back as typed.
    void exactIsShortest()
    {
        for (int i = -20000; i <= 20000; i += 7) {
            const int whole = std::abs(i) / 1000;
            QString fraction
                = QStringLiteral("%1").arg(std::abs(i) % 1000, 3, 10, QLatin1Char('0'));
            while (fraction.endsWith(QLatin1Char('0')))
                fraction.chop(1);
            QString typed = QString::number(whole);
            if (!fraction.isEmpty())
                typed += QLatin1Char('.') + fraction;
            if (i < 0)
                typed.prepend(QLatin1Char('-'));
            QCOMPARE(TextFormat::exact(i / 1000.0), typed);
        }
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestTextFormat)
#include "tst_text_format.moc"
