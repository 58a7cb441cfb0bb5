#include "test_main.h"

#include "base/clock.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"
#include "screens/item_detail_screen.h"
#include "screens/movements_screen.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 30));

// The movement rows of a movements screen, as "name · reason", top first.
QStringList movementTexts(const MovementsScreenModel &model)
{
    QStringList out;
    const KeyedRowsModel *rows = model.rows();
    for (int i = 0; i < rows->count(); ++i) {
        if (!rows->value(i, "heading").toBool())
            out.append(rows->value(i, "nombre").toString() + u" · "_s + rows->value(i, "motivo").toString());
    }
    return out;
}

QString textOf(const InventoryMovement &m)
{
    return m.nombre() + u" · "_s + m.motivo();
}

} // namespace

// A store's history is held in memory only for its newest days: what is older is asked of the
// store, and the screens that show history read a page of it once, then add what is new on top.
class TestHeldHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PgTestServer> m_server;
    std::unique_ptr<AuthState> m_admin;

    QString location(const QString &engine)
    {
        static int made = 0;
        if (engine == u"file"_s)
            return m_dir.filePath(u"held-%1.db"_s.arg(++made));
        return m_server->newNumberedBase(u"held"_s);
    }

    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("server") << u"server"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        m_admin = FogarelTest::signedIn(u"velmiro"_s, InventorySede::quintalva);
        QVERIFY(m_admin);
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void olderHistoryIsAskedOfTheStore_data() { engines(); }
    // A month later nothing of the history is held, and everything of it still answers as
    // before: the lists, the waste's value, what was undone, and an undo of an old movement.
    void olderHistoryIsAskedOfTheStore()
    {
        QFETCH(QString, engine);
        const QString store = location(engine);
        QVERIFY(!store.isEmpty());
        Clock::setNowForTesting(kNow);
        FogarelTest::RepositorySnapshot before;
        InventoryRepository::WasteValue wasteBefore;
        qint64 waste = 0;
        qint64 use = 0;
        {
            InventoryRepository repo(store);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            QVERIFY(repo.recordWaste(repo.itemById(11), InventorySede::quintalva, 2, u"Vencido"_s, u"velmiro"_s));
            waste = repo.movementsForItem(11).first()->numero();
            QVERIFY(repo.recordUse(repo.itemById(12), InventorySede::quintalva, 1, u"velmiro"_s));
            use = repo.movementsForItem(12).first()->numero();
            QVERIFY(repo.reverseMovement(use, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
            before = FogarelTest::snapshotOf(repo);
            wasteBefore = repo.wasteValue(InventorySede::quintalva, std::nullopt);
            QCOMPARE(wasteBefore.mermas, 1);
        }

        Clock::setNowForTesting(kNow.addDays(30));
        InventoryRepository repo(store);
        QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
        // Nothing is held: every movement is more than a week old.
        QVERIFY(repo.recentMovements(InventorySede::quintalva, kNow.addYears(-1)).isEmpty());
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const InventoryRepository::WasteValue wasteAfter = repo.wasteValue(InventorySede::quintalva, std::nullopt);
        QCOMPARE(wasteAfter.mermas, wasteBefore.mermas);
        QCOMPARE(wasteAfter.valor, wasteBefore.valor);

        const InventoryMovement *undone = repo.movementByNumber(use);
        QVERIFY(undone);
        QCOMPARE(undone->kind(), MovementKind::uso);
        QVERIFY(repo.isReversed(*undone));
        QVERIFY(!repo.reverseMovement(use, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), StoreError::Kind::alreadyReversed);
        QVERIFY(repo.reverseMovement(waste, InventorySede::quintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.wasteValue(InventorySede::quintalva, std::nullopt).mermas, 0);

        // The screens show the newest first, the undo of the waste on top, the waste undone.
        MovementsScreenModel movements;
        movements.setAuth(m_admin.get());
        movements.setRepository(&repo);
        const QStringList shown = movementTexts(movements);
        QList<const InventoryMovement *> whole = repo.movementsForSede(InventorySede::quintalva);
        QCOMPARE(shown.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(shown.at(i), textOf(*whole.at(i)));
        QCOMPARE(movements.rows()->value(1, "tipo").toString(), u"Anulación"_s);
        ItemDetailScreenModel detail;
        detail.setAuth(m_admin.get());
        detail.setRepository(&repo);
        detail.setItemId(11);
        QCOMPARE(detail.history()->value(0, "tipo").toString(), u"Anulación"_s);
        QCOMPARE(detail.history()->value(1, "tipo").toString(), u"Merma · anulado"_s);
    }

    void aChangeAddsItsRowsWithoutReading_data() { engines(); }
    // A count, here or on another terminal, goes on top of the open lists without the store
    // being asked for history again; a new filter asks it once.
    void aChangeAddsItsRowsWithoutReading()
    {
        QFETCH(QString, engine);
        const QString store = location(engine);
        QVERIFY(!store.isEmpty());
        InventoryRepository here(store);
        QVERIFY2(here.openProblem().isEmpty(), qPrintable(here.openProblem()));
        std::unique_ptr<InventoryRepository> other;
        if (engine == u"server"_s) {
            other = std::make_unique<InventoryRepository>(store);
            QVERIFY2(other->openProblem().isEmpty(), qPrintable(other->openProblem()));
        }
        InventoryRepository &writer = other ? *other : here;

        MovementsScreenModel movements;
        movements.setAuth(m_admin.get());
        movements.setRepository(&here);
        ItemDetailScreenModel detail;
        detail.setAuth(m_admin.get());
        detail.setRepository(&here);
        detail.setItemId(11);
        const qsizetype shownBefore = movementTexts(movements).size();
        const int readings = here.historyReadings();

        QVERIFY(writer.registerMovement(writer.itemById(11), 40, 12.5, u"conteo de la noche"_s, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(movementTexts(movements).value(0), u"Costilla de Cordero · conteo de la noche"_s,
                                  2000);
        QCOMPARE(movementTexts(movements).size(), shownBefore + 1);
        QCOMPARE(detail.history()->value(0, "motivo").toString(), u"conteo de la noche"_s);
        QCOMPARE(here.historyReadings(), readings);

        movements.setSearchText(u"cordero"_s);
        QVERIFY(here.historyReadings() > readings);
        QCOMPARE(movementTexts(movements).value(0), u"Costilla de Cordero · conteo de la noche"_s);

        // A product new since the names were read is found by the next search.
        movements.setSearchText(u"pulpo"_s);
        QVERIFY(movementTexts(movements).isEmpty());
        QVERIFY(writer.addItem(InventorySede::quintalva, InventoryArea::cocina, u"PROTEINAS"_s, u"Pulpo Fresco"_s,
                               u"KG"_s, 1, 4, 2, std::nullopt, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(movementTexts(movements), QStringList{u"Pulpo Fresco · Alta de producto"_s}, 2000);
        movements.setSearchText(u"pulp"_s);
        QCOMPARE(movementTexts(movements), QStringList{u"Pulpo Fresco · Alta de producto"_s});
    }

    // A count of this terminal's, made before it heard of another terminal's earlier one: the
    // list ends with both, in the server's order, as the whole history has them.
    void interleavedCountsKeepTheServersOrder()
    {
        const QString store = location(u"server"_s);
        QVERIFY(!store.isEmpty());
        InventoryRepository here(store);
        InventoryRepository other(store);
        QVERIFY(here.openProblem().isEmpty() && other.openProblem().isEmpty());
        MovementsScreenModel movements;
        movements.setAuth(m_admin.get());
        movements.setRepository(&here);
        QVERIFY(other.registerMovement(other.itemById(20), 1, 1, u"del otro"_s, u"prueba2"_s));
        QVERIFY(here.registerMovement(here.itemById(21), 2, 2, u"de aquí"_s, u"velmiro"_s));
        QCOMPARE(movementTexts(movements).value(0).section(u" · "_s, 1), u"de aquí"_s);
        QTRY_COMPARE_WITH_TIMEOUT(movementTexts(movements).value(1).section(u" · "_s, 1), u"del otro"_s, 2000);
        const QList<const InventoryMovement *> whole = here.movementsForSede(InventorySede::quintalva);
        const QStringList shown = movementTexts(movements);
        QCOMPARE(shown.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(shown.at(i), textOf(*whole.at(i)));
    }

    // On a server the count comes after the list, on a connection of its own: the product's
    // page then says how many more there are.
    void aServersCountArrivesAfterTheList()
    {
        const QString store = location(u"server"_s);
        QVERIFY(!store.isEmpty());
        {
            InventoryRepository writer(store);
            QVERIFY(writer.openProblem().isEmpty());
            for (int i = 0; i < 12; ++i)
                QVERIFY(writer.registerMovement(writer.itemById(11), std::nullopt, i, QString(), u"velmiro"_s));
        }
        InventoryRepository repo(store);
        QVERIFY(repo.openProblem().isEmpty());
        const qsizetype all = repo.movementsForItem(11).size();
        QVERIFY(all > ItemDetailScreenModel::kHistoryRows);
        ItemDetailScreenModel detail;
        detail.setAuth(m_admin.get());
        detail.setRepository(&repo);
        // Another product asked for and back before any count arrived: the last one is answered.
        detail.setItemId(12);
        detail.setItemId(11);
        QCOMPARE(detail.history()->count(), ItemDetailScreenModel::kHistoryRows);
        QTRY_COMPARE_WITH_TIMEOUT(detail.historyMoreText(),
                                  u"y %1 más..."_s.arg(all - ItemDetailScreenModel::kHistoryRows), 2000);
    }
};

FOGAREL_TEST_MAIN(TestHeldHistory)
#include "tst_held_history.moc"
