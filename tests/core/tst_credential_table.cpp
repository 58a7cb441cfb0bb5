/*
 * Checks how CredentialTable loads the table for the sign-in: which files it refuses, where the
 * size limit lies, that links are followed, and when a table counts as built in. Each case puts a
 * file, link or FIFO in the fixture's m_dir, loads it through loadDefault or fromFile, and then
 * looks at problem(), find() or isBuiltIn(). The contents are JSON text built around the fixture's
 * m_hash, so setUpSuite has to succeed before the rows are made. Loads of hostile files run
 * through runsWithoutBlocking, so that a stuck reader shows up as a failed test.
 */
#include "test_main.h"
#include "credential_fixtures.h"
#include "credentials/credential_table.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace FogarelTest;

namespace {

const QString kProblemPrefix = QStringLiteral("No se pudo leer la configuración de acceso: ");

} // namespace

// The credential table the sign-in reads: the files it refuses (and why), its size limit, a
// link to the table kept elsewhere.
class TestCredentialTable : public QObject, private CredentialFileFixture {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the other tests, so none of them runs without its
    // directory and hash.
    void initTestCase() { QVERIFY(setUpSuite()); }

    // Files that must not be used as the table: each is refused with its reason, none blocks
    // the reader and none is read past the size limit.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("kind"); // "content", "fifo", "zero" or "padded"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        const QByteArray ana = entryJson(m_hash);
        // Plain text concatenation, so a row can hold what a JSON object cannot, such as the same
        // user twice.
        const auto table = [](const QByteArray &users) { return R"({"users": {)" + users + "}}"; };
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
        // 4294967295 is 2^32 - 1. The expected text ends right after the number, since only a
        // fragment has to match.
        hostileHash("t sin límite", withCosts(m_hash, QStringLiteral("m=8,t=4294967295,p=1")),
            "el hash de contraseña del usuario «ana» pide demasiadas pasadas (t=4294967295");
        hostileHash("m sin límite", withCosts(m_hash, QStringLiteral("m=4294967295,t=1,p=1")),
            "el hash de contraseña del usuario «ana» pide demasiada memoria (m=4294967295 KiB");
        hostileHash("argon2i", withField(m_hash, 1, QStringLiteral("argon2i")),
            "el hash de contraseña del usuario «ana» usa el algoritmo «argon2i»");
        // The second "ana" would silently take the first one's place, and its role.
        const QByteArray anaAdmin
            = entryJson(m_hash).replace(R"("role": "user")", R"("role": "admin")");
        // The first «ana» is admin and the last is user, with «luis» between them, so the repeat
        // has to be found across the whole object.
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
        // Each "users" is valid on its own; the repeat alone must void the table.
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

        // '/' is replaced because the tag becomes a file name, and a directory of that name does
        // not exist.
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
            QCOMPARE(writeFile(QDir(m_dir.path()), QFileInfo(path).fileName(), content), path);
        }

        std::optional<CredentialTable> table;
        // `table` is written on the other thread and is read only once that thread has ended,
        // which a true result guarantees.
        QVERIFY2(runsWithoutBlocking([&] { table = CredentialTable::loadDefault(path); }, path),
            "reading the table blocked");
        QVERIFY(table->problem());
        const QString problem = *table->problem();
        QVERIFY2(problem.startsWith(kProblemPrefix), qPrintable(problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        QVERIFY2(problem.contains(name), qPrintable(problem));
        // The reason may name the user and the costs but must not carry the stored hash.
        QVERIFY(!problem.contains(m_hash));
        QVERIFY(!table->find(QStringLiteral("ana")));
        // Only one row has a «luis», with a valid entry: a refused table gives out none of its
        // users.
        QVERIFY(!table->find(QStringLiteral("luis")));
    }

    // A file of exactly the limit is read; one byte more is refused.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("usable");
        QTest::newRow("el límite") << CredentialTable::kMaxFileBytes << true;
        QTest::newRow("un byte más") << CredentialTable::kMaxFileBytes + 1 << false;
    }

    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, usable);
        QByteArray content = R"({"users": {"ana": )" + entryJson(m_hash) + "}}";
        // Newlines after the last brace are legal white space, so only the size separates the two
        // rows.
        content.append(QByteArray(size - content.size(), '\n'));
        const QString path = writeFile(QDir(m_dir.path()), QStringLiteral("limite.json"), content);
        const CredentialTable table = CredentialTable::fromFile(path);
        QCOMPARE(!table.problem(), usable);
        QCOMPARE(bool(table.find(QStringLiteral("ana"))), usable);
    }

    // A link to a regular file is followed: an administrator may keep the table elsewhere.
    void linkToRegularFile()
    {
        const QString target = writeFile(QDir(m_dir.path()), QStringLiteral("destino.json"),
            R"({"users": {"ana": )" + entryJson(m_hash) + "}}");
        const QString link = m_dir.filePath(QStringLiteral("enlace.json"));
        // Unlike the link to /dev/zero above, this one leads to a regular file and must load.
        QVERIFY(QFile::link(target, link));
        const CredentialTable table = CredentialTable::loadDefault(link);
        QVERIFY2(!table.problem(), qPrintable(text(table.problem())));
        QVERIFY(table.find(QStringLiteral("ana")));
    }

    // Only the table that ships inside the program counts as its test accounts: a file in its
    // place is the restaurant's own, even one that copies it byte for byte.
    void builtInOrReplaced_data()
    {
        QTest::addColumn<QString>("userFile"); // "none", "copy", "own" or "unreadable"
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("no file of the user's") << "none" << true;
        QTest::newRow("a copy of the built-in table") << "copy" << false;
        QTest::newRow("the restaurant's own table") << "own" << false;
        QTest::newRow("a file that cannot be read") << "unreadable" << false;
    }
    void builtInOrReplaced()
    {
        QFETCH(QString, userFile);
        QFETCH(bool, builtIn);
        QVERIFY(CredentialTable::builtIn().isBuiltIn());
        // A default-constructed table must not pass for the built-in one.
        QVERIFY(!CredentialTable().isBuiltIn());
        // The row is part of the name, so in "none" no file of another row is found at `path` and
        // loadDefault falls back to the built-in table.
        const QString path = m_dir.filePath(QStringLiteral("tabla-%1.json").arg(userFile));
        QByteArray content;
        if (userFile == QLatin1String("copy")) {
            QFile shipped(QString::fromLatin1(CredentialTable::kBuiltInPath));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            // The same bytes as the built-in table, so isBuiltIn() has to depend on where the
            // table came from and not on its content.
            content = shipped.readAll();
        } else if (userFile == QLatin1String("own")) {
            content = R"({"users": {"ana": )" + entryJson(m_hash) + "}}";
        } else if (userFile == QLatin1String("unreadable")) {
            // The file opens but holds broken JSON, which is how it counts as unreadable.
            content = "{";
        }
        if (userFile != QLatin1String("none")) {
            // The inner block matters: write() may only fill the buffer, and the QFile flushes and
            // closes at the closing brace, before loadDefault reads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(content) == content.size());
        }
        const CredentialTable table = CredentialTable::loadDefault(path);
        QCOMPARE(table.isBuiltIn(), builtIn);
        // A broken file must be reported and not quietly replaced by the built-in table, so this
        // row has a problem and is not built in either.
        QCOMPARE(table.problem().has_value(), userFile == QLatin1String("unreadable"));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestCredentialTable)
#include "tst_credential_table.moc"
