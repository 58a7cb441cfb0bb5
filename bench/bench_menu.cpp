#include "credentials/credential_table.h"
#include "screens/dish_screen.h"
#include "screens/new_order_screen.h"
#include "state/inventory_repository.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The menu's pages, as their view models build them: a dish's page for the dish with the
// longest recipe (each line's product, its conversion and the cost of a portion), and the
// new-order list with the stock warning of every dish; then a delivered order's detail, which
// reads what its delivery took after the recipe changed.
class BenchMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthState> m_auth;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_auth = std::make_unique<AuthState>(std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    void openDishPage()
    {
        InventoryRepository repo;
        int longest = 0;
        std::size_t lines = 0;
        for (const Dish *dish : repo.menu()) {
            if (dish->ingredientes().size() > lines) {
                lines = dish->ingredientes().size();
                longest = dish->id();
            }
        }
        int rows = 0;
        QBENCHMARK {
            DishScreenModel page;
            page.setRepository(&repo);
            page.setAuth(m_auth.get());
            page.setDishId(longest);
            rows = page.lines()->count();
        }
        QCOMPARE(std::size_t(rows), lines);
    }

    void openNewOrderWithAvailability()
    {
        InventoryRepository repo;
        int rows = 0;
        QBENCHMARK {
            NewOrderScreenModel page;
            page.setRepository(&repo);
            page.setAuth(m_auth.get());
            rows = page.dishes()->count();
        }
        QCOMPARE(rows, int(repo.offeredMenu().size()));
    }

    void deliveredOrderAfterItsRecipeChanged()
    {
        InventoryRepository repo;
        QList<OrderLine> lines;
        for (const Dish *dish : repo.menu())
            lines.append({dish->id(), dish->nombre(), 99, {}});
        RestaurantOrder *order = repo.createOrder(u"ana"_s, lines, u"1"_s, InventorySede::quintalva);
        QVERIFY(repo.markDelivered(order, u"ana"_s));
        const Dish *dish = repo.dishById(1);
        QVERIFY(repo.saveDish(1, {dish->nombre(), 100, true, {{u"Sal Fina"_s, 5, u"GR"_s}}}, UserRole::admin));
        qsizetype size = 0;
        QBENCHMARK {
            size = repo.ingredientBreakdown(*order).size();
        }
        QCOMPARE(size, 97);
    }
};

QTEST_MAIN(BenchMenu)
#include "bench_menu.moc"
