#include "test_main.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "state/store_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What opening a store finds worth telling although it opens (a write-ahead log SQLite had to
// cut) is said once on the sign-in screen, and nobody is kept out for it.
class TestStoreNotice : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { StoreSetting::setCurrent({}); }

    void cutLogIsToldOnTheSignInScreen()
    {
        const QString file = m_dir.filePath(u"cocina.db"_s);
        const QString crashed = m_dir.filePath(u"tras-el-corte.db"_s);
        { InventoryRepository made(file); }
        {
            // The file and its log as a power cut leaves them, the log then cut short by a copy.
            InventoryRepository repo(file);
            QVERIFY(repo.registerMovement(repo.itemById(11), 3, 0, u"perdido"_s, u"velmiro"_s));
            QVERIFY(QFile::copy(file, crashed));
            QFile log(file + u"-wal"_s);
            QVERIFY(log.open(QIODevice::ReadOnly));
            QFile cut(crashed + u"-wal"_s);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            const QByteArray bytes = log.readAll();
            QVERIFY(bytes.size() > 200);
            cut.write(bytes.left(bytes.size() - 100));
        }
        StoreSetting::setCurrent({crashed, QString()});
        AppHarness h;
        QVERIFY(h.loaded());
        QTRY_VERIFY_WITH_TIMEOUT(h.messageShown(), 5000);
        QVERIFY2(h.messageText().startsWith(u"el registro de escrituras de %1 estaba cortado o dañado"_s.arg(crashed)),
                 qPrintable(h.messageText()));
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.repository()->openProblem().isEmpty());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestStoreNotice)
#include "tst_store_notice.moc"
