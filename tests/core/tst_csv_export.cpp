/*
 * Exports CSV files through MovementsScreenModel and AreaScreenModel and compares them with rows
 * worked out separately from the repository. Most tests follow one path: fill a repository, give
 * it and the session to a model, set the filters, call exportCsv, then read the file back through
 * a Python process as rows of strings. The cell format itself is tested directly on CsvWriter with
 * a memory buffer. Row 0 of a file is the header, so record i is found at row i + 1. The fixture
 * supplies the folder and the session anew through init and cleanup.
 */
#include "test_main.h"
#include "export_fixture.h"
#include "screens/area_screen.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "export/csv_writer.h"
#include "export/inventory_export.h"
#include "state/inventory_repository.h"
#include "screens/movements_screen.h"
#include "quick_credentials.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <csignal>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;

// The file's rows as Python's csv module reads them.
Rows readBack(const QString &path)
{
    // The script's path is compiled in, and its output is expected to be a JSON array of rows. A
    // timeout or a non-zero exit gives an empty list, which is why callers check the size or
    // emptiness before they index.
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {QStringLiteral(FOGAREL_CSV_READER), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << "csv reader failed:" << python.readAllStandardError();
        return {};
    }
    Rows rows;
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &row : array) {
        // toString gives an empty string for a JSON value that is not a string, so the script has
        // to deliver numbers as text too.
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// What a text cell reads as in the file: as stored, with the quote that keeps spreadsheets from
// taking it for a formula when it starts like one.
QString textCell(const QString &stored)
{
    // The emptiness test comes first because front() needs a character. For example \"-5 por
    // merma\" becomes \"'-5 por merma\", while \"'=1\" starts with none of the triggers and stays
    // as it is.
    static const QString triggers = u"=+-@\t\r"_s;
    return !stored.isEmpty() && triggers.contains(stored.front()) ? u"'"_s + stored : stored;
}

// A failed conversion returns 0, which would equal a real quantity of 0, so callers have to check
// ok as well.
double number(const QString &cell, bool *ok)
{
    return cell.toDouble(ok);
}

// A file that cannot be opened reads as empty, which cannot pass for the non-empty content the
// tests expect.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names of the files in a folder (the temporary ones of a failed write would show here).
QStringList filesIn(const QString &folder)
{
    // Hidden files are included so that a temporary file with a leading dot is seen, and sorting
    // by name lets two listings be compared directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The CSV exports read back by a standard CSV reader: the movement history under the screen's
// filters and an area's stock as listed, with every text surviving and failed writes leaving
// the old file as it was.
class TestCsvExport : public QObject, private FogarelTest::ExportFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpSuite()); }
    // Qt Test runs init and cleanup around each data row as well as each plain test, so rows do
    // not share the fixture's state.
    void init() { QVERIFY(setUpTest()); }
    void cleanup() { tearDownTest(); }

    // Single cells as the writer puts them in the file.
    void fields_data()
    {
        // isNumber chooses which of the next two columns is used; the helpers below fill the other
        // with a neutral value.
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        const auto num = [](const char *name, double v, const char *field) {
            QTest::newRow(name) << true << v << QString() << QString::fromUtf8(field);
        };
        const auto txt = [](const char *name, const QString &t, const QString &field) {
            QTest::newRow(name) << false << 0.0 << t << field;
        };
        num("whole", 40, "40");
        num("decimal", 12.5, "12.5");
        num("negative stays a number", -3.25, "-3.25");
        // The sum is not the double nearest to 0.3, so a shorter text would read back as a
        // different number.
        num("needs every digit", 0.1 + 0.2, "0.30000000000000004");
        num("large without exponent", 1e9, "1000000000");
        num("small without exponent", 1e-7, "0.0000001");
        // The sign of a negative zero is dropped, so no cell reads \"-0\".
        num("negative zero", -0.0, "0");
        num("not a number is empty", std::nan(""), "");
        num("infinity is empty", HUGE_VAL, "");
        txt("plain", u"Limón"_s, u"Limón"_s);
        txt("comma quoted", u"a, b"_s, u"\"a, b\""_s);
        txt("quotes doubled", u"di \"hola\""_s, u"\"di \"\"hola\"\"\""_s);
        txt("line break quoted", u"uno\ndos"_s, u"\"uno\ndos\""_s);
        txt("formula made text", u"=1+1"_s, u"'=1+1"_s);
        txt("plus", u"+57 300"_s, u"'+57 300"_s);
        // The same characters as the number above get the protecting quote here, because the rule
        // depends on the type of the cell and not on how it looks.
        txt("minus as text", u"-3.25"_s, u"'-3.25"_s);
        txt("at", u"@SUMA(A1)"_s, u"'@SUMA(A1)"_s);
        txt("tab", u"\tx"_s, u"'\tx"_s);
        // Two rules meet: the apostrophe goes in front because of the leading carriage return, and
        // then the whole field is put in double quotes because it contains one. The tab above
        // needs just the first.
        txt("carriage return", u"\rx"_s, u"\"'\rx\""_s);
        txt("formula with comma", u"=HYPERLINK(\"http://x\",\"y\")"_s,
            u"\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""_s);
        txt("equals inside is fine", u"a=b"_s, u"a=b"_s);
        txt("empty", QString(), QString());
    }
    void fields()
    {
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CsvWriter csv(buffer);
        if (isNumber)
            csv.number(value);
        else
            csv.text(text);
        // A second cell after the tested one shows that the field ended where it should and that
        // an empty field still keeps its place.
        csv.text(u"fin"_s);
        csv.endRow();
        // Flushed before the buffer is looked at, so that nothing the writer may still hold is
        // missed.
        QVERIFY(csv.flush());
        // The whole output is compared: byte order mark, field, separator and CRLF. For the value
        // 40 that is the mark followed by \"40,fin\" and the line end.
        QCOMPARE(buffer.data(), QByteArray("\xEF\xBB\xBF") + field.toUtf8() + ",fin\r\n");
    }

    // The movements under each set of filters, all of them, newest first, as the repository
    // holds them; the rows the screen shows come first in the same order.
    void movementsUnderFilters_data()
    {
        // An area of -1 stands for no area filter, and an empty employee or search for no filter
        // of that kind.
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("search");
        QTest::newRow("everything") << -1 << QString() << QString();
        QTest::newRow("bar") << int(InventoryArea::barra) << QString() << QString();
        QTest::newRow("one employee") << -1 << u"Ruso Talquen"_s << QString();
        // Trimmed and in lower case this searches for \"de\", so both the spaces and the capitals
        // must be ignored.
        QTest::newRow("search, any case and spaces") << -1 << QString() << u"  DE "_s;
        QTest::newRow("kitchen, employee and search")
            << int(InventoryArea::cocina) << u"velmiro"_s << u"a"_s;
        // No match is still a successful export: the file then holds the header alone and the
        // message counts 0.
        QTest::newRow("no match") << -1 << QString() << u"zzz"_s;
    }
    void movementsUnderFilters()
    {
        QFETCH(int, area);
        QFETCH(QString, employee);
        QFETCH(QString, search);
        InventoryRepository repo{QString()};
        // A note that needs every rule of the format, on a movement of now.
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        // The note starts like a formula and holds a comma, double quotes, a line break and a
        // character outside the basic plane, so one row exercises quoting, escaping and UTF-8
        // together.
        QVERIFY(repo.registerMovement(item, 3.5, 1.25, u"=SUMA(1), \"ojo\"\nsegunda línea 🔥"_s, u"velmiro"_s));

        MovementsScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setAreaFilter(area);
        if (!employee.isEmpty())
            model.selectEmployee(employee);
        model.setSearchText(search);
        QSignalSpy messages(&model, &MovementsScreenModel::messageRequested);
        const QString file = path(u"movimientos.csv"_s);
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(file)));

        // What the repository holds under those filters, worked out here on its own.
        QList<const InventoryMovement *> expected;
        const QString q = search.trimmed().toLower();
        // The employee has to match exactly, while the search is a part of the item's name in any
        // case. An empty search is contained in every name and so lets all of them through.
        for (const InventoryMovement *m : repo.movementsForSede(InventorySede::quintalva)) {
            if ((area < 0 || m->area() == InventoryArea(area))
                && (employee.isEmpty() || m->empleado() == employee)
                && m->nombre().toLower().contains(q))
                expected.append(m);
        }
        // One export gives one message, which names the file without its folder.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 u"%1 movimientos exportados a movimientos.csv"_s.arg(expected.size()));

        const Rows rows = readBack(file);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), InventoryExport::movementHeader());
        // The count is settled before the loop, which indexes rows by the expected movements and
        // would otherwise run past the end of a short file.
        QCOMPARE(rows.size() - 1, expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const InventoryMovement &m = *expected.at(i);
            const QStringList &row = rows.at(i + 1);
            QCOMPARE(row.size(), 12);
            const QDateTime when = QDateTime::fromString(row.at(0), u"yyyy-MM-dd HH:mm:ss"_s);
            // The file stores whole seconds, so the milliseconds are taken off the expected time:
            // 10:00:05.250 is compared as 10:00:05. Both sides are in local time.
            QCOMPARE(when, m.fecha().toLocalTime().addMSecs(-(m.fecha().time().msec())));
            QCOMPARE(row.at(1), u"Quintalva"_s);
            QCOMPARE(row.at(2), label(m.area()));
            QCOMPARE(row.at(3), textCell(m.nombre()));
            QCOMPARE(row.at(4), textCell(m.unidad()));
            bool ok = false;
            // Read back as a double and compared with the stored quantity, so the text must keep
            // the full precision. An empty cell would convert to 0, which the check of ok rules
            // out.
            QCOMPARE(number(row.at(6), &ok), m.entradas());
            QVERIFY(ok);
            QCOMPARE(number(row.at(7), &ok), m.salidas());
            QVERIFY(ok);
            QCOMPARE(row.at(9), textCell(m.empleado()));
            QCOMPARE(row.at(10), textCell(m.motivo()));
        }
        // The screen lists the same movements in the same order.
        QStringList shown;
        const KeyedRowsModel *listed = model.rows();
        for (int i = 0; i < listed->count(); ++i) {
            // The list mixes heading rows with movements; the file has no headings, so they are
            // skipped before the two orders are compared.
            if (!listed->isHeading(i))
                shown.append(listed->value(i, "nombre").toString());
        }
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            QCOMPARE(rows.at(i + 1).at(3), textCell(shown.at(i)));
    }

    // Times are written in local time, also across a daylight-saving switch either way.
    void localTimesAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDateTime>("firstUtc");
        // Madrid goes from UTC+1 to UTC+2 at 01:00 UTC on this date, and back at 01:00 UTC on the
        // other, so both rows start one hour before the switch.
        QTest::newRow("spring forward") << QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC);
        QTest::newRow("fall back") << QDateTime(QDate(2026, 10, 25), QTime(0, 0), Qt::UTC);
    }
    void localTimesAcrossDaylightSaving()
    {
        QFETCH(QDateTime, firstUtc);
        const QByteArray savedTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Madrid");
        // The C library takes up a changed TZ here; setting the variable alone is not enough for
        // code that uses the cached zone.
        tzset();
        // A failing check returns from the test at once, so the zone is restored by a scope guard;
        // otherwise the tests that follow would run in Madrid time.
        const auto restore = qScopeGuard([&] {
            if (savedTz.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", savedTz);
            tzset();
        });
        // Confirms that the switch lies within the three hours tested. Without zone data for
        // Madrid both offsets would be equal and the test would prove nothing.
        QVERIFY(firstUtc.toLocalTime().offsetFromUtc() != firstUtc.addSecs(3 * 3600).toLocalTime().offsetFromUtc());

        InventoryRepository repo{QString()};
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::barra).first();
        QList<QDateTime> times;
        // The minutes lie close around the switch at 60. In autumn 59 and 119 both read 02:59:07
        // locally, and in spring 59 reads 01:59:07 while 60 reads 03:00:07.
        for (const int minutes : {10, 59, 60, 61, 90, 119, 120, 150, 185}) {
            times.append(firstUtc.addSecs(minutes * 60 + 7));
            // Set before each registration, because the movement takes its time from this clock.
            Clock::setNowForTesting(times.last());
            QVERIFY(repo.registerMovement(item, 1, 0, u"hora %1"_s.arg(times.size()), u"velmiro"_s));
        }
        MovementsScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setSearchText(item->nombre());
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(path(u"horas.csv"_s))));
        const Rows rows = readBack(path(u"horas.csv"_s));
        for (qsizetype i = 0; i < times.size(); ++i) {
            QStringList row;
            // Rows are found by their note, since two autumn times can look the same. If none
            // matches, row stays empty and the comparison below fails instead of reading out of
            // range.
            for (const QStringList &r : rows) {
                if (r.value(10) == u"hora %1"_s.arg(i + 1))
                    row = r;
            }
            QCOMPARE(row.value(0), times.at(i).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        }
    }

    // The kind of each movement and the stock after it: known for an item's newest movement (the
    // item's stock now), empty before it.
    void kindAndStockAfter()
    {
        InventoryRepository repo{QString()};
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::barra).first();
        QVERIFY(repo.registerMovement(item, 10, 0, u"entra"_s, u"velmiro"_s));
        // Each further movement is a minute later than the one before, which gives them a definite
        // order in time.
        Clock::setNowForTesting(kNow.addSecs(60));
        QVERIFY(repo.registerMovement(item, 10, 4, u"sale"_s, u"velmiro"_s));
        Clock::setNowForTesting(kNow.addSecs(120));
        QVERIFY(repo.registerMovement(item, 0, 0, u"nada"_s, u"velmiro"_s));
        Clock::setNowForTesting(kNow.addSecs(180));
        // No incoming quantity at all, as opposed to the 0 of the movement before; with 6 going
        // out it counts as \"Salida\".
        QVERIFY(repo.registerMovement(item, std::nullopt, 6, u"solo sale"_s, u"velmiro"_s));

        MovementsScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setSearchText(item->nombre());
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(path(u"m.csv"_s))));
        const Rows rows = readBack(path(u"m.csv"_s));
        // The header and the four movements above make five; the item may have earlier movements
        // as well.
        QVERIFY(rows.size() >= 5);
        // Finds a row by its note column. A missing note gives an empty list, on which value()
        // returns an empty string, so the comparison fails without a crash.
        const auto rowOf = [&](const QString &note) {
            for (const QStringList &row : rows) {
                if (row.value(10) == note)
                    return row;
            }
            return QStringList();
        };
        QCOMPARE(rowOf(u"solo sale"_s).value(5), u"Salida"_s);
        QCOMPARE(rowOf(u"solo sale"_s).value(8), CsvWriter::numberField(item->stockActual()));
        // A movement with 0 in and 0 out gets a kind of its own instead of counting as an entry or
        // an exit.
        QCOMPARE(rowOf(u"nada"_s).value(5), u"Sin cantidades"_s);
        QCOMPARE(rowOf(u"sale"_s).value(5), u"Entrada y salida"_s);
        QCOMPARE(rowOf(u"entra"_s).value(5), u"Entrada"_s);
        // Each row the stock its movement left, as recorded, and the movement's kind.
        const double inicial = item->inventarioInicial();
        // The quantities are totals that replace those of the movement before, not additions to
        // them. The second movement has 10 in and 4 out, so it leaves the initial stock plus 6 and
        // not plus 16, and the one with two zeros returns to the initial stock.
        QCOMPARE(rowOf(u"entra"_s).value(8), CsvWriter::numberField(inicial + 10));
        QCOMPARE(rowOf(u"sale"_s).value(8), CsvWriter::numberField(inicial + 10 - 4));
        QCOMPARE(rowOf(u"nada"_s).value(8), CsvWriter::numberField(inicial));
        for (const QString &note : {u"entra"_s, u"sale"_s, u"nada"_s, u"solo sale"_s})
            QCOMPARE(rowOf(note).value(11), u"Conteo"_s);
    }

    // Notes come back exactly as typed (a formula-like one with its one protecting quote).
    void notesSurvive_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("commas") << u"uno, dos, tres"_s;
        QTest::newRow("quotes") << u"dijo \"ya\" y \"\""_s;
        QTest::newRow("LF") << u"línea 1\nlínea 2"_s;
        // The break at the very end matters too: a reader or writer that trims line ends would
        // lose it.
        QTest::newRow("CRLF") << u"línea 1\r\nlínea 2\r\n"_s;
        QTest::newRow("lone CR inside") << u"a\rb"_s;
        QTest::newRow("emoji") << u"🥩🔥 asado 👨‍🍳"_s;
        QTest::newRow("formula") << u"=HYPERLINK(\"http://ejemplo.com\",\"clic\")"_s;
        QTest::newRow("plus") << u"+34 600 000 000"_s;
        QTest::newRow("minus") << u"-5 por merma"_s;
        QTest::newRow("at") << u"@cocina"_s;
        QTest::newRow("leading tab") << u"\t=1"_s;
        QTest::newRow("leading CR") << u"\r=1"_s;
        // A note that already starts with an apostrophe gets no second one, so in the file it
        // looks the same as a protected \"=1\".
        QTest::newRow("already quoted") << u"'=1"_s;
        QTest::newRow("spaces kept") << u"  a  "_s;
        QTest::newRow("markup stays text") << u"<b>negrita</b> &amp;"_s;
    }
    void notesSurvive()
    {
        QFETCH(QString, note);
        InventoryRepository repo{QString()};
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::servicio).first();
        QVERIFY(repo.registerMovement(item, 1, 0, note, u"prueba2"_s));
        MovementsScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        // The employee and item filters narrow the export to the movement just registered, and the
        // newest comes first, so row 1 is the one to check.
        model.selectEmployee(u"prueba2"_s);
        model.setSearchText(item->nombre());
        const QString file = path(u"notas.csv"_s);
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(file)));
        const Rows rows = readBack(file);
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows.at(1).value(10), textCell(note));
        // The quote only protects: what follows it is the note, byte for byte.
        if (textCell(note) != note)
            QCOMPARE(rows.at(1).value(10).mid(1), note);
    }

    // With a stored history longer than the list shows, the file still holds every match.
    void storedHistoryExportsPastTheShownRows()
    {
        auto repo = std::make_unique<InventoryRepository>(path(u"store.db"_s));
        QVERIFY(repo->hasStore());
        InventoryItem *item = repo->itemById(11);
        QVERIFY(item);
        // Taken from the model's own limit, so the test still goes past it if that limit changes.
        const qsizetype extra = MovementsScreenModel::kShownWithStore + 20;
        for (qsizetype i = 0; i < extra; ++i)
            QVERIFY(repo->registerMovement(item, std::nullopt, double(i), QString(), u"velmiro"_s));
        const qsizetype all = repo->movementsForSede(InventorySede::quintalva).size();
        // Checks the premise: unless the history exceeds what the list shows, an export of the
        // shown rows alone would pass as well.
        QVERIFY(all > MovementsScreenModel::kShownWithStore);
        MovementsScreenModel model;
        model.setRepository(repo.get());
        model.setAuth(m_auth.get());
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(path(u"todo.csv"_s))));
        QCOMPARE(readBack(path(u"todo.csv"_s)).size() - 1, all);
    }

    // The stock of an area as listed: search and status filter applied, grouped by category.
    void stockAsListed_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("search");
        QTest::newRow("kitchen, all") << int(InventoryArea::cocina) << int(Stock::Todos) << QString();
        QTest::newRow("bar, to order") << int(InventoryArea::barra) << int(StockStatus::pedir) << QString();
        QTest::newRow("service, search") << int(InventoryArea::servicio) << int(Stock::Todos) << u" A "_s;
        QTest::newRow("kitchen, ok and search") << int(InventoryArea::cocina) << int(StockStatus::ok) << u"de"_s;
        QTest::newRow("nothing") << int(InventoryArea::cocina) << int(Stock::Todos) << u"zzz"_s;
    }
    void stockAsListed()
    {
        QFETCH(int, area);
        QFETCH(int, status);
        QFETCH(QString, search);
        InventoryRepository repo{QString()};
        // An item without a price and one whose name and category start like formulas.
        repo.addItem(InventorySede::quintalva, InventoryArea(area), u"=CAT"_s, u"-Sal, \"fina\" a"_s,
                     u"KG"_s, 1.5, 4, 0.25, std::nullopt, u"velmiro"_s);
        AreaScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setArea(area);
        model.setStatusFilter(status);
        model.setSearchText(search);
        QSignalSpy messages(&model, &AreaScreenModel::messageRequested);
        const QString file = path(u"stock.csv"_s);
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(file)));

        // Worked out here: filtered in the repository's order, then grouped by category.
        QList<InventoryItem *> kept;
        for (InventoryItem *item : repo.itemsForArea(InventorySede::quintalva, InventoryArea(area))) {
            if ((status == Stock::Todos || int(item->status()) == status)
                && item->nombre().toLower().contains(search.trimmed().toLower()))
                kept.append(item);
        }
        // Categories are kept in the order in which they first appear among the filtered items,
        // not alphabetically.
        QStringList categories;
        for (const InventoryItem *item : kept) {
            if (!categories.contains(item->categoria()))
                categories.append(item->categoria());
        }
        // Grouping keeps the repository's order inside each category. Items A, B and C with
        // categories x, y and x come out as A, C, B.
        QList<InventoryItem *> expected;
        for (const QString &categoria : categories) {
            for (InventoryItem *item : kept) {
                if (item->categoria() == categoria)
                    expected.append(item);
            }
        }
        // The text is checked in two forms because a single product is announced in the singular.
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.first().first().toString().endsWith(u" exportados a stock.csv"_s)
                || messages.first().first().toString() == u"1 producto exportado a stock.csv"_s);

        const Rows rows = readBack(file);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), InventoryExport::stockHeader());
        QCOMPARE(rows.size() - 1, expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const InventoryItem &item = *expected.at(i);
            const QStringList &row = rows.at(i + 1);
            QCOMPARE(row.size(), 9);
            QCOMPARE(row.at(0), textCell(item.nombre()));
            QCOMPARE(row.at(1), textCell(item.categoria()));
            QCOMPARE(row.at(2), textCell(item.unidad()));
            bool ok = false;
            // Minimum, maximum and current stock follow each other as plain numbers, so comparing
            // each with its own getter also catches swapped columns.
            QCOMPARE(row.at(3).toDouble(&ok), item.minimo());
            QVERIFY(ok);
            QCOMPARE(row.at(4).toDouble(&ok), item.maximo());
            QVERIFY(ok);
            QCOMPARE(row.at(5).toDouble(&ok), item.stockActual());
            QVERIFY(ok);
            QCOMPARE(row.at(6), label(item.status()));
            // Without a price there is no total either, and both cells must be empty instead of 0.
            // The item added above makes this branch run whenever the filters let it through.
            if (item.precioUnitario()) {
                QCOMPARE(row.at(7).toDouble(&ok), *item.precioUnitario());
                QVERIFY(ok);
                QCOMPARE(row.at(8).toDouble(&ok), *item.valorTotal());
                QVERIFY(ok);
            } else {
                QCOMPARE(row.at(7), QString());
                QCOMPARE(row.at(8), QString());
            }
        }
    }

    // A write that fails says why and leaves the file that was there exactly as it was, with
    // no temporary file beside it.
    void failedWriteKeepsTheOldFile_data()
    {
        // The short code picks how the target is spoiled below; the message is the full text the
        // user should get for it.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full midway") << u"full"_s
                                          << u"No se pudo exportar: no se pudo escribir el archivo (¿disco lleno?)"_s;
        QTest::newRow("a folder of that name") << u"folder"_s
                                               << u"No se pudo exportar: ya hay una carpeta con ese nombre"_s;
        QTest::newRow("no such folder") << u"missing"_s << u"No se pudo exportar: la carpeta no existe"_s;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        InventoryRepository repo{QString()};
        // Enough history that the file outgrows the limit below.
        InventoryItem *item = repo.itemsForArea(InventorySede::quintalva, InventoryArea::cocina).first();
        // With 64 characters of note and 19 of date a row has at least 83 bytes, so 200 rows come
        // to 16600 and exceed the limit of 16384 without counting the other columns.
        for (int i = 0; i < 200; ++i)
            QVERIFY(repo.registerMovement(item, i, 0, QString(64, QLatin1Char('x')), u"velmiro"_s));
        MovementsScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());

        const QString old = path(u"viejo.csv"_s);
        const QByteArray before = "Fecha,lo de antes\r\n1,2\r\n";
        {
            // The inner block closes the file, so the old content is on disk before the export is
            // tried.
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QString target = old;
        if (failure == u"folder"_s) {
            target = path(u"carpeta.csv"_s);
            QVERIFY(QDir().mkdir(target));
        } else if (failure == u"missing"_s) {
            target = path(u"no-existe/viejo.csv"_s);
        }
        // Listed after the setup and before the export, so that a difference at the end can come
        // from the export alone.
        const QStringList filesBefore = filesIn(m_dir->path());

        QSignalSpy messages(&model, &MovementsScreenModel::messageRequested);
        bool exported = true;
        if (failure == u"full"_s) {
            // Writes past 16 KiB fail as on a full disk (EFBIG instead of the signal).
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            // By default this signal ends the process, so it has to be ignored before the limit is
            // lowered; then the write returns an error the exporter can report.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            // Lowering just the soft limit leaves the hard one alone, so the process may raise it
            // again without privileges.
            small.rlim_cur = 16 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            exported = model.exportCsv(QUrl::fromLocalFile(target));
            // Put back before the outcome is checked. The limit holds for the whole process and is
            // inherited by children, so a failed check that returned earlier would leave later
            // tests unable to write larger files.
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
            std::signal(SIGXFSZ, previous);
        } else {
            exported = model.exportCsv(QUrl::fromLocalFile(target));
        }
        QVERIFY(!exported);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        // Checked for all three failures, also where the export was aimed at another path than the
        // old file.
        QCOMPARE(bytesOf(old), before);
        QCOMPARE(filesIn(m_dir->path()), filesBefore);

        // The same export to a good place works.
        QVERIFY(model.exportCsv(QUrl::fromLocalFile(old)));
        // The old content did not start with this mark, so finding it shows that the file was
        // replaced and that the model still works after a failure.
        QVERIFY(bytesOf(old).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(readBack(old).size() - 1, repo.movementsForSede(InventorySede::quintalva).size());
    }
};

// The include after this line supplies the meta-object code for the class above, through which Qt
// Test finds the private slots and their data functions.
FOGAREL_TEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
