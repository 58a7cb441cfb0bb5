/*
 * Feeds hand-made JSON to the credential readers and compares the two separate answers they give.
 * One, problem, says why the application cannot use the input; the other, notAnEntry or notATable,
 * says why the input does not even have the right form. In these rows bad form also means
 * unusable, but not the reverse. A row holds a fragment of each expected text, and an empty string
 * means that the text must be absent. The hash made in initTestCase goes into the JSON of the data
 * functions, and further tests write keys and entries and read them back.
 */
#include "test_main.h"
#include "credentials/argon2id_hash.h"
#include "credential_fixtures.h"
#include "credentials/credential_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace FogarelTest;

// The credential table's JSON: one reading that tells both whether the application can use an
// entry or a table and whether it is a credential entry or table at all (what fogarel-passwd
// may update, an unusable entry included).
class TestCredentialJson : public QObject {
    Q_OBJECT

private:
    QString m_hash; // a cheap usable hash, made once

private Q_SLOTS:
    // Qt Test runs this before the data functions, which build their JSON from m_hash. If the hash
    // cannot be made, the test functions are not run at all.
    void initTestCase()
    {
        const auto hash = Argon2id::hashPassword(QStringLiteral("clave"), 1, 8 * 1024);
        QVERIFY(hash);
        m_hash = *hash;
    }

