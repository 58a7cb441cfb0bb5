/*
 * Checks the dashboard's waste amounts by recording wastes in a fresh repository and reading the
 * texts a dashboard model gives for them. Both tests pin the clock first, so "today" is the same
 * on any machine. One test runs a table of wastes against expected texts and also asks a second
 * user's model whether it shows waste. The other keeps one model alive while a waste is recorded
 * and undone, to see its texts follow.
 */
#include "test_main.h"

#include "base/clock.h"
#include "screens/dashboard_screen.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Midday, so going back whole days lands well inside the earlier calendar day.
const QDateTime kNow(QDate(2026, 3, 7), QTime(12, 0));

// One waste of the test: its product's price, when, at which branch, and whether it is undone.
struct Waste
{
    // Empty means a product without a price, which is counted in the note rather than valued at
    // zero.
    std::optional<double> precio;
    double cantidad = 0;
    int daysBack = 0;
    InventorySede sede = InventorySede::quintalva;
    bool undone = false;
};

} // namespace

// The dashboard's value of the waste, for administrators: today's and the whole period's, each
// waste not undone at its product's price, products without a price counted apart.
class TestWasteValue : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthState> m_admin;
    std::unique_ptr<AuthState> m_user;

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so it comes before anything else here.
        QStandardPaths::setTestModeEnabled(true);
        m_admin = FogarelTest::signedIn(u"velmiro"_s, InventorySede::quintalva);
        m_user = FogarelTest::signedIn(u"prueba2"_s, InventorySede::quintalva);
        QVERIFY(m_admin && m_user);
    }
    // Runs after each data row, also one that failed halfway, so no pinned time leaks into the
    // next.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void dashboard_data()
    {
        QTest::addColumn<QList<Waste>>("wastes");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("todayNote");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("periodNote");
        using W = Waste;
        // An empty note is expected wherever every counted waste has a price.
        QTest::newRow("none") << QList<W>{} << u"$0"_s << QString() << u"$0"_s << QString();
        QTest::newRow("one today") << QList<W>{{1500.0, 2, 0}} << u"$3.000"_s << QString() << u"$3.000"_s
                                   << QString();
        // Today is 1500 × 2 = 3000; the period adds yesterday's 1000 × 0.5 = 500, giving 3500.
        QTest::newRow("yesterday's is the period's only")
            << QList<W>{{1500.0, 2, 0}, {1000.0, 0.5, 1}} << u"$3.000"_s << QString() << u"$3.500"_s << QString();
        // The notes count wastes, not kilos: the 4 KG of today are 1, and the one from three days
        // back makes 2 for the period.
        QTest::newRow("without a price, apart")
            << QList<W>{{1500.0, 2, 0}, {std::nullopt, 4, 0}, {std::nullopt, 1, 3}} << u"$3.000"_s
            << u"1 sin precio"_s << u"$3.000"_s << u"2 sin precio"_s;
        // Counting the undone 1500 × 10 would give $18.000.
        QTest::newRow("an undone waste is not counted")
            << QList<W>{{1500.0, 2, 0}, {1500.0, 10, 0, InventorySede::quintalva, true}} << u"$3.000"_s
            << QString() << u"$3.000"_s << QString();
        QTest::newRow("the other branch's is not this one's")
            << QList<W>{{1500.0, 2, 0, InventorySede::mallTorrenzaPlaza}} << u"$0"_s << QString() << u"$0"_s
            << QString();
    }
    void dashboard()
    {
        QFETCH(QList<Waste>, wastes);
        // Declared before the models that hold its address, so it is destroyed after them.
        InventoryRepository repo{QString()};
        int n = 0;
        for (const Waste &w : wastes) {
            // Set before recording, so the waste is dated daysBack days ago; the clock returns to
            // kNow before the model is read.
            Clock::setNowForTesting(kNow.addDays(-w.daysBack));
            InventoryItem *item = repo.addItem(w.sede, InventoryArea::cocina, u"Nuevos"_s,
                                               u"Producto %1"_s.arg(++n), u"KG"_s, 1, 50, 20, w.precio,
                                               u"velmiro"_s);
            QVERIFY(item);
            QVERIFY(repo.recordWaste(item, w.sede, w.cantidad, u"Vencido"_s, u"velmiro"_s));
            // Relies on first() being the waste just recorded for this new item.
            if (w.undone)
                QVERIFY(repo.reverseMovement(repo.movementsForItem(item->id()).first()->numero(), w.sede,
                                             UserRole::admin, u"velmiro"_s));
        }
        Clock::setNowForTesting(kNow);
        DashboardScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_admin.get());
        QVERIFY(model.showWaste());
        QTEST(model.wasteTodayText(), "today");
        QTEST(model.wasteTodayNote(), "todayNote");
        QTEST(model.wastePeriodText(), "period");
        QTEST(model.wastePeriodNote(), "periodNote");

        // Not for a cook.
        DashboardScreenModel cook;
        cook.setRepository(&repo);
        cook.setAuth(m_user.get());
        QVERIFY(!cook.showWaste());
    }

    // A new waste shows at once; so does its undo.
    void followsTheRepository()
    {
        Clock::setNowForTesting(kNow);
        InventoryRepository repo{QString()};
        DashboardScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_admin.get());
        // Kept to compare with after the undo, which must bring back the same text.
        const QString before = model.wastePeriodText();
        InventoryItem *item = repo.addItem(InventorySede::quintalva, InventoryArea::barra, u"Nuevos"_s,
                                           u"Limones"_s, u"KG"_s, 1, 50, 20, 800, u"velmiro"_s);
        QVERIFY(repo.recordWaste(item, InventorySede::quintalva, 3, u"Dañado"_s, u"velmiro"_s));
        // 800 × 3 = 2400, read without giving the model its repository again.
        QCOMPARE(model.wasteTodayText(), u"$2.400"_s);
        QVERIFY(model.wastePeriodText() != before);
        QVERIFY(repo.reverseMovement(repo.movementsForItem(item->id()).first()->numero(), InventorySede::quintalva,
                                     UserRole::admin, u"velmiro"_s));
        QCOMPARE(model.wasteTodayText(), u"$0"_s);
        QCOMPARE(model.wastePeriodText(), before);
    }
};

// Stands at global scope because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Waste)

FOGAREL_TEST_MAIN(TestWasteValue)
#include "tst_waste_value.moc"
