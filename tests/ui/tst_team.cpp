/*
 * Tests accounts and roles through the window, from the tab that lists the team to the login that
 * refuses a deactivated person. Most tests call useNewFile() before building their AppHarness, so
 * they start from a fresh SQLite file with its two initial accounts. The last one needs two
 * windows on the same data and uses a PostgreSQL test server instead. Tabs and list rows are
 * looked up by the text they show, because their positions depend on the role, the store and the
 * people in it.
 */
#include "test_main.h"
#include "harness.h"
#include "pg_test_server.h"
#include "signed_in.h"
#include "state/account_book.h"
#include "state/auth_state.h"
#include "state/store_setting.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The team on a store, as people use it: the "Equipo" tab after "Menú" for administrators,
// adding a person and changing an account by mouse and by keyboard at a wide and a narrow
// window, "Cambiar mi contraseña" from the dashboard, a deactivated account refused at the
// login, and a deactivation in one window signing the person out in another.
class TestTeam : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created by the first test that needs a server, so the others run without one, and kept until
    // the suite's object is destroyed.
    std::unique_ptr<PgTestServer> m_server;
    int m_files = 0;

    // Names a file not used before, "equipo-1.db" first, so that accounts added or changed by one
    // test or data row never reach the next. It has to run before the AppHarness is built.
    void useNewFile()
    {
        StoreSetting::setCurrent({ m_dir.filePath(u"equipo-%1.db"_s.arg(++m_files)), QString() });
    }

    // Collects the tab texts in order by asking for navLabel0, navLabel1 and so on; the first
    // number not found ends the list, so the numbering must have no gaps.
    static QStringList labels(AppHarness &h)
    {
        QStringList out;
        for (int i = 0;; ++i) {
            QQuickItem *label = h.find(u"navLabel%1"_s.arg(i));
            if (!label)
                return out;
            out.append(label->property("text").toString());
        }
    }

    // The row of the team list showing this name, -1 when none does.
    static int rowOf(AppHarness &h, const QString &name)
    {
        for (int i = 0; h.find(u"teamName%1"_s.arg(i)); ++i) {
            if (h.text(u"teamName%1"_s.arg(i)) == name)
                return i;
        }
        // A caller that puts -1 into an object name asks for "teamRow-1", so a missing person
        // shows up as a failed click.
        return -1;
    }

    // Needs a signed-in window. The tab's position comes from its label, and when there is no such
    // tab the function returns false before trying to open anything.
    static bool openTeam(AppHarness &h)
    {
        const QStringList tabs = labels(h);
        const auto index = tabs.indexOf(u"Equipo"_s);
        return index >= 0 && h.openTab(int(index)) && h.waitFor(u"teamScreen"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once for the whole suite, before any store and its accounts are created; cleanup()
        // does not touch it.
        AccountBook::setQuickHashingForTesting(true);
    }
    void cleanup() { StoreSetting::setCurrent({}); }

    // Administrators have "Equipo" after "Menú" with a store only; others never.
    void tabOnlyWithAStore_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("last");
        QTest::newRow("admin, store")
            << true << u"velmiro"_s << QStringList { u"Menú"_s, u"Equipo"_s };
        // With a store or without, an ordinary user's tabs end with the areas, so neither "Menú"
        // nor "Equipo" may follow "Servicio".
        QTest::newRow("user, store")
            << true << u"prueba2"_s << QStringList { u"Barra"_s, u"Servicio"_s };
        QTest::newRow("admin, memory")
            << false << u"velmiro"_s << QStringList { u"Panel"_s, u"Menú"_s };
    }
    void tabOnlyWithAStore()
    {
        QFETCH(bool, store);
        QFETCH(QString, user);
        QFETCH(QStringList, last);
        if (store)
            useNewFile();
        AppHarness h;
        QVERIFY(h.find(u"loginTestNote"_s));
        QCOMPARE(h.text(u"loginTestNote"_s).startsWith(u"Las cuentas del equipo"_s), store);
        QVERIFY(h.signIn(user, FogarelTest::passwordOf(user)));
        // Comparing the last two labels checks the order as well: "Equipo" has to come directly
        // after "Menú" and be the last tab.
        QCOMPARE(labels(h).mid(labels(h).size() - 2), last);
        QCOMPARE(h.isShown(u"ownPasswordButton"_s), store);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Adding a person and deactivating one, by mouse, with every refusal said under the form.
    void addAndDeactivateByMouse()
    {
        useNewFile();
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openTeam(h));
        QCOMPARE(h.text(u"teamSummary"_s), u"2 personas · 2 activas"_s);
        // The first 37 characters end in the middle of a word, so whatever follows in the line is
        // left out of the comparison.
        QCOMPARE(h.text(u"teamLastChange%1"_s.arg(rowOf(h, u"velmiro"_s))).left(37),
            u"Cuenta creada por configuración inici"_s);
        h.screenshot(u"team-wide"_s);

        QVERIFY(h.click(u"teamAdd"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"teamAccountScreen"_s));
        QVERIFY(h.type(u"teamAccountName"_s, u"rosa"_s));
        // The password repeats the user name on purpose: the first attempt has to be refused, with
        // the page still open for a second one.
        QVERIFY(h.type(u"teamAccountPassword"_s, u"rosa"_s));
        QVERIFY(h.type(u"teamAccountPasswordAgain"_s, u"rosa"_s));
        QVERIFY(h.clickInView(u"teamAccountAdd"_s));
        QCOMPARE(
            h.text(u"teamAccountError"_s), u"La contraseña no puede ser el nombre de usuario"_s);
        // Both fields are emptied so that each holds only the new password when it is typed.
        h.clear(h.find(u"teamAccountPassword"_s));
        h.clear(h.find(u"teamAccountPasswordAgain"_s));
        QVERIFY(h.type(u"teamAccountPassword"_s, u"rosa-2027"_s));
        QVERIFY(h.type(u"teamAccountPasswordAgain"_s, u"rosa-2027"_s));
        // Only the second branch is clicked, yet the account's state names both further down:
        // Quintalva is already chosen in a new form.
        QVERIFY(h.clickInView(u"teamAccountSede1"_s));
        QVERIFY(h.clickInView(u"teamAccountAdd"_s));
        QTRY_COMPARE(h.messageText(), u"Cuenta de rosa creada"_s);
        // The focus is not left in what the page now hides.
        QVERIFY(!h.focused() || AppHarness::isShown(h.focused()));
        QCOMPARE(
            h.text(u"teamAccountState"_s), u"Usuario · Quintalva, Mall Torrenza Plaza · Activa"_s);
        QVERIFY(h.text(u"teamAccountChange0"_s).startsWith(u"Cuenta creada por velmiro · "_s));
        // The fields' texts reach nobody.
        QVERIFY(h.text(u"teamAccountPassword"_s).isEmpty());
        h.screenshot(u"team-account-wide"_s);
        h.resize(420, 760);
        h.screenshot(u"team-account-narrow"_s);
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        // The two initial accounts and rosa make three, all of them active.
        QTRY_COMPARE(h.text(u"teamSummary"_s), u"3 personas · 3 activas"_s);
        h.screenshot(u"team-narrow"_s);

        // Oneself: no "Desactivar"; prueba2: deactivated, and refused at the login.
        QVERIFY(h.clickInView(u"teamRow%1"_s.arg(rowOf(h, u"velmiro"_s))));
        QVERIFY(h.waitStill());
        QVERIFY(!h.isShown(u"teamAccountActive"_s));
        // The role can still be clicked on one's own account; the refusal comes only on saving.
        QVERIFY(h.clickInView(u"teamAccountRole0"_s));
        QVERIFY(h.clickInView(u"teamAccountSave"_s));
        QCOMPARE(h.text(u"teamAccountError"_s),
            u"No puedes desactivar tu propia cuenta ni quitarte el rol de administrador"_s);
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        // The row is looked up again for each click, since the list has grown and a position from
        // before may belong to someone else.
        QVERIFY(h.clickInView(u"teamRow%1"_s.arg(rowOf(h, u"prueba2"_s))));
        QVERIFY(h.waitStill());
        QVERIFY(h.clickInView(u"teamAccountActive"_s));
        QTRY_COMPARE(h.messageText(), u"Cuenta de prueba2 desactivada"_s);
        QVERIFY(h.text(u"teamAccountChange0"_s).startsWith(u"Desactivada por velmiro · "_s));
        // The same button serves both directions, so after deactivating it offers to reactivate.
        QCOMPARE(h.text(u"teamAccountActive"_s), u"Reactivar"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
        QVERIFY(h.click(u"appBarBack"_s));
        QVERIFY(h.waitStill());
        h.auth()->logout();
        QVERIFY(h.waitFor(u"loginScreen"_s));
        QVERIFY(h.type(u"loginUser"_s, u"prueba2"_s));
        // The password is the right one for this user, so the refusal can only come from the
        // account's state.
        QVERIFY(h.type(u"loginPassword"_s, AppHarness::userPassword()));
        QVERIFY(h.click(u"loginSubmit"_s));
        QTRY_COMPARE(h.messageText(), u"Esta cuenta está desactivada"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The same form by keyboard, wide and narrow: Tab reaches "Agregar persona", Enter moves
    // through the fields and submits, Escape goes back.
    void addByKeyboard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1100 px") << 1100;
        QTest::newRow("420 px") << 420;
    }
    void addByKeyboard()
    {
        QFETCH(int, width);
        useNewFile();
        AppHarness h;
        // Resized before signing in, so that every page from the dashboard on is laid out at the
        // width under test.
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(openTeam(h));
        QVERIFY(h.tabTo(u"teamAdd"_s));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitStill());
        // The focus may arrive a little after the page has come to rest, so this is retried; the
        // moves between fields below are checked at once.
        QTRY_VERIFY(h.focusIsIn(h.find(u"teamAccountName"_s)));
        h.keys(u"tomas"_s);
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.focusIsIn(h.find(u"teamAccountPassword"_s)));
        h.keys(u"tomas-99"_s);
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.focusIsIn(h.find(u"teamAccountPasswordAgain"_s)));
        h.keys(u"tomas-99"_s);
        // Return in the last field submits, where in the two before it it only moved on. No branch
        // or role is chosen, so the form's own defaults must be enough to create an account.
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Cuenta de tomas creada"_s);
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.find(u"teamScreen"_s) && h.isShown(u"teamScreen"_s));
        // The list may take a moment to show the new person, so the row is searched for until it
        // turns up.
        QTRY_VERIFY(rowOf(h, u"tomas"_s) >= 0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // "Cambiar mi contraseña" from the dashboard: the current one is asked for.
    void ownPasswordFromTheDashboard()
    {
        useNewFile();
        AppHarness h;
        // An ordinary user, since changing one's own password is not reserved for administrators.
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.click(u"ownPasswordButton"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.waitFor(u"ownPasswordScreen"_s));
        QVERIFY(h.type(u"ownPasswordCurrent"_s, u"mal"_s));
        QVERIFY(h.type(u"ownPasswordNew"_s, u"nueva-55"_s));
        QVERIFY(h.type(u"ownPasswordAgain"_s, u"nueva-55"_s));
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.text(u"ownPasswordError"_s), u"La contraseña actual no es correcta"_s);
        h.screenshot(u"own-password-wide"_s);
        // Only the current password is typed again: the refusal left the two new ones in their
        // fields, and the next submit relies on that.
        h.clear(h.find(u"ownPasswordCurrent"_s));
        QVERIFY(h.type(u"ownPasswordCurrent"_s, AppHarness::userPassword()));
        QVERIFY(h.click(u"ownPasswordSubmit"_s));
        QTRY_COMPARE(h.messageText(), u"Tu contraseña cambió"_s);
        QVERIFY(h.waitStill());
        // The page may be destroyed or merely hidden after the change, and either counts as having
        // left it.
        QTRY_VERIFY(!h.find(u"ownPasswordScreen"_s) || !h.isShown(u"ownPasswordScreen"_s));
        h.auth()->logout();
        QVERIFY(h.waitFor(u"loginScreen"_s));
        // Signing in afresh shows that the change reached the stored account and not just the
        // session that made it.
        QVERIFY(h.signIn(u"prueba2"_s, u"nueva-55"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Two windows on one server base: a person deactivated in the office is signed out in the
    // kitchen, with the reason.
    void deactivationSignsOutTheOtherWindow()
    {
        if (!m_server) {
            m_server = std::make_unique<PgTestServer>();
            QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
        }
        // The base's address is put in the setting once and both windows are built under it, so
        // they share the same accounts.
        const QString uri = m_server->newNumberedBase(u"equipo"_s);
        QVERIFY(!uri.isEmpty());
        StoreSetting::setCurrent({ uri, QString() });
        AppHarness office;
        QVERIFY(office.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        // Both windows live in this one process and thread, so waiting on one also lets the other
        // handle its events.
        AppHarness kitchen;
        QVERIFY(kitchen.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(openTeam(office));
        QVERIFY(office.clickInView(u"teamRow%1"_s.arg(rowOf(office, u"prueba2"_s))));
        QVERIFY(office.waitStill());
        QVERIFY(office.clickInView(u"teamAccountActive"_s));
        QTRY_COMPARE(office.messageText(), u"Cuenta de prueba2 desactivada"_s);
        // Nothing is pressed in the kitchen after its sign-in, so the change has to reach it
        // through the shared base; it gets up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(kitchen.find(u"loginScreen"_s), 10000);
        QTRY_COMPARE(kitchen.messageText(), u"Tu cuenta cambió; vuelve a ingresar"_s);
        kitchen.screenshot(u"team-signed-out-narrow"_s);
        // Only the person whose account changed is signed out; the administrator who made the
        // change stays in.
        QVERIFY(office.auth()->isLoggedIn());
        FOGAREL_VERIFY_NO_WARNINGS(office);
        FOGAREL_VERIFY_NO_WARNINGS(kitchen);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output has
// to be included after it.
FOGAREL_TEST_MAIN(TestTeam)
#include "tst_team.moc"
