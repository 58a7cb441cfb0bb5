#include "test_main.h"
#include "export_fixture.h"
#include "screens/area_screen.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "export/xlsx_sheet.h"
#include "state/inventory_repository.h"
#include "quick_credentials.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

using CsvRows = QList<QStringList>;

QByteArray runReader(const char *reader, const QString &path)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {QString::fromUtf8(reader), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << "reader failed:" << python.readAllStandardError();
        return {};
    }
    return python.readAllStandardOutput();
}

// The file's rows as Python's csv module reads them.
CsvRows readCsv(const QString &path)
{
    CsvRows rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(runReader(FOGAREL_CSV_READER, path)).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// The workbook as openpyxl reads it (see read_xlsx.py).
QJsonObject readXlsx(const QString &path)
{
    return QJsonDocument::fromJson(runReader(FOGAREL_XLSX_READER, path)).object();
}

QJsonArray rowsOf(const QJsonObject &book)
{
    return book.value(u"rows"_s).toArray();
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// What the CSV writes for a text cell: a text starting like a formula gets a quote in front.
QString csvText(const QString &text)
{
    static const QString triggers = u"=+-@\t\r"_s;
    return !text.isEmpty() && triggers.contains(text.front()) ? u"'"_s + text : text;
}

// Checks one workbook cell against the CSV's cell of the same place, in the column's kind:
// a number cell holding the CSV's number (or empty where the CSV is), a date cell of the CSV's
// time, a text cell whose text the CSV writes as it does. Empty on a match, else what differs.
QString differs(const QJsonObject &cell, const QString &csv, QChar kind)
{
    const QString type = cell.value(u"type"_s).toString();
    const auto mismatch = [&] {
        return u"%1 cell %2 against CSV «%3»"_s.arg(type, QString::fromUtf8(QJsonDocument(cell).toJson(QJsonDocument::Compact)), csv);
    };
    if (csv.isEmpty())
        return type == u"empty"_s ? QString() : mismatch();
    switch (kind.unicode()) {
    case u'n': {
        bool ok = false;
        const double expected = csv.toDouble(&ok);
        return ok && type == u"number"_s && cell.value(u"value"_s).toDouble() == expected ? QString() : mismatch();
    }
    case u'd':
        return type == u"date"_s && cell.value(u"value"_s).toString() == csv
                && cell.value(u"format"_s).toString() == u"dd/mm/yyyy hh:mm"_s
            ? QString()
            : mismatch();
    default:
        return type == u"text"_s && csvText(cell.value(u"value"_s).toString()) == csv ? QString() : mismatch();
    }
}

// The workbook holds the CSV's rows cell for cell, under a bold frozen header, without a
// formula; `kinds` is each column's kind ('t' text, 'n' number, 'd' date). Empty when so.
QString sameAsCsv(const QJsonObject &book, const CsvRows &csv, const QString &kinds)
{
    const QJsonArray rows = rowsOf(book);
    if (rows.size() != csv.size())
        return u"%1 rows, the CSV %2"_s.arg(rows.size()).arg(csv.size());
    if (book.value(u"freeze"_s).toString() != u"A2"_s)
        return u"frozen at «%1»"_s.arg(book.value(u"freeze"_s).toString());
    if (book.value(u"formulas"_s).toInt() != 0)
        return u"%1 formulas"_s.arg(book.value(u"formulas"_s).toInt());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        if (csv.at(r).size() != kinds.size())
            return u"CSV row %1 has %2 cells"_s.arg(r).arg(csv.at(r).size());
        for (qsizetype c = 0; c < kinds.size(); ++c) {
            const QJsonObject cell = row.at(c).toObject();
            if (r == 0) {
                if (cell.value(u"type"_s).toString() != u"text"_s || !cell.value(u"bold"_s).toBool()
                    || cell.value(u"value"_s).toString() != csv.at(0).at(c))
                    return u"header cell %1"_s.arg(c);
                continue;
            }
            if (cell.value(u"bold"_s).toBool())
                return u"row %1 cell %2 bold"_s.arg(r).arg(c);
            if (const QString why = differs(cell, csv.at(r).at(c), kinds.at(c)); !why.isEmpty())
                return u"row %1 column %2: "_s.arg(r).arg(c) + why;
        }
    }
    return {};
}

// Root writes through any folder's permissions; while this lives the calling thread works
// without that power (its effective CAP_DAC_OVERRIDE), as any other user would.
class WithoutOverride
{
public:
    WithoutOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct data[2] = {m_saved[0], m_saved[1]};
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_ok = ::syscall(SYS_capset, &m_header, data) == 0;
    }
    ~WithoutOverride()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutOverride(const WithoutOverride &) = delete;
    WithoutOverride &operator=(const WithoutOverride &) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// A store in memory or on an SQLite file in `folder`.
std::unique_ptr<InventoryRepository> storeOf(const QString &kind, const QString &folder)
{
    return std::make_unique<InventoryRepository>(kind == u"file"_s ? folder + u"/store.db"_s : QString());
}

} // namespace

