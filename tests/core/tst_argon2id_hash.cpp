#include "test_main.h"
#include "credentials/argon2id_hash.h"
#include "credential_fixtures.h"

#include <QTest>

using namespace FogarelTest;

namespace {

const QString kPassword = QStringLiteral("ana-clave 9");

} // namespace

// Argon2id hash strings: making them, the form and cost bounds a stored one must keep, and
// checking a password against one.
class TestArgon2idHash : public QObject {
    Q_OBJECT

private:
    QString m_hash; // a cheap hash of kPassword, made once

private Q_SLOTS:
    void initTestCase()
    {
        const auto hash = Argon2id::hashPassword(kPassword, 1, 8 * 1024);
        QVERIFY(hash);
        m_hash = *hash;
    }

    void hashPasswordWithCosts()
    {
        QVERIFY2(
            m_hash.startsWith(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$")), qPrintable(m_hash));
        QCOMPARE(text(Argon2id::hashProblem(m_hash)), kAbsentText);
        const auto again = Argon2id::hashPassword(kPassword, 1, 8 * 1024);
        QVERIFY(again);
        QVERIFY(*again != m_hash); // a new salt every time
        const auto standard = Argon2id::hashPassword(kPassword);
        QVERIFY(standard);
        QVERIFY2(standard->startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")),
            qPrintable(*standard));
        // Below libsodium's floor nothing is made.
        QVERIFY(!Argon2id::hashPassword(kPassword, 0, 8 * 1024));
    }

    void hashProblem_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("problem"); // a part of the reason; empty when usable

        const QString malformed = QStringLiteral("no tiene un formato válido");
        const QString memory = QStringLiteral("pide demasiada memoria");
        const QString passes = QStringLiteral("pide demasiadas pasadas");
        const auto costs = [&](const char *tag, const char *field, const QString &problem) {
            QTest::newRow(tag) << withCosts(m_hash, QString::fromLatin1(field)) << problem;
        };

        costs("lo mínimo", "m=8,t=1,p=1", QString());
        costs("los máximos", "m=1048576,t=10,p=1", QString());
        costs("memoria sobre 1 GiB", "m=1048577,t=1,p=1",
            QStringLiteral(
                "pide demasiada memoria (m=1048577 KiB; el máximo es 1048576 KiB, 1 GiB)"));
        costs("memoria de 32 bits", "m=4294967295,t=1,p=1", memory);
        costs("memoria que da la vuelta en 64 bits", "m=18446744073709551624,t=1,p=1", memory);
        costs("11 pasadas", "m=8,t=11,p=1",
            QStringLiteral("pide demasiadas pasadas (t=11; el máximo es 10)"));
        costs("pasadas de 32 bits", "m=8,t=4294967295,p=1", passes);
        costs("pasadas que dan la vuelta en 64 bits", "m=8,t=18446744073709551617,p=1", passes);
        costs("paralelismo", "m=8,t=1,p=4",
            QStringLiteral("usa paralelismo p=4 (solo se admite p=1)"));
        costs("memoria bajo el mínimo", "m=7,t=1,p=1", malformed);
        costs("cero pasadas", "m=8,t=0,p=1", malformed);
        costs("memoria negativa", "m=-8,t=1,p=1", malformed);
        costs("sin paralelismo", "m=8,t=1", malformed);
        costs("orden cambiado", "t=1,m=8,p=1", malformed);
        costs("costo de más", "m=8,t=1,p=1,x=1", malformed);

        QTest::newRow("argon2i") << withField(m_hash, 1, QStringLiteral("argon2i"))
                                 << QStringLiteral("usa el algoritmo «argon2i» (solo se admite "
                                                   "Argon2id)");
        QTest::newRow("bcrypt") << QStringLiteral("$2b$10$abcdefghijklmnopqrstuu")
                                << QStringLiteral("usa el algoritmo «2b»");
        QTest::newRow("otra versión") << withField(m_hash, 2, QStringLiteral("v=16")) << malformed;
        QTest::newRow("sal corta")
            << withField(m_hash, 4, m_hash.split(QLatin1Char('$'))[4].left(20)) << malformed;
        QTest::newRow("resumen corto")
            << withField(m_hash, 5, m_hash.split(QLatin1Char('$'))[5].left(20)) << malformed;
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
        const auto found = Argon2id::hashProblem(hash);
        if (problem.isEmpty())
            QCOMPARE(text(found), kAbsentText);
        else
            QVERIFY2(found && found->contains(problem), qPrintable(text(found)));
    }

    void check_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Argon2id::Verification>("expected");

        using V = Argon2id::Verification;
        QTest::newRow("la clave") << m_hash << kPassword << V::matches;
        QTest::newRow("otra clave") << m_hash << QStringLiteral("ana-clave 8") << V::differs;
        QTest::newRow("espacio final") << m_hash << kPassword + QLatin1Char(' ') << V::differs;
        QTest::newRow("vacía") << m_hash << QString() << V::differs;
        // Hashes that never went through loading: the check cannot run, whatever the password.
        QTest::newRow("memoria sin límite")
            << withCosts(m_hash, QStringLiteral("m=4294967295,t=1,p=1")) << kPassword << V::failed;
        QTest::newRow("pasadas sin límite")
            << withCosts(m_hash, QStringLiteral("m=8,t=4294967295,p=1")) << kPassword << V::failed;
        QTest::newRow("argon2i") << withField(m_hash, 1, QStringLiteral("argon2i")) << kPassword
                                 << V::failed;
        QTest::newRow("basura") << QStringLiteral("48213") << QStringLiteral("48213") << V::failed;
    }

    void check()
    {
        QFETCH(QString, hash);
        QFETCH(QString, password);
        QFETCH(Argon2id::Verification, expected);
        QCOMPARE(Argon2id::check(hash, password), expected);
        QCOMPARE(Argon2id::verify(hash, password), expected == Argon2id::Verification::matches);
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestArgon2idHash)
#include "tst_argon2id_hash.moc"
