#include "test_main.h"
#include "store/store_dialect.h"

#include <QDir>
#include <QTest>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;
using Bound = StoreDialect::Bound;

Q_DECLARE_METATYPE(StoreDialect::Bound)

namespace {

std::shared_ptr<const StoreDialect> dialectOf(const QString &location)
{
    StoreError problem;
    return StoreDialect::forLocation(location, &problem);
}

} // namespace

// What the store's location decides once: the engine's dialect, with where the store is and how
// values are written to it.
class TestStoreDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chosenByTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("file") << u"/srv/fogarel/cocina.db"_s << false << u"/srv/fogarel/cocina.db"_s << u"cocina.db"_s;
        QTest::newRow("relative file") << u"datos/barra.db"_s << false
                                       << QDir::current().absoluteFilePath(u"datos/barra.db"_s) << u"barra.db"_s;
        QTest::newRow("server") << u"postgresql://fogarel@caja.local:5433/inventario?sslmode=require"_s << true
                                << u"inventario en caja.local"_s << u"inventario en caja.local"_s;
        QTest::newRow("server by its socket") << u"postgres:///inventario?host=/run/postgresql"_s << true
                                              << u"inventario en /run/postgresql"_s
                                              << u"inventario en /run/postgresql"_s;
        QTest::newRow("local server") << u"POSTGRESQL:///inventario"_s << true << u"inventario en localhost"_s
                                      << u"inventario en localhost"_s;
    }

    void chosenByTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(bool, shared);
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        const std::shared_ptr<const StoreDialect> dialect = dialectOf(location);
        QVERIFY(dialect);
        QCOMPARE(dialect->isShared(), shared);
        QCOMPARE(dialect->name(), name);
        QCOMPARE(dialect->displayName(), displayName);
        // Only a server's terminals hear of each other's commits.
        QCOMPARE(dialect->commitWrite().contains(u"NOTIFY"_s), shared);
    }

    void noDialectWithoutAStore()
    {
        StoreError problem;
        QVERIFY(!StoreDialect::forLocation(u""_s, &problem));
        QCOMPARE(problem.kind, StoreError::Kind::noFileGiven);
        QVERIFY(!StoreDialect::forLocation(u"postgresql://caja/inventario?password=x"_s, &problem));
        QCOMPARE(problem.kind, StoreError::Kind::passwordInAddress);
    }

    // A figure reaches the server as the text of the double it is: Qt's driver would write
    // −0.0 as the integer 0. Everything else, and every value for a file, is bound as it is.
    void valuesAsTheyAreBound_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("onServer");
        QTest::newRow("negative zero") << QVariant(-0.0) << QVariant(u"-0"_s);
        QTest::newRow("zero") << QVariant(0.0) << QVariant(u"0"_s);
        QTest::newRow("shortest that reads back") << QVariant(0.1 + 0.2) << QVariant(u"0.30000000000000004"_s);
        QTest::newRow("large") << QVariant(1e300) << QVariant(u"1e+300"_s);
        QTest::newRow("smallest") << QVariant(std::numeric_limits<double>::denorm_min())
                                  << QVariant(u"5e-324"_s);
        QTest::newRow("absent figure") << QVariant(QMetaType::fromType<double>())
                                       << QVariant(QMetaType::fromType<double>());
        QTest::newRow("integer") << QVariant(7) << QVariant(7);
        QTest::newRow("time") << QVariant(qint64(1772886615123)) << QVariant(qint64(1772886615123));
        QTest::newRow("text") << QVariant(u"-0"_s) << QVariant(u"-0"_s);
    }

    void valuesAsTheyAreBound()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, onServer);
        const QVariant server = dialectOf(u"postgresql://caja/inventario"_s)->bindable(value);
        QCOMPARE(server.typeId(), onServer.typeId());
        QCOMPARE(server.isNull(), onServer.isNull());
        QCOMPARE(server, onServer);
        const QVariant file = dialectOf(u"/srv/fogarel/cocina.db"_s)->bindable(value);
        QCOMPARE(file.typeId(), value.typeId());
        QCOMPARE(file, value);
        if (value.typeId() == QMetaType::Double && !value.isNull()) {
            // Read back as the server reads it: the same bits.
            const double written = value.toDouble();
            const double read = server.toString().toDouble();
            QVERIFY(std::memcmp(&written, &read, sizeof written) == 0);
        }
    }

    // Where the server cannot tell a value's type from the statement it is given one; a file
    // takes the value as it comes.
    void boundPlaces_data()
    {
        QTest::addColumn<Bound>("type");
        QTest::addColumn<QString>("onServer");
        QTest::newRow("integer") << Bound::integer << u"CAST(? AS INTEGER)"_s;
        QTest::newRow("big integer") << Bound::bigInteger << u"CAST(? AS BIGINT)"_s;
        QTest::newRow("figure") << Bound::figure << u"CAST(? AS DOUBLE PRECISION)"_s;
        QTest::newRow("text") << Bound::text << u"CAST(? AS TEXT)"_s;
    }

    void boundPlaces()
    {
        QFETCH(Bound, type);
        QFETCH(QString, onServer);
        QCOMPARE(dialectOf(u"postgresql://caja/inventario"_s)->bound(type), onServer);
        QCOMPARE(dialectOf(u"/srv/fogarel/cocina.db"_s)->bound(type), u"?"_s);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestStoreDialect)
#include "tst_store_dialect.moc"
