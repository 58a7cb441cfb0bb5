#include "test_main.h"
#include "raw_connection.h"
#include "base/clock.h"
#include "state/inventory_repository.h"
#include "state/store_setting.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file with its write-ahead log and the log's index, byte for byte (absent ones empty).
struct FileSet
{
    QByteArray file;
    QByteArray log;
    QByteArray index;
    bool logThere = false;
    bool indexThere = false;

    static FileSet of(const QString &path)
    {
        return {bytesOf(path), bytesOf(path + u"-wal"_s), bytesOf(path + u"-shm"_s),
                QFileInfo::exists(path + u"-wal"_s), QFileInfo::exists(path + u"-shm"_s)};
    }
    bool operator==(const FileSet &) const = default;
};

// Copies a store as a crash would leave it: the file with its log and the log's index, while
// the program that writes it is still running.
bool copyAsAfterACrash(const QString &from, const QString &to)
{
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(from + suffix) && !QFile::copy(from + suffix, to + suffix))
            return false;
    }
    return true;
}

// The lines of a command block of the README that follow the paragraph starting with `lead`,
// with its example paths replaced by the test's.
QStringList readmeCommands(const QString &lead, const QList<std::pair<QString, QString>> &paths)
{
    QFile readme(QFINDTESTDATA("../../README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    QStringList commands;
    bool inParagraph = false;
    for (const QString &line : lines) {
        if (!inParagraph) {
            inParagraph = line.startsWith(lead);
            continue;
        }
        if (line.startsWith(u"    "_s)) {
            QString command = line.mid(4);
            for (const auto &[example, actual] : paths)
                command.replace(example, actual);
            commands.append(command);
        } else if (!commands.isEmpty()) {
            break;
        }
    }
    return commands;
}

bool runShell(const QString &command, QString *output)
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(u"/bin/sh"_s, {u"-c"_s, command});
    const bool ok = shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit
                    && shell.exitCode() == 0;
    *output = QString::fromLocal8Bit(shell.readAll());
    return ok;
}

} // namespace

// Faults of the file store and of its setting that must hurt nothing: a file that is refused is
// left byte for byte as it was (its log included), what SQLite had to drop is told, every
// failure says its true reason, and a setting that cannot be used keeps everybody out instead
// of starting in memory.
class TestStoreFaults : public QObject
{
    Q_OBJECT

