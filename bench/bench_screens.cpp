#include "screens/analytics_screen.h"
#include "screens/area_screen.h"
#include "credentials/credential_table.h"
#include "screens/dashboard_screen.h"
#include "screens/item_detail_screen.h"
#include "screens/movements_screen.h"
#include "screens/orders_screen.h"
#include "screens/stock_management_screen.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// What one count costs the screens: an administrator's home shell keeps all eight tabs built
// (dashboard, orders, three areas, stock, movements, panel), and the detail page of the counted
// item is open;
// one registerMovement makes every one of them recompute before it returns. Also the rebuild
// of the longest list ("Cocina", 159 items).
class BenchScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthState> m_auth;

    // Every tab of an administrator's home shell, plus the open detail page.
    struct Screens {
        DashboardScreenModel dashboard;
        OrdersScreenModel orders;
        AreaScreenModel areas[3];
        StockManagementScreenModel stock;
        MovementsScreenModel movements;
        AnalyticsScreenModel analytics;
        ItemDetailScreenModel detail;
    };

    std::unique_ptr<Screens> build(InventoryRepository &repo, InventoryItem *item)
    {
        auto screens = std::make_unique<Screens>();
        screens->dashboard.setRepository(&repo);
        screens->dashboard.setAuth(m_auth.get());
        for (InventoryArea area : kAllAreas) {
            AreaScreenModel &model = screens->areas[int(area)];
            model.setArea(int(area));
            model.setRepository(&repo);
            model.setAuth(m_auth.get());
        }
        for (ScreenModel *tab : std::initializer_list<ScreenModel *>{
                 &screens->orders, &screens->stock, &screens->movements, &screens->analytics}) {
            tab->setRepository(&repo);
            tab->setAuth(m_auth.get());
        }
        screens->detail.setRepository(&repo);
        screens->detail.setAuth(m_auth.get());
        screens->detail.setItemId(item->id());
        return screens;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_auth = std::make_unique<AuthState>(
            std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    // The repository's own share, with nobody listening.
    void registerMovementAlone()
    {
        InventoryRepository repo;
        InventoryItem *item
            = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        (void)repo.movementsForItem(item->id());
        int n = 0;
        QBENCHMARK
        {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        }
    }

    // A count with all eight tabs and the item's detail page listening.
    void registerMovementWithScreens()
    {
        InventoryRepository repo;
        InventoryItem *item
            = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        auto screens = build(repo, item);
        int recomputes = 0;
        connect(&screens->detail, &ItemDetailScreenModel::recomputed, this, [&] { ++recomputes; });
        int n = 0;
        QBENCHMARK
        {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        }
        QCOMPARE(recomputes, n);
    }

    // The same count as the app runs it: the detail page is shown over the home shell, so the
    // eight tabs are hidden and only note the change; the page rebuilds at once.
    void registerMovementWithShownPage()
    {
        InventoryRepository repo;
        InventoryItem *item
            = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        auto screens = build(repo, item);
        for (ScreenModel *tab : std::initializer_list<ScreenModel *>{ &screens->dashboard,
                 &screens->orders, &screens->areas[0], &screens->areas[1], &screens->areas[2],
                 &screens->stock, &screens->movements, &screens->analytics })
            tab->setActive(false);
        int recomputes = 0;
        int hiddenRecomputes = 0;
        connect(&screens->detail, &ItemDetailScreenModel::recomputed, this, [&] { ++recomputes; });
        connect(&screens->dashboard, &DashboardScreenModel::recomputed, this,
            [&] { ++hiddenRecomputes; });
        int n = 0;
        QBENCHMARK
        {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        }
        QCOMPARE(recomputes, n);
        QCOMPARE(hiddenRecomputes, 0);
        QVERIFY(screens->dashboard.stale());
    }

    // "Cocina" recomputed with nothing changed: every row compared, nothing emitted.
    void recomputeLargestArea()
    {
        InventoryRepository repo;
        AreaScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setArea(int(InventoryArea::cocina));
        QCOMPARE(model.itemCount(), 159);
        QBENCHMARK
        {
            model.recompute();
        }
    }

    // "Cocina" from all items to those to order and back: most rows removed, then inserted.
    void refilterLargestArea()
    {
        InventoryRepository repo;
        AreaScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setArea(int(InventoryArea::cocina));
        QBENCHMARK
        {
            model.setStatusFilter(int(StockStatus::ok));
            model.setStatusFilter(-1);
        }
        QCOMPARE(model.itemCount(), 159);
    }
};

QTEST_GUILESS_MAIN(BenchScreens)
#include "bench_screens.moc"
