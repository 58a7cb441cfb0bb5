#include "test_main.h"

#include "credentials/credential_table.h"
#include "pause_guard.h"
#include "pg_test_server.h"
#include "quick_credentials.h"
#include "state/account_book.h"
#include "state/auth_state.h"
#include "store/account_store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kNotAnswering = u"No se pudo guardar: el servidor de datos no responde (si el cambio llegó a "
                               "guardarse, se verá cuando vuelva la conexión)"_s;

bool runShell(const QString &command, QString *output)
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    const bool ok = shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit
                    && shell.exitCode() == 0;
    *output = QString::fromLocal8Bit(shell.readAll());
    return ok;
}

// The accounts as a new connection reads them: name, role, branches, active, hash.
QStringList accountsIn(const QString &location)
{
    StoreError problem;
    const auto store = AccountStore::open(location, AccountStore::Holding::beside, &problem);
    std::vector<StaffAccount> accounts;
    if (!store || store->readAccounts(&accounts, nullptr))
        return {u"(unreadable)"_s};
    QStringList out;
    for (const StaffAccount &a : accounts) {
        QStringList sedes;
        for (const InventorySede sede : a.sedes)
            sedes.append(QString::number(int(sede)));
        out.append(u"%1 %2 %3 %4 %5"_s.arg(a.name).arg(int(a.role)).arg(sedes.join(u','))
                       .arg(a.active).arg(a.hash));
    }
    return out;
}

// Whether the account of `name` is active, as a new connection reads it.
std::optional<bool> activeIn(const QString &location, const QString &name)
{
    StoreError problem;
    const auto store = AccountStore::open(location, AccountStore::Holding::beside, &problem);
    std::optional<StaffAccount> account;
    if (!store || store->readAccount(name, &account) || !account)
        return std::nullopt;
    return account->active;
}

QStringList accountsOf(const AccountBook &book)
{
    QStringList out;
    for (const StaffAccount &a : book.accounts()) {
        QStringList sedes;
        for (const InventorySede sede : a.sedes)
            sedes.append(QString::number(int(sede)));
        out.append(u"%1 %2 %3 %4 %5"_s.arg(a.name).arg(int(a.role)).arg(sedes.join(u','))
                       .arg(a.active).arg(a.hash));
    }
    return out;
}

// One thing a person does with the accounts: sign in, or a change of the team screen. The words
// the window shows for it (empty when it went through).
QString act(int action, AuthState &auth)
{
    AccountBook &book = *auth.accountBook();
    const QString admin = u"velmiro"_s;
    switch (action) {
    case 0:
        return auth.login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva)
                   ? QString()
                   : auth.errorText();
    case 1:
        return book.add(u"marisol"_s, UserRole::user, {InventorySede::quintalva}, u"clave-nueva"_s,
                        u"clave-nueva"_s, admin)
            .value_or(QString());
    case 2:
        return book.setAccess(u"prueba2"_s, UserRole::user, {InventorySede::quintalva, InventorySede::mallTorrenzaPlaza},
                              admin)
            .value_or(QString());
    case 3:
        return book.setActive(u"prueba2"_s, false, admin).value_or(QString());
    case 4:
        return book.resetPassword(u"prueba2"_s, u"otra-clave"_s, u"otra-clave"_s, admin).value_or(QString());
    default:
        return book.changeOwnPassword(admin, FogarelTest::adminPassword(), u"clave-propia"_s, u"clave-propia"_s)
            .value_or(QString());
    }
}

} // namespace

// The staff's accounts when the store does not answer or refuses a write: a server that stops
// answering (its processes stopped) while a person signs in or changes an account leaves the
// window's thread answered, with the reason, and nothing shown as saved that the store does not
// hold; a file made immutable or replaced under the program refuses an account's change as it
// refuses a count.
class TestAccountPause : public QObject
{
    Q_OBJECT

    std::unique_ptr<PgTestServer> m_server;
    QTemporaryDir m_dir;
    bool m_paused = false;

