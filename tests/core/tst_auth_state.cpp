#include "test_main.h"
#include "quick_credentials.h"
#include "state/auth_state.h"
#include "credentials/argon2id_hash.h"
#include "credentials/credential_json.h"
#include "credentials/credential_table.h"
#include "screens/login_screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <sodium.h>

namespace {

const QString kWrong = QStringLiteral("Usuario o contraseña incorrectos");
const QString kProblemPrefix = QStringLiteral("No se pudo leer la configuración de acceso: ");
const QString kAnaPassword = QStringLiteral("ana-clave 9");

// The sign-in rules run against the built-in accounts hashed at the lowest cost
// (FogarelTest::quickAccounts), at a millisecond a check; builtInTable checks the shipped table
// itself, at its real cost.

// Printable forms, for comparisons that show both sides when they differ.
const QString kAbsent = QStringLiteral("<ausente>");

QString roleText(const AuthState &auth)
{
    return auth.role() ? toString(*auth.role()) : kAbsent;
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(kAbsent);
}

QString text(std::optional<InventorySede> sede)
{
    return sede ? CredentialJson::sedeKey(*sede) : kAbsent;
}

QStringList keys(const QList<InventorySede> &sedes)
{
    QStringList list;
    for (const InventorySede sede : sedes)
        list.append(CredentialJson::sedeKey(sede));
    return list;
}

const QStringList kBoth { QStringLiteral("quintalva"), QStringLiteral("mallTorrenzaPlaza") };
const QStringList kQuintalva { QStringLiteral("quintalva") };

// A table with one admin, "ana", allowed in Mall Torrenza Plaza only.
std::unique_ptr<CredentialTable> anaTable(const QString &hash)
{
    const QString json = QStringLiteral(
        R"({"users": {"ana": {"hash": "%1", "sedes": ["mallTorrenzaPlaza"], "role": "admin"}}})");
    return std::make_unique<CredentialTable>(CredentialTable::fromJson(json.arg(hash).toUtf8()));
}

// The answers an asynchronous attempt gave to its caller.
struct Answers {
    int count = 0;
    std::optional<bool> last;

    std::function<void(bool)> recorder()
    {
        return [this](bool signedIn) {
            ++count;
            last = signedIn;
        };
    }
};

// A window that asks for its next frame as soon as it has drawn one, and counts them.
class FrameCounter : public QRasterWindow {
public:
    [[nodiscard]] int frames() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), m_frames % 2 ? Qt::black : Qt::white);
        ++m_frames;
        update();
    }

private:
    int m_frames = 0;
};

} // namespace

class TestAuthState : public QObject {
    Q_OBJECT

private:
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    QString m_anaHash; // hash of kAnaPassword at the lowest cost, made once

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const auto hash = Argon2id::hashPassword(
            kAnaPassword, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        QVERIFY(hash);
        QVERIFY(hash->startsWith(QStringLiteral("$argon2id$")));
        m_anaHash = *hash;
    }

