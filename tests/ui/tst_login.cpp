#include "test_main.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

// The sign-in page and the gate, driven through the real window.
class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With the program's own accounts (no credential file of the restaurant's).
    void startsOnTheLoginScreen()
    {
        AppHarness h(AppHarness::Accounts::shipped);
        QVERIFY(h.loaded());
        QCOMPARE(h.window()->title(), QStringLiteral("Fogarel · Inventario"));
        // The logo is the window's icon (set once the window has drawn).
        QTRY_COMPARE(h.window()->icon().availableSizes().value(0), QSize(128, 128));
        QVERIFY(h.find("loginScreen"));
        QVERIFY(!h.find("homeShell"));
        QCOMPARE(h.text("loginSedeLine"), QStringLiteral("Sede Quintalva"));
        // The backdrop comes from the pictures folder (800 × 500), decoded at half its size.
        QQuickItem *backdrop = h.find("loginBackdrop");
        QVERIFY(backdrop);
        QTRY_COMPARE(backdrop->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(QSizeF(backdrop->implicitWidth(), backdrop->implicitHeight()), QSizeF(400, 250));
        const QString note = h.text("loginTestNote");
        QVERIFY(note.contains("velmiro") && note.contains("prueba2"));
        QVERIFY(!note.contains(AppHarness::adminPassword()) && !note.contains(AppHarness::userPassword()));
        h.screenshot("login-wide");
        h.resize(420, 700);
        h.screenshot("login-narrow");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A credential file of the restaurant's replaces the test accounts: the page names none,
    // and the form sits where the note would take no room.
    void noTestNoteWithTheRestaurantsAccounts()
    {
        AppHarness h; // a credential file in the user's configuration folder
        QVERIFY(!h.auth()->usesTestAccounts());
        QQuickItem *note = h.find("loginTestNote");
        QVERIFY(note);
        QVERIFY(!AppHarness::isShown(note));
        QVERIFY(h.isShown("loginSubmit"));
        h.screenshot("login-own-accounts");
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void validationOnSubmitOnly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        // The last two columns are the messages expected under each field; an empty string means
        // that the field shows none.
        QTest::newRow("both empty") << "" << "" << "Ingresa tu usuario" << "Ingresa tu contraseña";
        // A user name of spaces counts as missing. The password field is not treated that way:
        // failedAttemptKeepsTheForm gets a single space past validation.
        QTest::newRow("user of spaces") << "   " << "1" << "Ingresa tu usuario" << "";
        QTest::newRow("no password") << "velmiro" << "" << "" << "Ingresa tu contraseña";
    }
    void validationOnSubmitOnly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        AppHarness h;
        // Connected before anything is typed, so a change of the sign-in state at any point of the
        // test is counted.
        QSignalSpy authSpy(h.auth(), &AuthState::changed);
        if (!user.isEmpty())
            h.type("loginUser", user);
        if (!password.isEmpty())
            h.type("loginPassword", password);
        // Typing alone shows no error.
        QCOMPARE(h.text("loginUserMessage"), QString());
        QVERIFY(h.click("loginSubmit"));
        // QTEST compares with the data column of that name, which is why the two error columns are
        // not fetched above.
        QTEST(h.text("loginUserMessage"), "userError");
        QTEST(h.text("loginPasswordMessage"), "passwordError");
        QVERIFY(!h.find("loginSubmit")->property("busy").toBool());
        // An attempt would report late, so the zero below has to hold after some time has passed,
        // not just at the moment of the click.
        QTest::qWait(400);
        QCOMPARE(authSpy.count(), 0); // no attempt was made
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void failedAttemptKeepsTheForm()
    {
        AppHarness h;
        h.type("loginUser", "velmiro");
        // A single space is a filled-in password to the form, so validation passes and a real
        // attempt is made and rejected.
        h.type("loginPassword", " ");
        QVERIFY(h.click("loginSubmit"));
        QQuickItem *button = h.find("loginSubmit");
        // Read right after the click, while the attempt is still running. Waiting first would miss
        // the busy state; being disabled during it keeps a second click from starting another
        // attempt.
        QVERIFY(button->property("busy").toBool());
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), QStringLiteral("Usuario o contraseña incorrectos"));
        QVERIFY(!button->property("busy").toBool());
        QVERIFY(button->isEnabled());
        QVERIFY(h.find("loginScreen"));
        // What was typed survives a rejection unchanged, the password included, so the user can
        // correct it instead of starting over.
        QCOMPARE(h.text("loginUser"), QStringLiteral("velmiro"));
        QCOMPARE(h.text("loginPassword"), QStringLiteral(" "));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The message of a failed attempt goes with the sign-in page: the home shell does not open
    // under "Usuario o contraseña incorrectos".
    void failureMessageGoesWithTheSignInPage()
    {
        AppHarness h;
        h.type("loginUser", "velmiro");
        h.type("loginPassword", "0000");
        QVERIFY(h.click("loginSubmit"));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), QStringLiteral("Usuario o contraseña incorrectos"));
        h.clear(h.find("loginPassword"));
        h.keys(AppHarness::adminPassword());
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitFor("homeShell"));
        // At once, not when the message's time is up.
        QVERIFY(!h.messageShown());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void branchChoiceAndAccessMessage()
    {
        AppHarness h;
        QVERIFY(h.click("loginSede"));
        QQuickItem *option = h.waitFor("loginSedeOption1");
        QVERIFY(option);
        AppHarness::waitAnimation(300); // the menu opens with an animation
        h.screenshot("login-branch-list");
        h.click(option);
        QTRY_COMPARE(h.text("loginSedeLine"), QStringLiteral("Sede Mall Torrenza Plaza"));
        AppHarness::waitAnimation(300);
        h.type("loginUser", "prueba2");
        h.type("loginPassword", AppHarness::userPassword());
        QVERIFY(h.click("loginSubmit"));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), QStringLiteral("Este usuario no tiene acceso a Mall Torrenza Plaza"));
        QVERIFY(!h.auth()->isLoggedIn());
        QCOMPARE(h.text("loginSedeLine"), QStringLiteral("Sede Mall Torrenza Plaza"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void eyeTogglesThePassword()
    {
        AppHarness h;
        QQuickItem *field = h.find("loginPassword");
        QVERIFY(field);
        // The named field is a wrapper; the echo mode belongs to the text input inside it, which
        // the wrapper exposes through this property.
        QQuickItem *input = qvariant_cast<QQuickItem *>(field->property("inputItem"));
        QVERIFY(input);
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        QVERIFY(h.click("loginEye"));
        // 0 is TextInput.Normal, which shows the characters as typed.
        QCOMPARE(input->property("echoMode").toInt(), 0);
        QVERIFY(h.click("loginEye"));
        QCOMPARE(input->property("echoMode").toInt(), 2);
    }

    // Against the shipped credential table with its real hash cost (every other test signs in
    // against the same accounts hashed at the lowest cost).
    void enterOnThePasswordSubmits()
    {
        AppHarness h(AppHarness::Accounts::shipped);
        // The spaces around the name must be dropped before the lookup: the session below carries
        // plain "velmiro".
        h.type("loginUser", "  velmiro ");
        h.type("loginPassword", AppHarness::adminPassword());
        // The key goes to whatever has the focus, so it has to follow directly on typing into the
        // password field.
        h.pressKey(Qt::Key_Return);
        // A longer limit than usual, because hashing at the real cost takes noticeable time.
        QVERIFY(h.waitFor("homeShell", 5000));
        QCOMPARE(h.auth()->userName().value_or(QString()), QStringLiteral("velmiro"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void signOutAndInAgain()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        // Leave the first tab, and change the stock, before signing out.
        QVERIFY(h.click("navCell3"));
        QTRY_COMPARE(h.find("homeTabs")->property("currentIndex").toInt(), 3);
        InventoryRepository *repo = h.repository();
        InventoryItem *cordero = repo->itemById(2);
        // Leaves the incoming figure alone and sets the outgoing one to 1234, a value easy to
        // recognise after the second sign-in.
        repo->registerMovement(cordero, std::nullopt, 1234, QString(), QStringLiteral("velmiro"));

        // Sign-out is reached from the first tab, so the test has to go back there.
        QVERIFY(h.click("navCell0"));
        QVERIFY(h.waitFor("signOutButton"));
        QVERIFY(h.click("signOutButton"));
        QVERIFY(h.waitFor("loginScreen"));
        QCOMPARE(h.text("loginUser"), QString()); // a fresh form
        QVERIFY(!h.auth()->isLoggedIn());

        QVERIFY(h.signIn("prueba2", AppHarness::userPassword()));
        h.screenshot("home-user");
        QCOMPARE(h.find("homeTabs")->property("currentIndex").toInt(), 0);
        // The same object as before, and the 1234 below is still in it: signing out ends the
        // session but neither replaces the repository nor undoes stock changes.
        QCOMPARE(h.repository(), repo);
        QCOMPARE(repo->itemById(2)->salidas(), 1234.0);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestLogin)
#include "tst_login.moc"
