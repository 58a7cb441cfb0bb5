/*
 * Runs InventoryRepository objects against a throw-away PostgreSQL server that is started once and
 * shared by the tests. A test takes a new base from freshBase, opens one or more repositories on
 * its address, acts through one of them and checks the result through another, or through one
 * opened later that can know only what the base holds. The QTRY_ macros run the event loop while
 * they wait, so they mark the places where a terminal may hear of another's change; plain checks
 * straight after a save test what holds before that. SQL sent with admin goes round the
 * repositories, to build bases or changes that they would not make themselves.
 */
#include "test_main.h"

#include "state/inventory_repository.h"
#include "store/server_address.h"
#include "pg_test_server.h"
#include "repository_snapshot.h"
#include "store/sql_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

// The store on a PostgreSQL server shared by several terminals: each repository here is one
// terminal, on a real throw-away server started for this suite.
class TestServerStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;

    // Returns the address of a base made for the calling test, so tests cannot see each other's
    // data. Tests that need the base's name for admin call lastNumberedBase after this, before
    // another base is made.
    QString freshBase()
    {
        const QString uri = m_server->newNumberedBase(u"base"_s);
        // QVERIFY2 leaves with a bare return when it fails, which a function returning QString
        // does not accept, so it sits in a lambda that returns nothing. The failure is recorded,
        // but only the lambda is left: the empty address still goes back to the caller.
        [&] { QVERIFY2(!uri.isEmpty(), "could not create a base"); }();
        return uri;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the first test and skips the others when it fails, so
        // a server that cannot start gives one failure with its reason.
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // Everything written comes back exactly, and the seed is applied once.
    void roundTrip()
    {
        const QString uri = freshBase();
        // Declared outside the block because it must outlive the first repository, which is closed
        // before the second opens. What the second shows can then come only from the base.
        FogarelTest::RepositorySnapshot written;
        {
            InventoryRepository first(uri);
            QVERIFY2(first.openProblem().isEmpty(), qPrintable(first.openProblem()));
            QVERIFY(first.hasStore());
            FogarelTest::mutateEverything(first);
            written = FogarelTest::snapshotOf(first);
        }
        InventoryRepository again(uri);
        QVERIFY2(again.openProblem().isEmpty(), qPrintable(again.openProblem()));
        // An empty text means the two snapshots are equal; otherwise the text becomes the failure
        // message. The other tests use differenceBetween in the same way.
        const QString difference = FogarelTest::differenceBetween(written, FogarelTest::snapshotOf(again));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A base of the schema before the marks of change, holding something of everything, is
    // brought up to date with its data read back bit for bit; its writes then move the marks.
    void baseBeforeTheMarksKeepsItsData()
    {
        const QString uri = freshBase();
        FogarelTest::RepositorySnapshot written;
        {
            InventoryRepository first(uri);
            QVERIFY2(first.openProblem().isEmpty(), qPrintable(first.openProblem()));
            FogarelTest::mutateEverything(first);
            written = FogarelTest::snapshotOf(first);
        }
        const QString base = m_server->lastNumberedBase();
        // CASCADE also drops what depends on the function, such as the triggers that call it.
        // Without it PostgreSQL refuses the drop while one of them remains.
        QVERIFY(m_server->admin(base, u"DROP FUNCTION fogarel_mark_change CASCADE"_s));
        QVERIFY(m_server->admin(base, u"DROP TABLE change_marks"_s));
        // The recorded version has to agree with the tables just removed. One below kSchemaVersion
        // makes the next repository run the last upgrade step instead of taking the base as
        // current.
        QVERIFY(m_server->admin(base, u"UPDATE fogarel_meta SET value = '%1' WHERE key = 'schema'"_s
                                          .arg(SqlStore::kSchemaVersion - 1)));
        InventoryRepository upgraded(uri);
        QVERIFY2(upgraded.openProblem().isEmpty(), qPrintable(upgraded.openProblem()));
        const QString difference = FogarelTest::differenceBetween(written, FogarelTest::snapshotOf(upgraded));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Opened before the write below, so it starts without the equivalence and can get it only
        // by hearing of the change.
        InventoryRepository other(uri);
        QVERIFY(other.hasStore());
        QVERIFY(upgraded.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}));
        QTRY_COMPARE_WITH_TIMEOUT(other.equivalences(133).size(), 1, 2000);
    }

    // A base of schema 2 (without the later steps' tables and columns) is brought up to date
    // step by step, its data read back bit for bit.
    void schemaTwoBaseIsBroughtUpToDate()
    {
        const QString uri = freshBase();
        FogarelTest::RepositorySnapshot written;
        {
            InventoryRepository first(uri);
            QVERIFY2(first.openProblem().isEmpty(), qPrintable(first.openProblem()));
            // Seeded only: a store of schema 2 could hold all of it.
            written = FogarelTest::snapshotOf(first);
        }
        const QString base = m_server->lastNumberedBase();
        // Both lists run in order, the server's own statements before the shared ones, each in its
        // own call so that a failure shows the statement that caused it. The repository above is
        // already closed, so none of its connections is in use while the tables change.
        for (const char *statement : FogarelTest::kBackToSchemaTwoOnServer)
            QVERIFY2(m_server->admin(base, QString::fromLatin1(statement)), statement);
        for (const char *statement : FogarelTest::kBackToSchemaTwo)
            QVERIFY2(m_server->admin(base, QString::fromLatin1(statement)), statement);
        // Opening is what runs the upgrade; no separate call is needed. The snapshot then has to
        // match the one taken before the tables were cut back.
        InventoryRepository upgraded(uri);
        QVERIFY2(upgraded.openProblem().isEmpty(), qPrintable(upgraded.openProblem()));
        const QString difference = FogarelTest::differenceBetween(written, FogarelTest::snapshotOf(upgraded));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Two terminals starting together on an empty base: it is filled once.
    void emptyBaseIsSeededOnce()
    {
        const QString uri = freshBase();
        // No list has size -1, so the comparison below fails if the thread never got as far as
        // storing its count.
        qsizetype otherItems = -1;
        QString otherProblem;
        // The repository is a QObject tied to the thread that creates it, so it is made, read and
        // destroyed inside the thread. Only plain values come out, through the captured variables.
        std::unique_ptr<QThread> other(QThread::create([&] {
            InventoryRepository repo(uri);
            otherProblem = repo.openProblem();
            otherItems = repo.allItems().size();
        }));
        // Started before the local repository opens, so that the two openings can overlap. Either
        // one may be the one that fills the base, and the checks below hold in both cases.
        other->start();
        InventoryRepository here(uri);
        // The thread writes otherProblem and otherItems without a lock, so they may be read only
        // after this wait has seen it end.
        QVERIFY(other->wait(60000));
        QVERIFY2(here.openProblem().isEmpty(), qPrintable(here.openProblem()));
        QVERIFY2(otherProblem.isEmpty(), qPrintable(otherProblem));
        // 674 is the number of products in a newly seeded base; libpqFormsOfTheAddress relies on
        // the same number. A change to the seed data has to be followed in both tests.
        QCOMPARE(here.allItems().size(), 674);
        QCOMPARE(otherItems, 674);
        // Opened after both terminals have finished, so it counts what is stored. The movements
        // are compared too, because a difference in the history would not show in the number of
        // products.
        InventoryRepository third(uri);
        QCOMPARE(third.allItems().size(), 674);
        QCOMPARE(third.movementsForSede(InventorySede::quintalva).size(),
                 here.movementsForSede(InventorySede::quintalva).size());
    }

    void refusedAddresses_data()
    {
        // The suffix is put after a complete address that already has a query part, which is why
        // each one begins with an ampersand. The expected text is only a piece of the message, so
        // the rest of its wording may change.
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password in the address") << u"&password=secreto"_s << u"la contraseña no va en la dirección"_s;
        // %20 decodes to a space, so the value of options is "-c x". The row is about the name of
        // the setting, which must be refused whatever its value is.
        QTest::newRow("unknown setting") << u"&options=-c%20x"_s << u"ajuste desconocido"_s;
        // The value decodes to "disable host=otro". In a libpq connection string a space ends one
        // setting and starts the next, so passing it on unchecked would add a second setting,
        // host=otro. The name sslmode is not what this row has refused, hence the different
        // message.
        QTest::newRow("setting that adds settings") << u"&sslmode=disable%20host=otro"_s << u"no es válido"_s;
    }

    void refusedAddresses()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        const QString uri = freshBase();
        // The base exists and its address works without the suffix, so a refusal here is due to
        // the suffix alone.
        InventoryRepository repo(uri + suffix);
        QVERIFY2(repo.openProblem().contains(expected), qPrintable(repo.openProblem()));
        // A refused address leaves a repository that can still be asked things: it has no store
        // and its list of products is empty, not filled from the seed.
        QVERIFY(!repo.hasStore());
        QVERIFY(repo.allItems().isEmpty());
    }

    // The forms of the same address that libpq accepts open the same base: the socket folder
    // percent-encoded in the host, as a setting, and among several hosts tried in turn.
    void libpqFormsOfTheAddress_data()
    {
        QTest::addColumn<QString>("form"); // {folder} and {base} filled in
        // Nothing stands between the second and third slash, so the host comes from the query.
        // There the slashes of the folder may stay as they are, while in the host part they would
        // end it, hence the encoded form in the next row.
        QTest::newRow("folder as a setting") << u"postgresql:///{base}?host={folder}&user=fogarel"_s;
        QTest::newRow("folder percent-encoded") << u"postgresql://fogarel@{encoded}:5432/{base}"_s;
        // The first host decodes to /no/hay/servidor, where no server is expected. libpq tries
        // hosts in the order given, so the connection has to come from the second, and
        // connect_timeout limits each attempt in seconds. No port is given, so libpq's default,
        // 5432, applies.
        QTest::newRow("several hosts, the first not there")
            << u"postgresql://fogarel@%2Fno%2Fhay%2Fservidor,{encoded}/{base}?connect_timeout=2"_s;
        // With several hosts libpq takes a list of ports of the same length and pairs them by
        // position. Both entries name the same server here, so only the reading of the form is
        // tested.
        QTest::newRow("a port each") << u"postgresql://fogarel@{encoded}:5432,{encoded}:5432/{base}"_s;
    }
    void libpqFormsOfTheAddress()
    {
        QFETCH(QString, form);
        const QString uri = freshBase();
        { InventoryRepository made(uri); QVERIFY2(made.hasStore(), qPrintable(made.openProblem())); }
        const QString base = m_server->lastNumberedBase();
        // The folder of the suite's server, from its address (?host=…&port=…).
        const QString folder = uri.section(u"host="_s, 1).section(u'&', 0, 0);
        // libpq takes a host that begins with a slash as the folder of a Unix socket, not as a
        // name to look up. The forms above make sense only for such a folder.
        QVERIFY(folder.startsWith(u'/'));
        // As an example, "?host=/tmp/x&port=5432" is first cut after "host=" and then at the
        // ampersand, which gives "/tmp/x", and its encoded form is "%2Ftmp%2Fx".
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(folder));
        QVERIFY(encoded.startsWith(u"%2F"_s));
        // The markers are filled with replace and not with arg, because an encoded folder contains
        // %2F and arg would take the %2 in it as a place to fill.
        const QString address = QString(form)
                                    .replace(u"{encoded}"_s, encoded)
                                    .replace(u"{folder}"_s, folder)
                                    .replace(u"{base}"_s, base);
        InventoryRepository repo(address);
        QVERIFY2(repo.openProblem().isEmpty(), qPrintable(address + u": "_s + repo.openProblem()));
        // The base was seeded through its usual address, so finding the products shows that this
        // form opens a filled base. The movement after it shows that the connection can write as
        // well.
        QCOMPARE(repo.allItems().size(), 674);
        QVERIFY2(repo.registerMovement(repo.itemById(11), 2, 1, QString(), u"velmiro"_s),
                 qPrintable(repo.lastError()));
    }

    void foreignOrNewerBaseIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // The base holds a table but nothing of the program's own, so it must be left alone and
        // not seeded beside somebody else's data.
        QTest::newRow("foreign tables") << u"CREATE TABLE clientes (id INTEGER)"_s << u"otros datos"_s;
        QTest::newRow("newer schema") << u"UPDATE fogarel_meta SET value = '99' WHERE key = 'schema'"_s
                                      << u"versión más nueva"_s;
    }

    void foreignOrNewerBaseIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const QString uri = freshBase();
        const QString base = m_server->lastNumberedBase();
        // Only the newer-schema row needs a base the program has already made, since fogarel_meta
        // must exist before its value can be changed. The other row needs a base that was never
        // opened, and the repository made here is closed before the statement runs.
        if (statement.startsWith(u"UPDATE"_s)) {
            InventoryRepository made(uri);
            QVERIFY(made.hasStore());
        }
        QVERIFY(m_server->admin(base, statement));
        InventoryRepository repo(uri);
        QVERIFY2(repo.openProblem().contains(expected), qPrintable(repo.openProblem()));
        QVERIFY(!repo.hasStore());
    }

    // A product's equivalences set on one terminal convert the other's deliveries at once.
    void equivalencesReachTheOtherTerminal()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        // Connected once both repositories are open, so that loading is not counted, only what
        // arrives from the other terminal.
        int changes = 0;
        connect(&b, &InventoryRepository::changed, this, [&] { ++changes; });
        // As doubles, 0.1 + 0.2 is 0.30000000000000004 and not 0.3, a value that would come back
        // changed if it were rounded to fewer digits on its way through the base.
        const QList<UnitEquivalence> set{{1, u"PAQ"_s, 10, u"PZA"_s}, {0.5, u"PAQ"_s, 0.1 + 0.2, u"KG"_s}};
        QVERIFY2(a.setEquivalences(133, set), qPrintable(a.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(b.equivalences(133), set, 1000);
        // The set has two rows but is saved as one change, so the other terminal signals once.
        QCOMPARE(changes, 1);

        RestaurantOrder *order = b.createOrder(u"prueba2"_s, {{22, u"CAMARONES AL PASTOR"_s, 1, QString()}},
                                               u"9"_s, InventorySede::quintalva);
        QVERIFY(order);
        // Read before the delivery, because the delivery changes this figure. It is b that
        // delivers although a set the equivalences, so the conversion has to use what b heard.
        const double before = b.itemById(133)->salidas();
        QVERIFY(b.markDelivered(order, u"prueba2"_s));
        // QCOMPARE compares doubles approximately, so the last digits of the sum, and of 0.1 + 0.2
        // above, do not matter here.
        QCOMPARE(b.itemById(133)->salidas(), before + 0.3);
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(133)->salidas(), before + 0.3, 1000);

        // Taken away on the other terminal: gone here too.
        QVERIFY(b.setEquivalences(133, {}));
        QTRY_VERIFY_WITH_TIMEOUT(a.equivalences(133).isEmpty(), 1000);
        // Opened now, it loads from the base, which shows that the rows are gone there and not
        // only from the lists the two terminals hold.
        InventoryRepository reader(uri);
        QVERIFY(reader.equivalences(133).isEmpty());

        // A link chosen by hand, and one to no product, reach the other terminal as well.
        QVERIFY(a.linkIngredient(InventorySede::quintalva, u"Costillas de Cordero"_s, 11));
        // No product is a choice of its own, different from having no link: it is stored and
        // counted, which is why two links are expected below.
        QVERIFY(a.linkIngredient(InventorySede::mallTorrenzaPlaza, u"Cilantro"_s, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(b.ingredientLinks(), a.ingredientLinks(), 1000);
        QCOMPARE(b.ingredientLinks().size(), 2);
        // The name is written in small letters here and with capitals when it was linked; both
        // must lead to the same link. The one for the other sede stays, so one is left.
        QVERIFY(b.unlinkIngredient(InventorySede::quintalva, u"costillas de cordero"_s));
        QTRY_COMPARE_WITH_TIMEOUT(a.ingredientLinks().size(), 1, 1000);
    }

    // A reading of another terminal's changes reads a group of small tables again only when the
    // engine moved its mark: a write no trigger saw is not read; one it saw is, whoever made it;
    // a group without a mark is read every time.
    void smallTablesReadAgainOnlyWhenMarked()
    {
        const QString uri = freshBase();
        const QString base = m_server->lastNumberedBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        // A copy of the name b loaded, to compare with after the base has been changed behind its
        // back.
        const QString held = b.dishById(1)->nombre();
        // With the trigger off, the row changes, its version included, but the mark for dishes
        // does not move. The trigger is turned on again in the same call, because the next step
        // needs marked writes.
        QVERIFY(m_server->admin(base, u"ALTER TABLE dishes DISABLE TRIGGER dishes_marked;"
                                      " UPDATE dishes SET nombre = 'Renombrado a mano', version = version + 1"
                                      " WHERE id = 1;"
                                      " ALTER TABLE dishes ENABLE TRIGGER dishes_marked"_s));
        // An ordinary save of another group gives b a reason to read changes while the dishes row
        // is altered but unmarked. Waiting for the equivalence proves that such a reading took
        // place before the name is checked.
        QVERIFY2(a.setEquivalences(133, {{1, u"PAQ"_s, 10, u"PZA"_s}}), qPrintable(a.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(b.equivalences(133).size(), 1, 1000);
        QVERIFY(b.refreshFromStore());
        // The base already holds the new name. Seeing the old one shows that the table was
        // skipped, which is the saving the marks are for.
        QCOMPARE(b.dishById(1)->nombre(), held);

        // This write fires the trigger. The group is read again as a whole, so b gets dish 2 and
        // also the earlier rename of dish 1, which nobody marked.
        QVERIFY(m_server->admin(base, u"UPDATE dishes SET nombre = 'Otro nombre', version = version + 1"
                                      " WHERE id = 2"_s));
        QVERIFY(b.refreshFromStore());
        QCOMPARE(b.dishById(1)->nombre(), u"Renombrado a mano"_s);
        QCOMPARE(b.dishById(2)->nombre(), u"Otro nombre"_s);

        // The table is filled by hand below, so the key must have the form the repository itself
        // uses, or unlinkIngredient could not find the row. It goes into the SQL text between
        // quotes, hence the check that it contains none.
        const QString key = InventoryRepository::normalize(u"Cilantro"_s);
        QVERIFY(!key.contains(u'\''));
        // Two things are taken away: the mark's row and the trigger that would have written it
        // again on the insert. Nothing then tells a terminal that the links changed, and it has to
        // read them because there is no mark to compare.
        QVERIFY(m_server->admin(base, u"DELETE FROM change_marks WHERE name = 'links';"
                                      " ALTER TABLE ingredient_links DISABLE TRIGGER ingredient_links_marked;"
                                      " INSERT INTO ingredient_links (sede, clave, item_id) VALUES (0, '%1', NULL);"
                                      " ALTER TABLE ingredient_links ENABLE TRIGGER ingredient_links_marked"_s.arg(key)));
        QVERIFY(b.refreshFromStore());
        QCOMPARE(b.ingredientLinks().size(), 1);
        // a has to read the row made by hand as well before it can take it away as one of its own
        // links.
        QVERIFY(a.refreshFromStore());
        QCOMPARE(a.ingredientLinks().size(), 1);
        QVERIFY(a.unlinkIngredient(InventorySede::quintalva, u"Cilantro"_s));
        QTRY_VERIFY_WITH_TIMEOUT(b.ingredientLinks().isEmpty(), 1000);
    }

    // A movement numbered before another terminal's but committed after it (its transaction was
    // still open when the other's was read) is read all the same, with its product's figures.
    void movementCommittedLateIsRead()
    {
        const QString uri = freshBase();
        const QString base = m_server->lastNumberedBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        const std::optional<ServerAddress> address = ServerAddress::parse(uri, static_cast<QString *>(nullptr));
        QVERIFY(address);
        {
            // A connection outside the repositories, so that its transaction can be held open
            // while a and b go on working. It and its query live in this block because both must
            // be gone before removeDatabase is called with the connection's name.
            QSqlDatabase raw = QSqlDatabase::addDatabase(u"QPSQL"_s, u"late"_s);
            raw.setHostName(address->host);
            raw.setPort(5432);
            raw.setDatabaseName(base);
            raw.setUserName(u"fogarel"_s);
            QVERIFY2(raw.open(), qPrintable(raw.lastError().text()));
            QSqlQuery q(raw);
            QVERIFY(q.exec(u"BEGIN"_s));
            // The open period's sums are held once read: the late movement (a waste) is not lost
            // to them either.
            const auto wasted = [&] {
                // Returns the waste of product 11 in the open period as b sees it, or -1 when
                // there is no such period or no line for the product. The check that the first
                // value is not negative therefore also proves that the line exists.
                const std::optional<StockPeriod> open = b.periodFigures(InventorySede::quintalva, 0);
                for (const PeriodLine &line : open ? open->lineas : std::vector<PeriodLine>{}) {
                    if (line.itemId == 11)
                        return line.merma();
                }
                return -1.0;
            };
            const double wastedBefore = wasted();
            QVERIFY(wastedBefore >= 0);
            // The movement copies its product's data from the items row and records an outgo of 1
            // as waste. It takes its number now, before the movement a saves below, but stays
            // invisible to the others until COMMIT.
            QVERIFY2(q.exec(u"INSERT INTO movements (item_id, nombre, categoria, area, sede, unidad, entradas,"
                            " salidas, motivo, empleado, fecha, tipo) SELECT id, nombre, categoria, area, sede,"
                            " unidad, 0, 1, 'tarde', 'otro', 1700000000000, %1 FROM items WHERE id = 11"_s
                                .arg(int(MovementKind::merma))),
                     qPrintable(q.lastError().text()));
            // The product's figures change in the same transaction as the movement, so the two
            // become visible together. The update locks row 11 until COMMIT, so a has to count
            // another product, 12, or its save would wait for this transaction.
            QVERIFY(q.exec(u"UPDATE items SET salidas = salidas + 1, version = version + 1 WHERE id = 11"_s));
            // Meanwhile another terminal counts and is read.
            const double salidas = a.itemById(12)->salidas() + 2;
            QVERIFY(a.registerMovement(a.itemById(12), std::nullopt, salidas, QString(), u"velmiro"_s));
            QTRY_COMPARE_WITH_TIMEOUT(b.itemById(12)->salidas(), salidas, 2000);
            // b has just read newer changes, yet the waste is the same, since PostgreSQL does not
            // show uncommitted rows to other connections. Only the check after COMMIT may find it
            // one higher.
            QCOMPARE(wasted(), wastedBefore);
            const double before = b.itemById(11)->salidas();
            // The history is final only below the number still to come.
            QVERIFY(b.settledNumber() < a.newestNumber());
            QVERIFY(q.exec(u"COMMIT"_s));
            // The notice is sent by hand on the channel because this connection does not save
            // through a repository.
            QVERIFY(q.exec(u"NOTIFY fogarel_cambios"_s));
            QVERIFY(b.refreshFromStore());
            QTRY_COMPARE_WITH_TIMEOUT(b.itemById(11)->salidas(), before + 1, 2000);
            QCOMPARE(b.movementsForItem(11).first()->motivo(), u"tarde"_s);
            // With the missing number read there is no gap left, so the final part of the history
            // now reaches a's movement, which it stopped short of before.
            QCOMPARE(b.settledNumber(), a.newestNumber());
            // If the waste was 0 before, it must now be 1. The sums b already held have to take in
            // a movement with a lower number than one it had read earlier.
            QCOMPARE(wasted(), wastedBefore + 1);
        }
        // Possible only here, with the connection object and its query destroyed; Qt warns of a
        // connection still in use otherwise.
        QSqlDatabase::removeDatabase(u"late"_s);
    }

    // What one terminal saves is shown on the other without any action there.
    void changesReachTheOtherTerminal()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        int changes = 0;
        connect(&b, &InventoryRepository::changed, this, [&] { ++changes; });

        QVERIFY(a.registerMovement(a.itemById(11), 40, 12.5, u"conteo de la noche"_s, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(11)->salidas(), 12.5, 1000);
        QCOMPARE(b.itemById(11)->entradas(), 40.0);
        QCOMPARE(b.itemById(11)->observaciones(), u"conteo de la noche"_s);
        QCOMPARE(b.movementsForItem(11).first()->motivo(), u"conteo de la noche"_s);
        // The figures, the remark and the new movement come from one save and arrive together,
        // under a single signal.
        QCOMPARE(changes, 1);

        InventoryItem *added = a.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s,
                                         u"Picaña"_s, u"KG"_s, 1, 5, 3, 10.0, u"velmiro"_s);
        QVERIFY(added);
        // itemById gives null until b has heard of the product, so the wait ends when it appears.
        // b must know it before it adds its own, or the next check would not be about consecutive
        // ids.
        QTRY_VERIFY_WITH_TIMEOUT(b.itemById(added->id()), 1000);
        QCOMPARE(b.itemById(added->id())->nombre(), u"Picaña"_s);
        // Ids never collide: the next product on the other terminal takes the next id.
        InventoryItem *second = b.addItem(InventorySede::quintalva, InventoryArea::barra, u"Vinos"_s,
                                          u"Malbec"_s, u"UN"_s, 1, 5, 3, std::nullopt, u"velmiro"_s);
        QVERIFY(second);
        QCOMPARE(second->id(), added->id() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(a.itemById(second->id()), 1000);

        const QList<OrderLine> lines{{1, u"Plato"_s, 2, u"sin sal"_s}};
        RestaurantOrder *order = a.createOrder(u"velmiro"_s, lines, u"Terraza"_s, InventorySede::quintalva);
        QVERIFY(order);
        QTRY_VERIFY_WITH_TIMEOUT(b.orderById(order->id()), 1000);
        // Kept on purpose across the delivery below. The later checks read the status through this
        // same pointer, so b has to update its order object in place; replacing it would leave the
        // pointer dangling.
        RestaurantOrder *seen = b.orderById(order->id());
        QCOMPARE(seen->lineas().first().notas, u"sin sal"_s);
        QCOMPARE(b.ordersForSede(InventorySede::quintalva).first(), seen);

        // Taken before the delivery. Without it, the two histories could agree simply because the
        // delivery had added no movement to either.
        const int sedeMovements = int(a.movementsForSede(InventorySede::quintalva).size());
        QVERIFY(a.markDelivered(order, u"velmiro"_s));
        QTRY_COMPARE_WITH_TIMEOUT(seen->status(), OrderStatus::entregado, 1000);
        QTRY_COMPARE(int(b.movementsForSede(InventorySede::quintalva).size()),
                     int(a.movementsForSede(InventorySede::quintalva).size()));
        QVERIFY(a.movementsForSede(InventorySede::quintalva).size() > sedeMovements);
        // The checks above look at single values; this one compares everything the snapshot covers
        // on both terminals.
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(a),
                                                                  FogarelTest::snapshotOf(b));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Counts of two terminals interleaved before either hears of the other's: both end with
    // the history in the server's order.
    void historyInTheServersOrder()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        // None of these four saves waits in the event loop, so the server receives a1, b1, a2 and
        // b2 in that order while the terminals have had no turn to process each other's notices.
        QVERIFY(a.registerMovement(a.itemById(20), 1, 1, u"a1"_s, u"velmiro"_s));
        QVERIFY(b.registerMovement(b.itemById(21), 2, 2, u"b1"_s, u"prueba2"_s));
        QVERIFY(a.registerMovement(a.itemById(20), 3, 3, u"a2"_s, u"velmiro"_s));
        // b counts product 20 after a has changed it twice. Passing a's version says that the
        // count was made over the figures of a2; an older version would have it refused, as
        // countOverAnotherCountIsRefused shows.
        QVERIFY(b.registerMovement(b.itemById(20), 4, 4, u"b2"_s, u"prueba2"_s, a.itemVersion(20)));
        InventoryRepository reader(uri);
        // A repository opened after the last save gives the order to compare with, since it loads
        // the whole history from the server and has none of its own.
        const FogarelTest::RepositorySnapshot server = FogarelTest::snapshotOf(reader);
        QTRY_VERIFY_WITH_TIMEOUT(FogarelTest::differenceBetween(server, FogarelTest::snapshotOf(a)).isEmpty(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(FogarelTest::differenceBetween(server, FogarelTest::snapshotOf(b)).isEmpty(), 1000);
        // The newest movement comes first, so for product 20 the list is b2, a2, a1. Each terminal
        // had to put the other's movements in their place among its own.
        QCOMPARE(a.movementsForItem(20).first()->motivo(), u"b2"_s);
        QCOMPARE(b.movementsForItem(20).at(1)->motivo(), u"a2"_s);
    }

    // A count over figures another terminal changed after they were read is refused; the
    // other's figures stay, and are read.
    void countOverAnotherCountIsRefused()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        // The version b's figures had when they were read. After a's save the product has a newer
        // one, and that difference is what gets the count refused.
        const qint64 readAt = b.itemVersion(12);
        QVERIFY(a.registerMovement(a.itemById(12), 20, 5, u"primero"_s, u"velmiro"_s));
        // b saves before it has heard of a's count.
        QVERIFY(!b.registerMovement(b.itemById(12), 30, 9, u"segundo"_s, u"prueba2"_s, readAt));
        // These checks follow with no waiting, so the refused save itself must have brought a's
        // figures to b; the user can then see at once what changed.
        QCOMPARE(b.lastError(), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QCOMPARE(b.itemById(12)->salidas(), 5.0);
        QCOMPARE(b.itemById(12)->observaciones(), u"primero"_s);
        InventoryRepository reader(uri);
        QCOMPARE(reader.itemById(12)->salidas(), 5.0);
        QCOMPARE(reader.movementsForItem(12).first()->motivo(), u"primero"_s);
        // Read again, the count goes through.
        QVERIFY(b.registerMovement(b.itemById(12), 30, 9, u"segundo"_s, u"prueba2"_s));
        // No version is passed this time, and b already holds a's figures from the refusal, so the
        // count is accepted and replaces 5 with 9.
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(12)->salidas(), 9.0, 1000);
    }

    // One order delivered on one terminal and cancelled or delivered on the other at once:
    // answered once, deducted once.
    void closingAnOrderTwiceIsAnsweredOnce_data()
    {
        // In both rows a delivers first; the flag only chooses whether b delivers the same order
        // or cancels it.
        QTest::addColumn<bool>("secondDelivers");
        QTest::newRow("delivered and cancelled") << false;
        QTest::newRow("delivered twice") << true;
    }

    void closingAnOrderTwiceIsAnsweredOnce()
    {
        QFETCH(bool, secondDelivers);
        const QString uri = freshBase();
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        RestaurantOrder *order = a.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, u"7"_s,
                                               InventorySede::quintalva);
        QVERIFY(order);
        QTRY_VERIFY_WITH_TIMEOUT(b.orderById(order->id()), 1000);
        // b needs its own object for the order, as each repository holds its own; a's pointer
        // would not do for calls on b.
        RestaurantOrder *there = b.orderById(order->id());
        // a delivers; b acts on the same order before it hears of it.
        QVERIFY(a.markDelivered(order, u"velmiro"_s));
        // There is no turn of the event loop since a's delivery, so b may still think the order is
        // open. The refusal has to come from what the base says.
        const bool second = secondDelivers ? b.markDelivered(there, u"prueba2"_s) : b.cancelOrder(there);
        QVERIFY(!second);
        QVERIFY2(b.lastError().contains(u"Este pedido ya fue entregado"_s), qPrintable(b.lastError()));
        // Read with no wait through the pointer taken earlier, so the refused call also corrected
        // b's view of the order.
        QCOMPARE(there->status(), OrderStatus::entregado);
        // a holds the result of its single delivery. If b's attempt had written a second
        // deduction, a repository loading from the base would differ from it.
        InventoryRepository reader(uri);
        const QString difference = FogarelTest::differenceBetween(FogarelTest::snapshotOf(a),
                                                                  FogarelTest::snapshotOf(reader));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The server stopped and started again: saves are refused meanwhile, the terminal connects
    // again by itself and shows what another terminal saved while it was away.
    void serverLostAndBack()
    {
        const QString uri = freshBase();
        InventoryRepository a(uri);
        QVERIFY(a.isConnected());
        // Taken while connected, to prove later that three refused saves left nothing behind in
        // memory.
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(a);
        QVERIFY(m_server->stop());
        QVERIFY(!a.registerMovement(a.itemById(14), 1, 2, u"sin servidor"_s, u"velmiro"_s));
        QVERIFY2(a.lastError().startsWith(u"No se pudo guardar: "_s), qPrintable(a.lastError()));
        // Checked after the failed save, by which time the terminal must know that it has lost the
        // server.
        QVERIFY(!a.isConnected());
        // addItem and createOrder answer with a null pointer when nothing was saved, so callers
        // must check it before using the result.
        QVERIFY(!a.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s, u"Arrachera"_s,
                           u"KG"_s, 1, 5, 3, std::nullopt, u"velmiro"_s));
        QVERIFY(!a.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, u"1"_s, InventorySede::quintalva));
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(a));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(m_server->start());
        {
            // Another terminal saves before this one is back.
            InventoryRepository other(uri);
            // PostgreSQL delivers a notice only to connections listening at that moment, so a
            // terminal that is still away misses this one. It has to read the changes again when
            // it is back, not merely start listening.
            QVERIFY(other.registerMovement(other.itemById(14), 8, 2.5, u"mientras tanto"_s, u"prueba2"_s));
        }
        // Connecting again gets a longer wait than the changes do. Once connected, the missed
        // figures must follow within a second.
        QTRY_VERIFY_WITH_TIMEOUT(a.isConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(a.itemById(14)->salidas(), 2.5, 1000);
        QCOMPARE(a.movementsForItem(14).first()->motivo(), u"mientras tanto"_s);
        // Shows that the new connection also takes saves, not just readings.
        QVERIFY(a.registerMovement(a.itemById(14), 9, 3, u"de vuelta"_s, u"velmiro"_s));
    }

    // Once the base is made, a terminal needs no more than the rights the README grants.
    void terminalRoleWithLeastRights()
    {
        const QString uri = freshBase();
        const QString base = m_server->lastNumberedBase();
        { InventoryRepository owner(uri); QVERIFY(owner.hasStore()); }
        // Roles belong to the whole server and not to one base, so this is run from the postgres
        // base. CREATE ROLE fails if the name exists, so the suite can create it only once per
        // server.
        QVERIFY(m_server->admin(u"postgres"_s, u"CREATE ROLE fogarel_terminal LOGIN"_s));
        // A right missing here makes the save that needs it fail with the server's own message. No
        // DELETE is given on items, movements or orders, and no UPDATE on dish_ingredients,
        // product_equivalences or ingredient_links, so changes there have to be made by deleting
        // and inserting. A new table or a new kind of write in the repository needs its grant
        // here.
        QVERIFY(m_server->admin(base, u"GRANT SELECT ON fogarel_meta, order_counts, change_marks TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, UPDATE ON items, movements, orders, order_lines, dishes"
                                      " TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, DELETE ON dish_ingredients TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT ON order_deductions TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, DELETE ON product_equivalences, ingredient_links"
                                      " TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, UPDATE ON transfers, transfer_lines"
                                      " TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT ON periods, period_lines, period_kinds"
                                      " TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, UPDATE ON counts, count_lines"
                                      " TO fogarel_terminal;"
                                      " GRANT SELECT, INSERT, UPDATE ON suppliers, purchase_orders, purchase_order_lines"
                                      " TO fogarel_terminal"_s));
        // Changes a copy, as replace works on the string itself. Opening must succeed without
        // creating tables, which is why the owner has opened the base before.
        InventoryRepository terminal(QString(uri).replace(u"user=fogarel"_s, u"user=fogarel_terminal"_s));
        QVERIFY2(terminal.openProblem().isEmpty(), qPrintable(terminal.openProblem()));
        QVERIFY2(terminal.registerMovement(terminal.itemById(11), 3, 1, QString(), u"velmiro"_s),
                 qPrintable(terminal.lastError()));
        QVERIFY2(terminal.addItem(InventorySede::quintalva, InventoryArea::barra, u"Vinos"_s, u"Rioja"_s,
                                  u"UN"_s, 1, 5, 2, 3.5, u"velmiro"_s),
                 qPrintable(terminal.lastError()));
        RestaurantOrder *order = terminal.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString()}}, u"2"_s,
                                                      InventorySede::quintalva);
        QVERIFY2(order, qPrintable(terminal.lastError()));
        QVERIFY2(terminal.markDelivered(order, u"velmiro"_s), qPrintable(terminal.lastError()));
        QVERIFY2(terminal.createDish({u"Taco"_s, 40, true, {{u"Sal Fina"_s, 2, u"GR"_s}}}, UserRole::admin),
                 qPrintable(terminal.lastError()));
        // Saves an existing dish with a different ingredient quantity. This is the call that needs
        // DELETE on dish_ingredients, while the new dish above gets by with INSERT.
        QVERIFY2(terminal.saveDish(1, {u"Plato"_s, std::nullopt, false, {{u"Sal Fina"_s, 3, u"GR"_s}}}, UserRole::admin),
                 qPrintable(terminal.lastError()));
        // The returned number is passed back on the second call, so that it goes on with the same
        // count instead of starting one, and then to applyCount. The result is checked before it
        // is used.
        const std::optional<int> count = terminal.recordCount(terminal.itemById(11), 1, u"velmiro"_s);
        QVERIFY2(count, qPrintable(terminal.lastError()));
        QVERIFY2(terminal.recordCount(terminal.itemById(11), 2, u"velmiro"_s, count), qPrintable(terminal.lastError()));
        QVERIFY2(terminal.applyCount(*count, UserRole::admin, u"velmiro"_s), qPrintable(terminal.lastError()));
        // Without an id a supplier is created; the call after it passes the id returned here and
        // changes that supplier, so INSERT and UPDATE are both tried.
        const std::optional<int> supplier = terminal.saveSupplier(std::nullopt, {u"Carnes del Sur"_s, {}, {}, {}, {}},
                                                                  UserRole::admin);
        QVERIFY2(supplier, qPrintable(terminal.lastError()));
        QVERIFY2(terminal.saveSupplier(*supplier, {{}, u"55 1234"_s, {}, {}, {1}}, UserRole::admin),
                 qPrintable(terminal.lastError()));
        // Product 11 is ordered for 5 and the receipt below brings 2, so the order is still
        // incomplete when it is cancelled at the end. The receipt must come before the
        // cancellation.
        const auto purchase = terminal.createPurchaseOrders(
            InventorySede::quintalva, {{std::nullopt, u"Pescados Lupe"_s, {{11, 5}}}}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(purchase, qPrintable(terminal.lastError()));
        InventoryRepository::Receipt receipt;
        receipt.proveedor = u"Pescados Lupe"_s;
        receipt.lineas = {{11, 2, QString(), std::nullopt, std::nullopt}};
        receipt.ordenId = purchase->first();
        QVERIFY2(terminal.receiveGoods(receipt, InventorySede::quintalva, UserRole::admin, u"velmiro"_s),
                 qPrintable(terminal.lastError()));
        QVERIFY2(terminal.cancelPurchaseOrder(purchase->first(), InventorySede::quintalva, UserRole::admin, u"velmiro"_s),
                 qPrintable(terminal.lastError()));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// makes for it has to be included here, after the class.
FOGAREL_TEST_MAIN(TestServerStore)
#include "tst_server_store.moc"
