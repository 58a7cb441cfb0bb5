/*
 * Drives the team list and the account page against one signed-in AuthState over a SQLite file.
 * Changes made through a TeamAccountScreenModel have to reach the rows and the summary of a
 * TeamScreenModel that shares the same AuthState, without the list being reset. The clock is
 * frozen where texts contain a time, and a data table checks the wording of each kind of recorded
 * change on its own.
 */
#include "test_main.h"

#include "base/clock.h"
#include "credentials/credential_table.h"
#include "quick_credentials.h"
#include "screens/team_account_screen.h"
#include "screens/team_screen.h"
#include "state/account_book.h"
#include "state/auth_state.h"
#include "store/account_store.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The team screen's view models over a real SQLite store: the words of each recorded change, the
// rows of the accounts kept in place as they change, and the account page's actions and
// refusals.
class TestTeamModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files handed out, so each call of signedInAdmin() starts from a store of its own:
    // equipo-1.db, then equipo-2.db.
    int m_files = 0;

    // Creates the account store first, then opens an AuthState on the same file and signs velmiro
    // in. The caller owns the result and has to keep it alive longer than the models that are
    // given its raw pointer.
    std::unique_ptr<AuthState> signedInAdmin()
    {
        const QString file = m_dir.filePath(u"equipo-%1.db"_s.arg(++m_files));
        StoreError problem;
        // The store that open() returns is not kept, so it is gone before AuthState uses the file.
        // QVERIFY contains a plain return, which a function with a result can't have, hence the
        // lambda.
        [&] { QVERIFY(AccountStore::open(file, AccountStore::Holding::own, &problem)); }();
        auto auth = std::make_unique<AuthState>(FogarelTest::quickAccounts(), file);
        [&] {
            QVERIFY(
                auth->login(u"velmiro"_s, FogarelTest::adminPassword(), InventorySede::quintalva));
        }();
        return auth;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Switched on before the first test signs in or adds an account.
        AccountBook::setQuickHashingForTesting(true);
    }
    // Runs after each test function and each data row, so a frozen clock doesn't reach the next
    // one even if the test ended early.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // The kind travels as an int and is cast back in changeWords(). What detail holds depends on
    // the kind: a role, a list of branch numbers, or nothing.
    void changeWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("words");
        using Kind = AccountChange::Kind;
        // The role is stored in the detail, but the sentence for a new account leaves it out.
        QTest::newRow("created") << int(Kind::created) << u"user"_s
                                 << u"Cuenta creada por velmiro · 31/12 · 10:05"_s;
        QTest::newRow("role") << int(Kind::role) << u"admin"_s
                              << u"Rol cambiado a admin por velmiro · 31/12 · 10:05"_s;
        // The numbers are stored as 1,0 yet the names come out with Quintalva, number 0, first:
        // the sentence does not follow the stored order.
        QTest::newRow("sedes")
            << int(Kind::sedes) << u"1,0"_s
            << u"Sedes cambiadas a Quintalva, Mall Torrenza Plaza por velmiro · 31/12 · 10:05"_s;
        QTest::newRow("one sede")
            << int(Kind::sedes) << u"1"_s
            << u"Sedes cambiadas a Mall Torrenza Plaza por velmiro · 31/12 · 10:05"_s;
        QTest::newRow("reset") << int(Kind::passwordReset) << QString()
                               << u"Contraseña restablecida por velmiro · 31/12 · 10:05"_s;
        // Same author and time as the reset above; the kind alone changes the verb.
        QTest::newRow("own") << int(Kind::passwordOwn) << QString()
                             << u"Contraseña cambiada por velmiro · 31/12 · 10:05"_s;
        QTest::newRow("deactivated")
            << int(Kind::deactivated) << QString() << u"Desactivada por velmiro · 31/12 · 10:05"_s;
        QTest::newRow("reactivated")
            << int(Kind::reactivated) << QString() << u"Reactivada por velmiro · 31/12 · 10:05"_s;
    }
    void changeWords()
    {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, words);
        AccountChange change;
        change.kind = AccountChange::Kind(kind);
        change.detail = detail;
        change.author = u"velmiro"_s;
        // The 59 seconds are cut off, not rounded, so the text says 10:05. The year isn't shown.
        change.at = QDateTime(QDate(2026, 12, 31), QTime(10, 5, 59));
        QCOMPARE(TeamScreenModel::changeText(change), words);
    }

    // The rows follow the accounts in place: a new person is inserted, a change updates a row.
    void rowsFollowTheAccounts()
    {
        // Frozen before signing in, because the time of that sign-in is one of the texts checked
        // below.
        Clock::setNowForTesting(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
        auto auth = signedInAdmin();
        TeamScreenModel model;
        // Attached before setAuth(), so the first filling of the rows is checked for consistent
        // signals too.
        QAbstractItemModelTester tester(
            model.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setAuth(auth.get());
        KeyedRowsModel *rows = model.rows();
        QCOMPARE(rows->count(), 2);
        QCOMPARE(model.summary(), u"2 personas · 2 activas"_s);
        // Row 1 is velmiro, who has just signed in; row 0 is prueba2, who never has.
        QCOMPARE(rows->value(1, "lastSignIn").toString(), u"Último ingreso: 31/12 · 09:00"_s);
        QCOMPARE(rows->value(0, "lastSignIn").toString(), u"Nunca ingresó"_s);
        // The spies start after the first filling, so they count what later changes do.
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);

        // Without a name set, the page stands for an account still to be created.
        TeamAccountScreenModel page;
        page.setAuth(auth.get());
        QVERIFY(!page.exists());
        page.setRole(1);
        // Adds the second branch to the first, which was already chosen: the state line below
        // names both.
        page.toggleSede(1);
        // A refused attempt creates nothing; the single insertion counted further down belongs to
        // the next call.
        QVERIFY(!page.add(u"luis"_s, u"luis"_s, u"luis"_s));
        QCOMPARE(page.errorText(), u"La contraseña no puede ser el nombre de usuario"_s);
        QSignalSpy done(&page, &TeamAccountScreenModel::done);
        // The blanks around the name are dropped. After success the error is cleared and the page
        // shows the account it created.
        QVERIFY(page.add(u"  ana "_s, u"ana-1234"_s, u"ana-1234"_s));
        QCOMPARE(done.takeFirst().at(0).toString(), u"Cuenta de ana creada"_s);
        QVERIFY(page.errorText().isEmpty());
        QVERIFY(page.exists());
        QCOMPARE(page.stateLine(), u"Administrador · Quintalva, Mall Torrenza Plaza · Activa"_s);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(rows->value(0, "name").toString(), u"ana"_s);
        QCOMPARE(rows->value(0, "lastChange").toString(),
            u"Cuenta creada por velmiro · 31/12 · 09:00"_s);

        TeamAccountScreenModel other;
        other.setAuth(auth.get());
        other.setName(u"prueba2"_s);
        QVERIFY(!other.isSelf());
        QVERIFY(other.toggleActive());
        // Looked up by key because the insertion of ana at row 0 moved the rows below it by one.
        QCOMPARE(rows->value(rows->indexOfKey(u"prueba2"_s), "state").toString(), u"Desactivada"_s);
        QCOMPARE(model.summary(), u"3 personas · 2 activas"_s);
        QCOMPARE(other.history().first(), u"Desactivada por velmiro · 31/12 · 09:00"_s);
        QVERIFY(!other.resetPassword(u"12"_s, u"12"_s));
        QCOMPARE(other.errorText(), u"La contraseña debe tener al menos 4 caracteres"_s);
        // Neither the new account nor the change of state may rebuild the list.
        QCOMPARE(reset.count(), 0);

        TeamAccountScreenModel self;
        self.setAuth(auth.get());
        self.setName(u"velmiro"_s);
        QVERIFY(self.isSelf());
        // The signed-in administrator can't switch off their own account: the call is refused with
        // a reason and the account stays active.
        QVERIFY(!self.toggleActive());
        QCOMPARE(self.errorText(),
            u"No puedes desactivar tu propia cuenta ni quitarte el rol de administrador"_s);
        QVERIFY(self.active());
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestTeamModel)
#include "tst_team_model.moc"
