#include "test_main.h"
#include "store/server_address.h"

#include <QTest>

using namespace Qt::StringLiterals;

// How a PostgreSQL address is read: the forms libpq accepts (percent-encoded socket folders,
// ?host=, IPv6 in brackets, several hosts), and what is refused, with its reason.
class TestServerAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("options");
        QTest::newRow("name and port")
            << u"postgresql://fogarel_dueno@servidor.local:5432/fogarel?sslmode=require"_s
            << u"servidor.local"_s << 5432 << u"fogarel_dueno"_s << u"fogarel"_s
            << u"sslmode=require"_s;
        QTest::newRow("short scheme") << u"postgres://servidor/fogarel"_s << u"servidor"_s << -1
                                      << QString() << u"fogarel"_s << QString();
        QTest::newRow("percent-encoded socket folder")
            << u"postgresql://fogarel_dueno@%2Fvar%2Frun%2Fpostgresql/fogarel"_s
            << u"/var/run/postgresql"_s << -1 << u"fogarel_dueno"_s << u"fogarel"_s << QString();
        QTest::newRow("socket folder with its port")
            << u"postgresql://%2Ftmp%2Fpg:5433/fogarel"_s << u"/tmp/pg"_s << 5433 << QString()
            << u"fogarel"_s << QString();
        QTest::newRow("socket folder as a setting")
            << u"postgresql:///fogarel?host=/var/run/postgresql&user=fogarel_terminal"_s
            << u"/var/run/postgresql"_s << -1 << u"fogarel_terminal"_s << u"fogarel"_s << QString();
        QTest::newRow("a setting takes the place of the host")
            << u"postgresql://otro/fogarel?host=%2Fcarpeta%20con%20espacios"_s
            << u"/carpeta con espacios"_s << -1 << QString() << u"fogarel"_s << QString();
        QTest::newRow("IPv6") << u"postgresql://[::1]/fogarel"_s << u"::1"_s << -1 << QString()
                              << u"fogarel"_s << QString();
        QTest::newRow("IPv6 with port")
            << u"postgresql://ana@[2001:db8::7]:5433/fogarel"_s << u"2001:db8::7"_s << 5433
            << u"ana"_s << u"fogarel"_s << QString();
        // As libpq reads it, the port belongs to the host before it: the first takes the default.
        QTest::newRow("several hosts, one port written")
            << u"postgresql://uno,dos:5433/fogarel"_s << u"uno,dos"_s << -1 << QString()
            << u"fogarel"_s << u"port=,5433"_s;
        QTest::newRow("several hosts, one port as a setting")
            << u"postgresql://uno,dos/fogarel?port=5433"_s << u"uno,dos"_s << 5433 << QString()
            << u"fogarel"_s << QString();
        QTest::newRow("several hosts, a port each")
            << u"postgresql://uno:5432,[::1]:5433/fogarel?target_session_attrs=read-write"_s
            << u"uno,::1"_s << -1 << QString() << u"fogarel"_s
            << u"target_session_attrs=read-write;port=5432,5433"_s;
        QTest::newRow("the same port for both")
            << u"postgresql://uno:5432,dos:5432/fogarel"_s << u"uno,dos"_s << 5432 << QString()
            << u"fogarel"_s << QString();
        QTest::newRow("encoded user and base")
            << u"postgresql://jos%C3%A9@servidor/cocina%20norte"_s << u"servidor"_s << -1
            << u"josé"_s << u"cocina norte"_s << QString();
        QTest::newRow("base as a setting")
            << u"postgresql://servidor?dbname=fogarel&port=6000"_s << u"servidor"_s << 6000
            << QString() << u"fogarel"_s << QString();
        QTest::newRow("a service file") << u"postgresql:///fogarel?service=fogarel"_s << QString()
                                        << -1 << QString() << u"fogarel"_s << u"service=fogarel"_s;
        QTest::newRow("an empty setting between")
            << u"postgresql://s/fogarel?&sslmode=require&"_s << u"s"_s << -1 << QString()
            << u"fogarel"_s << u"sslmode=require"_s;
    }
    void accepted()
    {
        QFETCH(QString, uri);
        QString problem;
        const std::optional<ServerAddress> address = ServerAddress::parse(uri, &problem);
        QVERIFY2(address, qPrintable(problem));
        QTEST(address->host, "host");
        QTEST(address->port, "port");
        QTEST(address->user, "user");
        QTEST(address->database, "database");
        QTEST(address->options, "options");
    }

    void refused_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("reason");
        QTest::newRow("password in the user part")
            << u"postgresql://ana:clave@servidor/fogarel"_s
            << u"la contraseña no va en la dirección: guárdala en ~/.pgpass"_s;
        QTest::newRow("password as a setting")
            << u"postgresql://servidor/fogarel?password=clave"_s
            << u"la contraseña no va en la dirección: guárdala en ~/.pgpass"_s;
        QTest::newRow("no base")
            << u"postgresql://servidor"_s
            << u"la dirección no indica la base de datos (va después de la barra: postgresql://servidor/base)"_s;
        QTest::newRow("a slash in the base")
            << u"postgresql://ana@/var/run/postgresql/fogarel"_s
            << u"el nombre de la base no lleva «/» (una carpeta de sockets va como ?host=/carpeta o %2F): «var/run/postgresql/fogarel»"_s;
        QTest::newRow("a bad code")
            << u"postgresql://%zzcarpeta/fogarel"_s
            << u"la dirección tiene un «%» que no es un código válido (se escribe, por ejemplo, %2F para «/»): %zzcarpeta"_s;
        QTest::newRow("a code cut short")
            << u"postgresql://servidor/fogarel%2"_s
            << u"la dirección tiene un «%» que no es un código válido (se escribe, por ejemplo, %2F para «/»): fogarel%2"_s;
        QTest::newRow("a null") << u"postgresql://servidor/fog%00arel"_s
                                << u"la dirección lleva un carácter nulo (%00)"_s;
        QTest::newRow("port not a number")
            << u"postgresql://servidor:cinco/fogarel"_s
            << u"el puerto «cinco» de la dirección no es un número de 1 a 65535"_s;
        QTest::newRow("port too large")
            << u"postgresql://servidor:70000/fogarel"_s
            << u"el puerto «70000» de la dirección no es un número de 1 a 65535"_s;
        QTest::newRow("port as a setting")
            << u"postgresql://servidor/fogarel?port=0"_s
            << u"el puerto «0» de la dirección no es un número de 1 a 65535"_s;
        QTest::newRow("IPv6 not closed") << u"postgresql://[::1/fogarel"_s
                                         << u"falta el «]» que cierra la dirección IPv6 «[::1»"_s;
        QTest::newRow("IPv6 with something after")
            << u"postgresql://[::1]x/fogarel"_s << u"después de «]» va «:» y el puerto: «[::1]x»"_s;
        QTest::newRow("ports that match no host")
            << u"postgresql://uno,dos,tres/fogarel?port=1,2"_s
            << u"la dirección da 3 servidores y 2 puertos: va un puerto para todos o uno por servidor"_s;
        QTest::newRow("a setting without value")
            << u"postgresql://servidor/fogarel?sslmode"_s
            << u"el ajuste «sslmode» de la dirección no tiene valor (se escribe sslmode=valor)"_s;
        QTest::newRow("an unknown setting")
            << u"postgresql://servidor/fogarel?options=-c%20x"_s
            << u"la dirección lleva un ajuste desconocido: options"_s;
        QTest::newRow("a setting that adds settings")
            << u"postgresql://servidor/fogarel?sslmode=disable%20host=otro"_s
            << u"el ajuste sslmode de la dirección no es válido"_s;
        QTest::newRow("a quote in a host")
            << u"postgresql://ser%27vidor/fogarel"_s
            << u"el servidor «ser'vidor» de la dirección no es válido"_s;
    }
    void refused()
    {
        QFETCH(QString, uri);
        QString problem;
        QVERIFY(!ServerAddress::parse(uri, &problem));
        QTEST(problem, "reason");
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
