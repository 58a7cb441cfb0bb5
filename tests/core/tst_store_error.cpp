#include "test_main.h"
#include "raw_connection.h"
#include "base/clock.h"
#include "state/inventory_repository.h"
#include "store/sql_store.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Kind = StoreError::Kind;

Q_DECLARE_METATYPE(StoreError::Kind)

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime kTakenAt(QDate(2026, 3, 7), QTime(12, 30));

// A small store's first contents: two products and three orders in preparation.
StoreContents smallSeed()
{
    StoreContents contents;
    contents.items.push_back(std::make_unique<InventoryItem>(1, u"Sal"_s, u"General"_s, InventoryArea::cocina,
                                                             InventorySede::quintalva, u"GR"_s, 1, 5, 2.0, 10));
    contents.items.push_back(std::make_unique<InventoryItem>(2, u"Limón"_s, u"Frutas"_s, InventoryArea::barra,
                                                             InventorySede::quintalva, u"PZA"_s, 2, 8,
                                                             std::nullopt, 4));
    for (int id = 1; id <= 3; ++id)
        contents.orders.push_back(std::make_unique<RestaurantOrder>(
            id, QString::number(id), InventorySede::quintalva, QList<OrderLine>{{1, u"Plato"_s, 1, QString()}},
            u"velmiro"_s, kTakenAt));
    return contents;
}

// The item `id` as the store holds it now, read back whole.
struct StoredItem
{
    double salidas = 0;
    qint64 version = -1;
    qsizetype movements = 0;
};

StoredItem storedItem(SqlStore &store, int id)
{
    StoreContents read;
    StoredItem out;
    if (store.load(&read))
        return out;
    for (const auto &item : read.items) {
        if (item->id() == id) {
            out.salidas = item->salidas();
            out.version = item->version();
        }
    }
    for (const auto &m : read.movements)
        out.movements += m->itemId() == id ? 1 : 0;
    return out;
}

OrderStatus storedStatus(SqlStore &store, int orderId)
{
    StoreContents read;
    if (!store.load(&read)) {
        for (const auto &order : read.orders) {
            if (order->id() == orderId)
                return order->status();
        }
    }
    return OrderStatus::enPreparacion;
}

} // namespace

