/*
 * Runs the account rules end to end: a test makes a store of its own, opens one or more AuthState
 * objects on it as terminals, changes accounts through one terminal's AccountBook and checks what
 * another terminal or a bare AccountStore reads back. Tests with an engine column run once on an
 * SQLite file and once on PostgreSQL. The server, the temporary directory and the quick hashing
 * switch last for the whole run, while a pinned clock is let go after each test. The recovery tool
 * runs as a separate process on the same stores.
 */
#include "test_main.h"

#include "base/clock.h"
#include "credentials/argon2id_hash.h"
#include "credentials/credential_json.h"
#include "credentials/credential_table.h"
#include "pg_test_server.h"
#include "quick_credentials.h"
#include "state/account_book.h"
#include "state/auth_state.h"
#include "store/account_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Expected for an unknown name as well as for a bad password, so the tests also hold the rule that
// a refusal does not tell which names exist. The texts here are compared in full, so a changed
// word in the program fails them.
const QString kWrong = u"Usuario o contraseña incorrectos"_s;
const QString kLocked = u"Demasiados intentos; espera 5 minutos"_s;
const QString kDeactivated = u"Esta cuenta está desactivada"_s;
const QString kChanged = u"Tu cuenta cambió; vuelve a ingresar"_s;

// A credential setting with one account of its own, for a store that must not take it.
QByteArray otherSetting()
{
    // Hashed from a known password, the same one seededOnceFromTheSetting types for intrusa later,
    // so that her refusal there comes from the store not knowing her and not from a bad password.
    const auto hash = Argon2id::hashPassword(u"otra-clave"_s, 1, 8192);
    Credential entry;
    entry.hash = hash.value_or(QString());
    entry.role = UserRole::admin;
    entry.sedes = { InventorySede::quintalva };
    return QJsonDocument(
        QJsonObject {
            { u"users"_s, QJsonObject { { u"intrusa"_s, CredentialJson::entryToJson(entry) } } } })
        .toJson();
}

} // namespace

