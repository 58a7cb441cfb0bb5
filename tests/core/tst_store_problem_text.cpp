/*
 * Feeds StoreProblemText::describe() with complete problem texts and checks the headline and the
 * detail it splits them into. Each row gives the text as the opening of the store would report it,
 * whether the data is on a server, and the two expected lines. For failures of the connection the
 * headline is a Spanish sentence and the detail is libpq's message brought onto a single line;
 * other problems come back unchanged with an empty detail.
 */
#include "test_main.h"
#include "screens/store_problem_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

// How the sign-in page says why the data could not be opened: libpq's common failures in
// Spanish, its own words on the line below; the program's own sentences as they are.
class TestStoreProblemText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column names are used again in describe(), by QFETCH for the input and by QTEST for the
    // expected lines, so renaming one means changing both places.
    void describe_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        // The first prefix stays at the start of each headline. The second marks a failure of the
        // connection: what follows it is libpq's message, and the prefix itself does not appear in
        // the detail.
        const QString open = u"No se pudo abrir los datos: "_s;
        const QString connect = open + u"no se pudo conectar con el servidor de datos: "_s;
        // The message has a line break and a tab before its hint. In the detail each run of white
        // space is a single space, so "refused\n\tIs the" becomes "refused Is the".
        QTest::newRow("refused")
            << connect
                + u"connection to server at \"127.0.0.1\", port 5432 failed: Connection refused\n"
                  "\tIs the server running on that host and accepting TCP/IP connections?"_s
            << true
            << open
                + u"el servidor de datos no acepta conexiones: ¿está encendido y escucha en esa dirección y puerto?"_s
            << u"connection to server at \"127.0.0.1\", port 5432 failed: Connection refused Is "
               u"the "
               "server running on that host and accepting TCP/IP connections?"_s;
        // Here the message is already one line, so the detail equals it exactly.
        QTest::newRow("no password") << connect + u"fe_sendauth: no password supplied"_s << true
                                     << open
                + u"el servidor pide una contraseña y no hay ninguna guardada para esta dirección en ~/.pgpass"_s
                                     << u"fe_sendauth: no password supplied"_s;
        // The two blanks after FATAL: shrink to one in the detail. The user's name inside the
        // quotes varies, so the headline has to be chosen by the words around it.
        QTest::newRow("wrong password")
            << connect
                + u"connection to server at \"s\", port 5432 failed: FATAL:  password "
                  "authentication failed for user \"fogarel_dueno\""_s
            << true
            << open
                + u"el servidor no aceptó la contraseña guardada en ~/.pgpass para ese usuario"_s
            << u"connection to server at \"s\", port 5432 failed: FATAL: password authentication "
               "failed for user \"fogarel_dueno\""_s;
        // Carries nearly the same closing question as the refused connection but needs another
        // headline, so "Is the server running" can't be what tells the two apart.
        QTest::newRow("no socket")
            << connect
                + u"connection to server on socket \"/var/run/pg/.s.PGSQL.5432\" failed: No "
                  "such file or directory\n\tIs the server running locally and accepting "
                  "connections on that socket?"_s
            << true
            << open
                + u"no hay ningún servidor de datos en esa carpeta de sockets: ¿está encendido?"_s
            << u"connection to server on socket \"/var/run/pg/.s.PGSQL.5432\" failed: No such file "
               "or directory Is the server running locally and accepting connections on that socket?"_s;
        // This message does not begin with "connection to server", so recognising a failure must
        // not depend on those words.
        QTest::newRow("unknown host")
            << connect
                + u"could not translate host name \"servidor.local\" to address: Name or "
                  "service not known"_s
            << true
            << open + u"no se encuentra el servidor con ese nombre: revisa la dirección y la red"_s
            << u"could not translate host name \"servidor.local\" to address: Name or service not known"_s;
        // This row and the next both end in "does not exist"; the word before the quoted name,
        // database or role, decides the headline.
        QTest::newRow("no such base")
            << connect
                + u"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  "
                  "database \"fogarl\" does not exist"_s
            << true << open + u"la base de datos de la dirección no existe en el servidor"_s
            << u"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL: database "
               "\"fogarl\" does not exist"_s;
        // The counterpart of the row above: the same socket and the same ending, but the user is
        // what is missing.
        QTest::newRow("no such role")
            << connect
                + u"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  "
                  "role \"ana\" does not exist"_s
            << true << open + u"el usuario de la dirección no existe en el servidor"_s
            << u"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL: role \"ana\" "
               "does not exist"_s;
        // The shortest message, with no host, port or FATAL in it to go by.
        QTest::newRow("timeout") << connect + u"timeout expired"_s << true
                                 << open
                + u"el servidor de datos no contestó a tiempo: revisa la red y la dirección"_s
                                 << u"timeout expired"_s;
        // The message also names a host, a user and a database, so a loose search for one of those
        // words could pick the headline of another failure.
        QTest::newRow("not allowed from here")
            << connect
                + u"connection to server at \"10.0.0.2\", port 5432 failed: FATAL:  no "
                  "pg_hba.conf entry for host \"10.0.0.9\", user \"a\", database \"b\", no "
                  "encryption"_s
            << true
            << open
                + u"el servidor no admite conexiones de este equipo o de este usuario (pg_hba.conf)"_s
            << u"connection to server at \"10.0.0.2\", port 5432 failed: FATAL: no pg_hba.conf "
               "entry for host \"10.0.0.9\", user \"a\", database \"b\", no encryption"_s;
        // A message that fits none of the known failures still gets a headline, the general one,
        // which is the connection prefix without its closing colon. The detail then carries the
        // actual reason.
        QTest::newRow("any other failure of the connection")
            << connect + u"SSL error: certificate verify failed"_s << true
            << open + u"no se pudo conectar con el servidor de datos"_s
            << u"SSL error: certificate verify failed"_s;
        // The program's own sentences stay as they are, without a second line.
        QTest::newRow("an address refused")
            << open + u"la dirección lleva un ajuste desconocido: options"_s << true
            << open + u"la dirección lleva un ajuste desconocido: options"_s << QString();
        // The words resemble those of the missing socket, but the data is a file and the
        // connection prefix is absent, so the sentence has to stay whole and the detail empty.
        QTest::newRow("a file") << open + u"no es un archivo común: no such file or directory"_s
                                << false
                                << open + u"no es un archivo común: no such file or directory"_s
                                << QString();
    }
    void describe()
    {
        QFETCH(QString, problem);
        QFETCH(bool, onServer);
        const StoreProblemText::Text text = StoreProblemText::describe(problem, onServer);
        // QTEST compares with the column of that name in the current row, which is why the
        // expected texts aren't fetched above.
        QTEST(text.headline, "headline");
        QTEST(text.detail, "detail");
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestStoreProblemText)
#include "tst_store_problem_text.moc"