    void builtInTable()
    {
        const CredentialTable table = CredentialTable::builtIn();
        QVERIFY2(!table.problem(), qPrintable(table.problem().value_or(QString())));

        const auto velmiro = table.find(QStringLiteral("velmiro"));
        QVERIFY(velmiro);
        QCOMPARE(toString(velmiro->role), toString(UserRole::admin));
        QCOMPARE(keys(velmiro->sedes), kBoth);
        QVERIFY(velmiro->hash.startsWith(QStringLiteral("$argon2id$")));

        const auto prueba2 = table.find(QStringLiteral("prueba2"));
        QVERIFY(prueba2);
        QCOMPARE(toString(prueba2->role), toString(UserRole::user));
        QCOMPARE(keys(prueba2->sedes), kQuintalva);
        QVERIFY(prueba2->hash.startsWith(QStringLiteral("$argon2id$")));

        QVERIFY(!table.find(QStringLiteral("Velmiro")));
        QVERIFY(!table.find(QStringLiteral(" velmiro")));

        // Its hashes sign in with the accounts' passwords, and with nothing else.
        const auto signIn = [](const QString &user, const QString &password, InventorySede sede) {
            AuthState auth(std::make_unique<CredentialTable>(CredentialTable::builtIn()));
            return auth.login(user, password, sede) ? QString() : auth.errorText();
        };
        QCOMPARE(signIn(QStringLiteral("velmiro"), FogarelTest::adminPassword(), InventorySede::mallTorrenzaPlaza), QString());
        QCOMPARE(signIn(QStringLiteral("prueba2"), FogarelTest::userPassword(), InventorySede::quintalva), QString());
        QCOMPARE(signIn(QStringLiteral("prueba2"), FogarelTest::adminPassword(), InventorySede::quintalva), kWrong);

        QCOMPARE(AuthState::sedeLabels(),
            (QStringList { QStringLiteral("Quintalva"), QStringLiteral("Mall Torrenza Plaza") }));
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<InventorySede>("sede");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("userName"); // on success
        QTest::addColumn<QString>("role"); // on success
        QTest::addColumn<QString>("error"); // on failure

        const auto q = InventorySede::quintalva;
        const auto m = InventorySede::mallTorrenzaPlaza;
        const QString admin = toString(UserRole::admin);
        const QString user = toString(UserRole::user);
        const QString noMall = QStringLiteral("Este usuario no tiene acceso a Mall Torrenza Plaza");
        const auto success = [](const char *tag, const char *typed, const char *password,
                                 InventorySede sede, const char *name, const QString &role) {
            QTest::newRow(tag) << QString::fromUtf8(typed) << QString::fromUtf8(password) << sede
                               << true << QString::fromUtf8(name) << role << QString();
        };
        const auto failure = [](const char *tag, const char *typed, const char *password,
                                 InventorySede sede, const QString &error) {
            QTest::newRow(tag) << QString::fromUtf8(typed) << QString::fromUtf8(password) << sede
                               << false << QString() << QString() << error;
        };

        success("velmiro en Quintalva", "velmiro", "48213", q, "velmiro", admin);
        success("velmiro en Mall", "velmiro", "48213", m, "velmiro", admin);
        success("prueba2 en Quintalva", "prueba2", "7391", q, "prueba2", user);
        success("usuario con espacios", " \tvelmiro  ", "48213", q, "velmiro", admin);
        failure("prueba2 en Mall", "prueba2", "7391", m, noMall);
        failure("prueba2 en Mall, clave errónea", "prueba2", "7390", m, kWrong);
        failure("otra caja", "Velmiro", "48213", q, kWrong);
        failure("espacio final en clave", "velmiro", "48213 ", q, kWrong);
        failure("clave de otro usuario", "velmiro", "7391", q, kWrong);
        failure("usuario desconocido", "nadie", "48213", q, kWrong);
        failure("usuario vacío", "   ", "48213", q, kWrong);
    }

    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(InventorySede, sede);
        QFETCH(bool, ok);
        QFETCH(QString, userName);
        QFETCH(QString, role);
        QFETCH(QString, error);

        AuthState auth(FogarelTest::quickAccounts());
        QSignalSpy spy(&auth, &AuthState::changed);

