#include "test_main.h"
#include "models/inventory_item.h"

#include <QTest>

#include <limits>

class TestInventoryItem : public QObject
{
    Q_OBJECT

    static InventoryItem make(double inicial, double entradas, double salidas, double minimo,
                              double maximo, std::optional<double> precio = std::nullopt)
    {
        return InventoryItem(1, QStringLiteral("Cordero"), QStringLiteral("CARNES"),
                             InventoryArea::cocina, InventorySede::quintalva, QStringLiteral("GR"),
                             minimo, maximo, precio, inicial, entradas, salidas);
    }

private Q_SLOTS:
    void derived_data()
    {
        QTest::addColumn<double>("inicial");
        QTest::addColumn<double>("entradas");
        QTest::addColumn<double>("salidas");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("pedido");
        QTest::addColumn<double>("diferencia");
        QTest::addColumn<double>("fraction");

        const int pedir = int(StockStatus::pedir), revisar = int(StockStatus::revisar),
                  ok = int(StockStatus::ok);
        QTest::newRow("above max, below 1.2") << 49649.0 << 13145.0 << 7719.0 << 10000.0 << 50000.0
                                              << 55075.0 << ok << 0.0 << 45075.0 << 1.126875;
        QTest::newRow("outputs exceed stock") << 10.0 << 0.0 << 25.0 << 5.0 << 30.0 << 0.0 << pedir
                                              << 30.0 << -5.0 << 0.0;
        QTest::newRow("at minimum") << 5.0 << 0.0 << 0.0 << 5.0 << 30.0 << 5.0 << pedir << 25.0
                                    << 0.0 << 0.0;
        QTest::newRow("just above minimum") << 6.0 << 0.0 << 0.0 << 5.0 << 30.0 << 6.0 << revisar
                                            << 24.0 << 1.0 << 0.04;
        QTest::newRow("just below maximum") << 29.0 << 0.0 << 0.0 << 5.0 << 30.0 << 29.0 << revisar
                                            << 1.0 << 24.0 << 0.96;
        QTest::newRow("at maximum") << 30.0 << 0.0 << 0.0 << 5.0 << 30.0 << 30.0 << ok << 0.0
                                    << 25.0 << 1.0;
        QTest::newRow("placeholder empty") << 0.0 << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << pedir << 1.0
                                           << 0.0 << 0.0;
        QTest::newRow("placeholder full") << 1.0 << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << ok << 0.0
                                          << 1.0 << 1.0;
        QTest::newRow("min equals max, at it") << 2000.0 << 0.0 << 0.0 << 2000.0 << 2000.0 << 2000.0
                                               << pedir << 0.0 << 0.0 << 1.0;
        QTest::newRow("min equals max, above") << 2000.0 << 1.0 << 0.0 << 2000.0 << 2000.0 << 2001.0
                                               << ok << 0.0 << 1.0 << 1.0;
        QTest::newRow("min equals max, below") << 1999.0 << 0.0 << 0.0 << 2000.0 << 2000.0 << 1999.0
                                               << pedir << 1.0 << -1.0 << 0.0;
        QTest::newRow("five times maximum") << 150.0 << 0.0 << 0.0 << 5.0 << 30.0 << 150.0 << ok
                                            << 0.0 << 145.0 << 1.2;
        QTest::newRow("min above max") << 10.0 << 0.0 << 0.0 << 20.0 << 5.0 << 10.0 << pedir << 0.0
                                       << -10.0 << 1.0;
    }
    void derived()
    {
        QFETCH(double, inicial);
        QFETCH(double, entradas);
        QFETCH(double, salidas);
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        const InventoryItem item = make(inicial, entradas, salidas, minimo, maximo);
        QTEST(item.stockActual(), "stock");
        QFETCH(int, status);
        QCOMPARE(int(item.status()), status);
        QTEST(item.pedidoSugerido(), "pedido");
        QTEST(item.diferencia(), "diferencia");
        QFETCH(double, fraction);
        QVERIFY2(qAbs(item.rangeFraction() - fraction) < 1e-12,
                 qPrintable(QString::number(item.rangeFraction())));
    }

    void value()
    {
        QVERIFY(!make(10, 0, 0, 1, 5).valorTotal().has_value());
        const auto zero = make(10, 0, 25, 1, 5, 3500.0).valorTotal();
        QVERIFY(zero.has_value());
        QCOMPARE(*zero, 0.0);
        QCOMPARE(*make(100, 2, 0, 1, 5, 50000.0).valorTotal(), 5100000.0);
    }

    void notANumberStockIsRevisar()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const InventoryItem item = make(nan, 0, 0, 5, 30);
        QVERIFY(std::isnan(item.stockActual()));
        QCOMPARE(item.status(), StockStatus::revisar);
    }

    void labels()
    {
        QCOMPARE(label(InventoryArea::servicio), QStringLiteral("Servicio"));
        QCOMPARE(label(InventorySede::mallTorrenzaPlaza), QStringLiteral("Mall Torrenza Plaza"));
        QCOMPARE(label(StockStatus::ok), QStringLiteral("OK"));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestInventoryItem)
#include "tst_inventory_item.moc"
