#include "screens/analytics_screen.h"
#include "screens/area_screen.h"
#include "bench_figures.h"
#include "bench_receipt.h"
#include "credentials/credential_table.h"
#include "screens/dashboard_screen.h"
#include "screens/item_detail_screen.h"
#include "screens/movements_screen.h"
#include "screens/orders_screen.h"
#include "year_store.h"
#include "store/sql_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using BenchFigures::medianMs;
using BenchFigures::report;

// The durable store: a count and a delivery until committed, next to the physical limit (one
// bare SQLite commit of one row with the same journal and sync settings in the same folder), and
// a store with a year of data: opening it, each tab's first rebuild, and a count until the
// shown screens are current.
class BenchStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AuthState> m_auth;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // In the build folder: the same disk as the stores a person keeps, not a memory file system.
        m_dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + u"/bench-store-XXXXXX"_s);
        QVERIFY(m_dir->isValid());
        m_auth = std::make_unique<AuthState>(
            std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    void commits()
    {
        constexpr int runs = 150;
        double bare = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bare"_s);
            db.setDatabaseName(m_dir->filePath(u"bare.db"_s));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"PRAGMA journal_mode = WAL"_s));
            QVERIFY(q.exec(u"PRAGMA synchronous = FULL"_s));
            QVERIFY(q.exec(u"CREATE TABLE t (a INTEGER, b TEXT)"_s));
            QSqlQuery insert(db);
            insert.prepare(u"INSERT INTO t (a, b) VALUES (?, ?)"_s);
            int n = 0;
            bare = medianMs(runs, [&] {
                q.exec(u"BEGIN IMMEDIATE"_s);
                insert.addBindValue(++n);
                insert.addBindValue(u"conteo"_s);
                insert.exec();
                q.exec(u"COMMIT"_s);
            });
            insert.finish();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"bare"_s);

        InventoryRepository repo(m_dir->filePath(u"commits.db"_s));
        QVERIFY(repo.hasStore());
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        int n = 0;
        const double count = medianMs(runs, [&] {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        });

        // An order whose delivery deducts ten products.
        QList<OrderLine> lines;
        RestaurantOrder probe(0, u"1"_s, InventorySede::quintalva, {}, {}, {});
        for (const Dish *dish : repo.menu()) {
            lines.append({dish->id(), dish->nombre(), 1, QString()});
            RestaurantOrder candidate(0, u"1"_s, InventorySede::quintalva, lines, {}, {});
            int matched = 0;
            for (const IngredientMatch &m : repo.ingredientBreakdown(candidate))
                matched += m.item ? 1 : 0;
            if (matched > 10)
                lines.removeLast();
            else if (matched == 10)
                break;
        }
        RestaurantOrder *order = nullptr;
        const double delivery = medianMs(runs / 3, [&] { repo.markDelivered(order, u"velmiro"_s); },
            [&] { order = repo.createOrder(u"velmiro"_s, lines, u"4"_s, InventorySede::quintalva); });
        int matched = 0;
        for (const IngredientMatch &m : repo.ingredientBreakdown(*order))
            matched += m.item ? 1 : 0;
        QCOMPARE(matched, 10);

        const double receipt = receiptOfThirty(repo, runs / 3);
        report("bare_commit_ms", bare);
        report("count_commit_ms", count);
        report("receipt30_commit_ms", receipt);
        report("receipt30_over_bare", receipt / bare);
        report("delivery10_commit_ms", delivery);
    }

    // The history asked of the store, as the screens ask it, on a store of one year and of ten:
    // each figure should not grow with the years.
    void historyByWhatIsShown()
    {
        for (const int years : {1, 10}) {
            const QString file = m_dir->filePath(u"history-%1.db"_s.arg(years));
            QCOMPARE(makeYearStore(file, years), QString());
            SqlStore::Opened opened = SqlStore::open(file, {});
            QVERIFY(opened.store);
            SqlStore &store = *opened.store;
            HistoryQuery branch;
            branch.sede = InventorySede::quintalva;
            const auto page = [&](const HistoryQuery &query) {
                return medianMs(9, [&] {
                    HistoryPage read;
                    QVERIFY(!store.readHistory(query, std::nullopt, 100, &read));
                    QVERIFY(!read.movements.empty());
                });
            };
            const auto count = [&](const HistoryQuery &query) {
                return medianMs(9, [&] {
                    qint64 n = 0;
                    QVERIFY(!store.countHistory(query, &n));
                });
            };
            const QByteArray prefix = "history_" + QByteArray::number(years) + "y_";
            report(prefix + "page_ms", page(branch));
            report(prefix + "count_ms", count(branch));
            HistoryQuery searched = branch;
            searched.search = u"co"_s;
            report(prefix + "search_page_ms", page(searched));
            report(prefix + "search_count_ms", count(searched));
            HistoryQuery counts = branch;
            counts.kinds = {MovementKind::conteo};
            report(prefix + "kind_page_ms", page(counts));
            HistoryQuery lastMonth = branch;
            lastMonth.from = QDateTime::currentDateTime().addDays(-60);
            lastMonth.until = QDateTime::currentDateTime().addDays(-30);
            report(prefix + "month_page_ms", page(lastMonth));
            report(prefix + "month_count_ms", count(lastMonth));
            HistoryQuery person = branch;
            person.employee = u"Tesa Ambriz"_s;
            report(prefix + "employee_page_ms", page(person));
            report(prefix + "employees_ms", medianMs(9, [&] {
                QStringList employees;
                QVERIFY(!store.historyEmployees(InventorySede::quintalva, &employees));
            }));
        }
    }

    void yearOfData()
    {
        const QString file = m_dir->filePath(u"year.db"_s);
        QElapsedTimer made;
        made.start();
        QCOMPARE(makeYearStore(file), QString());
        std::printf("year store made in %.1f s\n", double(made.elapsed()) / 1000);

        QElapsedTimer opening;
        opening.start();
        InventoryRepository repo(file);
        report("year_open_ms", double(opening.nsecsElapsed()) / 1e6);
        QVERIFY(repo.openProblem().isEmpty());
        QVERIFY(repo.movementsForSede(InventorySede::quintalva).size() > 90000);

        // Each tab as it is chosen: built while hidden, then shown.
        const auto choose = [&](ScreenModel &model) {
            model.setRepository(&repo);
            model.setAuth(m_auth.get());
            model.setActive(false);
            Q_EMIT repo.changed(); // a change while hidden: rebuilt when shown
            QElapsedTimer shown;
            shown.start();
            model.setActive(true);
            return double(shown.nsecsElapsed()) / 1e6;
        };
        DashboardScreenModel dashboard;
        report("year_tab_dashboard_ms", choose(dashboard));
        AreaScreenModel cocina;
        cocina.setArea(int(InventoryArea::cocina));
        report("year_tab_area_ms", choose(cocina));
        OrdersScreenModel orders;
        report("year_tab_orders_ms", choose(orders));
        MovementsScreenModel movements;
        report("year_tab_movements_ms", choose(movements));
        // With a chip of kinds that the year's counts and orders never match: every movement
        // looked at, none shown.
        MovementsScreenModel byKind;
        byKind.setKindFilter(int(MovementGroup::usosYMermas));
        report("year_tab_movements_by_kind_ms", choose(byKind));
        AnalyticsScreenModel analytics;
        report("year_tab_analytics_ms", choose(analytics));

        // A count while the detail page is shown and the tabs hidden: from the notification to
        // the shown screens being current (the commit before it is not counted).
        for (ScreenModel *tab : std::initializer_list<ScreenModel *>{&dashboard, &cocina, &orders, &movements, &byKind,
                                                                     &analytics})
            tab->setActive(false);
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        ItemDetailScreenModel detail;
        detail.setRepository(&repo);
        detail.setAuth(m_auth.get());
        detail.setItemId(item->id());
        int n = 0;
        const double total = medianMs(41, [&] {
            repo.registerMovement(item, std::nullopt, (n++ % 2) * 3.0, QString(), u"velmiro"_s);
        });
        report("year_count_total_ms", total);
        // The notification's share on its own: what the shown screens take to be current.
        const double screens = medianMs(41, [&] { Q_EMIT repo.changed(); });
        report("year_count_screens_current_ms", screens);
    }
};

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
