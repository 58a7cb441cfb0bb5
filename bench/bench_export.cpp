#include "screens/area_screen.h"
#include "state/auth_state.h"
#include "bench_figures.h"
#include "export/count_sheet.h"
#include "credentials/credential_table.h"
#include "export/inventory_export.h"
#include "screens/movements_screen.h"
#include "year_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <memory>

using namespace Qt::StringLiterals;

using BenchFigures::medianMs;
using BenchFigures::report;

namespace {

// The bytes the process holds on its heap now.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

// A file that notes the most heap in use at each piece handed to it.
class SamplingFile : public QFile
{
public:
    using QFile::QFile;
    qint64 peakBytes = 0;

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        peakBytes = std::max(peakBytes, heapBytes());
        return QFile::writeData(data, len);
    }
};

} // namespace

// The exports over a year of stored data: the whole history of a branch as CSV (time, and the
// memory it takes on top of the data already read) and the count sheet of the largest area.
class BenchExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AuthState> m_auth;
    std::unique_ptr<InventoryRepository> m_repo;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // In the build folder: the same disk a person saves to, not a memory file system.
        m_dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + u"/bench-export-XXXXXX"_s);
        QVERIFY(m_dir->isValid());
        const QString store = m_dir->filePath(u"year.db"_s);
        QCOMPARE(makeYearStore(store), QString());
        m_repo = std::make_unique<InventoryRepository>(store);
        QVERIFY(m_repo->hasStore());
        m_auth = std::make_unique<AuthState>(
            std::make_unique<CredentialTable>(CredentialTable::builtIn()));
        QVERIFY(m_auth->login(u"velmiro"_s, u"48213"_s, InventorySede::quintalva));
    }

    void yearOfMovementsAsCsv()
    {
        MovementsScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        const qsizetype rows = m_repo->movementsForSede(InventorySede::quintalva).size();
        const QString file = m_dir->filePath(u"movimientos.csv"_s);
        const double ms = medianMs(7, [&] { QVERIFY(model.exportCsv(QUrl::fromLocalFile(file))); });
        report("export_year_csv_rows", double(rows));
        report("export_year_csv_ms", ms);
        report("export_year_csv_mb", double(QFileInfo(file).size()) / (1024.0 * 1024.0));

        // Memory: the most heap in use while the file is written, above what the data already
        // held (a file built as one string would add its 10 MB and more).
        SamplingFile sink(m_dir->filePath(u"muestreo.csv"_s));
        QVERIFY(sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const qint64 before = heapBytes();
        QVERIFY(InventoryExport::writeMovements(*m_repo, InventorySede::quintalva, MovementFilter(), sink));
        sink.close();
        report("export_year_csv_heap_growth_kb", double(std::max<qint64>(0, sink.peakBytes - before)) / 1024);

        // One employee's movements of the bar: the filters cost nothing extra.
        MovementFilter filter;
        filter.area = InventoryArea::barra;
        filter.employee = u"velmiro"_s;
        model.setAreaFilter(int(InventoryArea::barra));
        model.selectEmployee(u"velmiro"_s);
        report("export_year_csv_filtered_ms",
               medianMs(7, [&] { QVERIFY(model.exportCsv(QUrl::fromLocalFile(file))); }));
    }

    void countSheetOfTheLargestArea()
    {
        InventoryArea largest = InventoryArea::cocina;
        qsizetype most = 0;
        for (const InventoryArea area : kAllAreas) {
            const qsizetype n = m_repo->itemsForArea(InventorySede::quintalva, area).size();
            if (n > most) {
                most = n;
                largest = area;
            }
        }
        AreaScreenModel model;
        model.setRepository(m_repo.get());
        model.setAuth(m_auth.get());
        model.setArea(int(largest));
        const QString file = m_dir->filePath(u"conteo.pdf"_s);
        const double ms = medianMs(11, [&] { QVERIFY(model.exportCountSheet(QUrl::fromLocalFile(file))); });
        report("count_sheet_largest_area_items", double(most));
        report("count_sheet_largest_area_ms", ms);
    }
};

QTEST_MAIN(BenchExport)
#include "bench_export.moc"
