/*
 * Drives CredentialWriter::writeEntry against real files in the fixture's temporary folder and
 * judges it from outside. The returned optional holds an error text and is absent on success, so
 * text() of it is compared with kAbsentText. What was written is read back through
 * CredentialTable::fromFile, while refused files are compared by bytes or by file type. The hash
 * used for most entries comes from the fixture, so setUpSuite has to succeed before the tests run.
 */
#include "test_main.h"
#include "credentials/argon2id_hash.h"
#include "credential_fixtures.h"
#include "credentials/credential_table.h"
#include "credentials/credential_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace FogarelTest;

// How fogarel-passwd changes a credential file: entries added and updated, the file's mode
// kept, a file that is not a credential table (or not a regular file) left alone.
class TestCredentialWriter : public QObject, private CredentialFileFixture {
    Q_OBJECT

private:
    // This member hides the free function of the same name, so the call inside must stay
    // qualified: unqualified lookup would stop at this two-argument version and not compile.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        return FogarelTest::writeFile(QDir(m_dir.path()), name, content);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpSuite()); }

    void writeEntry()
    {
        // The test creates neither of the two folders in this path, so the first write has to make
        // them.
        const QString path = m_dir.filePath(QStringLiteral("nueva/carpeta/credentials.json"));
        // A second hash, different from m_hash, lets the check on ana show that the later write
        // replaced the first one.
        const auto other = Argon2id::hashPassword(QStringLiteral("otra"), 1, 8 * 1024);
        QVERIFY(other);

        // One branch and the admin role both differ from what an entry gets by default, so keeping
        // them can be told apart from resetting them.
        QCOMPARE(text(CredentialWriter::writeEntry(path, QStringLiteral("ana"), m_hash,
                     UserRole::admin, QList<InventorySede> { InventorySede::mallTorrenzaPlaza })),
            kAbsentText);
        // modeOf also carries the file type bits; the mask leaves the permission bits, here those
        // given to a file that did not exist before.
        QCOMPARE(modeOf(path) & 07777, mode_t(0600));
        // A new entry without role or branches: user, every branch.
        QCOMPARE(text(CredentialWriter::writeEntry(
                     path, QStringLiteral("luis"), m_hash, std::nullopt, std::nullopt)),
            kAbsentText);
        // A new password keeps the entry's role and branches.
        QCOMPARE(text(CredentialWriter::writeEntry(
                     path, QStringLiteral("ana"), *other, std::nullopt, std::nullopt)),
            kAbsentText);

        // Read once after three writes, so this also shows that adding luis and updating ana left
        // the other entry in place.
        const CredentialTable table = CredentialTable::fromFile(path);
        QVERIFY2(!table.problem(), qPrintable(text(table.problem())));
        const auto ana = table.find(QStringLiteral("ana"));
        QVERIFY(ana);
        QCOMPARE(ana->hash, *other);
        QCOMPARE(toString(ana->role), toString(UserRole::admin));
        QCOMPARE(keys(ana->sedes), QStringList { QStringLiteral("mallTorrenzaPlaza") });
        const auto luis = table.find(QStringLiteral("luis"));
        QVERIFY(luis);
        QCOMPARE(toString(luis->role), toString(UserRole::user));
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(keys(luis->sedes),
            (QStringList { QStringLiteral("quintalva"), QStringLiteral("mallTorrenzaPlaza") }));

        // Here a present optional is the pass: a name with a leading space and an empty path both
        // have to give an error.
        QVERIFY(CredentialWriter::writeEntry(
            path, QStringLiteral(" ana"), m_hash, std::nullopt, std::nullopt));
        QVERIFY(CredentialWriter::writeEntry(
            QString(), QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt));
    }

