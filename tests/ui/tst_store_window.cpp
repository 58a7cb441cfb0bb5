/*
 * Runs the whole program window on stores named through StoreSetting: SQLite files in the suite's
 * temporary folder, a folder where a file belongs, and server addresses that cannot be used. A
 * test names its store first and only then builds an AppHarness, signs in or tries to, and works
 * the window by object names. What the window shows is then compared with the repository behind it
 * or with the Spanish text expected. Where a file has to be filled or locked from outside, the
 * test opens a second SQLite connection under its own name and removes it again afterwards.
 */
#include "test_main.h"
#include "detail_form.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "widgets/item_tile.h"
#include "state/store_setting.h"

#include <QDir>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The window on a durable store: its title names the store, a count outlives the window, a
// store that cannot be opened keeps everybody out, and a failed save says so and keeps the form.
class TestStoreWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The first product of "Cocina" of the first branch.
    static int firstCocinaItem(AppHarness &h)
    {
        // first() needs a list that is not empty, so call this only after a sign-in, when the
        // products have been read.
        return h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first()->id();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // The setting is static and would otherwise outlast the test that made it.
    void cleanup() { StoreSetting::setCurrent({}); }

    void countOutlivesTheWindow()
    {
        const QString file = m_dir.filePath(u"cocina.db"_s);
        StoreSetting::setCurrent({file, QString()});
        // Kept outside the block because the second window looks up the same product after the
        // first one is gone.
        int itemId = 0;
        {
            // The block destroys the first window before the second is built, so the figures
            // checked further down have to come from the file.
            AppHarness h;
            QVERIFY(h.loaded());
            QCOMPARE(h.window()->title(), u"Fogarel · Inventario — cocina.db"_s);
            // Qt adds the program's display name to a title that does not end with it: the task
            // bar would read the program's name twice.
            QVERIFY2(h.window()->title().endsWith(QGuiApplication::applicationDisplayName()),
                     qPrintable(QGuiApplication::applicationDisplayName()));
            QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
            itemId = firstCocinaItem(h);
            QVERIFY(h.openItemDetail(itemId, 2));
            // The count is typed with a decimal comma; from here on the same figure is expected as
            // 7.5, in the repository, in the field and, with a minus sign and the unit, in the
            // history.
            QCOMPARE(DetailForm::saveOutputs(h, u"7,5"_s), u"Movimiento guardado"_s);
            FOGAREL_VERIFY_NO_WARNINGS(h);
        }
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const InventoryItem *item = h.repository()->itemById(itemId);
        QCOMPARE(item->salidas(), 7.5);
        QVERIFY(h.openItemDetail(itemId, 2));
        // The expected text is worked out with the tile's own formatter from the stored stock, so
        // it does not depend on the quantity the product started with.
        QCOMPARE(h.text(u"detailStock"_s), ItemTileText::formatQty(item->stockActual(), item->unidad()));
        QCOMPARE(h.text(u"detailSalidas"_s), u"7.5"_s);
        QCOMPARE(h.text(u"historyRowOut0"_s), u"-7.5 "_s + item->unidad());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A long history is read off the window's thread; a sign-in pressed meanwhile waits for it
    // and then shows the store's data, all of it.
    void signInWaitsForTheStore()
    {
        const QString file = m_dir.filePath(u"largo.db"_s);
        { InventoryRepository seeded(file); QVERIFY(seeded.hasStore()); }
        qint64 stored = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"grow"_s);
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Each pass copies the table into itself and so doubles it: 1,000 rows would reach
            // 128,000 after seven passes. The loop relies on the seeded store having at least one
            // movement, since doubling none would never end.
            while (stored < 100000) {
                QVERIFY(q.exec(u"INSERT INTO movements (item_id, nombre, categoria, area, sede, unidad,"
                               " entradas, salidas, motivo, empleado, fecha) SELECT item_id, nombre,"
                               " categoria, area, sede, unidad, entradas, salidas, motivo, empleado,"
                               " fecha FROM movements"_s));
                QVERIFY(q.exec(u"SELECT COUNT(*) FROM movements"_s) && q.next());
                stored = q.value(0).toLongLong();
            }
            q.finish();
            db.close();
        }
        // Qt wants no query or database object left on a connection that is removed, which is why
        // both live in the block above.
        QSqlDatabase::removeDatabase(u"grow"_s);

        StoreSetting::setCurrent({file, QString()});
        AppHarness h;
        QVERIFY(h.loaded());
        // This is where the size of the history matters: with a short one the reading could be
        // over by now, and the sign-in would have nothing to wait for.
        QVERIFY(h.repository()->isOpening());
        QVERIFY(h.type(u"loginUser"_s, u"velmiro"_s));
        QVERIFY(h.type(u"loginPassword"_s, AppHarness::adminPassword()));
        QVERIFY(h.click(u"loginSubmit"_s));
        // The press was taken but is held back: the button stays busy until the store has been
        // read.
        QVERIFY(h.find(u"loginSubmit"_s)->property("busy").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(h.find(u"homeShell"_s), 30000);
        QVERIFY(!h.repository()->isOpening());
        QVERIFY(h.repository()->openProblem().isEmpty());
        // Movements are handed out by branch, so both branches are added up; a total below the
        // stored count would mean that part of the history was left out.
        const qint64 read = h.repository()->movementsForSede(InventorySede::quintalva).size()
                            + h.repository()->movementsForSede(InventorySede::mallTorrenzaPlaza).size();
        QCOMPARE(read, stored);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void unusableStoreKeepsEverybodyOut()
    {
        // The path exists but is a folder, so the store is refused for its kind and not for being
        // absent.
        const QString folder = m_dir.filePath(u"una-carpeta"_s);
        QVERIFY(QDir().mkpath(folder));
        StoreSetting::setCurrent({folder, QString()});
        AppHarness h;
        QCOMPARE(h.window()->title(), u"Fogarel · Inventario — una-carpeta"_s);
        QVERIFY(h.type(u"loginUser"_s, u"velmiro"_s));
        QVERIFY(h.type(u"loginPassword"_s, AppHarness::adminPassword()));
        QVERIFY(h.click(u"loginSubmit"_s));
        QTRY_VERIFY(h.messageShown());
        QVERIFY2(h.messageText().startsWith(u"No se pudo abrir los datos: "_s), qPrintable(h.messageText()));
        QVERIFY(h.messageText().contains(u"no es un archivo común"_s));
        h.screenshot(u"store-refused-wide"_s);
        h.resize(420, 760);
        QVERIFY(h.messageShown());
        h.screenshot(u"store-refused-narrow"_s);
        // The message outlasts the resize but goes away by itself, and the login screen must still
        // be there afterwards.
        QTRY_VERIFY(!h.messageShown());
        QVERIFY(h.find(u"loginScreen"_s));
        QVERIFY(!h.find(u"homeShell"_s));
        // The refused attempt must not have replaced the folder with a file.
        QVERIFY(QFileInfo(folder).isDir());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Why the chosen data cannot be used shows on the sign-in page as soon as it is known,
    // before anyone presses "Ingresar": in Spanish, with the server's own words below it.
    void problemShowsBeforeSigningIn_data()
    {
        QTest::addColumn<QString>("location"); // "{dir}" is the suite's folder
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail"); // a part of the second line; empty: no line
        QTest::newRow("a folder")
            << u"{dir}"_s << u"No se pudo abrir los datos: {dir} no es un archivo común"_s << QString();
        // Nothing normally listens on port 1 of the local machine, so the connection is refused at
        // once and no server is needed.
        QTest::newRow("a server that refuses")
            << u"postgresql://fogarel@127.0.0.1:1/fogarel"_s
            << u"No se pudo abrir los datos: el servidor de datos no acepta conexiones: ¿está "
               "encendido y escucha en esa dirección y puerto?"_s
            << u"Connection refused"_s;
        // "%2F" is an encoded slash: the host reads /no/hay/servidor, which PostgreSQL's client
        // takes as a socket folder, and the socket's file name ends in the default port.
        QTest::newRow("a socket folder without a server")
            << u"postgresql://fogarel@%2Fno%2Fhay%2Fservidor/fogarel"_s
            << u"No se pudo abrir los datos: no hay ningún servidor de datos en esa carpeta de "
               "sockets: ¿está encendido?"_s
            << u"\"/no/hay/servidor/.s.PGSQL.5432\""_s;
        QTest::newRow("an address refused")
            << u"postgresql://fogarel@servidor:cinco/fogarel"_s
            << u"No se pudo abrir los datos: el puerto «cinco» de la dirección no es un número de "
               "1 a 65535"_s
            << QString();
    }
    void problemShowsBeforeSigningIn()
    {
        QFETCH(QString, location);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        location.replace(u"{dir}"_s, m_dir.path());
        headline.replace(u"{dir}"_s, m_dir.path());
        StoreSetting::setCurrent({location, QString()});
        AppHarness h;
        QVERIFY(h.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(h.isShown(u"loginStoreProblem"_s), 10000);
        // The fixed opening takes 28 of these 60 characters, so the folder's row is checked up to
        // the start of its path; the rows without the folder are compared in full just below.
        QVERIFY2(h.text(u"loginStoreProblemText"_s).startsWith(headline.left(60)),
                 qPrintable(h.text(u"loginStoreProblemText"_s)));
        if (!headline.contains(m_dir.path()))
            QCOMPARE(h.text(u"loginStoreProblemText"_s), headline);
        QCOMPARE(h.isShown(u"loginStoreProblemDetail"_s), !detail.isEmpty());
        // An empty detail is contained in any text, so this line only tests the rows that expect a
        // second line.
        QVERIFY2(h.text(u"loginStoreProblemDetail"_s).contains(detail),
                 qPrintable(h.text(u"loginStoreProblemDetail"_s)));
        // Up to here the reason stands on the page alone; the message bar gives it only after an
        // attempt to sign in.
        QVERIFY(!h.messageShown());
        // Nobody signs in; the bar says the same.
        QVERIFY(h.type(u"loginUser"_s, u"velmiro"_s));
        QVERIFY(h.type(u"loginPassword"_s, AppHarness::adminPassword()));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), h.text(u"loginStoreProblemText"_s));
        QVERIFY(!h.find(u"homeShell"_s));
        h.screenshot(u"login-store-problem-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"login-store-problem-narrow"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void failedSaveKeepsTheForm()
    {
        const QString file = m_dir.filePath(u"bloqueado.db"_s);
        StoreSetting::setCurrent({file, QString()});
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        const int itemId = firstCocinaItem(h);
        const double before = h.repository()->itemById(itemId)->salidas();
        QVERIFY(h.openItemDetail(itemId, 2));
        {
            // Another program holds the file's write lock while the count is saved.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the
            // window's own save finds the file locked.
            QVERIFY(lock.exec(u"BEGIN IMMEDIATE"_s));
            const QString message = DetailForm::saveOutputs(h, u"9"_s);
            QVERIFY2(message.startsWith(u"No se pudo guardar: "_s), qPrintable(message));
            // The repository's figure must not run ahead of the file, while the form still holds
            // the 9 that was typed.
            QCOMPARE(h.repository()->itemById(itemId)->salidas(), before);
            QCOMPARE(h.text(u"detailSalidas"_s), u"9"_s);
            QVERIFY(lock.exec(u"ROLLBACK"_s));
            lock.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);
        // Waits until the refusal is gone, so that it cannot be mistaken for the answer to the
        // second save.
        QTRY_VERIFY(!h.messageShown());
        QCOMPARE(DetailForm::saveOutputs(h, u"9"_s), u"Movimiento guardado"_s);
        QCOMPARE(h.repository()->itemById(itemId)->salidas(), 9.0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestStoreWindow)
#include "tst_store_window.moc"