// The .xlsx exports read back by openpyxl: the same rows and values as the CSV exports, with
// figures as number cells, times as date cells and every text a text; failed writes leave the
// old file as it was.
class TestXlsxExport : public QObject, private FogarelTest::ExportFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpSuite()); }
    void init() { QVERIFY(setUpTest()); }
    void cleanup() { tearDownTest(); }

    // The movement history in both stores, past a page of the history it is read in, with texts
    // that start like formulas: the workbook holds the CSV's rows and values, typed.
    void movementsAsTheCsv_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("area");
        // Whether the rows fill more than a page of the history as the export reads it.
        QTest::addColumn<bool>("pastAPage");
        QTest::newRow("memory, everything") << u"memory"_s << -1 << true;
        QTest::newRow("memory, kitchen") << u"memory"_s << int(InventoryArea::cocina) << true;
        QTest::newRow("SQLite file, everything") << u"file"_s << -1 << true;
        QTest::newRow("SQLite file, kitchen") << u"file"_s << int(InventoryArea::cocina) << true;
        QTest::newRow("SQLite file, bar") << u"file"_s << int(InventoryArea::barra) << false;
    }
    void movementsAsTheCsv()
    {
        QFETCH(QString, store);
        QFETCH(int, area);
        QFETCH(bool, pastAPage);
        auto repo = storeOf(store, m_dir->path());
        QCOMPARE(repo->hasStore(), store == u"file"_s);
        InventoryItem *kitchen = repo->itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        InventoryItem *bar = repo->itemsForArea(InventorySede::quintalva, InventoryArea::barra).first();
        // More movements than a page of the history the export reads, a minute apart.
        for (int i = 0; i < 2100; ++i) {
            Clock::setNowForTesting(kNow.addSecs(60 * i));
            QVERIFY(repo->registerMovement(i % 20 ? kitchen : bar, std::nullopt, 0.25 * (i % 7), QString(),
                                           u"velmiro"_s));
        }
        QVERIFY(repo->registerMovement(kitchen, 3.5, 1.25, u"=SUMA(A1:A3)"_s, u"velmiro"_s));
        QVERIFY(repo->registerMovement(bar, 2, 0, u"  -5 por merma, \"ojo\"\nsegunda línea 🔥"_s, u"velmiro"_s));

        MovementFilter filter;
        if (area >= 0)
            filter.area = InventoryArea(area);
        qsizetype csvRows = -1;
        qsizetype xlsxRows = -1;
        const QString csvFile = path(u"m.csv"_s);
        const QString xlsxFile = path(u"m.xlsx"_s);
        QCOMPARE(ExportFile::write(csvFile, [&](QIODevice &device) {
            return InventoryExport::writeMovements(*repo, InventorySede::quintalva, filter, device, &csvRows);
        }), std::nullopt);
        QCOMPARE(ExportFile::write(xlsxFile, [&](QIODevice &device) {
            return InventoryExport::writeMovementsXlsx(*repo, InventorySede::quintalva, filter, device, &xlsxRows);
        }), std::nullopt);
        QCOMPARE(xlsxRows, csvRows);
        QCOMPARE(csvRows > 2000, pastAPage);

        const CsvRows csv = readCsv(csvFile);
        QCOMPARE(csv.size(), csvRows + 1);
        const QJsonObject book = readXlsx(xlsxFile);
        QCOMPARE(book.value(u"sheet"_s).toString(), u"Movimientos"_s);
        const QString why = sameAsCsv(book, csv, u"dtttttnnnttt"_s);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The notes as typed, the formula-like one a text.
        QStringList notes;
        for (const QJsonValue &row : rowsOf(book))
            notes.append(row.toArray().at(10).toObject().value(u"value"_s).toString());
        if (area != int(InventoryArea::barra))
            QVERIFY(notes.contains(u"=SUMA(A1:A3)"_s));
        if (area != int(InventoryArea::cocina))
            QVERIFY(notes.contains(u"  -5 por merma, \"ojo\"\nsegunda línea 🔥"_s));
    }

    // An area's stock as the list shows it, in both stores, with an item without a price and
    // texts that start like formulas: the workbook holds the CSV's rows and values, typed.
    void stockAsTheCsv_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("search");
        QTest::newRow("memory, kitchen") << u"memory"_s << int(InventoryArea::cocina) << int(Stock::Todos) << QString();
        QTest::newRow("memory, bar to order") << u"memory"_s << int(InventoryArea::barra) << int(StockStatus::pedir) << QString();
        QTest::newRow("SQLite file, service") << u"file"_s << int(InventoryArea::servicio) << int(Stock::Todos) << QString();
        QTest::newRow("SQLite file, search") << u"file"_s << int(InventoryArea::cocina) << int(Stock::Todos) << u"a"_s;
        QTest::newRow("nothing listed") << u"memory"_s << int(InventoryArea::cocina) << int(Stock::Todos) << u"zzz"_s;
    }
    void stockAsTheCsv()
    {
        QFETCH(QString, store);
        QFETCH(int, area);
        QFETCH(int, status);
        QFETCH(QString, search);
        auto repo = storeOf(store, m_dir->path());
        repo->addItem(InventorySede::quintalva, InventoryArea(area), u"=CAT"_s, u"-Sal, \"fina\" a"_s,
                      u"KG"_s, 1.5, 4, 0.25, std::nullopt, u"velmiro"_s);
        AreaScreenModel model;
        model.setRepository(repo.get());
        model.setAuth(m_auth.get());
        model.setArea(area);
        model.setStatusFilter(status);
        model.setSearchText(search);
        QCOMPARE(model.xlsxFileName(), model.csvFileName().chopped(4) + u".xlsx"_s);
        QSignalSpy messages(&model, &AreaScreenModel::messageRequested);
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(path(u"stock.csv"_s))));
        QVERIFY(model.exportXlsx(QUrl::fromLocalFile(path(u"stock.xlsx"_s))));
        QCOMPARE(messages.count(), 2);
        // The same message, but for the file's name.
        QCOMPARE(messages.at(1).first().toString().replace(u".xlsx"_s, u".csv"_s), messages.at(0).first().toString());

        const CsvRows csv = readCsv(path(u"stock.csv"_s));
        QCOMPARE(csv.size(), model.shownItems().size() + 1);
        const QJsonObject book = readXlsx(path(u"stock.xlsx"_s));
        QCOMPARE(book.value(u"sheet"_s).toString(), u"Stock"_s);
        const QString why = sameAsCsv(book, csv, u"tttnnntnn"_s);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The item without a price has its name as typed, a text, and no price or value.
        const QJsonArray rows = rowsOf(book);
        bool found = false;
        for (const QJsonValue &value : rows) {
            const QJsonArray row = value.toArray();
            if (row.at(0).toObject().value(u"value"_s).toString() != u"-Sal, \"fina\" a"_s)
                continue;
            found = true;
            QCOMPARE(row.at(1).toObject().value(u"value"_s).toString(), u"=CAT"_s);
            QCOMPARE(row.at(7).toObject().value(u"type"_s).toString(), u"empty"_s);
            QCOMPARE(row.at(8).toObject().value(u"type"_s).toString(), u"empty"_s);
        }
        bool listed = false;
        for (const InventoryItem *item : model.shownItems())
            listed = listed || item->nombre() == u"-Sal, \"fina\" a"_s;
        QCOMPARE(found, listed);
    }

    // Columns as wide as their longest cell, a header's included, within bounds.
    void columnsFitTheirText_data()
    {
        QTest::addColumn<QString>("longest");
        QTest::newRow("short") << u"ab"_s;
        QTest::newRow("a long name") << u"Queso de cabra curado en aceite de oliva"_s;
        QTest::newRow("past the bound") << QString(300, u'x');
        QTest::newRow("emoji count once") << u"🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥🔥"_s;
    }
    void columnsFitTheirText()
    {
        QFETCH(QString, longest);
        const QStringList header{u"Producto"_s, u"Cantidad"_s, u"Fecha"_s};
        const QString file = path(u"anchos.xlsx"_s);
        QCOMPARE(ExportFile::write(file, [&](QIODevice &device) {
            XlsxSheet sheet(u"Hoja"_s, header);
            sheet.text(longest);
            sheet.number(123456.5);
            sheet.dateTime(QDate(2026, 3, 9), QTime(7, 5, 30));
            sheet.endRow();
            sheet.text(u"x"_s);
            sheet.number(std::nullopt);
            sheet.dateTime(QDate(1850, 1, 1), QTime(0, 0));
            sheet.endRow();
            return sheet.finish(device);
        }), std::nullopt);
        const QJsonObject book = readXlsx(file);
        const QJsonArray widths = book.value(u"widths"_s).toArray();
        QCOMPARE(widths.size(), 3);
        qsizetype characters = 0;
        for (const char32_t c : longest.toUcs4())
            characters += c ? 1 : 0;
        const double name = widths.at(0).toDouble();
        // Wide enough for the longest text and the header, and no wider than a few characters more.
        const double fits = double(std::max(characters, header.at(0).size()));
        // (The file holds widths rounded up to whole pixels.)
        QVERIFY2(name >= std::min(fits, 60.0) && name <= std::min(fits + 2, 60.0) + 1, qPrintable(QString::number(name)));
        QVERIFY(widths.at(1).toDouble() >= 8);
        QVERIFY(widths.at(2).toDouble() >= QStringLiteral("dd/mm/yyyy hh:mm").size());
        const QJsonArray rows = rowsOf(book);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).toArray().at(0).toObject().value(u"value"_s).toString(), longest);
        QCOMPARE(rows.at(1).toArray().at(2).toObject().value(u"value"_s).toString(), u"2026-03-09 07:05:30"_s);
        QCOMPARE(rows.at(2).toArray().at(1).toObject().value(u"type"_s).toString(), u"empty"_s);
        // A date a spreadsheet cannot hold stays a text of it.
        QCOMPARE(rows.at(2).toArray().at(2).toObject().value(u"type"_s).toString(), u"text"_s);
        QVERIFY(rows.at(2).toArray().at(2).toObject().value(u"value"_s).toString().startsWith(u"1850-01-01"_s));
    }

    // Texts come back exactly as written, never as formulas; one longer than a cell holds is
    // cut at what it holds.
    void textsStayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto same = [](const char *name, const QString &t) { QTest::newRow(name) << t << t; };
        same("formula", u"=HYPERLINK(\"http://ejemplo.com\",\"clic\")"_s);
        same("sum", u"=1+1"_s);
        same("plus", u"+34 600 000 000"_s);
        same("minus", u"-5"_s);
        same("at", u"@cocina"_s);
        same("already quoted", u"'=1"_s);
        same("spaces kept", u"  a  "_s);
        same("line breaks", u"línea 1\r\nlínea 2\n"_s);
        same("a digit string", u"007"_s);
        same("emoji", u"🥩🔥 asado 👨‍🍳"_s);
        same("markup", u"<b>&amp;</b>"_s);
        same("control character", u"a\u0001b"_s);
        same("looks like an escape", u"_x0041_ y _x000D_"_s);
        QTest::newRow("longer than a cell") << QString(XlsxSheet::kMaxCellText + 10, u'y')
                                            << QString(XlsxSheet::kMaxCellText, u'y');
        QTest::newRow("cut between a pair") << QString(XlsxSheet::kMaxCellText - 1, u'y') + u"🔥🔥"_s
                                            << QString(XlsxSheet::kMaxCellText - 1, u'y') + u"🔥"_s;
    }
    void textsStayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString file = path(u"textos.xlsx"_s);
        QCOMPARE(ExportFile::write(file, [&](QIODevice &device) {
            XlsxSheet sheet(u"Hoja"_s, {u"Texto"_s});
            sheet.text(text);
            sheet.endRow();
            return sheet.finish(device);
        }), std::nullopt);
        const QJsonObject book = readXlsx(file);
        QCOMPARE(book.value(u"formulas"_s).toInt(), 0);
        const QJsonObject cell = rowsOf(book).at(1).toArray().at(0).toObject();
        QCOMPARE(cell.value(u"type"_s).toString(), u"text"_s);
        QCOMPARE(cell.value(u"value"_s).toString(), expected);
    }

    // A write that fails says why and leaves the file that was there exactly as it was, with
    // nothing left beside it; the same export to a good place works afterwards.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder not writable") << u"readonly"_s
                                             << u"No se pudo exportar: no se pudo crear el archivo en esa carpeta"_s;
        QTest::newRow("disk full midway") << u"full"_s
                                          << u"No se pudo exportar: no se pudo escribir el archivo (¿disco lleno?)"_s;
        QTest::newRow("no such folder") << u"missing"_s << u"No se pudo exportar: la carpeta no existe"_s;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        InventoryRepository repo{QString()};
        // Enough history that the workbook outgrows the limit below.
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        for (int i = 0; i < 3000; ++i)
            QVERIFY(repo.registerMovement(item, i, 0, QString::number(i * 7919) + QString(40, u'x'), u"velmiro"_s));
        const QString folder = path(u"carpeta"_s);
        QVERIFY(QDir().mkdir(folder));
        const QString old = folder + u"/viejo.xlsx"_s;
        const QByteArray before = "lo de antes";
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        const QString target = failure == u"missing"_s ? path(u"no-existe/viejo.xlsx"_s) : old;
        const QStringList filesBefore = filesIn(folder);
        // The workbook is put together in the temporary folder first: one of this test's own,
        // which must be left empty.
        const QString tmp = path(u"tmp"_s);
        QVERIFY(QDir().mkdir(tmp));
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        const auto restoreTmp = qScopeGuard([&] {
            if (savedTmp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTmp);
        });
        QCOMPARE(QDir::tempPath(), tmp);
        const auto exportTo = [&](const QString &file) {
            return ExportFile::write(file, [&](QIODevice &device) {
                return InventoryExport::writeMovementsXlsx(repo, InventorySede::quintalva, MovementFilter(), device);
            });
        };
        std::optional<QString> failed;
        if (failure == u"readonly"_s) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            WithoutOverride asAnyUser;
            QVERIFY(asAnyUser.ok());
            failed = exportTo(target);
        } else if (failure == u"full"_s) {
            // Writes past 64 KiB fail as on a full disk (EFBIG instead of the signal).
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 64 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            failed = exportTo(target);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
            std::signal(SIGXFSZ, previous);
        } else {
            failed = exportTo(target);
        }
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(failed);
        QCOMPARE(ExportFile::failureMessage(*failed), message);
        QCOMPARE(bytesOf(old), before);
        QCOMPARE(filesIn(folder), filesBefore);
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

        QCOMPARE(exportTo(old), std::nullopt);
        QCOMPARE(rowsOf(readXlsx(old)).size() - 1, repo.movementsForSede(InventorySede::quintalva).size());
    }
};

FOGAREL_TEST_GUILESS_MAIN(TestXlsxExport)
#include "tst_xlsx_export.moc"
