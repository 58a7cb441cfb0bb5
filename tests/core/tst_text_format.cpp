#include "test_main.h"
#include "text_format.h"

#include <QTest>

#include <limits>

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
};

FOGAREL_TEST_GUILESS_MAIN(TestTextFormat)
#include "tst_text_format.moc"
