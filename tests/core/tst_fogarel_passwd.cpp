#include "test_main.h"
#include "credentials/argon2id_hash.h"
#include "credentials/credential_json.h"
#include "credentials/credential_table.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// The tool as the suite runs it (hashing at libsodium's lowest cost), and as it is installed.
const QString kTool = QStringLiteral(FOGAREL_PASSWD_PATH);
const QString kShippedTool = QStringLiteral(FOGAREL_PASSWD_SHIPPED_PATH);

// One finished run of the tool.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool; it waits for the password on its standard input (not a terminal: it reads
// one line).
std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &tool = kTool)
{
    auto process = std::make_unique<QProcess>();
    process->start(tool, arguments);
    return process;
}

// Hands the password over at once (QProcess would otherwise send it only while waiting on this
// very process), then ends the input.
void typePassword(QProcess &process, const QString &password)
{
    process.write(password.toUtf8() + '\n');
    process.waitForBytesWritten();
    process.closeWriteChannel();
}

Run finish(QProcess &process)
{
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("<the tool did not end>");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runTool(const QStringList &arguments, const QString &password = QStringLiteral("clave-1"),
    const QString &tool = kTool)
{
    const auto process = start(arguments, tool);
    typePassword(*process, password);
    return finish(*process);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat statOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

// fogarel-passwd run as an administrator would: concurrent runs, root on a user's file, files
// that are not credential tables, unusual arguments.
class TestFogarelPasswd : public QObject {
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(kTool), qPrintable(kTool));
        QVERIFY2(QFile::exists(kShippedTool), qPrintable(kShippedTool));
    }

    // Ten runs at once, half adding users and half changing passwords of existing ones, each
    // doing its read-modify-write under the lock: every change is in the file afterwards.
    void parallelRunsKeepEveryChange()
    {
        const QString file = path(QStringLiteral("paralelo.json"));
        const auto cheap = Argon2id::hashPassword(QStringLiteral("vieja"), 1, 8 * 1024);
        QVERIFY(cheap);
        // A table of some tens of kilobytes makes each run's read-modify-write long enough for
        // unlocked runs to overlap.
        Credential entry { *cheap, { InventorySede::quintalva }, UserRole::user };
        QJsonObject table;
        for (int i = 0; i < 300; ++i)
            table.insert(QStringLiteral("relleno%1").arg(i), CredentialJson::entryToJson(entry));
        for (int i = 0; i < 5; ++i)
            table.insert(QStringLiteral("antiguo%1").arg(i), CredentialJson::entryToJson(entry));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QJsonDocument(QJsonObject { { QStringLiteral("users"), table } }).toJson());
        }

        std::vector<std::unique_ptr<QProcess>> runs;
        QStringList users;
        for (int i = 0; i < 10; ++i) {
            const QString user
                = (i % 2 ? QStringLiteral("antiguo%1") : QStringLiteral("nuevo%1")).arg(i / 2);
            users.append(user);
            runs.push_back(start({ QStringLiteral("--file"), file, user }));
            QVERIFY(runs.back()->waitForStarted());
        }
        // Every run hashes at the same time, so they all come to their table update together.
        for (std::size_t i = 0; i < runs.size(); ++i)
            typePassword(*runs[i], QStringLiteral("clave de %1").arg(users[qsizetype(i)]));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run run = finish(*runs[i]);
            QVERIFY2(
                run.exitCode == 0, qPrintable(users[qsizetype(i)] + QLatin1String(": ") + run.err));
        }

        const CredentialTable written = CredentialTable::fromFile(file);
        QVERIFY2(!written.problem(), qPrintable(written.problem().value_or(QString())));
        for (const QString &user : std::as_const(users)) {
            const auto entry = written.find(user);
            QVERIFY2(entry, qPrintable(user));
            QVERIFY2(Argon2id::verify(entry->hash, QStringLiteral("clave de %1").arg(user)),
                qPrintable(user));
        }
    }

    // Root updating (or creating) a user's table leaves it to that user: a replaced file keeps
    // its owner, group and mode; a new file, and any folder made for it, get the folder's owner.
    void rootKeepsTheOwner_data()
    {
        QTest::addColumn<QString>("relative"); // the table's path inside the user's folder
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("owner"); // expected owner of the table; its group is owner + 1
        QTest::addColumn<int>("mode"); // the mode the table has (existing) or gets (new)

        // The folder belongs to 4321:4322; an existing table to someone else of that folder.
        QTest::newRow("tabla existente")
            << QStringLiteral("credentials.json") << true << 4323 << 0640;
        QTest::newRow("tabla nueva") << QStringLiteral("credentials.json") << false << 4321 << 0600;
        QTest::newRow("tabla nueva en carpetas nuevas")
            << QStringLiteral("Fogarel/fogarel-inventario/credentials.json") << false << 4321
            << 0600;
    }

    void rootKeepsTheOwner()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QFETCH(QString, relative);
        QFETCH(bool, existing);
        QFETCH(int, owner);
        QFETCH(int, mode);

        const auto idsOf = [](const QString &each) {
            const struct stat info = statOf(each);
            return QStringLiteral("%1:%2").arg(info.st_uid).arg(info.st_gid);
        };
        const QString folderIds = QStringLiteral("4321:4322");
        const QString tableIds = QStringLiteral("%1:%2").arg(owner).arg(owner + 1);

        const QString home = path(QStringLiteral("casa-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(home));
        QCOMPARE(::chown(QFile::encodeName(home).constData(), 4321, 4322), 0);
        const QString file = home + QLatin1Char('/') + relative;
        if (existing) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(R"({"users": {}})");
            out.close();
            QCOMPARE(
                ::chown(QFile::encodeName(file).constData(), uid_t(owner), gid_t(owner + 1)), 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        }

        const Run run = runTool({ QStringLiteral("--file"), file, QStringLiteral("luis") });
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        QCOMPARE(idsOf(file), tableIds);
        QCOMPARE(int(statOf(file).st_mode & 07777), mode);
        // The lock file is made by this run, owned like the table.
        QCOMPARE(idsOf(file + QStringLiteral(".lock")), tableIds);
        for (QString folder = QFileInfo(file).absolutePath(); folder != home;
             folder = QFileInfo(folder).absolutePath())
            QCOMPARE(idsOf(folder), folderIds);
        const CredentialTable table = CredentialTable::fromFile(file);
        QVERIFY2(!table.problem(), qPrintable(table.problem().value_or(QString())));
        QVERIFY(table.find(QStringLiteral("luis")));
    }

    // A file that is not a credential table is refused and left byte for byte as it was.
    void foreignFileUnchanged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        QTest::newRow("ajustes") << QByteArray("{\n    \"zoom\": 2,\n    \"ultimo\": "
                                               "12345678901234567890,\n    \"a\": true\n}\n")
                                 << QStringLiteral("que no es de una tabla de credenciales");
        QTest::newRow("users y otras claves")
            << QByteArray("{\"tema\": \"oscuro\", \"users\": {}}") << QStringLiteral("«tema»");
        QTest::newRow("entradas que no son credenciales")
            << QByteArray("{\"users\": {\"ventana\": {\"ancho\": 800}}}")
            << QStringLiteral("clave desconocida «ancho»");
        QTest::newRow("usuario repetido") << QByteArray(
            "{\"users\": {\"ana\": {\"role\": \"admin\"}, \"ana\": {\"role\": "
            "\"user\"}}}") << QStringLiteral("el usuario «ana» aparece más de una vez");
        QTest::newRow("lista") << QByteArray("[]\n") << QStringLiteral("no es un objeto JSON");
    }

    void foreignFileUnchanged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("ajeno.json"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
        }
        const Run run = runTool({ QStringLiteral("--file"), file, QStringLiteral("ana") });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("no se modifica")), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(contentOf(file), content);
    }

    // A FIFO at the path is refused at once rather than waited on.
    void fifoIsRefused()
    {
        const QString fifo = path(QStringLiteral("tuberia.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const Run run = runTool({ QStringLiteral("--file"), fifo, QStringLiteral("ana") });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("FIFO")), qPrintable(run.err));
        QVERIFY(S_ISFIFO(statOf(fifo).st_mode));
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@FILE@" stands for a fresh table path
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("user"); // the entry written, when the run succeeds
        QTest::addColumn<QString>("message"); // part of standard error

        const QString file = QStringLiteral("@FILE@");
        QTest::newRow("--file vacío")
            << QStringList { QStringLiteral("--file"), QString(), QStringLiteral("ana") } << 1
            << QString() << QStringLiteral("la ruta de --file está vacía");
        QTest::newRow("-- antes del usuario") << QStringList {
            QStringLiteral("--file"), file, QStringLiteral("--"), QStringLiteral("ana")
        } << 0 << QStringLiteral("ana") << QStringLiteral("Entrada de «ana» guardada");
        QTest::newRow("usuario que empieza con guion")
            << QStringList { QStringLiteral("--role"), QStringLiteral("admin"),
                   QStringLiteral("--file"), file, QStringLiteral("--"), QStringLiteral("-raro") }
            << 0 << QStringLiteral("-raro") << QStringLiteral("Entrada de «-raro» guardada");
        QTest::newRow("dos usuarios tras --")
            << QStringList { QStringLiteral("--file"), file, QStringLiteral("--"),
                   QStringLiteral("ana"), QStringLiteral("luis") }
            << 2 << QString() << QStringLiteral("Uso: fogarel-passwd");
        QTest::newRow("guion sin --")
            << QStringList { QStringLiteral("--file"), file, QStringLiteral("-raro") } << 2
            << QString() << QStringLiteral("Uso: fogarel-passwd");
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, user);
        QFETCH(QString, message);

        const QString file
            = path(QStringLiteral("argumentos-%1.json").arg(QTest::currentDataTag()));
        arguments.replaceInStrings(QStringLiteral("@FILE@"), file);
        const Run run = runTool(arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (!user.isEmpty()) {
            const CredentialTable table = CredentialTable::fromFile(file);
            QVERIFY2(!table.problem(), qPrintable(table.problem().value_or(QString())));
            const auto entry = table.find(user);
            QVERIFY(entry);
            QVERIFY(Argon2id::verify(entry->hash, QStringLiteral("clave-1")));
            QCOMPARE(run.out, QString());
        } else if (exitCode != 0) {
            QCOMPARE(run.out, QString());
            QVERIFY(!QFile::exists(file));
        }
    }

    // Without --file the entry is printed, never the password; "--file" after "--" is the name.
    // The installed tool, at its real cost: Argon2id with libsodium's interactive limits.
    void printsTheEntry()
    {
        const Run run = runTool({ QStringLiteral("--"), QStringLiteral("--file") },
            QStringLiteral("clave-1"), kShippedTool);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("\"--file\"")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(run.out));
        QVERIFY(!run.out.contains(QStringLiteral("clave-1")));
        QVERIFY(!run.err.contains(QStringLiteral("clave-1")));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestFogarelPasswd)
#include "tst_fogarel_passwd.moc"