    // Replacing the file keeps its mode; an entry whose content the application refuses (here
    // an unknown role) can be repaired.
    void writeEntryKeepsModeAndRepairs()
    {
        const QString path = writeFile(QStringLiteral("reparar.json"),
            R"({"users": {"ana": )"
                + entryJson(m_hash).replace(R"("role": "user")", R"("role": "jefe")") + "}}");
        // 0640 differs from the 0600 of a newly created file, so a replacement that forgot the old
        // mode would show.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        // Guards the setup: if the replace above found no role to change, the table would load
        // without a problem and the repair would prove nothing.
        QVERIFY(CredentialTable::fromFile(path).problem());

        QCOMPARE(text(CredentialWriter::writeEntry(
                     path, QStringLiteral("ana"), m_hash, UserRole::admin, std::nullopt)),
            kAbsentText);
        const CredentialTable table = CredentialTable::fromFile(path);
        QVERIFY2(!table.problem(), qPrintable(text(table.problem())));
        QCOMPARE(toString(table.find(QStringLiteral("ana"))->role), toString(UserRole::admin));
        QCOMPARE(modeOf(path) & 07777, mode_t(0640));
        // The lock file stays beside the table after the write has finished.
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    // A file that is not a credential table is left exactly as it is.
    void writeEntryKeepsForeignFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        // A valid entry, so the rows built from it are refused for the extra key or the repeated
        // user and not for the entry itself.
        const QByteArray ana = entryJson(m_hash);
        QTest::newRow("no JSON") << QByteArray("{\"users\": {") << QStringLiteral("no es JSON");
        QTest::newRow("lista") << QByteArray("[1, 2]") << QStringLiteral("no es un objeto JSON");
        QTest::newRow("users no objeto")
            << QByteArray(R"({"users": []})") << QStringLiteral("«users» no es un objeto");
        // The long number is beyond a signed 64-bit integer and not exact as a double, so parsing
        // and rewriting this file could not give the same bytes.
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
        // A role of the wrong JSON type is refused, unlike the unknown role name that
        // writeEntryKeepsModeAndRepairs replaces.
        QTest::newRow("rol número")
            << QByteArray(R"({"users": {"ana": {"role": 1}}})")
            << QStringLiteral("la entrada del usuario «ana» no es una entrada de credenciales");
        QTest::newRow("sedes con número")
            << QByteArray(R"({"users": {"ana": {"sedes": ["quintalva", 2]}}})")
            << QStringLiteral("la entrada del usuario «ana» no es una entrada de credenciales");
        // A parsed JSON object holds one value per key, so a rewrite would silently drop one of
        // the two entries.
        QTest::newRow("usuario repetido")
            << QByteArray(R"({"users": {"ana": )" + ana + R"(, "ana": )" + ana + "}}")
            << QStringLiteral("el usuario «ana» aparece más de una vez");
    }

    void writeEntryKeepsForeignFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = writeFile(QStringLiteral("ajeno.json"), content);
        const auto error = CredentialWriter::writeEntry(
            path, QStringLiteral("ana"), m_hash, UserRole::user, std::nullopt);
        QVERIFY(error);
        QVERIFY2(error->contains(reason), qPrintable(*error));
        QVERIFY2(error->contains(QStringLiteral("no se modifica")), qPrintable(*error));
        // Comparing bytes makes even a change of spacing or key order count as a modification.
        QCOMPARE(contentOf(path), content);
    }

    // Neither a FIFO nor a device at the path makes the writer wait or read without end.
    void writeEntryRefusesSpecialFiles()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("tuberia.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = m_dir.filePath(QStringLiteral("cero.json"));
        // A link reaches a device without the privileges that creating a device node takes;
        // reading /dev/zero would not come to an end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));

        std::optional<QString> fifoError;
        // Opening a FIFO can wait for its other end, so the call goes through the helper that
        // notices blocking; the error is captured by reference to be checked afterwards.
        QVERIFY2(runsWithoutBlocking(
                     [&] {
                         fifoError = CredentialWriter::writeEntry(
                             fifo, QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt);
                     },
                     fifo),
            "writing to a FIFO blocked");
        QVERIFY2(
            fifoError && fifoError->contains(QStringLiteral("FIFO")), qPrintable(text(fifoError)));
        // The path must still be the FIFO, not a regular file renamed over it.
        QVERIFY(S_ISFIFO(modeOf(fifo)));

        const auto zeroError = CredentialWriter::writeEntry(
            zero, QStringLiteral("ana"), m_hash, std::nullopt, std::nullopt);
        QVERIFY2(zeroError && zeroError->contains(QStringLiteral("dispositivo")),
            qPrintable(text(zeroError)));
        // The error names the device the link leads to, yet the link itself must remain
        // unreplaced.
        QVERIFY(QFileInfo(zero).isSymLink());
    }
};

// The include after this line brings in the meta-object code that Q_OBJECT needs when the class is
// defined in a source file.
FOGAREL_TEST_GUILESS_MAIN(TestCredentialWriter)
#include "tst_credential_writer.moc"
