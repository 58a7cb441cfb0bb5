/*
 * Records a count that differs from stock, exports the differences through CountScreenModel as CSV
 * or as a workbook, and checks the file name, the message and the written bytes. A second export
 * to a folder that does not exist must return a message that does not claim success. The signed-in
 * user is made once and shared by both rows, while the repository and the model are new for each.
 */
#include "test_main.h"

#include "base/clock.h"
#include "screens/count_screen.h"
#include "signed_in.h"
#include "state/inventory_repository.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// The differences of a count under review written from its page, as CSV and as a workbook.
class TestCountExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AuthState> m_admin;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before signing in, so that anything kept under the standard paths goes to Qt's test
        // locations, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_admin = FogarelTest::signedIn(u"velmiro"_s, InventorySede::quintalva);
        QVERIFY(m_admin);
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void differencesWritten_data()
    {
        QTest::addColumn<bool>("xlsx");
        QTest::addColumn<QByteArray>("starts");
        // The CSV opens with a UTF-8 byte order mark, and a workbook is a ZIP archive, which opens
        // with PK.
        QTest::newRow("csv") << false << QByteArray("\xEF\xBB\xBF" "Producto");
        QTest::newRow("xlsx") << true << QByteArray("PK\x03\x04");
    }
    void differencesWritten()
    {
        QFETCH(bool, xlsx);
        QFETCH(QByteArray, starts);
        // The date in the expected file names, 2026-03-09, comes from this fixed time.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        InventoryRepository repo;
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        // Counting 2 more than the stock gives the export a difference to write.
        QVERIFY(repo.recordCount(item, item->stockActual() + 2, u"velmiro"_s));
        CountScreenModel model;
        model.setArea(int(InventoryArea::cocina));
        model.setRepository(&repo);
        model.setAuth(m_admin.get());
        const QString name = model.differencesFileName(xlsx);
        QCOMPARE(name, xlsx ? u"conteo-cocina-quintalva-2026-03-09.xlsx"_s : u"conteo-cocina-quintalva-2026-03-09.csv"_s);
        const QString path = m_dir.filePath(name);
        QCOMPARE(model.exportDifferences(QUrl::fromLocalFile(path), xlsx),
                 u"Diferencias del conteo exportadas a "_s + name);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith(starts));
        // Looked for in the CSV alone, where the name stands as plain UTF-8 text; a workbook's
        // content is packed inside its archive.
        if (!xlsx)
            QVERIFY2(bytes.contains(item->nombre().toUtf8()), bytes.constData());
        // A folder that is not there: said so, nothing reported as exported.
        const QString refused = model.exportDifferences(QUrl::fromLocalFile(m_dir.filePath(u"no/"_s + name)), xlsx);
        QVERIFY(!refused.isEmpty());
        QVERIFY(!refused.contains(u"exportadas"_s));
    }
};

FOGAREL_TEST_MAIN(TestCountExport)
#include "tst_count_export.moc"