        QCOMPARE(auth.login(user, password, sede), ok);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(auth.isLoggedIn(), ok);
        if (ok) {
            QCOMPARE(text(auth.userName()), userName);
            QCOMPARE(text(auth.sede()), text(sede));
            QCOMPARE(roleText(auth), role);
            QCOMPARE(auth.isAdmin(), role == toString(UserRole::admin));
            QVERIFY(!auth.error());
            QCOMPARE(auth.sedeLabel(), label(sede));
        } else {
            QCOMPARE(text(auth.error()), error);
            QVERIFY(!auth.userName());
            QVERIFY(!auth.sede());
            QVERIFY(!auth.role());
            QVERIFY(!auth.isAdmin());
        }
    }

    // The QML form takes the branch's position; a position outside the list is refused.
    void loginByIndex()
    {
        AuthState auth(FogarelTest::quickAccounts());
        QSignalSpy spy(&auth, &AuthState::changed);

        for (const int bad : { -1, 2, 1000 }) {
            QVERIFY(!auth.login(QStringLiteral("velmiro"), QStringLiteral("48213"), bad));
            QCOMPARE(auth.errorText(), QStringLiteral("Sede no válida"));
            QVERIFY(!auth.isLoggedIn());
        }
        QVERIFY(!auth.login(
            QStringLiteral("velmiro"), QStringLiteral("48213"), static_cast<InventorySede>(2)));
        QCOMPARE(auth.errorText(), QStringLiteral("Sede no válida"));
        QCOMPARE(spy.count(), 4);

        QVERIFY(auth.login(QStringLiteral("velmiro"), QStringLiteral("48213"), 1));
        QCOMPARE(spy.count(), 5);
        QCOMPARE(text(auth.sede()), text(InventorySede::mallTorrenzaPlaza));
        QCOMPARE(auth.sedeIndex(), 1);
        QCOMPARE(auth.sedeLabel(), QStringLiteral("Mall Torrenza Plaza"));
    }

    void failureSuccessAndLogout()
    {
        AuthState auth(FogarelTest::quickAccounts());
        QSignalSpy spy(&auth, &AuthState::changed);

        QVERIFY(!auth.login(
            QStringLiteral("velmiro"), QStringLiteral("00000"), InventorySede::quintalva));
        QCOMPARE(text(auth.error()), kWrong);
        QCOMPARE(spy.count(), 1);

        QVERIFY(auth.login(
            QStringLiteral("velmiro"), QStringLiteral("48213"), InventorySede::quintalva));
        QVERIFY(!auth.error());
        QCOMPARE(auth.errorText(), QString());
        QCOMPARE(spy.count(), 2);

        // A failed attempt while signed in changes the error text only.
        QVERIFY(!auth.login(
            QStringLiteral("nadie"), QStringLiteral("1"), InventorySede::mallTorrenzaPlaza));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(text(auth.error()), kWrong);
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(text(auth.userName()), QStringLiteral("velmiro"));
        QCOMPARE(text(auth.sede()), text(InventorySede::quintalva));
        QCOMPARE(roleText(auth), toString(UserRole::admin));

        auth.logout();
        QCOMPARE(spy.count(), 4);
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.userName());
        QVERIFY(!auth.sede());
        QVERIFY(!auth.role());
        QVERIFY(!auth.isAdmin());
        QCOMPARE(auth.userNameText(), QString());
        QCOMPARE(auth.sedeIndex(), -1);
        QCOMPARE(auth.sedeLabel(), QString());

        auth.logout();
        QCOMPARE(spy.count(), 5);
    }

    void unusableTable_data()
    {
        QTest::addColumn<QByteArray>("content"); // "@HASH@" stands for a well-formed hash
        QTest::addColumn<QString>("detail");

        const QByteArray velmiro
            = R"("velmiro": {"hash": "@HASH@", "sedes": ["quintalva"], "role": "admin"})";
        const auto withAna = [&](const QByteArray &ana) {
            return R"({"users": {)" + velmiro + R"(, "ana": )" + ana + "}}";
        };

        QTest::newRow("carpeta") << QByteArray() << "no se puede abrir el archivo";
        QTest::newRow("archivo vacío") << QByteArray("") << "el contenido no es JSON válido";
        QTest::newRow("JSON truncado")
            << QByteArray(R"({"users": {)" + velmiro) << "el contenido no es JSON válido";
        QTest::newRow("lista") << QByteArray("[]") << "falta el objeto «users»";
        QTest::newRow("sin users")
            << QByteArray(R"({"usuarios": {}})") << "falta el objeto «users»";
        QTest::newRow("sin usuarios")
            << QByteArray(R"({"users": {}})") << "no hay ningún usuario definido";
        QTest::newRow("rol desconocido")
            << withAna(R"({"hash": "@HASH@", "sedes": ["quintalva"], "role": "jefe"})")
            << "el usuario «ana» tiene un rol desconocido «jefe»";
        QTest::newRow("sin rol") << withAna(R"({"hash": "@HASH@", "sedes": ["quintalva"]})")
                                 << "el usuario «ana» no tiene rol";
        QTest::newRow("sede desconocida")
            << withAna(R"({"hash": "@HASH@", "sedes": ["quintalva", "centro"], "role": "user"})")
            << "el usuario «ana» tiene una sede desconocida «centro»";
        QTest::newRow("sedes sin lista")
            << withAna(R"({"hash": "@HASH@", "sedes": "quintalva", "role": "user"})")
            << "el usuario «ana» no tiene una lista de sedes";
        QTest::newRow("sin hash") << withAna(R"({"sedes": ["quintalva"], "role": "user"})")
                                  << "el usuario «ana» no tiene hash de contraseña";
        QTest::newRow("hash vacío")
            << withAna(R"({"hash": "", "sedes": ["quintalva"], "role": "user"})")
            << "el usuario «ana» no tiene hash de contraseña";
        QTest::newRow("clave en claro")
            << withAna(R"({"hash": "48213", "sedes": ["quintalva"], "role": "user"})")
            << "el hash de contraseña del usuario «ana» no tiene un formato válido";
        QTest::newRow("entrada no objeto")
            << withAna(R"("x")") << "la entrada del usuario «ana» no es un objeto";
        QTest::newRow("nombre con espacios") << QByteArray(R"({"users": {)" + velmiro
            + R"(, " ana": {"hash": "@HASH@", "sedes": ["quintalva"], "role": "user"}}})")
                                             << "el nombre de usuario « ana» no es válido";
    }

    // A user file that is there but unusable is never replaced by the defaults: every attempt,
    // even with a valid default account, fails with a message naming the problem.
    void unusableTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, detail);

        const QString path = m_dir.filePath(QStringLiteral("%1.json").arg(QTest::currentDataTag()));
        if (content.isNull()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            content.replace("@HASH@", m_anaHash.toLatin1());
            QCOMPARE(writeFile(QFileInfo(path).fileName(), content), path);
        }

        const CredentialTable table = CredentialTable::loadDefault(path);
        QVERIFY(table.problem());
        QVERIFY(!table.find(QStringLiteral("velmiro")));

        AuthState auth(std::make_unique<CredentialTable>(table));
        QSignalSpy spy(&auth, &AuthState::changed);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(!auth.login(
                QStringLiteral("velmiro"), QStringLiteral("48213"), InventorySede::quintalva));
            QCOMPARE(spy.count(), attempt);
            QVERIFY(!auth.isLoggedIn());
        }
        const QString error = auth.errorText();
        QVERIFY2(error.startsWith(kProblemPrefix), qPrintable(error));
        QVERIFY2(error.contains(detail), qPrintable(error));
        QVERIFY(!error.contains(m_anaHash));
        QVERIFY(!error.contains(QStringLiteral("48213")));
    }

    void userFileReplacesDefaults()
    {
        const QString path = writeFile(QStringLiteral("credentials.json"),
            QStringLiteral(
                R"({"users": {"ana": {"hash": "%1", "sedes": ["mallTorrenzaPlaza"], "role": "admin"}}})")
                .arg(m_anaHash)
                .toUtf8());
        AuthState auth(std::make_unique<CredentialTable>(CredentialTable::loadDefault(path)));

        QVERIFY(!auth.login(
            QStringLiteral("velmiro"), QStringLiteral("48213"), InventorySede::quintalva));
        QCOMPARE(text(auth.error()), kWrong);
        QVERIFY(auth.login(QStringLiteral("ana"), kAnaPassword, InventorySede::mallTorrenzaPlaza));
        QVERIFY(auth.isAdmin());
        // The sign-in page names no test account, signed in or not.
        QVERIFY(!auth.usesTestAccounts());
        QVERIFY(AuthState(std::make_unique<CredentialTable>(CredentialTable::builtIn())).usesTestAccounts());

        // Without a user file the built-in table applies.
        const CredentialTable fallback
            = CredentialTable::loadDefault(m_dir.filePath(QStringLiteral("missing.json")));
        QVERIFY(!fallback.problem());
        QVERIFY(fallback.find(QStringLiteral("velmiro")));
        QVERIFY(!fallback.find(QStringLiteral("ana")));
    }

    // The asynchronous attempt decides exactly as login() does, but later: nothing changes and
    // nobody is told inside the call; then one notification and one answer.
    void loginAsync_data() { login_data(); }

    void loginAsync()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(InventorySede, sede);
        QFETCH(bool, ok);

        AuthState reference(FogarelTest::quickAccounts());
        QCOMPARE(reference.login(user, password, sede), ok);

        AuthState auth(FogarelTest::quickAccounts());
        QSignalSpy spy(&auth, &AuthState::changed);
        QObject caller;
        Answers answers;
        auth.loginAsync(user, password, sede, &caller, answers.recorder());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(answers.count, 0);
        QVERIFY(!auth.isLoggedIn());

        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last, std::optional<bool>(ok));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(auth.isLoggedIn(), reference.isLoggedIn());
        QCOMPARE(text(auth.userName()), text(reference.userName()));
        QCOMPARE(text(auth.sede()), text(reference.sede()));
        QCOMPARE(roleText(auth), roleText(reference));
        QCOMPARE(text(auth.error()), text(reference.error()));

        QCoreApplication::processEvents();
        QCOMPARE(answers.count, 1);
        QCOMPARE(spy.count(), 1);
    }

    // Attempts decided before any password check are answered later all the same.
    void loginAsyncWithoutCheck_data()
    {
        QTest::addColumn<int>("sede");
        QTest::addColumn<bool>("usableTable");
        QTest::addColumn<QString>("error");
        QTest::newRow("posición -1") << -1 << true << QStringLiteral("Sede no válida");
        QTest::newRow("posición 2") << 2 << true << QStringLiteral("Sede no válida");
        QTest::newRow("tabla inutilizable")
            << 0 << false << kProblemPrefix + QStringLiteral("falta el objeto «users»");
    }

    void loginAsyncWithoutCheck()
    {
        QFETCH(int, sede);
        QFETCH(bool, usableTable);
        QFETCH(QString, error);

        AuthState auth(usableTable
                ? FogarelTest::quickAccounts()
                : std::make_unique<CredentialTable>(CredentialTable::fromJson("{}")));
        QSignalSpy spy(&auth, &AuthState::changed);
        QObject caller;
        Answers answers;
        auth.loginAsync(
            QStringLiteral("velmiro"), QStringLiteral("48213"), sede, &caller, answers.recorder());
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(answers.count, 1);
        QCOMPARE(answers.last, std::optional<bool>(false));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(auth.errorText(), error);
        QVERIFY(!auth.isLoggedIn());
    }

    // A costly hash is checked while the window keeps drawing frames.
    void slowCheckKeepsTheWindowDrawing()
    {
        // Several tenths of a second of hashing: 128 MiB, 3 passes.
        const auto slow = Argon2id::hashPassword(kAnaPassword, 3, 128 * 1024 * 1024);
        QVERIFY(slow);
        AuthState auth(anaTable(*slow));

        FrameCounter window;
        window.resize(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.frames() > 1);

        QObject caller;
        std::optional<bool> answer;
        const int framesBefore = window.frames();
        int framesAtAnswer = 0;
        auth.loginAsync(QStringLiteral("ana"), kAnaPassword, InventorySede::mallTorrenzaPlaza,
            &caller, [&](bool signedIn) {
                answer = signedIn;
                framesAtAnswer = window.frames();
            });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 60000);
        QVERIFY(*answer);
        QVERIFY(auth.isAdmin());
        QVERIFY2(framesAtAnswer - framesBefore >= 3,
            qPrintable(
                QStringLiteral("%1 frames during the check").arg(framesAtAnswer - framesBefore)));
    }

    // An answer that arrives after its caller is gone is applied to the sign-in state (one
    // notification) and goes no further.
    void answerAfterTheCallerIsGone()
    {
        AuthState auth(anaTable(m_anaHash));
        QSignalSpy spy(&auth, &AuthState::changed);
        auto caller = std::make_unique<QObject>();
        Answers answers;
        auth.loginAsync(QStringLiteral("ana"), kAnaPassword, InventorySede::mallTorrenzaPlaza,
            caller.get(), answers.recorder());
        caller.reset();
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(auth.isLoggedIn());
        QCoreApplication::processEvents();
        QCOMPARE(answers.count, 0);
    }

    // A sign-in state that goes away during a check waits for it and answers nobody.
    void stateGoneDuringTheCheck()
    {
        auto auth = std::make_unique<AuthState>(anaTable(m_anaHash));
        QObject caller;
        Answers answers;
        auth->loginAsync(QStringLiteral("ana"), kAnaPassword, InventorySede::mallTorrenzaPlaza,
            &caller, answers.recorder());
        auth.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
        QCOMPARE(answers.count, 0);
    }

    // The login form: busy from the submission until the answer, the message of a failed
    // attempt, one notification per attempt.
    void loginScreenAttempt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("clave correcta") << kAnaPassword << true << QString();
        QTest::newRow("clave errónea") << QStringLiteral("ana-clave") << false << kWrong;
    }

    void loginScreenAttempt()
    {
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, message);

        AuthState auth(anaTable(m_anaHash));
        LoginScreenModel model;
        model.setAuth(&auth);
        QSignalSpy busy(&model, &LoginScreenModel::busyChanged);
        QSignalSpy failed(&model, &LoginScreenModel::failed);
        QSignalSpy changed(&auth, &AuthState::changed);

        QVERIFY(model.submit(QStringLiteral("ana"), password, 1));
        QVERIFY(model.busy());
        QCOMPARE(changed.count(), 0);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(busy.count(), 2);
        QCOMPARE(auth.isLoggedIn(), ok);
        QCOMPARE(failed.count(), ok ? 0 : 1);
        if (!ok)
            QCOMPARE(failed.at(0).at(0).toString(), message);
    }

    // A second submission while the first is pending (Enter on the password) keeps the form
    // busy until both have their answer.
    void loginScreenTwoAttempts()
    {
        AuthState auth(anaTable(m_anaHash));
        LoginScreenModel model;
        model.setAuth(&auth);
        QSignalSpy busy(&model, &LoginScreenModel::busyChanged);
        QSignalSpy failed(&model, &LoginScreenModel::failed);
        QSignalSpy changed(&auth, &AuthState::changed);

        QVERIFY(model.submit(QStringLiteral("ana"), QStringLiteral("mala 1"), 1));
        QVERIFY(model.submit(QStringLiteral("ana"), QStringLiteral("mala 2"), 1));
        QTRY_COMPARE(changed.count(), 2);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(failed.count(), 2);
    }

    // The form goes away while its check runs: the sign-in state still gets its one
    // notification, and the form is not called back.
    void loginScreenGoneDuringTheCheck()
    {
        const auto slow = Argon2id::hashPassword(kAnaPassword, 4, 128 * 1024 * 1024);
        QVERIFY(slow);
        AuthState auth(anaTable(*slow));
        QSignalSpy changed(&auth, &AuthState::changed);
        auto model = std::make_unique<LoginScreenModel>();
        model->setAuth(&auth);
        QVERIFY(model->submit(QStringLiteral("ana"), QStringLiteral("mala"), 1));
        // Past the form's pause, the check is running.
        bool paused = false;
        QTimer::singleShot(LoginScreenModel::busyDelayMs() + 50, Qt::PreciseTimer, this,
            [&paused] { paused = true; });
        QTRY_VERIFY(paused);
        QCOMPARE(changed.count(), 0);
        QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);
        model.reset();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(auth.errorText(), kWrong);
    }
};

FOGAREL_TEST_MAIN(TestAuthState)
#include "tst_auth_state.moc"