// The staff's accounts in a store, on an SQLite file and on a real PostgreSQL server: taken once
// from the credential setting, changed under their guards with a record of who did it, signing
// in against them (deactivated, locked after too many wrong passwords on any terminal, from
// what was read while the server is away), and a person signed out where their account changed.
class TestAccounts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once and used by all the tests that need a server; they stay apart by taking a new
    // numbered base each. A test that stops it has to start it again before it ends.
    std::unique_ptr<PgTestServer> m_server;
    // Numbers the SQLite files: the first store is cuentas-1.db, the next cuentas-2.db. It runs on
    // across tests because they share m_dir, and a reused name would bring back the accounts of an
    // earlier test.
    int m_files = 0;

    // A new store of the engine the row names, its schema set up.
    QString freshStore(const QString &engine)
    {
        QString location;
        if (engine == u"servidor"_s)
            location = m_server->newNumberedBase(u"cuentas"_s);
        else
            location = m_dir.filePath(u"cuentas-%1.db"_s.arg(++m_files));
        StoreError problem;
        // QVERIFY leaves its function with a bare return, which a function that returns a QString
        // cannot have, hence the lambda. A failed check marks the test as failed but leaves just
        // the lambda, so the location is returned in either case.
        [&] {
            QVERIFY(!location.isEmpty());
            QVERIFY2(AccountStore::open(location, AccountStore::Holding::own, &problem),
                qPrintable(problem.message()));
        }();
        return location;
    }

    // Two calls with one location give two sign-in states that meet in the store, as two terminals
    // would. The built-in accounts are handed over each time, but a store that has already taken
    // its accounts keeps its own.
    static std::unique_ptr<AuthState> terminal(const QString &location)
    {
        return std::make_unique<AuthState>(FogarelTest::quickAccounts(), location);
    }

    // The rows shared by the tests that treat both engines alike. The value is what freshStore
    // compares with "servidor"; any other word gives a file.
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("archivo") << u"archivo"_s;
        QTest::newRow("servidor") << u"servidor"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip all the tests, so none of them runs
        // without a directory or a server.
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        // A static switch, so it holds for each AccountBook made later in this process and has to
        // be set before the first one hashes a password. The recovery tool is a process of its own
        // and is not reached by it.
        AccountBook::setQuickHashingForTesting(true);
    }

    // Qt Test calls this after each data row, also when a check failed halfway. A time left pinned
    // would otherwise carry over into the next test's records and lockouts.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // A new store takes the setting's accounts once; a different setting later changes nothing.
    void seededOnceFromTheSetting_data() { engines(); }
    // The first terminal fills the store from the built-in accounts; the second comes with a
    // setting that holds just intrusa and has to find the store as the first left it.
    void seededOnceFromTheSetting()
    {
        QFETCH(QString, engine);
        const QString location = freshStore(engine);
        {
            // The block ends the first terminal before the second one is made, so what the second
            // finds can come from the store alone.
            auto auth = terminal(location);
            QVERIFY(auth->login(
                u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::mallTorrenzaPlaza));
            QVERIFY(auth->isAdmin());
            const AccountBook *book = auth->accountBook();
            QVERIFY(book);
            QCOMPARE(book->accounts().size(), std::size_t(2));
            // Accounts come in the order of their names, so index 0 is prueba2 and index 1 is
            // velmiro. roundTrip counts on the same order, with ana in front.
            QCOMPARE(book->accounts()[0].name, u"prueba2"_s);
            QCOMPARE(toString(book->accounts()[0].role), toString(UserRole::user));
            QCOMPARE(book->accounts()[0].sedes, QList<InventorySede> { InventorySede::quintalva });
            QCOMPARE(book->accounts()[1].name, u"velmiro"_s);
            // The sign-in above shows in the book without a refresh from here, and just for the
            // person who signed in.
            QVERIFY(book->accounts()[1].lastSignIn.has_value());
            QVERIFY(!book->accounts()[0].lastSignIn.has_value());
        }
        AuthState other(
            std::make_unique<CredentialTable>(CredentialTable::fromJson(otherSetting())), location);
        QVERIFY(!other.login(u"intrusa"_s, u"otra-clave"_s, InventorySede::quintalva));
        QCOMPARE(other.errorText(), kWrong);
        // otherSetting() has no prueba2, so this sign-in shows that names and passwords are taken
        // from the store once it is filled, and no longer from the setting a terminal was given.
        QVERIFY(other.login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        QCOMPARE(other.accountBook()->accounts().size(), std::size_t(2));
    }

    // Every change comes back from a new connection as it was made, each with its record.
    void roundTrip_data() { engines(); }
    // Makes the changes through a terminal's book and then reads accounts and records over a
    // second connection, so that a change kept in the book's memory but not written would be
    // noticed.
    void roundTrip()
    {
        QFETCH(QString, engine);
        const QString location = freshStore(engine);
        // Pinned before the terminal is made, so the first accounts, the changes and their records
        // all carry 10:05 and can be compared for equality below.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 31), QTime(10, 5)));
        auto auth = terminal(location);
        QVERIFY(auth->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = auth->accountBook();
        const QList<InventorySede> both { InventorySede::quintalva,
            InventorySede::mallTorrenzaPlaza };
        QCOMPARE(book->add(u"ana"_s, UserRole::user, { InventorySede::mallTorrenzaPlaza },
                     u"ana-1234"_s, u"ana-1234"_s, u"velmiro"_s),
            std::nullopt);
        // One call changes both things: the role from user to admin and the branches from one to
        // two. It leaves two records, which with the creation make the three expected for ana.
        QCOMPARE(book->setAccess(u"ana"_s, UserRole::admin, both, u"velmiro"_s), std::nullopt);
        QCOMPARE(book->setActive(u"prueba2"_s, false, u"velmiro"_s), std::nullopt);
        // Done in ana's name, so that changedBy and the record's author can be told from velmiro,
        // who made the earlier changes. The reset leaves the account deactivated, which is checked
        // below.
        QCOMPARE(
            book->resetPassword(u"prueba2"_s, u"nueva-1"_s, u"nueva-1"_s, u"ana"_s), std::nullopt);

        StoreError problem;
        // Opened beside the terminal, which still has the store open.
        auto store = AccountStore::open(location, AccountStore::Holding::beside, &problem);
        QVERIFY2(store, qPrintable(problem.message()));
        std::vector<StaffAccount> read;
        qint64 last = 0;
        QCOMPARE(store->readAccounts(&read, &last), std::nullopt);
        QCOMPARE(read.size(), std::size_t(3));
        QCOMPARE(read[0].name, u"ana"_s);
        QCOMPARE(toString(read[0].role), toString(UserRole::admin));
        QCOMPARE(read[0].sedes, both);
        QCOMPARE(read[0].createdBy, u"velmiro"_s);
        QCOMPARE(read[0].createdAt, Clock::now());
        QVERIFY(Argon2id::verify(read[0].hash, u"ana-1234"_s));
        QCOMPARE(read[1].name, u"prueba2"_s);
        QVERIFY(!read[1].active);
        QCOMPARE(read[1].changedBy, u"ana"_s);
        QVERIFY(Argon2id::verify(read[1].hash, u"nueva-1"_s));

        std::vector<AccountChange> ana;
        // Records come newest first. These three share one pinned time, so their order cannot come
        // from the time: it is the order of writing, with the role before the branches.
        QCOMPARE(store->readHistory(u"ana"_s, 10, &ana), std::nullopt);
        QCOMPARE(ana.size(), std::size_t(3));
        QCOMPARE(ana[0].kind, AccountChange::Kind::sedes);
        QCOMPARE(ana[1].kind, AccountChange::Kind::role);
        // For a change of role the detail holds the new role, not the one before.
        QCOMPARE(ana[1].detail, u"admin"_s);
        QCOMPARE(ana[1].author, u"velmiro"_s);
        QCOMPARE(ana[1].at, QDateTime(QDate(2026, 12, 31), QTime(10, 5)));
        QCOMPARE(ana[2].kind, AccountChange::Kind::created);
        std::vector<AccountChange> prueba;
        QCOMPARE(store->readHistory(u"prueba2"_s, 10, &prueba), std::nullopt);
        // Two changes made here and, as the oldest, the record of the account's arrival from the
        // setting, whose author is a fixed text in place of a person.
        QCOMPARE(prueba.size(), std::size_t(3));
        QCOMPARE(prueba[0].kind, AccountChange::Kind::passwordReset);
        QCOMPARE(prueba[0].author, u"ana"_s);
        QCOMPARE(prueba[1].kind, AccountChange::Kind::deactivated);
        QCOMPARE(prueba[2].author, u"configuración inicial"_s);

        // The deactivated account is refused once its password is right, and only then.
        auto other = terminal(location);
        QVERIFY(!other->login(u"prueba2"_s, u"mal"_s, InventorySede::quintalva));
        QCOMPARE(other->errorText(), kWrong);
        QVERIFY(!other->login(u"prueba2"_s, u"nueva-1"_s, InventorySede::quintalva));
        QCOMPARE(other->errorText(), kDeactivated);
        // Made on velmiro's terminal and seen by the other one at its very next sign-in, although
        // that terminal had just refused the account as deactivated.
        QCOMPARE(book->setActive(u"prueba2"_s, true, u"velmiro"_s), std::nullopt);
        QVERIFY(other->login(u"prueba2"_s, u"nueva-1"_s, InventorySede::quintalva));
    }

    // What the team screen refuses, and why, with nothing written.
    void guards_data()
    {
        // The action picks the call that guards() makes. The password columns stay empty in the
        // rows that change a role, a branch or the active mark.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error");
        const QString longName(10000, u'a');
        struct Row {
            const char *tag;
            QString action, name, password, again, error;
        };
        // guards() adds ana as administrator of Quintalva alone, so velmiro is the one active
        // administrator of Mall Torrenza Plaza and the refusals of ana's changes name that branch.
        // Demoting him takes his role, moving him takes the branch, and either leaves it without
        // one. The password rows sit next to the limit: "abc" has 3 characters and is too short,
        // while "rosa" has the 4 needed and so gets as far as the rule against using the name.
        const Row rows[] = {
            { "self deactivated", u"deactivate"_s, u"velmiro"_s, {}, {},
                u"No puedes desactivar tu propia cuenta ni quitarte el rol de administrador"_s },
            { "self demoted", u"demote"_s, u"velmiro"_s, {}, {},
                u"No puedes desactivar tu propia cuenta ni quitarte el rol de administrador"_s },
            { "last admin demoted", u"demoteByAna"_s, u"velmiro"_s, {}, {},
                u"Es el último administrador activo de Mall Torrenza Plaza"_s },
            { "last admin moved", u"moveByAna"_s, u"velmiro"_s, {}, {},
                u"Es el último administrador activo de Mall Torrenza Plaza"_s },
            { "last admin deactivated", u"deactivateByAna"_s, u"velmiro"_s, {}, {},
                u"Es el último administrador activo de Mall Torrenza Plaza"_s },
            { "short password", u"add"_s, u"rosa"_s, u"abc"_s, u"abc"_s,
                u"La contraseña debe tener al menos 4 caracteres"_s },
            { "password is the name", u"add"_s, u"rosa"_s, u"rosa"_s, u"rosa"_s,
                u"La contraseña no puede ser el nombre de usuario"_s },
            { "passwords differ", u"add"_s, u"rosa"_s, u"rosa-123"_s, u"rosa-124"_s,
                u"Las contraseñas no coinciden"_s },
            { "duplicate name", u"add"_s, u"prueba2"_s, u"clave-9"_s, u"clave-9"_s,
                u"Ya existe una cuenta con ese nombre"_s },
            { "long name", u"add"_s, longName, u"clave-9"_s, u"clave-9"_s,
                u"El nombre puede tener hasta 64 caracteres"_s },
            { "tab in name", u"add"_s, u"ro\tsa"_s, u"clave-9"_s, u"clave-9"_s,
                u"El nombre no puede tener caracteres de control"_s },
            { "line end in name", u"add"_s, u"rosa\nadmin"_s, u"clave-9"_s, u"clave-9"_s,
                u"El nombre no puede tener caracteres de control"_s },
            { "direction mark in name", u"add"_s, u"rosa\u202E"_s, u"clave-9"_s, u"clave-9"_s,
                u"El nombre no puede tener caracteres de control"_s },
            { "spaces around name", u"add"_s, u" rosa"_s, u"clave-9"_s, u"clave-9"_s,
                u"El nombre no puede empezar ni terminar con espacios"_s },
            { "reset too short", u"reset"_s, u"prueba2"_s, u"123"_s, u"123"_s,
                u"La contraseña debe tener al menos 4 caracteres"_s },
        };
        // The 15 cases run on both engines, 30 rows in all. The engine is part of the tag to keep
        // the rows apart, and each row gets a store of its own.
        for (const char *engine : { "archivo", "servidor" }) {
            for (const Row &row : rows)
                QTest::addRow("%s: %s", engine, row.tag)
                    << QString::fromLatin1(engine) << row.action << row.name << row.password
                    << row.again << row.error;
        }
    }
    // Takes the accounts and the history before the attempt, makes the one call the row names, and
    // compares both afterwards: a refusal has to leave no trace, not even a record.
    void guards()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, error);
        const QString location = freshStore(engine);
        auto auth = terminal(location);
        QVERIFY(auth->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = auth->accountBook();
        // ana: a second administrator, of Quintalva only.
        QCOMPARE(book->add(u"ana"_s, UserRole::admin, { InventorySede::quintalva }, u"ana-1234"_s,
                     u"ana-1234"_s, u"velmiro"_s),
            std::nullopt);
        // Read anew first, so that the state to compare with is what the store holds and not what
        // the book remembers of its own changes.
        QVERIFY(book->refresh());
        const std::vector<StaffAccount> before = book->accounts();
        std::vector<AccountChange> historyBefore = book->history(name);

        std::optional<QString> refused;
        // velmiro acting on himself breaks two rules here, since he is also the last administrator
        // of Mall Torrenza Plaza. The expected words are those about one's own account, so that
        // rule has to be looked at before the other.
        if (action == u"deactivate"_s)
            refused = book->setActive(name, false, u"velmiro"_s);
        else if (action == u"demote"_s)
            refused
                = book->setAccess(name, UserRole::user, { InventorySede::quintalva }, u"velmiro"_s);
        else if (action == u"demoteByAna"_s)
            refused = book->setAccess(name, UserRole::user,
                { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }, u"ana"_s);
        else if (action == u"moveByAna"_s)
            refused
                = book->setAccess(name, UserRole::admin, { InventorySede::quintalva }, u"ana"_s);
        else if (action == u"deactivateByAna"_s)
            refused = book->setActive(name, false, u"ana"_s);
        else if (action == u"add"_s)
            refused = book->add(
                name, UserRole::user, { InventorySede::quintalva }, password, again, u"velmiro"_s);
        else if (action == u"reset"_s)
            refused = book->resetPassword(name, password, again, u"velmiro"_s);
        // A change that went through gives no text and shows as "<aceptado>", so the failure
        // message tells an accepted change from a refusal with other words. An action that none of
        // the branches above knows ends the same way and fails the row.
        QCOMPARE(refused.value_or(u"<aceptado>"_s), error);

        QVERIFY(book->refresh());
        // Compared before the loop because QCOMPARE leaves the test on a difference: the loop then
        // cannot read past the end of a shorter list.
        QCOMPARE(book->accounts().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            QCOMPARE(book->accounts()[i].name, before[i].name);
            QCOMPARE(toString(book->accounts()[i].role), toString(before[i].role));
            QCOMPARE(book->accounts()[i].sedes, before[i].sedes);
            QCOMPARE(book->accounts()[i].active, before[i].active);
            // Catches a new password that was written before the refusal; the texts typed in the
            // row would not show it.
            QCOMPARE(book->accounts()[i].hash, before[i].hash);
        }
        QCOMPARE(book->history(name).size(), historyBefore.size());
    }

    // Another administrator left for a branch: the change goes through.
    void anotherAdminKeepsTheBranch_data() { engines(); }
    // The counterpart of the "last admin demoted" row of guards(): the same demotion by ana, who
    // this time is an administrator of both branches and leaves neither without one.
    void anotherAdminKeepsTheBranch()
    {
        QFETCH(QString, engine);
        const QString location = freshStore(engine);
        auto auth = terminal(location);
        QVERIFY(auth->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = auth->accountBook();
        const QList<InventorySede> both { InventorySede::quintalva,
            InventorySede::mallTorrenzaPlaza };
        QCOMPARE(
            book->add(u"ana"_s, UserRole::admin, both, u"ana-1234"_s, u"ana-1234"_s, u"velmiro"_s),
            std::nullopt);
        // ana is the author, but the call is made on the terminal where velmiro is signed in, so
        // his own session has to follow the change of his role.
        QCOMPARE(book->setAccess(u"velmiro"_s, UserRole::user, both, u"ana"_s), std::nullopt);
        QCOMPARE(toString(book->account(u"velmiro"_s)->role), toString(UserRole::user));
        // The person demoted here is signed out at once.
        QVERIFY(!auth->isLoggedIn());
        // Taking the note also clears it, so the reason is handed out once and the second call
        // gives an empty text.
        QCOMPARE(auth->takeSignOutNote(), kChanged);
        QCOMPARE(auth->takeSignOutNote(), QString());
    }

    // Five wrong passwords for one name, typed on two terminals, lock it on both for five
    // minutes, whether the name exists or not; then it signs in again.
    void lockoutSharedAndEnded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        for (const char *engine : { "archivo", "servidor" }) {
            QTest::addRow("%s: existing", engine) << QString::fromLatin1(engine) << u"prueba2"_s;
            QTest::addRow("%s: nobody", engine) << QString::fromLatin1(engine) << u"nadie"_s;
        }
    }
    // Pins the clock at each step instead of waiting: wrong passwords at 10:00, 10:01, 10:02,
    // 10:03 and 10:04, a look at the lock at 10:04:30 and another at 10:09:01.
    void lockoutSharedAndEnded()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        const QString location = freshStore(engine);
        const QDateTime start(QDate(2026, 12, 31), QTime(10, 0));
        Clock::setNowForTesting(start);
        auto first = terminal(location);
        auto second = terminal(location);
        for (int i = 0; i < AuthState::kMaxFailures; ++i) {
            Clock::setNowForTesting(start.addSecs(60 * i));
            // The turns give three wrong passwords to the first terminal and two to the second.
            // Neither reaches five by itself, so the lock can come about only if they count
            // together.
            AuthState &at = i % 2 == 0 ? *first : *second;
            QVERIFY(!at.login(name, u"mal-%1"_s.arg(i), InventorySede::quintalva));
            // The fifth wrong password still gets the ordinary refusal; the lock shows from the
            // next attempt on.
            QCOMPARE(at.errorText(), kWrong);
        }
        // nadie has no right password, so any text will do: the lock has to answer before it
        // matters whether the name exists.
        const QString right = name == u"prueba2"_s ? FogarelTest::userPassword() : u"cualquiera"_s;
        // The right password is refused on both terminals. These attempts must not count as new
        // failures: counted at 10:04:30, they would keep the lock until 10:09:30 and the sign-in
        // at 10:09:01 below would fail.
        Clock::setNowForTesting(start.addSecs(60 * 4 + 30));
        QVERIFY(!first->login(name, right, InventorySede::quintalva));
        QCOMPARE(first->errorText(), kLocked);
        QVERIFY(!second->login(name, right, InventorySede::quintalva));
        QCOMPARE(second->errorText(), kLocked);
        // Another name is not locked.
        QVERIFY(
            second->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        // Five minutes after the last wrong password.
        Clock::setNowForTesting(start.addSecs(60 * 9 + 1));
        // With the lock over, the two names part again: prueba2 signs in and the old error text is
        // gone, while nadie is back to the ordinary refusal.
        QCOMPARE(first->login(name, right, InventorySede::quintalva), name == u"prueba2"_s);
        QCOMPARE(first->errorText(), name == u"prueba2"_s ? QString() : kWrong);
    }

    // The same attempt off the window's thread: the lock holds there too.
    void lockoutOffTheThread()
    {
        const QString location = freshStore(u"archivo"_s);
        auto auth = terminal(location);
        QObject context;
        // One round more than the limit: rounds 0 to 4 send a wrong password and round 5 the right
        // one, which has to be refused as well.
        for (int i = 0; i <= AuthState::kMaxFailures; ++i) {
            bool answered = false;
            // Starts as true so that the check for a refusal passes only once the callback has
            // written false.
            bool ok = true;
            auth->loginAsync(u"prueba2"_s,
                i < AuthState::kMaxFailures ? u"mal"_s : FogarelTest::userPassword(),
                InventorySede::quintalva, &context, [&](bool signedIn) {
                    answered = true;
                    ok = signedIn;
                });
            // The answer must not come from inside loginAsync itself: it arrives through the event
            // loop, which QTRY_VERIFY runs while it waits. The callback writes to this round's
            // variables, so the round has to wait for it.
            QVERIFY(!answered);
            QTRY_VERIFY(answered);
            QVERIFY(!ok);
        }
        QCOMPARE(auth->errorText(), kLocked);
    }

    // A deactivation, a demotion or a move on one terminal signs the person out on another.
    void changeSignsOutElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deactivated") << u"deactivated"_s;
        QTest::newRow("demoted") << u"demoted"_s;
        QTest::newRow("moved") << u"moved"_s;
        QTest::newRow("promoted") << u"promoted"_s;
    }
    // One terminal makes the change and the other, where the person is signed in, has to notice it
    // without being asked to refresh.
    void changeSignsOutElsewhere()
    {
        QFETCH(QString, change);
        const QString location = freshStore(u"servidor"_s);
        auto admin = terminal(location);
        QVERIFY(admin->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        AccountBook *book = admin->accountBook();
        const QList<InventorySede> both { InventorySede::quintalva,
            InventorySede::mallTorrenzaPlaza };
        QCOMPARE(
            book->add(u"ana"_s, UserRole::admin, both, u"ana-1234"_s, u"ana-1234"_s, u"velmiro"_s),
            std::nullopt);
        auto there = terminal(location);
        // A demotion needs an administrator to begin with, so that row uses ana; the others use
        // prueba2, an ordinary user of Quintalva. Both sign in at Quintalva, the branch that the
        // "moved" row takes away.
        const QString who = change == u"demoted"_s ? u"ana"_s : u"prueba2"_s;
        const QString password = who == u"ana"_s ? u"ana-1234"_s : FogarelTest::userPassword();
        QVERIFY(there->login(who, password, InventorySede::quintalva));
        // Attached after the sign-in, so that the signals of the sign-in are not counted in the
        // one change expected below.
        QSignalSpy spy(there.get(), &AuthState::changed);
        if (change == u"deactivated"_s)
            QCOMPARE(book->setActive(who, false, u"velmiro"_s), std::nullopt);
        else if (change == u"demoted"_s)
            QCOMPARE(book->setAccess(who, UserRole::user, both, u"velmiro"_s), std::nullopt);
        else if (change == u"moved"_s)
            QCOMPARE(book->setAccess(
                         who, UserRole::user, { InventorySede::mallTorrenzaPlaza }, u"velmiro"_s),
                std::nullopt);
        else
            QCOMPARE(
                book->setAccess(who, UserRole::admin, { InventorySede::quintalva }, u"velmiro"_s),
                std::nullopt);
        // The new role has to reach this terminal's book before the session is looked at; checked
        // earlier, "still signed in" would hold merely because the news had not arrived. The
        // rights of the session stay those of the sign-in.
        if (change == u"promoted"_s) {
            // More rights take nothing away: the person stays, until the next sign-in.
            QTRY_VERIFY(there->accountBook()->account(who)->role == UserRole::admin);
            QVERIFY(there->isLoggedIn());
            QVERIFY(!there->isAdmin());
            return;
        }
        // The change travels through the server, so the sign-out comes some time later, while the
        // wait runs the event loop. One signal is then expected for the whole sign-out.
        QTRY_VERIFY_WITH_TIMEOUT(!there->isLoggedIn(), 10000);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(there->signOutNote(), kChanged);
        QVERIFY(admin->isLoggedIn());
    }

    // With the server away, a terminal signs people in from the accounts it read; wrong
    // passwords still count, and lock, there.
    void signInOfflineFromWhatWasRead()
    {
        const QString location = freshStore(u"servidor"_s);
        auto auth = terminal(location);
        // Signs in once while the server answers, which is when this terminal reads the accounts
        // it later goes by.
        QVERIFY(auth->login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        auth->logout();
        QVERIFY(m_server->stop());
        QVERIFY(auth->login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        auth->logout();
        // velmiro was never signed in here, but every account was read.
        QVERIFY(auth->login(
            u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::mallTorrenzaPlaza));
        auth->logout();
        // The right password at a branch prueba2 has no access to. This refusal does not count
        // towards the lock: if it did, the fifth wrong password below would already meet the lock
        // instead of the ordinary refusal.
        QVERIFY(!auth->login(
            u"prueba2"_s, FogarelTest::userPassword(), InventorySede::mallTorrenzaPlaza));
        QCOMPARE(auth->errorText(), u"Este usuario no tiene acceso a Mall Torrenza Plaza"_s);
        for (int i = 0; i < AuthState::kMaxFailures; ++i) {
            QVERIFY(!auth->login(u"prueba2"_s, u"mal"_s, InventorySede::quintalva));
            QCOMPARE(auth->errorText(), kWrong);
        }
        QVERIFY(!auth->login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        QCOMPARE(auth->errorText(), kLocked);
        // The later server tests use the same server, so it has to run again before this one ends.
        QVERIFY(m_server->start());
        // Back: a new terminal signs in against the server again.
        QVERIFY(terminal(location)->login(
            u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
    }

    // Changing one's own password asks for the current one.
    void ownPassword_data() { engines(); }
    void ownPassword()
    {
        QFETCH(QString, engine);
        const QString location = freshStore(engine);
        auto auth = terminal(location);
        QVERIFY(auth->login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        AccountBook *book = auth->accountBook();
        // Three tries in the order of the rules: a wrong current password, two new passwords that
        // differ, then a change that goes through. The last one has to start from the old
        // password, which shows that the first two wrote nothing.
        QCOMPARE(book->changeOwnPassword(u"prueba2"_s, u"mal"_s, u"nueva-77"_s, u"nueva-77"_s),
            u"La contraseña actual no es correcta"_s);
        QCOMPARE(book->changeOwnPassword(
                     u"prueba2"_s, FogarelTest::userPassword(), u"nueva-77"_s, u"nueva-78"_s),
            u"Las contraseñas no coinciden"_s);
        QCOMPARE(book->changeOwnPassword(
                     u"prueba2"_s, FogarelTest::userPassword(), u"nueva-77"_s, u"nueva-77"_s),
            std::nullopt);
        // The newest record comes first. A change of one's own has its own kind, apart from the
        // reset an administrator makes, and names the person as its author.
        QCOMPARE(book->history(u"prueba2"_s).front().kind, AccountChange::Kind::passwordOwn);
        QCOMPARE(book->history(u"prueba2"_s).front().author, u"prueba2"_s);
        auth->logout();
        // Signing in anew tries both hashes: the old password is refused and the new one taken.
        QVERIFY(!auth->login(u"prueba2"_s, FogarelTest::userPassword(), InventorySede::quintalva));
        QVERIFY(auth->login(u"prueba2"_s, u"nueva-77"_s, InventorySede::quintalva));
    }

    // Once the base is made, a terminal signs in, counts wrong passwords and runs the team
    // screen with no more than the rights the README grants on the accounts.
    void terminalRoleWithLeastRights()
    {
        const QString uri = freshStore(u"servidor"_s);
        const QString base = m_server->lastNumberedBase();
        // Signs in with the owner's rights first, so that the tables are filled from the setting
        // before the limited role comes in.
        QVERIFY(terminal(uri)->login(
            u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        // Roles belong to the whole PostgreSQL server, so this one is made from the postgres base;
        // the rights on tables belong to one base and are granted there.
        QVERIFY(m_server->admin(u"postgres"_s, u"CREATE ROLE fogarel_cuentas LOGIN"_s));
        QVERIFY(m_server->admin(base,
            u"GRANT SELECT ON fogarel_meta TO fogarel_cuentas;"
            " GRANT SELECT, INSERT, UPDATE ON accounts TO fogarel_cuentas;"
            " GRANT SELECT, INSERT ON account_changes TO fogarel_cuentas;"
            " GRANT SELECT, INSERT, DELETE ON sign_in_failures TO fogarel_cuentas"_s));
        // The same base under the limited role. A wrong password comes first, so that counting a
        // failure is tried with these rights too, followed by each kind of change the team screen
        // makes.
        auto auth = terminal(QString(uri).replace(u"user=fogarel"_s, u"user=fogarel_cuentas"_s));
        QVERIFY(!auth->login(u"velmiro"_s, u"mal"_s, InventorySede::quintalva));
        QCOMPARE(auth->errorText(), kWrong);
        QVERIFY2(auth->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva),
            qPrintable(auth->errorText()));
        AccountBook *book = auth->accountBook();
        QCOMPARE(book->add(u"ana"_s, UserRole::admin, { InventorySede::quintalva }, u"ana-1234"_s,
                     u"ana-1234"_s, u"velmiro"_s),
            std::nullopt);
        QCOMPARE(book->setAccess(u"prueba2"_s, UserRole::user, { InventorySede::mallTorrenzaPlaza },
                     u"velmiro"_s),
            std::nullopt);
        QCOMPARE(book->setActive(u"prueba2"_s, false, u"velmiro"_s), std::nullopt);
        QCOMPARE(book->resetPassword(u"ana"_s, u"ana-5678"_s, u"ana-5678"_s, u"velmiro"_s),
            std::nullopt);
        QCOMPARE(book->changeOwnPassword(
                     u"velmiro"_s, FogarelTest::adminPassword(), u"nueva-1"_s, u"nueva-1"_s),
            std::nullopt);
        // Nothing else: the terminal cannot remove an account or its record.
        QVERIFY(!m_server->admin(base, u"SET ROLE fogarel_cuentas; DELETE FROM account_changes"_s));
        // SET ROLE makes the administrator's connection work with the terminal's rights, so the
        // DELETE is refused and admin() reports the failure.
        QVERIFY(!m_server->admin(base, u"SET ROLE fogarel_cuentas; DELETE FROM accounts"_s));
    }

    // The recovery tool sets an account's password, role and branches in a store, creating the
    // account (and the store) when missing; the store's other accounts stay.
    void recoveryTool_data() { engines(); }
    void recoveryTool()
    {
        QFETCH(QString, engine);
        // Not from freshStore, which would set up the schema: the tool is given an empty base or
        // the path of a file that does not exist yet, and has to make the store itself.
        const QString location = engine == u"servidor"_s
            ? m_server->newNumberedBase(u"herramienta"_s)
            : m_dir.filePath(u"herramienta.db"_s);
        QVERIFY(!location.isEmpty());
        // Runs the tool to its end and returns its exit code, with its messages in err. The
        // password goes in through standard input, which keeps it out of the argument list, and
        // closing that channel tells the tool that no more will come.
        const auto runTool
            = [&](const QStringList &arguments, const QByteArray &input, QString *err) {
                  QProcess tool;
                  tool.start(QStringLiteral(FOGAREL_PASSWD_PATH), arguments);
                  tool.write(input);
                  tool.closeWriteChannel();
                  tool.waitForFinished(60000);
                  *err = QString::fromUtf8(tool.readAllStandardError());
                  // Checked inside a lambda of its own because QVERIFY returns nothing, while
                  // runTool returns an int.
                  [&] { QVERIFY(tool.readAllStandardOutput().isEmpty()); }();
                  return tool.exitCode();
              };
        QString err;
        QCOMPARE(runTool({ u"--datos"_s, location, u"--role"_s, u"admin"_s, u"--sedes"_s,
                             u"quintalva,mallTorrenzaPlaza"_s, u"jefa"_s },
                     "clave-jefa\n", &err),
            0);
        QVERIFY2(err.contains(u"jefa"_s), qPrintable(err));
        // Neither the password nor its hash may appear in what the tool prints.
        QVERIFY(!err.contains(u"clave-jefa"_s));
        QVERIFY(!err.contains(u"$argon2id"_s));
        // The app then gives the new store the setting's accounts too; jefa stays as the tool left
        // her.
        auto auth = terminal(location);
        QVERIFY2(auth->login(u"jefa"_s, u"clave-jefa"_s, InventorySede::quintalva),
            qPrintable(auth->errorText()));
        QVERIFY(auth->isAdmin());
        // jefa, velmiro and prueba2. The store already held an account when the terminal opened
        // it, so taking the setting's accounts does not depend on finding the store empty.
        QCOMPARE(auth->accountBook()->accounts().size(), std::size_t(3));
        // Allowed because jefa is an active administrator of both branches, so neither is left
        // without one.
        QCOMPARE(auth->accountBook()->setActive(u"velmiro"_s, false, u"jefa"_s), std::nullopt);
        auth->logout();

        // The way back in: a forgotten, deactivated administrator.
        QCOMPARE(runTool({ u"--datos"_s, location, u"--role"_s, u"admin"_s, u"--sedes"_s,
                             u"quintalva,mallTorrenzaPlaza"_s, u"velmiro"_s },
                     "de-vuelta\n", &err),
            0);
        auto again = terminal(location);
        QVERIFY2(again->login(u"velmiro"_s, u"de-vuelta"_s, InventorySede::mallTorrenzaPlaza),
            qPrintable(again->errorText()));
        const auto history = again->accountBook()->history(u"velmiro"_s);
        // Checked first because the next lines read two records. The one run of the tool left
        // both: the password's record, then, as the newest, the reactivation. The author is the
        // tool's own name.
        QVERIFY(history.size() >= 2);
        QCOMPARE(history[0].kind, AccountChange::Kind::reactivated);
        QCOMPARE(history[0].author, u"fogarel-passwd"_s);
        QCOMPARE(history[1].kind, AccountChange::Kind::passwordReset);

        // What is no store is refused and left alone.
        QCOMPARE(runTool({ u"--datos"_s, m_dir.path(), u"velmiro"_s }, "x-clave\n", &err), 1);
        QVERIFY2(err.contains(u"no es un archivo común"_s), qPrintable(err));
        QCOMPARE(runTool({ u"--datos"_s, location, u"--file"_s, m_dir.filePath(u"c.json"_s),
                             u"velmiro"_s },
                     "x-clave\n", &err),
            2);
    }
};

// No test here shows a window, so the suite runs on a QCoreApplication. The macro ends the test
// object, and with it the server and the directory, before finish() waits for the threads.
FOGAREL_TEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
