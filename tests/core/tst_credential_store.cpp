/*
 * Drives CredentialStore from three sides: judging and checking password hashes, loading a table
 * from a file, and writing one entry back. initTestCase makes one cheap hash, and the data
 * functions build their variants by swapping single fields of it or by gluing JSON text around it.
 * Qt Test runs initTestCase before it asks for the rows, which is what makes m_hash usable there.
 * The files of the tests share one temporary directory, so each scenario keeps a file name of its
 * own. Calls that might wait on a FIFO run on a second thread with a time limit.
 */
#include "test_main.h"
#include "credential_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("ana-clave 9");
const QString kProblemPrefix = QStringLiteral("No se pudo leer la configuración de acceso: ");
const QString kAbsent = QStringLiteral("<ausente>");

// Gives an absent optional a visible form. Comparing text(problem) with kAbsent prints the
// unexpected reason when it fails, and a present but empty string still counts as a problem.
QString text(const std::optional<QString> &value)
{
    return value.value_or(kAbsent);
}

QStringList keys(const QList<InventorySede> &sedes)
{
    QStringList list;
    for (const InventorySede sede : sedes)
        list.append(CredentialStore::sedeKey(sede));
    return list;
}

// The hash string with its cost field ("m=…,t=…,p=…") replaced.
QString withCosts(const QString &hash, const QString &costs)
{
    // The string starts with '$', so parts[0] is empty and the fields count from 1:
    // "$argon2id$v=19$m=8,t=1,p=1$salt$digest" splits into "", "argon2id", "v=19", "m=8,t=1,p=1",
    // the salt and the digest. Index 3 is the cost field.
    QStringList parts = hash.split(QLatin1Char('$'));
    parts[3] = costs;
    return parts.join(QLatin1Char('$'));
}

// The hash string with one of its '$'-separated fields replaced.
QString withField(const QString &hash, int field, const QString &value)
{
    // Numbered as in withCosts: 1 is the algorithm, 2 the version, 4 the salt, 5 the digest.
    // `field` must lie within the split list.
    QStringList parts = hash.split(QLatin1Char('$'));
    parts[field] = value;
    return parts.join(QLatin1Char('$'));
}

// `extra` lands after the role, before the closing brace, so it must bring its own leading comma:
// `, "nota": "x"` adds a member and `, "role": "admin"` repeats one. Text joined by hand can hold
// a repeated key, which a QJsonObject cannot.
QByteArray entryJson(const QString &hash, const QByteArray &extra = {})
{
    return R"({"hash": ")" + hash.toLatin1() + R"(", "sedes": ["quintalva"], "role": "user")"
        + extra + "}";
}