    // No key here is both a branch and a role, and each row is tried as both.
    void keyRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isSede");
        QTest::addColumn<bool>("isRole");
        QTest::newRow("quintalva") << QStringLiteral("quintalva") << true << false;
        QTest::newRow("mall") << QStringLiteral("mallTorrenzaPlaza") << true << false;
        QTest::newRow("admin") << QStringLiteral("admin") << false << true;
        QTest::newRow("user") << QStringLiteral("user") << false << true;
        // Keys are matched exactly: a capital letter is enough to make a branch unknown.
        QTest::newRow("mayúsculas") << QStringLiteral("Quintalva") << false << false;
        QTest::newRow("vacía") << QString() << false << false;
    }

    // Every key read back is the key written.
    void keyRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(bool, isSede);
        QFETCH(bool, isRole);
        const auto sede = CredentialJson::sedeFromKey(key);
        // A key that is not recognised gives an empty result, not a default branch or role.
        QCOMPARE(bool(sede), isSede);
        if (sede)
            QCOMPARE(CredentialJson::sedeKey(*sede), key);
        const auto role = CredentialJson::roleFromKey(key);
        QCOMPARE(bool(role), isRole);
        if (role)
            QCOMPARE(CredentialJson::roleKey(*role), key);
    }

    void readEntry_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("problem"); // a part of it; empty when usable
        QTest::addColumn<QString>("notAnEntry"); // a part of it; empty when it is an entry

        // As bytes, for the rows that write out their JSON by hand because a field is missing or
        // has the wrong type.
        const QByteArray hash = m_hash.toLatin1();
        // Shared by the rows whose fields have the wrong JSON type, where the form is refused as a
        // whole.
        const QString notAnEntry = QStringLiteral("no es una entrada de credenciales");
        QTest::newRow("completa") << QStringLiteral("ana") << entryJson(m_hash) << QString()
                                  << QString();
        // The entry is well formed and just the name is bad, so it is unusable yet still an entry.
        // The trailing space is not trimmed away.
        QTest::newRow("nombre con espacio")
            << QStringLiteral("ana ") << entryJson(m_hash)
            << QStringLiteral("el nombre de usuario «ana » no es válido") << QString();
        // Two faults at once: problem must name the user name, while notAnEntry must name the
        // form.
        QTest::newRow("nombre inválido y no objeto")
            << QStringLiteral(" ana") << QByteArray("5")
            << QStringLiteral("el nombre de usuario « ana» no es válido")
            << QStringLiteral("la entrada del usuario « ana» no es un objeto");
        QTest::newRow("número") << QStringLiteral("ana") << QByteArray("5")
                                << QStringLiteral("la entrada del usuario «ana» no es un objeto")
                                << QStringLiteral("la entrada del usuario «ana» no es un objeto");
        // An unknown key is refused in both answers, not ignored.
        QTest::newRow("clave ajena")
            << QStringLiteral("ana") << entryJson(m_hash, R"(, "nota": "x")")
            << QStringLiteral("tiene la clave desconocida «nota»")
            << QStringLiteral("tiene la clave desconocida «nota»");
        // In form an entry (the tool may repair it), in content not usable.
        QTest::newRow("vacía") << QStringLiteral("ana") << QByteArray("{}")
                               << QStringLiteral("el usuario «ana» no tiene hash de contraseña")
                               << QString();
        // The list of branches is empty as well, but the missing role is what the text must name.
        QTest::newRow("sin rol") << QStringLiteral("ana")
                                 << QByteArray(R"({"hash": ")" + hash + R"(", "sedes": []})")
                                 << QStringLiteral("el usuario «ana» no tiene rol") << QString();
        // The replacement works on the exact text that entryJson writes. Were its spacing to
        // change, nothing would be replaced, the entry would stay usable and the row would fail.
        QTest::newRow("rol desconocido")
            << QStringLiteral("ana")
            << entryJson(m_hash).replace(R"("role": "user")", R"("role": "jefe")")
            << QStringLiteral("tiene un rol desconocido «jefe»") << QString();
        QTest::newRow("sin sedes") << QStringLiteral("ana")
                                   << QByteArray(R"({"hash": ")" + hash + R"(", "role": "user"})")
                                   << QStringLiteral("el usuario «ana» no tiene una lista de sedes")
                                   << QString();
        // One unknown branch makes the entry unusable even though the other is known; it is not
        // dropped quietly.
        QTest::newRow("sede desconocida")
            << QStringLiteral("ana")
            << entryJson(m_hash).replace(R"(["quintalva"])", R"(["quintalva", "centro"])")
            << QStringLiteral("tiene una sede desconocida «centro»") << QString();
        // Puts another algorithm's name in the hash and leaves its other fields alone, so the
        // algorithm is the reason for the refusal.
        QTest::newRow("hash inservible")
            << QStringLiteral("ana") << entryJson(withField(m_hash, 1, QStringLiteral("argon2i")))
            << QStringLiteral("el hash de contraseña del usuario «ana» usa el algoritmo «argon2i»")
            << QString();
        // Fields of the wrong JSON type: not an entry, and each field's own problem for the app.
        QTest::newRow("hash número")
            << QStringLiteral("ana")
            << QByteArray(R"({"hash": 1, "sedes": ["quintalva"], "role": "user"})")
            << QStringLiteral("el usuario «ana» no tiene hash de contraseña") << notAnEntry;
        // For the application a role of the wrong type reads like a missing one; the form check is
        // what tells them apart, since a missing role still leaves an entry.
        QTest::newRow("rol número")
            << QStringLiteral("ana") << QByteArray(R"({"hash": ")" + hash + R"(", "role": 1})")
            << QStringLiteral("el usuario «ana» no tiene rol") << notAnEntry;
        // The number is shown as [2], which sets it apart from a branch whose name is the text 2.
        QTest::newRow("sedes con número")
            << QStringLiteral("ana")
            << entryJson(m_hash).replace(R"(["quintalva"])", R"(["quintalva", 2])")
            << QStringLiteral("tiene una sede desconocida «[2]»") << notAnEntry;
        // A single branch given as plain text is not taken for a list of one.
        QTest::newRow("sedes texto")
            << QStringLiteral("ana")
            << entryJson(m_hash).replace(R"(["quintalva"])", R"("quintalva")")
            << QStringLiteral("el usuario «ana» no tiene una lista de sedes") << notAnEntry;
    }

    void readEntry()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, entry);
        QFETCH(QString, problem);
        QFETCH(QString, notAnEntry);

        // Wrapped in a list because a JSON document here has to be a list or an object, while some
        // rows are a bare value such as 5.
        const QJsonValue value = QJsonDocument::fromJson("[" + entry + "]").array().at(0);
        // Text that does not parse gives an empty list, whose element 0 is undefined, so this
        // catches a badly written row before it can pass for a refused entry.
        QVERIFY(!value.isUndefined());
        const CredentialJson::EntryReading reading = CredentialJson::readEntry(user, value);
        // A reading gives either a credential or a problem, not both and not neither.
        if (problem.isEmpty()) {
            // text() gives kAbsentText for an absent message, so when this fails the output shows
            // the message that was not expected.
            QCOMPARE(text(reading.problem), kAbsentText);
            QVERIFY(reading.credential);
            QCOMPARE(reading.credential->hash, m_hash);
        } else {
            QVERIFY2(reading.problem && reading.problem->contains(problem),
                qPrintable(text(reading.problem)));
            QVERIFY(!reading.credential);
        }
        // Checked apart from problem, because an entry without a role, for example, has a problem
        // and is still an entry.
        if (notAnEntry.isEmpty())
            QCOMPARE(text(reading.notAnEntry), kAbsentText);
        else
            QVERIFY2(reading.notAnEntry && reading.notAnEntry->contains(notAnEntry),
                qPrintable(text(reading.notAnEntry)));
    }

    // A usable entry read back from what entryToJson wrote; repeated branches count once.
    void entryRoundTrip()
    {
        // Three branches go in with mallTorrenzaPlaza twice, and two come back.
        const Credential written { m_hash,
            { InventorySede::mallTorrenzaPlaza, InventorySede::quintalva,
                InventorySede::mallTorrenzaPlaza },
            UserRole::admin };
        const auto reading
            = CredentialJson::readEntry(QStringLiteral("ana"), CredentialJson::entryToJson(written));
        QVERIFY2(reading.credential, qPrintable(text(reading.problem)));
        QCOMPARE(reading.credential->hash, m_hash);
        QCOMPARE(toString(reading.credential->role), toString(UserRole::admin));
        QCOMPARE(keys(reading.credential->sedes),
            (QStringList { QStringLiteral("mallTorrenzaPlaza"), QStringLiteral("quintalva") }));
    }

    // The users column is the number of entries read, which is 0 in every row that has a problem.
    void readTable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("problem"); // a part of it; empty when usable
        QTest::addColumn<QString>("notATable"); // a part of it; empty when it is a table
        QTest::addColumn<int>("users");

        const QByteArray ana = entryJson(m_hash);
        // Wraps the entries in the outer object: an empty argument gives {"users": {}}, an object
        // that is there but holds nobody.
        const auto table = [](const QByteArray &users) { return R"({"users": {)" + users + "}}"; };
        QTest::newRow("una entrada") << table(R"("ana": )" + ana) << QString() << QString() << 1;
        QTest::newRow("dos entradas") << table(R"("ana": )" + ana + R"(, "luis": )" + ana)
                                      << QString() << QString() << 2;
        // Lacking users makes the table unusable but not malformed, so notATable stays empty.
        QTest::newRow("objeto vacío") << QByteArray("{}")
                                      << QStringLiteral("falta el objeto «users»") << QString()
                                      << 0;
        // Unlike the row above, users is there and empty, which has a message of its own.
        QTest::newRow("sin usuarios")
            << table({}) << QStringLiteral("no hay ningún usuario definido") << QString() << 0;
        QTest::newRow("no JSON") << QByteArray("{\"users\": {")
                                 << QStringLiteral("el contenido no es JSON válido (error en el "
                                                   "carácter")
                                 << QStringLiteral("no es JSON") << 0;
        QTest::newRow("lista") << QByteArray("[1, 2]") << QStringLiteral("falta el objeto «users»")
                               << QStringLiteral("no es un objeto JSON") << 0;
        // The repeated key lies inside a list, and problem must still name it, while notATable
        // names the outer form. A parsed QJsonObject holds a key once, so a repeat can be seen
        // just in the text itself.
        QTest::newRow("lista con clave repetida")
            << QByteArray(R"([{"a": 1, "a": 2}])")
            << QStringLiteral("la clave «a» aparece más de una vez")
            << QStringLiteral("no es un objeto JSON") << 0;
        // A users of the wrong type reads as missing for the application, but here the form is
        // wrong too, unlike an object without users.
        QTest::newRow("users lista") << QByteArray(R"({"users": []})")
                                     << QStringLiteral("falta el objeto «users»")
                                     << QStringLiteral("«users» no es un objeto") << 0;
        // With two faults, each answer names its own: problem the missing object, notATable the
        // extra key.
        QTest::newRow("clave ajena y users lista")
            << QByteArray(R"({"users": [], "tema": 1})")
            << QStringLiteral("falta el objeto «users»") << QStringLiteral("tiene la clave «tema»")
            << 0;
        QTest::newRow("clave ajena") << QByteArray(R"({"users": {"ana": )" + ana + R"(}, "tema": 1})")
                                     << QStringLiteral("tiene la clave «tema»")
                                     << QStringLiteral("tiene la clave «tema»") << 0;
        // Refused even though both entries are the same, so neither is silently preferred.
        QTest::newRow("usuario repetido")
            << table(R"("ana": )" + ana + R"(, "ana": )" + ana)
            << QStringLiteral("el usuario «ana» aparece más de una vez")
            << QStringLiteral("el usuario «ana» aparece más de una vez") << 0;
        // One entry the tool may repair makes the whole table unusable, yet still a table.
        QTest::newRow("una entrada sin rol")
            << table(R"("ana": )" + ana + R"(, "luis": {"hash": ")" + m_hash.toLatin1()
                + R"(", "sedes": []})")
            << QStringLiteral("el usuario «luis» no tiene rol") << QString() << 0;
        // Here the second entry is not an object, so the form of the whole table fails with it,
        // unlike the row above.
        QTest::newRow("una entrada que no lo es")
            << table(R"("ana": )" + ana + R"(, "luis": 5)")
            << QStringLiteral("la entrada del usuario «luis» no es un objeto")
            << QStringLiteral("la entrada del usuario «luis» no es un objeto") << 0;
    }

    // Holds both messages against the row's fragments, then the number of users read.
    void readTable()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        QFETCH(QString, notATable);
        QFETCH(int, users);

        const CredentialJson::TableReading reading = CredentialJson::readTable(json);
        if (problem.isEmpty())
            QCOMPARE(text(reading.problem), kAbsentText);
        else
            QVERIFY2(reading.problem && reading.problem->contains(problem),
                qPrintable(text(reading.problem)));
        if (notATable.isEmpty())
            QCOMPARE(text(reading.notATable), kAbsentText);
        else
            QVERIFY2(reading.notATable && reading.notATable->contains(notATable),
                qPrintable(text(reading.notATable)));
        // A table with a problem gives no users at all: the rows with a good ana beside a bad luis
        // expect 0, not 1.
        QCOMPARE(reading.users.size(), users);
        // Problem texts quote names and values from the input, and a password hash must not be
        // among them.
        QVERIFY(!reading.problem || !reading.problem->contains(m_hash));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestCredentialJson)
#include "tst_credential_json.moc"