// Failures as kinds: the words made from each kind are the sentences people read, what the
// system and the database report has its kind, and every refusal and lost write of a real store
// answers with the kind code acts on, changing nothing.
class TestStoreError : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 7), QTime(12, 30, 15, 123)));
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void wordsOfEachKind_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("words");
        const QString file = u"/srv/datos/cocina.db"_s;
        QTest::newRow("changed by other") << Kind::changedByOther << QString() << QString()
                                          << u"Otro usuario cambió este producto; revisa las cifras"_s;
        QTest::newRow("order delivered") << Kind::orderDelivered << QString() << QString()
                                         << u"Este pedido ya fue entregado"_s;
        QTest::newRow("order cancelled") << Kind::orderCancelled << QString() << QString()
                                         << u"Este pedido ya fue cancelado"_s;
        QTest::newRow("order missing") << Kind::orderMissing << QString() << QString() << u"el pedido no existe"_s;
        QTest::newRow("transfer closed") << Kind::transferClosed << QString() << QString()
                                         << u"el traslado ya fue recibido o anulado"_s;
        QTest::newRow("not connected") << Kind::notConnected << QString() << QString()
                                       << u"no hay conexión con el servidor de datos"_s;
        QTest::newRow("connection lost") << Kind::connectionLost << QString() << u"server closed the connection"_s
                                         << u"no hay conexión con el servidor de datos (server closed the connection)"_s;
        QTest::newRow("not answering") << Kind::notAnswering << QString() << QString()
                                       << u"el servidor de datos no responde (si el cambio llegó a guardarse, se verá "
                                          "cuando vuelva la conexión)"_s;
        QTest::newRow("cannot connect") << Kind::cannotConnect << QString() << u"timeout expired"_s
                                        << u"no se pudo conectar con el servidor de datos: timeout expired"_s;
        QTest::newRow("missing driver") << Kind::missingDriver << u"SQLite"_s << u"libqt6sql6-sqlite"_s
                                        << u"falta el controlador de SQLite de Qt (paquete libqt6sql6-sqlite)"_s;
        QTest::newRow("no file") << Kind::noFileGiven << QString() << QString() << u"no se indicó el archivo"_s;
        QTest::newRow("not regular") << Kind::notARegularFile << file << QString()
                                     << u"/srv/datos/cocina.db no es un archivo común"_s;
        QTest::newRow("empty file") << Kind::emptyFile << file << QString()
                                    << u"/srv/datos/cocina.db: el archivo está vacío; elige uno nuevo o bórralo"_s;
        QTest::newRow("broken link") << Kind::brokenLink << file << QString()
                                     << u"/srv/datos/cocina.db es un enlace a algo que no existe (¿falta conectar un disco?)"_s;
        QTest::newRow("link loop") << Kind::linkLoop << file << QString()
                                   << u"/srv/datos/cocina.db es un enlace que vuelve sobre sí mismo"_s;
        QTest::newRow("held") << Kind::heldByAnother << file << QString()
                              << u"otra ventana de Fogarel está usando /srv/datos/cocina.db"_s;
        QTest::newRow("gone") << Kind::fileGone << file << QString()
                              << u"el archivo de datos ya no está en /srv/datos/cocina.db"_s;
        QTest::newRow("folder missing") << Kind::folderMissing << QString() << QString() << u"la carpeta no existe"_s;
        QTest::newRow("invalid path") << Kind::invalidPath << QString() << QString() << u"la ruta no es válida"_s;
        QTest::newRow("no permission") << Kind::noPermission << QString() << QString()
                                       << u"no hay permiso para usar el archivo"_s;
        QTest::newRow("read-only disk") << Kind::readOnlyDisk << QString() << QString()
                                        << u"el disco es de solo lectura"_s;
        QTest::newRow("read-only file") << Kind::readOnlyFile << QString() << QString()
                                        << u"el archivo es de solo lectura"_s;
        QTest::newRow("disk full") << Kind::diskFull << QString() << QString() << u"el disco está lleno"_s;
        QTest::newRow("input/output") << Kind::ioError << QString() << QString()
                                      << u"error de lectura o escritura en el disco"_s;
        QTest::newRow("locked") << Kind::locked << QString() << QString()
                                << u"otro programa tiene el archivo bloqueado"_s;
        QTest::newRow("corrupt") << Kind::corrupt << QString() << QString()
                                 << u"el archivo está dañado o no es una base de datos"_s;
        QTest::newRow("cannot open") << Kind::cannotOpen << QString() << QString() << u"no se puede abrir el archivo"_s;
        QTest::newRow("cannot write") << Kind::cannotWrite << file << QString()
                                      << u"no se puede escribir en /srv/datos/cocina.db"_s;
        QTest::newRow("not a data file")
            << Kind::notADataFile << file << u"el archivo está dañado o no es una base de datos"_s
            << u"/srv/datos/cocina.db no es un archivo de datos de Fogarel (el archivo está dañado o no es una base de datos)"_s;
        QTest::newRow("foreign") << Kind::foreignData << u"caja en servidor"_s << QString()
                                 << u"caja en servidor contiene otros datos, no los de Fogarel"_s;
        QTest::newRow("newer") << Kind::newerSchema << file << u"99"_s
                               << u"/srv/datos/cocina.db es de una versión más nueva de Fogarel (esquema 99; esta "
                                  "versión lee hasta el %1)"_s.arg(SqlStore::kSchemaVersion);
        QTest::newRow("incomplete schema") << Kind::incompleteSchema << file << u"order_lines"_s
                                           << u"/srv/datos/cocina.db: el archivo no tiene el esquema completo (falta la "
                                              "tabla order_lines)"_s;
        QTest::newRow("log cut") << Kind::walDropped << file << QString()
                                 << u"el registro de escrituras de /srv/datos/cocina.db estaba cortado o dañado: las "
                                    "últimas escrituras que guardaba se descartaron; revisa los últimos conteos"_s;
        QTest::newRow("upgrade failed") << Kind::upgradeFailed << file << u"el disco está lleno"_s
                                        << u"no se pudo preparar /srv/datos/cocina.db: el disco está lleno"_s;
        QTest::newRow("bad row") << Kind::badRow << u"orders"_s << QString() << u"dato no válido en la tabla orders"_s;
        QTest::newRow("bad address") << Kind::badAddress << QString() << QString()
                                     << u"la dirección del servidor no es válida"_s;
        QTest::newRow("password") << Kind::passwordInAddress << QString() << QString()
                                  << u"la contraseña no va en la dirección: guárdala en ~/.pgpass"_s;
        QTest::newRow("unknown setting") << Kind::unknownAddressSetting << QString() << u"options"_s
                                         << u"la dirección lleva un ajuste desconocido: options"_s;
        QTest::newRow("bad setting") << Kind::badAddressSetting << QString() << u"sslmode"_s
                                     << u"el ajuste sslmode de la dirección no es válido"_s;
        QTest::newRow("bad port") << Kind::badAddressPort << QString() << QString()
                                  << u"el puerto de la dirección no es válido"_s;
        QTest::newRow("no base") << Kind::addressWithoutBase << QString() << QString()
                                 << u"la dirección no indica la base de datos"_s;
        QTest::newRow("system") << Kind::system << QString() << u"Too many levels of symbolic links"_s
                                << u"Too many levels of symbolic links"_s;
        QTest::newRow("database") << Kind::database << QString() << u"near \"x\": syntax error"_s
                                  << u"near \"x\": syntax error"_s;
    }

    void wordsOfEachKind()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, subject);
        QFETCH(QString, detail);
        QFETCH(QString, words);
        QCOMPARE(StoreError({kind, subject, detail}).message(), words);
    }

    // A name with a place marker in it stays as it is, whatever follows it.
    void namesAreNotReadAsMarkers()
    {
        const StoreError gone{Kind::fileGone, u"/tmp/100%1.db"_s, {}};
        QCOMPARE(gone.message(), u"el archivo de datos ya no está en /tmp/100%1.db"_s);
        const StoreError wrapped = StoreError::wrapping(Kind::upgradeFailed, u"/tmp/%2.db"_s, gone);
        QCOMPARE(wrapped.kind, Kind::upgradeFailed);
        QCOMPARE(wrapped.message(), u"no se pudo preparar /tmp/%2.db: el archivo de datos ya no está en /tmp/100%1.db"_s);
    }

    void sqlErrorsHaveTheirKind_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("detail");
        const int statement = int(QSqlError::StatementError);
        QTest::newRow("busy") << u"5"_s << statement << u"database is locked"_s << Kind::locked << QString();
        QTest::newRow("busy while recovering") << u"261"_s << statement << QString() << Kind::locked << QString();
        QTest::newRow("table locked") << u"6"_s << statement << QString() << Kind::locked << QString();
        QTest::newRow("read-only") << u"8"_s << statement << QString() << Kind::readOnlyFile << QString();
        QTest::newRow("input/output") << u"10"_s << statement << QString() << Kind::ioError << QString();
        QTest::newRow("fsync failed") << u"1034"_s << statement << QString() << Kind::ioError << QString();
        QTest::newRow("corrupt") << u"11"_s << statement << QString() << Kind::corrupt << QString();
        QTest::newRow("not a database") << u"26"_s << statement << QString() << Kind::corrupt << QString();
        QTest::newRow("full") << u"13"_s << statement << QString() << Kind::diskFull << QString();
        QTest::newRow("cannot open") << u"14"_s << statement << QString() << Kind::cannotOpen << QString();
        QTest::newRow("other, in the database's words")
            << u"1"_s << statement << u"  near \"x\": syntax error "_s << Kind::database << u"near \"x\": syntax error"_s;
        QTest::newRow("connection") << u"08006"_s << int(QSqlError::ConnectionError)
                                    << u" server closed the connection unexpectedly\n"_s << Kind::connectionLost
                                    << u"server closed the connection unexpectedly"_s;
    }

    void sqlErrorsHaveTheirKind()
    {
        QFETCH(QString, code);
        QFETCH(int, type);
        QFETCH(QString, databaseText);
        QFETCH(Kind, kind);
        QFETCH(QString, detail);
        const StoreError error = StoreError::fromSql(
            QSqlError(u"driver says"_s, databaseText, QSqlError::ErrorType(type), code));
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.detail, detail);
    }

    // Without the database's own words, the driver's are taken.
    void sqlErrorWithoutTheDatabasesWords()
    {
        const StoreError error = StoreError::fromSql(
            QSqlError(u" Unable to fetch row "_s, QString(), QSqlError::StatementError, u"1"_s));
        QCOMPARE(error.kind, Kind::database);
        QCOMPARE(error.message(), u"Unable to fetch row"_s);
    }

    void systemErrorsHaveTheirKind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("EACCES") << EACCES << Kind::noPermission;
        QTest::newRow("EPERM") << EPERM << Kind::noPermission;
        QTest::newRow("ENOENT") << ENOENT << Kind::folderMissing;
        QTest::newRow("ENOTDIR") << ENOTDIR << Kind::invalidPath;
        QTest::newRow("EROFS") << EROFS << Kind::readOnlyDisk;
        QTest::newRow("ENOSPC") << ENOSPC << Kind::diskFull;
        QTest::newRow("ELOOP") << ELOOP << Kind::system;
    }

    void systemErrorsHaveTheirKind()
    {
        QFETCH(int, code);
        QFETCH(Kind, kind);
        const StoreError error = StoreError::fromErrno(code);
        QCOMPARE(error.kind, kind);
        if (kind == Kind::system)
            QCOMPARE(error.message(), QString::fromLocal8Bit(std::strerror(code)));
    }

    // What is not this program's store is refused with its kind, untouched, and nothing is
    // built for it.
    void refusalsHaveTheirKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Kind>("expected");
        QTest::addColumn<bool>("namesTheFile");
        QTest::newRow("folder") << "folder" << Kind::notARegularFile << true;
        QTest::newRow("fifo") << "fifo" << Kind::notARegularFile << true;
        QTest::newRow("random bytes") << "random" << Kind::notADataFile << true;
        QTest::newRow("other data") << "foreign" << Kind::foreignData << true;
        QTest::newRow("newer schema") << "newer" << Kind::newerSchema << true;
        QTest::newRow("missing folder") << "nofolder" << Kind::folderMissing << false;
        QTest::newRow("through a file") << "throughfile" << Kind::invalidPath << false;
        QTest::newRow("held by another") << "held" << Kind::heldByAnother << true;
        QTest::newRow("no file") << "empty" << Kind::noFileGiven << false;
        QTest::newRow("password in the address") << "postgresql://fogarel:secreto@localhost/base"
                                                 << Kind::passwordInAddress << false;
        QTest::newRow("unknown setting") << "postgresql://localhost/base?options=-c" << Kind::unknownAddressSetting
                                         << false;
        QTest::newRow("setting that adds settings") << "postgresql://localhost/base?sslmode=a%20host=b"
                                                    << Kind::badAddressSetting << false;
        QTest::newRow("bad port") << "postgresql://localhost/base?port=70000" << Kind::badAddressPort << false;
        QTest::newRow("no base") << "postgresql://localhost/" << Kind::addressWithoutBase << false;
        QTest::newRow("bad address") << "postgresql://localhost/a/b" << Kind::badAddress << false;
        QTest::newRow("no server there") << "postgresql:///base?host=/nonexistent-fogarel-socket"
                                         << Kind::cannotConnect << false;
    }

    void refusalsHaveTheirKind()
    {
        QFETCH(QString, kind);
        QFETCH(Kind, expected);
        QFETCH(bool, namesTheFile);
        QString location = path(u"refused-"_s + QTest::currentDataTag());
        std::optional<SqlStore::Opened> holder;
        if (kind == u"folder"_s) {
            QVERIFY(QDir().mkpath(location));
        } else if (kind == u"fifo"_s) {
            QCOMPARE(::mkfifo(QFile::encodeName(location).constData(), 0600), 0);
        } else if (kind == u"random"_s) {
            QFile f(location);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\x5a'));
        } else if (kind == u"foreign"_s) {
            RawConnection raw(location);
            QVERIFY(raw.exec(u"CREATE TABLE clientes (id INTEGER, nombre TEXT)"_s));
        } else if (kind == u"newer"_s) {
            QVERIFY(SqlStore::open(location, smallSeed).store);
            RawConnection raw(location);
            QVERIFY(raw.exec(u"UPDATE fogarel_meta SET value = '99' WHERE key = 'schema'"_s));
            QVERIFY(raw.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        } else if (kind == u"nofolder"_s) {
            location = path(u"no/such/folder/datos.db"_s);
        } else if (kind == u"throughfile"_s) {
            QFile f(location);
            QVERIFY(f.open(QIODevice::WriteOnly));
            location += u"/datos.db"_s;
        } else if (kind == u"held"_s) {
            holder = SqlStore::open(location, smallSeed);
            QVERIFY(holder->store);
        } else if (kind == u"empty"_s) {
            location = u"  "_s;
        } else {
            location = kind;
        }
        const QByteArray before = QFileInfo(location).isFile() ? bytesOf(location) : QByteArray();

        bool built = false;
        const SqlStore::Opened opened = SqlStore::open(location, [&] {
            built = true;
            return smallSeed();
        });
        QVERIFY(!opened.store);
        QVERIFY(!opened.seeded);
        QVERIFY(!built);
        QCOMPARE(opened.problem.kind, expected);
        if (namesTheFile)
            QVERIFY2(opened.problem.message().contains(QFileInfo(location).absoluteFilePath()),
                     qPrintable(opened.problem.message()));
        if (!before.isEmpty())
            QCOMPARE(bytesOf(location), before);
        QVERIFY(!QFileInfo::exists(path(u"no"_s)));
    }

    // An empty store is filled with what the builder makes, once; a filled one is read.
    void seedIsBuiltOnlyForAnEmptyStore()
    {
        const QString file = path(u"seeded.db"_s);
        int built = 0;
        const auto builder = [&] {
            ++built;
            return smallSeed();
        };
        {
            SqlStore::Opened first = SqlStore::open(file, builder);
            QVERIFY(first.store);
            QCOMPARE(built, 1);
            QVERIFY(first.seeded);
            QCOMPARE(first.seeded->items.size(), std::size_t(2));
            QCOMPARE(first.seeded->lastOrderId, 3);
            QCOMPARE(first.seeded->lastSeq, qint64(0));
        }
        SqlStore::Opened again = SqlStore::open(file, builder);
        QVERIFY(again.store);
        QCOMPARE(built, 1);
        QVERIFY(!again.seeded);
        StoreContents read;
        QVERIFY(!again.store->load(&read));
        QCOMPARE(read.items.size(), std::size_t(2));
        QCOMPARE(read.items[1]->nombre(), u"Limón"_s);
        QCOMPARE(read.orders.size(), std::size_t(3));
    }

    // Whoever closed an order first wins; the second close is told what became of it, and
    // nothing of it is written.
    void closingAClosedOrderIsTyped_data()
    {
        QTest::addColumn<bool>("firstDelivers");
        QTest::addColumn<bool>("secondDelivers");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("cancel a delivered one") << true << false << Kind::orderDelivered;
        QTest::newRow("deliver a delivered one") << true << true << Kind::orderDelivered;
        QTest::newRow("deliver a cancelled one") << false << true << Kind::orderCancelled;
        QTest::newRow("cancel a cancelled one") << false << false << Kind::orderCancelled;
    }

    void closingAClosedOrderIsTyped()
    {
        QFETCH(bool, firstDelivers);
        QFETCH(bool, secondDelivers);
        QFETCH(Kind, kind);
        SqlStore::Opened opened = SqlStore::open(path(u"orders-%1.db"_s.arg(QTest::currentDataTag())), smallSeed);
        QVERIFY(opened.store);
        SqlStore &store = *opened.store;
        const InventoryItem &sal = *opened.seeded->items.front();
        const InventoryMovement deducted(sal, 0.0, 1.5, u"Pedido mesa 1"_s, u"velmiro"_s, kTakenAt);
        const auto close = [&](bool deliver) {
            SqlStore::Written written;
            return deliver ? store.deliverOrder(1, kTakenAt, {{sal.id(), 1.5}}, {&deducted}, &written)
                           : store.cancelOrder(1, kTakenAt);
        };
        QVERIFY(!close(firstDelivers));
        const StoredItem before = storedItem(store, sal.id());
        const std::optional<StoreError> second = close(secondDelivers);
        QVERIFY(second);
        QCOMPARE(second->kind, kind);
        QCOMPARE(storedStatus(store, 1), firstDelivers ? OrderStatus::entregado : OrderStatus::cancelado);
        const StoredItem after = storedItem(store, sal.id());
        QCOMPARE(after.salidas, before.salidas);
        QCOMPARE(after.version, before.version);
        QCOMPARE(after.movements, before.movements);
    }

    void closingAMissingOrderIsTyped()
    {
        SqlStore::Opened opened = SqlStore::open(path(u"missing-order.db"_s), smallSeed);
        QVERIFY(opened.store);
        const std::optional<StoreError> failed = opened.store->cancelOrder(99, kTakenAt);
        QVERIFY(failed);
        QCOMPARE(failed->kind, Kind::orderMissing);
        QCOMPARE(failed->message(), u"el pedido no existe"_s);
    }

    // A count made from figures that are no longer the item's is refused, and the item, its
    // version and its history stay as the first count left them.
    void countAtAnOldVersionIsTyped()
    {
        SqlStore::Opened opened = SqlStore::open(path(u"count.db"_s), smallSeed);
        QVERIFY(opened.store);
        SqlStore &store = *opened.store;
        const InventoryItem &sal = *opened.seeded->items.front();
        const InventoryMovement first(sal, 0.0, 3.0, u"primero"_s, u"velmiro"_s, kTakenAt);
        SqlStore::Written written;
        QVERIFY(!store.saveCount(sal, 0, 3.0, u"primero"_s, first, 0, &written));
        const InventoryMovement second(sal, 0.0, 4.0, u"segundo"_s, u"prueba2"_s, kTakenAt);
        const std::optional<StoreError> refused = store.saveCount(sal, 0, 4.0, u"segundo"_s, second, 0, &written);
        QVERIFY(refused);
        QCOMPARE(refused->kind, Kind::changedByOther);
        const StoredItem stored = storedItem(store, sal.id());
        QCOMPARE(stored.salidas, 3.0);
        QCOMPARE(stored.version, qint64(1));
        QCOMPARE(stored.movements, qsizetype(1));
        // At the version it is at, the count goes through.
        QVERIFY(!store.saveCount(sal, 0, 4.0, u"segundo"_s, second, 1, &written));
        QCOMPARE(storedItem(store, sal.id()).version, qint64(2));
    }

    // The repository says what kind its last failure was, with the words it always said.
    void repositoryTellsTheKindOfItsFailure()
    {
        const QString file = path(u"repository.db"_s);
        InventoryRepository repo(file);
        QVERIFY(repo.hasStore());
        QVERIFY(!repo.lastErrorKind());
        InventoryItem *item = repo.itemById(11);
        QVERIFY(repo.registerMovement(item, 1, 2, QString(), QString()));
        // Counted at the version before that count: refused, in the bare words of a conflict.
        QVERIFY(!repo.registerMovement(item, 5, 6, QString(), QString(), repo.itemVersion(11) - 1));
        QVERIFY(repo.lastErrorKind() == Kind::changedByOther);
        QCOMPARE(repo.lastError(), u"Otro usuario cambió este producto; revisa las cifras"_s);
        QCOMPARE(item->salidas(), 2.0);

        QVERIFY(QFile::rename(file, file + u".moved"_s));
        QVERIFY(!repo.registerMovement(item, 3, 4, QString(), QString()));
        QVERIFY(repo.lastErrorKind() == Kind::fileGone);
        QCOMPARE(repo.lastError(), u"No se pudo guardar: el archivo de datos ya no está en "_s
                                       + QFileInfo(file).absoluteFilePath());
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestStoreError)
#include "tst_store_error.moc"