// Runs `work` on another thread, so that a call that blocks fails the test instead of hanging
// it; a reader stuck on the FIFO at `fifo` is released by opening the FIFO's other end.
bool runsWithoutBlocking(const std::function<void()> &work, const QString &fifo = {})
{
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    if (thread->wait(QDeadlineTimer(20000)))
        return true;
    if (!fifo.isEmpty()) {
        // O_NONBLOCK keeps this thread from getting stuck as well: without a reader the open fails
        // at once instead of waiting for one. With a reader waiting, the open releases it and the
        // close gives it end of file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // The thread has to end before the return even in the failed case, because the callers'
    // lambdas write to locals of the test by reference.
    thread->wait();
    return false;
}

// Uses lstat, so a symbolic link reports itself and not its target. A failed call gives 0, which
// matches no mode the tests expect and is not a FIFO either.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The credential table: what it reads (and refuses), how it checks a password, how the tool's
// helper writes an entry.
class TestCredentialStore : public QObject {
    Q_OBJECT

private:
    // Returns the full path, or a null string when the file cannot be opened. Truncating lets the
    // rows of one test reuse a name without leftovers of a longer content. The QFile closes on
    // return, so the bytes are flushed before the caller hands the path on.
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
    QString m_hash; // a cheap hash of kPassword, made once

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // One pass over 8 KiB, the lowest costs that hashProblem accepts, keeps the later checks
        // fast. Memory is passed in bytes but written in KiB, so 8 * 1024 becomes m=8.
        const auto hash = CredentialStore::hashPassword(kPassword, 1, 8 * 1024);
        QVERIFY(hash);
        m_hash = *hash;
    }

    void hashPasswordWithCosts()
    {
        QVERIFY2(
            m_hash.startsWith(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$")), qPrintable(m_hash));
        QCOMPARE(text(CredentialStore::hashProblem(m_hash)), kAbsent);
        const auto again = CredentialStore::hashPassword(kPassword, 1, 8 * 1024);
        QVERIFY(again);
        QVERIFY(*again != m_hash); // a new salt every time
        // Without explicit costs the result must ask for 2 passes over 65536 KiB, which is 64 MiB.
        const auto standard = CredentialStore::hashPassword(kPassword);
        QVERIFY(standard);
        QVERIFY2(standard->startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")),
            qPrintable(*standard));
        // Below libsodium's floor nothing is made.
        QVERIFY(!CredentialStore::hashPassword(kPassword, 0, 8 * 1024));
    }

    void hashProblem_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty when usable

        const QString malformed = QStringLiteral("no tiene un formato válido");
        const QString memory = QStringLiteral("pide demasiada memoria");
        const QString passes = QStringLiteral("pide demasiadas pasadas");
        // With other costs the digest no longer belongs to kPassword. That does not matter here:
        // hashProblem gets no password and can only judge the text.
        const auto costs = [&](const char *tag, const char *field, const QString &problem) {
            QTest::newRow(tag) << withCosts(m_hash, QString::fromLatin1(field)) << problem;
        };

        costs("lo mínimo", "m=8,t=1,p=1", QString());
        costs("los máximos", "m=1048576,t=10,p=1", QString());
        costs("memoria sobre 1 GiB", "m=1048577,t=1,p=1",
            QStringLiteral(
                "pide demasiada memoria (m=1048577 KiB; el máximo es 1048576 KiB, 1 GiB)"));
        // 2^32 - 1, the largest 32-bit value. Read as a signed int it would be -1 and slip under
        // an upper limit.
        costs("memoria de 32 bits", "m=4294967295,t=1,p=1", memory);
        // This is 2^64 + 8. If it wrapped, it would look like m=8, the cheapest legal value, so
        // the overflow itself has to count as too much memory.
        costs("memoria que da la vuelta en 64 bits", "m=18446744073709551624,t=1,p=1", memory);
        costs("11 pasadas", "m=8,t=11,p=1",
            QStringLiteral("pide demasiadas pasadas (t=11; el máximo es 10)"));
        costs("pasadas de 32 bits", "m=8,t=4294967295,p=1", passes);
        // 2^64 + 1, which would wrap to the legal t=1.
        costs("pasadas que dan la vuelta en 64 bits", "m=8,t=18446744073709551617,p=1", passes);
        costs("paralelismo", "m=8,t=1,p=4",
            QStringLiteral("usa paralelismo p=4 (solo se admite p=1)"));
        // Too little is reported as a bad format, unlike too much, which names the value and the
        // limit. The last three cost rows keep the numbers legal and break only the shape of the
        // field: a part missing, swapped or added.
        costs("memoria bajo el mínimo", "m=7,t=1,p=1", malformed);
        costs("cero pasadas", "m=8,t=0,p=1", malformed);
        costs("memoria negativa", "m=-8,t=1,p=1", malformed);
        costs("sin paralelismo", "m=8,t=1", malformed);
        costs("orden cambiado", "t=1,m=8,p=1", malformed);
        costs("costo de más", "m=8,t=1,p=1,x=1", malformed);

        QTest::newRow("argon2i") << withField(m_hash, 1, QStringLiteral("argon2i"))
                                 << QStringLiteral("usa el algoritmo «argon2i» (solo se admite "
                                                   "Argon2id)");
        // The algorithm is judged before the shape: this string splits into four parts instead of
        // six, yet the reason has to name «2b» and not a bad format.
        QTest::newRow("bcrypt") << QStringLiteral("$2b$10$abcdefghijklmnopqrstuu")
                                << QStringLiteral("usa el algoritmo «2b»");
        QTest::newRow("otra versión") << withField(m_hash, 2, QStringLiteral("v=16")) << malformed;
        // Twenty base64 characters hold 15 bytes, one short of the 16-byte salt that libsodium
        // writes in 22 characters.
        QTest::newRow("sal corta")
            << withField(m_hash, 4, m_hash.split(QLatin1Char('$'))[4].left(20)) << malformed;
        QTest::newRow("resumen corto")
            << withField(m_hash, 5, m_hash.split(QLatin1Char('$'))[5].left(20)) << malformed;
        // These strings are written without '=' padding, so a padded salt is refused although it
        // stands for the same bytes.
        QTest::newRow("sal con relleno")
            << withField(m_hash, 4, m_hash.split(QLatin1Char('$'))[4] + QLatin1String("=="))
            << malformed;
        QTest::newRow("clave en claro") << QStringLiteral("48213") << malformed;
        QTest::newRow("solo el prefijo") << QStringLiteral("$argon2id$") << malformed;
        QTest::newRow("vacío") << QString() << malformed;
        QTest::newRow("no latino") << withField(m_hash, 4, QStringLiteral("sal€")) << malformed;
    }

    void hashProblem()
    {
        QFETCH(QString, hash);
        QFETCH(QString, problem);
        const auto found = CredentialStore::hashProblem(hash);
        // An empty `problem` asks for no reason at all. Otherwise the reason must contain the
        // fragment, and the && keeps an absent value from being dereferenced.
        if (problem.isEmpty())
            QCOMPARE(text(found), kAbsent);
        else
            QVERIFY2(found && found->contains(problem), qPrintable(text(found)));
    }

    void check_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("password");
        QTest::addColumn<CredentialStore::Verification>("expected");

        using V = CredentialStore::Verification;
        QTest::newRow("la clave") << m_hash << kPassword << V::matches;
        QTest::newRow("otra clave") << m_hash << QStringLiteral("ana-clave 8") << V::differs;
        QTest::newRow("espacio final") << m_hash << kPassword + QLatin1Char(' ') << V::differs;
        QTest::newRow("vacía") << m_hash << QString() << V::differs;
        // Entries that never went through loading: the check cannot run, whatever the password.
        QTest::newRow("memoria sin límite")
            << withCosts(m_hash, QStringLiteral("m=4294967295,t=1,p=1")) << kPassword << V::failed;
        // The row above asks for nearly 4 TiB and this one for over four thousand million passes,
        // so neither can really be tried. Both must give failed and not differs, which keeps
        // "could not check" apart from "wrong password".
        QTest::newRow("pasadas sin límite")
            << withCosts(m_hash, QStringLiteral("m=8,t=4294967295,p=1")) << kPassword << V::failed;
        QTest::newRow("argon2i") << withField(m_hash, 1, QStringLiteral("argon2i")) << kPassword
                                 << V::failed;
        // Stored text and password are equal here, and that is still no match: a stored value that
        // is not an Argon2id hash gives failed.
        QTest::newRow("basura") << QStringLiteral("48213") << QStringLiteral("48213") << V::failed;
    }

    void check()
    {
        QFETCH(QString, hash);
        QFETCH(QString, password);
        QFETCH(CredentialStore::Verification, expected);
        const Credential entry { hash, { InventorySede::quintalva }, UserRole::user };
        QCOMPARE(CredentialStore::check(entry, password), expected);
        // verify() folds the three outcomes into a bool: differs and failed both become false, so
        // an entry that cannot be checked lets nobody in.
        QCOMPARE(CredentialStore::verify(entry, password),
            expected == CredentialStore::Verification::matches);
    }

    // Files that must not be used as the table: each is refused with its reason, none blocks
    // the reader and none is read past the size limit.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("kind"); // "content", "fifo", "zero" or "padded"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        const QByteArray ana = entryJson(m_hash);
        const auto table = [](const QByteArray &users) { return R"({"users": {)" + users + "}}"; };
        // `reason` may stop halfway through the message, because hostileFiles() looks for it as a
        // fragment. These rows tie the complaint about the hash to the user it belongs to.
        const auto hostileHash = [&](const char *tag, const QString &hash, const char *reason) {
            QTest::newRow(tag) << "content" << table(R"("ana": )" + entryJson(hash))
                               << QString::fromUtf8(reason);
        };

        QTest::newRow("FIFO") << "fifo" << QByteArray()
                              << QStringLiteral("es una tubería (FIFO), no un archivo común");
        QTest::newRow("enlace a /dev/zero")
            << "zero" << QByteArray() << QStringLiteral("es un dispositivo, no un archivo común");
        QTest::newRow("2 MiB") << "padded" << table(R"("ana": )" + ana)
                               << QStringLiteral("es demasiado grande (más de 1 MiB)");
        hostileHash("t sin límite", withCosts(m_hash, QStringLiteral("m=8,t=4294967295,p=1")),
            "el hash de contraseña del usuario «ana» pide demasiadas pasadas (t=4294967295");
        hostileHash("m sin límite", withCosts(m_hash, QStringLiteral("m=4294967295,t=1,p=1")),
            "el hash de contraseña del usuario «ana» pide demasiada memoria (m=4294967295 KiB");
        hostileHash("argon2i", withField(m_hash, 1, QStringLiteral("argon2i")),
            "el hash de contraseña del usuario «ana» usa el algoritmo «argon2i»");
        // The second "ana" would silently take the first one's place, and its role.
        const QByteArray anaAdmin
            = entryJson(m_hash).replace(R"("role": "user")", R"("role": "admin")");
        // «luis» stands between the two, so comparing neighbours would not find the repeat.
        QTest::newRow("usuario repetido")
            << "content"
            << table(R"("ana": )" + anaAdmin + R"(, "luis": )" + ana + R"(, "ana": )" + ana)
            << QStringLiteral("el usuario «ana» aparece más de una vez");
        QTest::newRow("usuario repetido con escape")
            << "content" << table(R"("ana": )" + ana + R"(, "an\u0061": )" + ana)
            << QStringLiteral("el usuario «ana» aparece más de una vez");
        QTest::newRow("clave repetida en la entrada")
            << "content" << table(R"("ana": )" + entryJson(m_hash, R"(, "role": "admin")"))
            << QStringLiteral("la entrada del usuario «ana» repite la clave «role»");
        // The second object is empty: if the last one won, no user would be left.
        QTest::newRow("users repetido")
            << "content" << QByteArray(R"({"users": {"ana": )" + ana + R"(}, "users": {}})")
            << QStringLiteral("la clave «users» aparece más de una vez");
        QTest::newRow("clave ajena arriba")
            << "content" << QByteArray(R"({"users": {"ana": )" + ana + R"(}, "tema": 1})")
            << QStringLiteral("tiene la clave «tema», que no es de una tabla de credenciales");
        QTest::newRow("clave ajena en la entrada")
            << "content" << table(R"("ana": )" + entryJson(m_hash, R"(, "nota": "x")"))
            << QStringLiteral("la entrada del usuario «ana» tiene la clave desconocida «nota»");
    }

    void hostileFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);

        // The data tag names the file, and a '/' in it would be taken as a directory: "enlace a
        // /dev/zero" becomes "enlace a _dev_zero". The reason is later searched for this name.
        const QString name = QString::fromUtf8(QTest::currentDataTag())
                                 .replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString path = m_dir.filePath(name + QStringLiteral(".json"));
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            // Padding with white space keeps the JSON valid: only the size is wrong.
            if (kind == QLatin1String("padded"))
                content.append(QByteArray(2 * 1024 * 1024 - content.size(), ' '));
            QCOMPARE(writeFile(QFileInfo(path).fileName(), content), path);
        }

        // Filled by the lambda on the other thread and read only after runsWithoutBlocking has
        // joined it, so no lock is needed. The path goes along as `fifo` for every kind, but it is
        // opened there only after a timeout.
        std::optional<CredentialStore> store;
        QVERIFY2(runsWithoutBlocking([&] { store = CredentialStore::loadDefault(path); }, path),
            "reading the table blocked");
        QVERIFY(store->problem());
        const QString problem = *store->problem();
        QVERIFY2(problem.startsWith(kProblemPrefix), qPrintable(problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        QVERIFY2(problem.contains(name), qPrintable(problem));
        QVERIFY(!problem.contains(m_hash));
        // One bad entry voids the whole table: in the row «usuario repetido» luis has a valid
        // entry and still must not be found.
        QVERIFY(!store->find(QStringLiteral("ana")));
        QVERIFY(!store->find(QStringLiteral("luis")));
    }

    // A file of exactly the limit is read; one byte more is refused.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("usable");
        QTest::newRow("el límite") << CredentialStore::kMaxFileBytes << true;
        QTest::newRow("un byte más") << CredentialStore::kMaxFileBytes + 1 << false;
    }

    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, usable);
        QByteArray content = R"({"users": {"ana": )" + entryJson(m_hash) + "}}";
        // Trailing newlines are legal JSON white space, so the file reaches exactly `size` bytes
        // and stays valid.
        content.append(QByteArray(size - content.size(), '\n'));
        const QString path = writeFile(QStringLiteral("limite.json"), content);
        const CredentialStore store = CredentialStore::fromFile(path);
        QCOMPARE(!store.problem(), usable);
        // A file over the limit must not be cut and parsed, although here the cut would lose only
        // a newline: the user has to be missing too.
        QCOMPARE(bool(store.find(QStringLiteral("ana"))), usable);
    }

    // A link to a regular file is followed: an administrator may keep the table elsewhere.
    void linkToRegularFile()
    {
        const QString target = writeFile(
            QStringLiteral("destino.json"), R"({"users": {"ana": )" + entryJson(m_hash) + "}}");
        const QString link = m_dir.filePath(QStringLiteral("enlace.json"));
        // The /dev/zero row of hostileFiles is a link as well and is refused, so what decides is
        // the target and not the link.
        QVERIFY(QFile::link(target, link));
        const CredentialStore store = CredentialStore::loadDefault(link);
        QVERIFY2(!store.problem(), qPrintable(text(store.problem())));
        QVERIFY(store.find(QStringLiteral("ana")));
    }

    void writeEntry()
    {
        // Neither directory exists yet, so the first writeEntry has to create them.
        const QString path = m_dir.filePath(QStringLiteral("nueva/carpeta/credentials.json"));
        const auto other = CredentialStore::hashPassword(QStringLiteral("otra"), 1, 8 * 1024);
        QVERIFY(other);

        // writeEntry returns the reason of a failure, so an absent value means success.
        QCOMPARE(text(CredentialStore::writeEntry(path, QStringLiteral("ana"), m_hash,
                     UserRole::admin, QList<InventorySede> { InventorySede::mallTorrenzaPlaza })),
            kAbsent);
        // The mask drops the file type and keeps the permission bits. A new table is readable by
        // its owner alone.
        QCOMPARE(modeOf(path) & 07777, mode_t(0600));
        // A new entry without role or branches: user, every branch.
        QCOMPARE(text(CredentialStore::writeEntry(
                     path, QStringLiteral("luis"), m_hash, std::nullopt, std::nullopt)),
            kAbsent);
        // A new password keeps the entry's role and branches.
        QCOMPARE(text(CredentialStore::writeEntry(
                     path, QStringLiteral("ana"), *other, std::nullopt, std::nullopt)),
            kAbsent);

        // Reading the file back judges the three writes by what a load accepts. «ana» must have
        // the second hash with the role and branch of the first write, which also shows that
        // adding «luis» in between left that entry alone.
        const CredentialStore store = CredentialStore::fromFile(path);
        QVERIFY2(!store.problem(), qPrintable(text(store.problem())));
        const auto ana = store.find(QStringLiteral("ana"));
        QVERIFY(ana);
        QCOMPARE(ana->hash, *other);
        QCOMPARE(toString(ana->role), toString(UserRole::admin));
        QCOMPARE(keys(ana->sedes), QStringList { QStringLiteral("mallTorrenzaPlaza") });
        const auto luis = store.find(QStringLiteral("luis"));
        QVERIFY(luis);
        QCOMPARE(toString(luis->role), toString(UserRole::user));
        QCOMPARE(keys(luis->sedes),
            (QStringList { QStringLiteral("quintalva"), QStringLiteral("mallTorrenzaPlaza") }));

        // Here a reason is the expected result: a user name with a leading space and an empty path
        // are both refused.
        QVERIFY(CredentialStore::writeEntry(
            path, QStringLiteral(" ana"), m_hash, std::nullopt, std::nullopt));
        QVERIFY(CredentialStore::writeEntry(
            QString(), QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt));
    }

    // Replacing the file keeps its mode; an entry whose content the application refuses (here
    // an unknown role) can be repaired.
    void writeEntryKeepsModeAndRepairs()
    {
        // «jefe» has the right JSON type and only an unknown value, which keeps the entry
        // repairable. A role of another type, as in the row «rol número» below, makes the writer
        // leave the file alone.
        const QString path = writeFile(QStringLiteral("reparar.json"),
            R"({"users": {"ana": )"
                + entryJson(m_hash).replace(R"("role": "user")", R"("role": "jefe")") + "}}");
        // Differs from the 0600 of a new table, so the last mode check can tell a kept mode from a
        // default one.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(CredentialStore::fromFile(path).problem());

        // The role is given because nullopt would mean keeping the one in the file.
        QCOMPARE(text(CredentialStore::writeEntry(
                     path, QStringLiteral("ana"), m_hash, UserRole::admin, std::nullopt)),
            kAbsent);
        const CredentialStore store = CredentialStore::fromFile(path);
        QVERIFY2(!store.problem(), qPrintable(text(store.problem())));
        QCOMPARE(toString(store.find(QStringLiteral("ana"))->role), toString(UserRole::admin));
        QCOMPARE(modeOf(path) & 07777, mode_t(0640));
        // The lock file sits beside the table and remains after the write.
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    // A file that is not a credential table is left exactly as it is.
    void writeEntryKeepsForeignFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        const QByteArray ana = entryJson(m_hash);
        QTest::newRow("no JSON") << QByteArray("{\"users\": {") << QStringLiteral("no es JSON");
        QTest::newRow("lista") << QByteArray("[1, 2]") << QStringLiteral("no es un objeto JSON");
        QTest::newRow("users no objeto")
            << QByteArray(R"({"users": []})") << QStringLiteral("«users» no es un objeto");
        // The number is above 2^63 - 1 and no double holds it exactly, so parsing and rewriting
        // this file could change it.
        QTest::newRow("ajustes") << QByteArray(
            "{\n  \"zoom\": 2,\n  \"limite\": 12345678901234567890\n}\n")
                                 << QStringLiteral("que no es de una tabla de credenciales");
        QTest::newRow("users y otra clave")
            << QByteArray(R"({"users": {"ana": )" + ana + R"(}, "tema": "oscuro"})")
            << QStringLiteral("tiene la clave «tema»");
        QTest::newRow("entrada con clave ajena")
            << QByteArray(R"({"users": {"ana": {"hash": "x", "ancho": 3}}})")
            << QStringLiteral("la entrada del usuario «ana» tiene la clave desconocida «ancho»");
        QTest::newRow("entrada número") << QByteArray(R"({"users": {"ventana": 5}})")
                                        << QStringLiteral("la entrada del usuario «ventana» no es "
                                                          "un objeto");
        QTest::newRow("rol número")
            << QByteArray(R"({"users": {"ana": {"role": 1}}})")
            << QStringLiteral("la entrada del usuario «ana» no es una entrada de credenciales");
        QTest::newRow("sedes con número")
            << QByteArray(R"({"users": {"ana": {"sedes": ["quintalva", 2]}}})")
            << QStringLiteral("la entrada del usuario «ana» no es una entrada de credenciales");
        // A rewrite through a JSON object would keep one of the two entries, so the file is
        // refused even though they are identical.
        QTest::newRow("usuario repetido")
            << QByteArray(R"({"users": {"ana": )" + ana + R"(, "ana": )" + ana + "}}")
            << QStringLiteral("el usuario «ana» aparece más de una vez");
    }

    void writeEntryKeepsForeignFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = writeFile(QStringLiteral("ajeno.json"), content);
        // User, hash and role are all valid, so the content of the file is the only ground for a
        // refusal.
        const auto error = CredentialStore::writeEntry(
            path, QStringLiteral("ana"), m_hash, UserRole::user, std::nullopt);
        QVERIFY(error);
        QVERIFY2(error->contains(reason), qPrintable(*error));
        QVERIFY2(error->contains(QStringLiteral("no se modifica")), qPrintable(*error));
        // Compares bytes and not parsed JSON, so spacing and the oversized number must survive
        // too.
        QCOMPARE(contentOf(path), content);
    }

    // Neither a FIFO nor a device at the path makes the writer wait or read without end.
    void writeEntryRefusesSpecialFiles()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("tuberia.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = m_dir.filePath(QStringLiteral("cero.json"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));

        std::optional<QString> fifoError;
        QVERIFY2(runsWithoutBlocking(
                     [&] {
                         fifoError = CredentialStore::writeEntry(
                             fifo, QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt);
                     },
                     fifo),
            "writing to a FIFO blocked");
        QVERIFY2(
            fifoError && fifoError->contains(QStringLiteral("FIFO")), qPrintable(text(fifoError)));
        // The refusal must come before anything is put in the place of the FIFO; the same goes for
        // the link below.
        QVERIFY(S_ISFIFO(modeOf(fifo)));

        const auto zeroError = CredentialStore::writeEntry(
            zero, QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt);
        QVERIFY2(zeroError && zeroError->contains(QStringLiteral("dispositivo")),
            qPrintable(text(zeroError)));
        QVERIFY(QFileInfo(zero).isSymLink());
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