    static void actions()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("shown");
        // Signed in from the accounts read while the server does not answer.
        QTest::newRow("sign-in") << 0 << QString();
        QTest::newRow("new account") << 1 << kNotAnswering;
        QTest::newRow("role and branches") << 2 << kNotAnswering;
        QTest::newRow("deactivate") << 3 << kNotAnswering;
        QTest::newRow("reset password") << 4 << kNotAnswering;
        QTest::newRow("own password") << 5 << kNotAnswering;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        AccountBook::setQuickHashingForTesting(true);
    }

    void cleanup()
    {
        if (m_paused)
            QVERIFY(m_server->resume());
        m_paused = false;
    }

    void pausedServer_data() { actions(); }
    void pausedServer()
    {
        QFETCH(int, action);
        QFETCH(QString, shown);
        const QString location = m_server->newNumberedBase(u"cuentas_pausa"_s);
        QVERIFY(!location.isEmpty());
        StoreError problem;
        QVERIFY2(AccountStore::open(location, AccountStore::Holding::own, &problem), qPrintable(problem.message()));
        AuthState auth(FogarelTest::quickAccounts(), location);
        QVERIFY(auth.login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = auth.accountBook();
        QVERIFY(book);
        const QStringList before = accountsOf(*book);

        QVERIFY(m_server->pause());
        m_paused = true;
        QString words;
        bool readAgain = true;
        {
            PauseGuard guard(*m_server);
            words = act(action, auth);
            // The book's own look at the server, as its heartbeat makes it.
            readAgain = book->refresh();
            guard.release();
            QVERIFY2(!guard.fired(), "the window's thread waited on the paused server");
        }
        QCOMPARE(words, shown);
        QVERIFY(!readAgain);
        QCOMPARE(accountsOf(*book), before);

        QVERIFY(m_server->resume());
        m_paused = false;
        // Once the server answers, the book holds what the store holds (a change the server
        // committed after all shows then).
        QTRY_COMPARE_WITH_TIMEOUT(accountsOf(*book), accountsIn(location), 15000);
        // And changes go through again.
        QTRY_VERIFY_WITH_TIMEOUT(book->refresh(), 15000);
        const std::optional<QString> again = book->setActive(u"prueba2"_s, true, u"velmiro"_s);
        QVERIFY2(!again, qPrintable(again.value_or(QString())));
    }

    // An account's change on a file that was made immutable, or replaced by another file, under
    // the running program: refused with the reason, the file as it was.
    void refusedFile_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("immutable") << false;
        QTest::newRow("replaced") << true;
    }

    void refusedFile()
    {
        QFETCH(bool, replaced);
        static int made = 0;
        const QString file = m_dir.filePath(u"cuentas-%1.db"_s.arg(++made));
        StoreError problem;
        QVERIFY2(AccountStore::open(file, AccountStore::Holding::own, &problem), qPrintable(problem.message()));
        AuthState auth(FogarelTest::quickAccounts(), file);
        QVERIFY(auth.login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = auth.accountBook();
        QVERIFY(book);
        QVERIFY(!book->setActive(u"prueba2"_s, false, u"velmiro"_s));
        std::optional<QString> refused;
        if (!replaced) {
            const QStringList files{file, file + u"-wal"_s, file + u"-shm"_s};
            QString output;
            if (!runShell(u"chattr +i '%1'"_s.arg(files.join(u"' '"_s)), &output)) {
                (void)runShell(u"chattr -i '%1'"_s.arg(files.join(u"' '"_s)), &output);
                QSKIP(qPrintable(u"this machine cannot make a file immutable here (chattr: %1)"_s.arg(output.trimmed())));
            }
            refused = book->setActive(u"prueba2"_s, true, u"velmiro"_s);
            QVERIFY(runShell(u"chattr -i '%1'"_s.arg(files.join(u"' '"_s)), &output));
            QCOMPARE(refused.value_or(QString()), u"No se pudo guardar: el archivo es de solo lectura"_s);
        } else {
            const QString elsewhere = m_dir.filePath(u"antes-%1.db"_s.arg(made));
            QVERIFY(QFile::rename(file, elsewhere));
            QVERIFY(QFile::copy(elsewhere, file));
            refused = book->setActive(u"prueba2"_s, true, u"velmiro"_s);
            QCOMPARE(refused.value_or(QString()), u"No se pudo guardar: el archivo de datos ya no está en "_s + file);
        }
        QCOMPARE(activeIn(file, u"prueba2"_s), std::optional<bool>(false));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestAccountPause)
#include "tst_account_pause.moc"
