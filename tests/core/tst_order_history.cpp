#include "test_main.h"
#include "pg_test_server.h"
#include "raw_connection.h"
#include "state/inventory_repository.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An order's breakdown as the detail page reads it: each entry's name, total and unit, its
// product and what leaves it (or why nothing does).
QStringList breakdownText(const InventoryRepository &repo, const RestaurantOrder &order)
{
    QStringList out;
    for (const IngredientMatch &m : repo.ingredientBreakdown(order)) {
        QString entry = u"%1 %2 %3"_s.arg(m.ingrediente->nombre()).arg(m.cantidad, 0, 'g', 17).arg(m.ingrediente->unidad());
        if (!m.item)
            entry += u" · sin producto"_s;
        else if (!m.descuento)
            entry += u" · #%1 sin equivalencia"_s.arg(m.item->id());
        else
            entry += u" · #%1 -%2"_s.arg(m.item->id()).arg(*m.descuento, 0, 'g', 17);
        out << entry;
    }
    return out;
}

RestaurantOrder *orderOf(InventoryRepository &repo, int dishId, int portions)
{
    return repo.createOrder(u"ana"_s, {{dishId, repo.dishById(dishId)->nombre(), portions, QString()}}, u"4"_s,
                            InventorySede::quintalva);
}

// Dish 22 changed every way a recipe can change: a line's quantity and unit, a line removed, a
// line added; its misspelt ingredient linked by hand; its packs given an equivalence.
void changeEverything(InventoryRepository &repo)
{
    const Dish *dish = repo.dishById(22);
    // A saved dish replaces the one held: its lines are taken first.
    const std::vector<DishIngredient> lines = dish->ingredientes();
    InventoryRepository::DishEdit edit{dish->nombre(), dish->precio(), dish->ofrecido(), {}};
    for (const DishIngredient &line : lines)
        edit.ingredientes.emplace_back(line.nombre(), line.cantidad() * 2, line.unidad());
    edit.ingredientes.erase(edit.ingredientes.begin());
    edit.ingredientes.emplace_back(u"Sal Fina"_s, 5, u"GR"_s);
    QVERIFY(repo.saveDish(22, edit, UserRole::admin));
    QVERIFY(repo.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
    for (const DishIngredient &line : lines) {
        if (!repo.findMatchingItem(InventorySede::quintalva, line.nombre()))
            QVERIFY(repo.linkIngredient(InventorySede::quintalva, line.nombre(), 11));
    }
}

} // namespace

// A delivered order shows what its delivery took, whatever its recipes, links and equivalences
// become; an order in preparation takes them as they are when it is delivered.
class TestOrderHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void deliveredOrderKeepsWhatItTook()
    {
        InventoryRepository repo(QString{});
        RestaurantOrder *delivered = orderOf(repo, 22, 2);
        RestaurantOrder *waiting = orderOf(repo, 22, 2);
        RestaurantOrder *cancelled = orderOf(repo, 22, 2);
        const QStringList atDelivery = breakdownText(repo, *delivered);
        // Something of each kind is in it: a deducted line, one its product cannot take, one
        // without a product.
        QVERIFY(atDelivery.filter(u" -"_s).size() > 0);
        QVERIFY(atDelivery.filter(u"sin equivalencia"_s).size() > 0);
        QVERIFY(atDelivery.filter(u"sin producto"_s).size() > 0);
        QVERIFY(repo.markDelivered(delivered, u"ana"_s));
        QVERIFY(repo.cancelOrder(cancelled));
        QCOMPARE(breakdownText(repo, *delivered), atDelivery);

        changeEverything(repo);
        QCOMPARE(breakdownText(repo, *delivered), atDelivery);
        // The others read the recipe as it is now, and a delivery takes that.
        const QStringList now = breakdownText(repo, *waiting);
        QVERIFY(now != atDelivery);
        QCOMPARE(breakdownText(repo, *cancelled), now);
        QVERIFY(repo.markDelivered(waiting, u"ana"_s));
        QCOMPARE(breakdownText(repo, *waiting), now);
        QVERIFY(now.filter(u"sin equivalencia"_s).isEmpty());
        QVERIFY(now.filter(u"sin producto"_s).isEmpty());
    }

    // Kept in the file with the delivery; an order delivered before that was kept shows what
    // its recipes give now.
    void keptInAFile()
    {
        const QString file = m_dir.filePath(u"history.db"_s);
        QStringList atDelivery;
        int kept = 0;
        int older = 0;
        {
            InventoryRepository repo(file);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            RestaurantOrder *order = orderOf(repo, 22, 3);
            RestaurantOrder *before = orderOf(repo, 22, 1);
            kept = order->id();
            older = before->id();
            atDelivery = breakdownText(repo, *order);
            QVERIFY(repo.markDelivered(order, u"ana"_s));
            QVERIFY(repo.markDelivered(before, u"ana"_s));
            changeEverything(repo);
        }
        {
            RawConnection raw(file);
            QCOMPARE(raw.value(u"SELECT COUNT(*) FROM order_deductions WHERE order_id = ?"_s, {kept}).toInt(),
                     atDelivery.size());
            QVERIFY(raw.exec(u"DELETE FROM order_deductions WHERE order_id = ?"_s, {older}));
        }
        InventoryRepository reopened(file);
        QVERIFY2(reopened.openProblem().isEmpty(), qPrintable(reopened.openProblem()));
        QCOMPARE(breakdownText(reopened, *reopened.orderById(kept)), atDelivery);
        RestaurantOrder *probe = orderOf(reopened, 22, 1);
        QCOMPARE(breakdownText(reopened, *reopened.orderById(older)), breakdownText(reopened, *probe));
    }

    // On a server: the other terminal shows the delivery as it was, after the recipe changes.
    void seenByTheOtherTerminal()
    {
        PgTestServer server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        const QString uri = server.newNumberedBase(u"history"_s);
        QVERIFY(!uri.isEmpty());
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        RestaurantOrder *order = orderOf(a, 22, 2);
        const int id = order->id();
        const QStringList atDelivery = breakdownText(a, *order);
        QTRY_VERIFY_WITH_TIMEOUT(b.orderById(id), 1000);
        QVERIFY(a.markDelivered(order, u"ana"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.orderById(id)->status(), OrderStatus::entregado, 1000);
        changeEverything(a);
        QTRY_COMPARE_WITH_TIMEOUT(b.dishById(22)->version(), 1, 1000);
        QCOMPARE(breakdownText(b, *b.orderById(id)), atDelivery);
        InventoryRepository reader(uri);
        QCOMPARE(breakdownText(reader, *reader.orderById(id)), atDelivery);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestOrderHistory)
#include "tst_order_history.moc"