    // A folder of each test's own (and each row's).
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 7), QTime(12, 30, 15, 123)));
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // Files that are not a store to open are refused with their reason, and stay as they were.
    void unusableFileIsRefusedUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("0 bytes") << u"empty"_s << u"el archivo está vacío; elige uno nuevo o bórralo"_s;
        QTest::newRow("log of another database") << u"stray log"_s << u"datos"_s;
        QTest::newRow("table missing") << u"table missing"_s
                                       << u"el archivo no tiene el esquema completo (falta la tabla order_lines)"_s;
        QTest::newRow("link to nothing") << u"broken link"_s << u"es un enlace a algo que no existe"_s;
        QTest::newRow("links in a loop") << u"link loop"_s << u"es un enlace que vuelve sobre sí mismo"_s;
    }

    void unusableFileIsRefusedUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        const QString file = path(kind.replace(u' ', u'-') + u".db"_s);
        if (kind == u"empty"_s) {
            QVERIFY(writeBytes(file, {}));
        } else if (kind == u"stray-log"_s) {
            { InventoryRepository made(file); }
            QVERIFY(!QFileInfo::exists(file + u"-wal"_s));
            // Another database's log, taken while its program still had it open.
            const QString other = path(u"otra.db"_s);
            RawConnection raw(other);
            QVERIFY(raw.exec(u"PRAGMA journal_mode = WAL"_s));
            QVERIFY(raw.exec(u"CREATE TABLE clientes (id INTEGER, nombre TEXT)"_s));
            QVERIFY(raw.exec(u"INSERT INTO clientes VALUES (1, 'Ana')"_s));
            QVERIFY(QFileInfo(other + u"-wal"_s).size() > 0);
            QVERIFY(QFile::copy(other + u"-wal"_s, file + u"-wal"_s));
        } else if (kind == u"table-missing"_s) {
            { InventoryRepository made(file); }
            RawConnection raw(file);
            QVERIFY(raw.exec(u"DROP TABLE order_lines"_s));
            QVERIFY(raw.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        } else if (kind == u"broken-link"_s) {
            QVERIFY(QFile::link(path(u"sin-montar/cocina.db"_s), file));
        } else {
            QVERIFY(QFile::link(path(u"b.db"_s), file));
            QVERIFY(QFile::link(file, path(u"b.db"_s)));
        }
        const FileSet before = FileSet::of(file);
        const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

        InventoryRepository repo(file);
        QVERIFY(!repo.hasStore());
        QVERIFY2(repo.openProblem().startsWith(u"No se pudo abrir los datos: "_s), qPrintable(repo.openProblem()));
        QVERIFY2(repo.openProblem().contains(words), qPrintable(repo.openProblem()));
        QVERIFY(FileSet::of(file) == before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), entries);
    }

    // A log that SQLite has to cut (short, or a frame that fails its checksum) loses the last
    // saves it held: the store opens, and says so once. A whole log says nothing.
    void cutLogIsTold_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("told");
        QTest::newRow("whole") << u"none"_s << false;
        QTest::newRow("cut short") << u"cut"_s << true;
        QTest::newRow("last frame damaged") << u"flip"_s << true;
    }

    void cutLogIsTold()
    {
        QFETCH(QString, damage);
        QFETCH(bool, told);
        const QString file = path(u"cocina.db"_s);
        const QString crashed = path(u"tras-el-corte.db"_s);
        // Made and closed first: the log then holds only the two saves.
        { InventoryRepository made(file); }
        {
            InventoryRepository repo(file);
            QVERIFY(repo.registerMovement(repo.itemById(11), 3, 0, u"primero"_s, u"velmiro"_s));
            QVERIFY(repo.registerMovement(repo.itemById(11), 4, 0, u"último"_s, u"velmiro"_s));
            QVERIFY(copyAsAfterACrash(file, crashed));
        }
        QByteArray log = bytesOf(crashed + u"-wal"_s);
        QVERIFY(log.size() > 32);
        if (damage == u"cut"_s)
            log.chop(100);
        else if (damage == u"flip"_s)
            log[log.size() - 10] = char(log[log.size() - 10] ^ 0x5a);
        QVERIFY(writeBytes(crashed + u"-wal"_s, log));

        InventoryRepository after(crashed);
        QVERIFY2(after.openProblem().isEmpty(), qPrintable(after.openProblem()));
        if (told)
            QVERIFY2(after.openNotice().contains(u"estaba cortado o dañado"_s), qPrintable(after.openNotice()));
        else
            QVERIFY2(after.openNotice().isEmpty(), qPrintable(after.openNotice()));
        QCOMPARE(after.movementsForItem(11).first()->motivo(), told ? u"primero"_s : u"último"_s);
    }

    // With the file made immutable after a save, the next save is refused with its reason (the
    // log's index written through a mapping would end the program with SIGBUS instead).
    void immutableFileRefusesTheSave()
    {
        const QString file = path(u"inmutable.db"_s);
        InventoryRepository repo(file);
        QVERIFY(repo.registerMovement(repo.itemById(11), 3, 0, u"antes"_s, u"velmiro"_s));
        const QStringList files{file, file + u"-wal"_s, file + u"-shm"_s};
        QString output;
        if (!runShell(u"chattr +i '%1'"_s.arg(files.join(u"' '"_s)), &output)) {
            (void)runShell(u"chattr -i '%1'"_s.arg(files.join(u"' '"_s)), &output);
            QSKIP(qPrintable(u"this machine cannot make a file immutable here (chattr: %1)"_s.arg(output.trimmed())));
        }
        const double before = repo.itemById(11)->entradas();
        const bool saved = repo.registerMovement(repo.itemById(11), 5, 0, u"después"_s, u"velmiro"_s);
        QVERIFY(runShell(u"chattr -i '%1'"_s.arg(files.join(u"' '"_s)), &output));
        QVERIFY(!saved);
        QCOMPARE(repo.lastError(), u"No se pudo guardar: el archivo es de solo lectura"_s);
        QCOMPARE(repo.itemById(11)->entradas(), before);
        QVERIFY(repo.registerMovement(repo.itemById(11), 5, 0, u"después"_s, u"velmiro"_s));
    }

    // The README's backup and restore, followed to the letter after a crash: what was written
    // after the backup does not come back from the log left beside the file.
    void readmeRestoreGivesTheBackup()
    {
        const QString file = path(u"cocina.db"_s);
        const QString backup = path(u"respaldo.db"_s);
        const QString crashed = path(u"restaurado.db"_s);
        QString output;
        {
            InventoryRepository repo(file);
            QVERIFY(repo.registerMovement(repo.itemById(11), 3, 0, u"en el respaldo"_s, u"velmiro"_s));
            const QStringList backupSteps = readmeCommands(
                u"Copia de seguridad con el programa abierto"_s,
                {{u"~/fogarel/cocina.db"_s, file}, {u"/respaldos/cocina-$(date +%F).db"_s, backup}});
            QCOMPARE(backupSteps.size(), 1);
            QVERIFY2(runShell(backupSteps.first(), &output), qPrintable(output));
            QVERIFY(repo.registerMovement(repo.itemById(11), 4, 0, u"después del respaldo"_s, u"velmiro"_s));
            QVERIFY(copyAsAfterACrash(file, crashed));
        }
        QVERIFY(QFileInfo(crashed + u"-wal"_s).size() > 0);
        const QStringList restoreSteps = readmeCommands(
            u"Para restaurar"_s,
            {{u"~/fogarel/cocina.db"_s, crashed}, {u"/respaldos/cocina-AAAA-MM-DD.db"_s, backup}});
        QVERIFY(!restoreSteps.isEmpty());
        for (const QString &step : restoreSteps)
            QVERIFY2(runShell(step, &output), qPrintable(step + u": "_s + output));

        InventoryRepository restored(crashed);
        QVERIFY2(restored.openProblem().isEmpty(), qPrintable(restored.openProblem()));
        QVERIFY(restored.openNotice().isEmpty());
        QCOMPARE(restored.movementsForItem(11).first()->motivo(), u"en el respaldo"_s);
    }

    // A failed statement's reason is SQLite's own code, although Qt's SQLite driver labels it a
    // connection error; a server's SQLSTATE under that label is a lost connection.
    void reasonIsTheEnginesCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("words");
        QTest::newRow("disk full") << u"13"_s << u"el disco está lleno"_s;
        QTest::newRow("read-only") << u"8"_s << u"el archivo es de solo lectura"_s;
        QTest::newRow("read-only database moved") << u"1032"_s << u"el archivo es de solo lectura"_s;
        QTest::newRow("input/output") << u"10"_s << u"error de lectura o escritura en el disco"_s;
        QTest::newRow("locked") << u"5"_s << u"otro programa tiene el archivo bloqueado"_s;
        QTest::newRow("malformed") << u"11"_s << u"el archivo está dañado o no es una base de datos"_s;
        QTest::newRow("missing table, in the engine's words")
            << u"1"_s << u"no such table: order_lines"_s;
        QTest::newRow("server connection") << u"08006"_s
                                           << u"no hay conexión con el servidor de datos (no such table: order_lines)"_s;
    }

    void reasonIsTheEnginesCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, words);
        const StoreError error = StoreError::fromSql(
            QSqlError(u"Unable to fetch row"_s, u"no such table: order_lines"_s, QSqlError::ConnectionError, code));
        QCOMPARE(error.message(), words);
    }

    // A setting that cannot be used says why instead of meaning "in memory"; a file named
    // without its folder is the one beside the setting.
    void settingReadStrictly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("location"); // relative to the test's folder
        QTest::addColumn<QString>("problem");
        QTest::newRow("beside the setting") << u"text"_s << QByteArray("datos=cocina.db\n") << u"ajustes/cocina.db"_s
                                            << QString();
        QTest::newRow("newline in the name") << u"text"_s << QByteArray("datos=linea\\nnueva.db\n") << QString()
                                             << u"caracteres de control"_s;
        QTest::newRow("not text") << u"text"_s << QByteArray("\x7f" "ELF\x02\x01\x00\x00\ndatos=/tmp/a.db\n", 21)
                                  << QString() << u"no es un archivo de texto"_s;
        QTest::newRow("link to nothing") << u"broken link"_s << QByteArray() << QString()
                                         << u"es un enlace a algo que no existe"_s;
        QTest::newRow("links in a loop") << u"loop"_s << QByteArray() << QString()
                                         << u"es un enlace a algo que no existe"_s;
    }

    void settingReadStrictly()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, location);
        QFETCH(QString, problem);
        const QString folder = path(u"ajustes"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString setting = folder + u"/fogarel-%1.conf"_s.arg(QTest::currentDataTag()).replace(u' ', u'-');
        if (kind == u"text"_s) {
            QVERIFY(writeBytes(setting, content));
        } else if (kind == u"broken link"_s) {
            QVERIFY(QFile::link(path(u"usb/fogarel.conf"_s), setting));
        } else {
            QVERIFY(QFile::link(setting + u".otro"_s, setting));
            QVERIFY(QFile::link(setting, setting + u".otro"_s));
        }
        // Started from another folder.
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        const StoreSetting::Choice choice = StoreSetting::resolve(QString(), false, setting);
        QVERIFY(QDir::setCurrent(started));
        QCOMPARE(choice.location, location.isEmpty() ? QString() : path(location));
        if (problem.isEmpty()) {
            QVERIFY2(choice.problem.isEmpty(), qPrintable(choice.problem));
        } else {
            QVERIFY2(choice.problem.contains(problem), qPrintable(choice.problem));
            QVERIFY(!choice.inMemory());
        }
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_store_faults.moc"
