#include "test_main.h"

#include "repository_snapshot.h"
#include "state/inventory_repository.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ok;
}

// A small file system of its own (tmpfs), mounted for the test and taken away after it.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size)
    {
        if (!m_dir.isValid()) {
            m_problem = u"no temporary folder"_s;
            return;
        }
        if (::geteuid() != 0) {
            m_problem = u"mounting a file system of its own needs root here"_s;
            return;
        }
        QString output;
        if (!run(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + size + u",mode=0700"_s, u"tmpfs"_s, m_dir.path()},
                 &output)) {
            m_problem = u"mount: "_s + output;
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        QString output;
        if (m_mounted)
            (void)run(u"umount"_s, {m_dir.path()}, &output);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    [[nodiscard]] const QString &problem() const { return m_problem; }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills what is left of the disk with one file; how many bytes went in.
    qint64 fill(const QString &name) const
    {
        QFile filler(filePath(name));
        if (!filler.open(QIODevice::WriteOnly))
            return 0;
        const QByteArray block(512, 'x');
        qint64 written = 0;
        for (;;) {
            const qint64 n = filler.write(block);
            if (n <= 0 || !filler.flush())
                break;
            written += n;
        }
        return written;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};

} // namespace

// An SQLite store on a disk that fills up: a save is refused with the reason ("el disco está
// lleno"), nothing is shown as saved, and the store read again holds what it held before.
class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskRefusesTheSave_data()
    {
        QTest::addColumn<int>("mutation");
        QTest::newRow("count") << 0;
        QTest::newRow("new product") << 1;
        QTest::newRow("new order") << 2;
    }

    void fullDiskRefusesTheSave()
    {
        QFETCH(int, mutation);
        SmallDisk disk(u"1m"_s);
        if (!disk.problem().isEmpty())
            QSKIP(qPrintable(u"no small file system here (%1)"_s.arg(disk.problem())));
        const QString file = disk.filePath(u"cocina.db"_s);
        FogarelTest::RepositorySnapshot before;
        {
            InventoryRepository repo(file);
            QVERIFY2(repo.openProblem().isEmpty(), qPrintable(repo.openProblem()));
            QVERIFY(repo.registerMovement(repo.itemById(11), 3, 0, u"antes"_s, u"velmiro"_s));
            before = FogarelTest::snapshotOf(repo);
            QVERIFY(disk.fill(u"relleno"_s) > 0);
            // Each save is refused while the disk stays full; nothing of them is held.
            for (int i = 0; i < 20; ++i) {
                bool saved = false;
                switch (mutation) {
                case 0:
                    saved = repo.registerMovement(repo.itemById(11), 5, 0, u"lleno %1"_s.arg(i) + QString(2000, u'x'),
                                                  u"velmiro"_s);
                    break;
                case 1:
                    saved = repo.addItem(InventorySede::quintalva, InventoryArea::cocina, u"Carnes"_s,
                                         u"Arrachera %1"_s.arg(i) + QString(2000, u'x'), u"KG"_s, 1, 5, 3, std::nullopt,
                                         u"velmiro"_s)
                            != nullptr;
                    break;
                default:
                    saved = repo.createOrder(u"velmiro"_s, {{1, u"Plato"_s, 1, QString(2000, u'x')}},
                                             u"Mesa %1"_s.arg(i), InventorySede::quintalva)
                            != nullptr;
                }
                QVERIFY2(!saved, "a save on a full disk was shown as saved");
                QCOMPARE(repo.lastError(), u"No se pudo guardar: el disco está lleno"_s);
            }
            const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        // With room again, the store reads back as it was before the refused saves.
        QVERIFY(QFile::remove(disk.filePath(u"relleno"_s)));
        InventoryRepository reopened(file);
        QVERIFY2(reopened.openProblem().isEmpty(), qPrintable(reopened.openProblem()));
        const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(reopened));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(reopened.registerMovement(reopened.itemById(11), 1, 0, u"con espacio"_s, u"velmiro"_s));
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
