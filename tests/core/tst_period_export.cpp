#include "test_main.h"
#include "export_fixture.h"
#include "base/clock.h"
#include "base/text_format.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "export/period_report_pdf.h"
#include "state/inventory_repository.h"
#include "state/period_variance.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kSede = InventorySede::quintalva;
constexpr double kPointsPerMm = 72 / 25.4;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << program << "failed:" << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The file's rows as Python's csv module reads them.
QList<QStringList> readCsv(const QString &path)
{
    QList<QStringList> rows;
    const QString json = run(u"/usr/bin/python3"_s, {QString::fromUtf8(FOGAREL_CSV_READER), path});
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array()) {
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
    const QString json = run(u"/usr/bin/python3"_s, {QString::fromUtf8(FOGAREL_XLSX_READER), path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The text of each page as pdftotext lays it out, white space runs made one space.
QStringList pagesOf(const QString &pdf)
{
    QStringList pages = run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}

QList<QSizeF> pageSizes(const QString &pdf)
{
    const QString info = run(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"9999"_s, pdf});
    QList<QSizeF> sizes;
    static const QRegularExpression line(uR"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"_s);
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return sizes;
}

// The text without its white space: pdftotext tells a space from the gap between two glyphs,
// and in a short right-aligned figure ("0 %") it may see none.
QString spaceless(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Whether every text of `wanted` occurs in `text`, in that order, white space aside; else
// *missing is the first that does not.
bool inOrder(const QString &text, const QStringList &wanted, QString *missing)
{
    const QString in = spaceless(text);
    qsizetype at = 0;
    for (const QString &w : wanted) {
        const QString sought = spaceless(w);
        const qsizetype found = in.indexOf(sought, at);
        if (found < 0) {
            *missing = w;
            return false;
        }
        at = found + sought.size();
    }
    return true;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a cell should hold: a text, a number, or nothing.
struct Cell
{
    enum Kind { empty, text, number } kind = empty;
    QString value;
    double figure = 0;
};

Cell textCell(const QString &value)
{
    return value.isEmpty() ? Cell{} : Cell{Cell::text, value, 0};
}

Cell numberCell(std::optional<double> value)
{
    return value && std::isfinite(*value) ? Cell{Cell::number, {}, *value + 0.0} : Cell{};
}

using Rows = QList<QList<Cell>>;

// The rows the period's export should hold, from the variance: its products in order, then
// the totals per area and for the branch, in money.
Rows expectedPeriod(const StockPeriod &period, const PeriodVariance &variance)
{
    Rows rows;
    for (const PeriodVariance::Row &r : variance.rows) {
        const PeriodLine &l = r.line;
        rows.append({textCell(l.nombre), textCell(label(l.area)), textCell(l.categoria), textCell(l.unidad),
                     numberCell(l.inicial), numberCell(l.entradas), numberCell(l.salidas), numberCell(l.final),
                     numberCell(r.teorico), numberCell(r.merma), numberCell(r.uso), numberCell(r.real),
                     numberCell(r.brecha), numberCell(l.precio), numberCell(r.brechaValor), numberCell(r.share),
                     textCell(r.marked ? u"sí"_s : QString())});
    }
    const auto totals = [&](const QString &name, const QString &area, const PeriodVariance::Totals &t) {
        rows.append({textCell(name), textCell(area), Cell{}, textCell(u"$"_s), Cell{}, Cell{}, Cell{}, Cell{},
                     numberCell(t.teoricoValor), numberCell(t.mermaValor), Cell{}, numberCell(t.realValor),
                     numberCell(t.brechaValor), Cell{}, numberCell(t.brechaValor), numberCell(t.share()), Cell{}});
    };
    for (const InventoryArea area : kAllAreas)
        totals(u"Total "_s + label(area), label(area), variance.porArea.at(std::size_t(area)));
    totals(u"Total sede "_s + label(period.sede), QString(), variance.sede);
    return rows;
}

Rows expectedCount(const InventoryRepository::CountReview &review)
{
    Rows rows;
    for (const InventoryRepository::CountDifference &d : review.diferencias) {
        rows.append({textCell(d.item->nombre()), textCell(d.item->unidad()), numberCell(d.contado),
                     numberCell(d.sistema), numberCell(d.diferencia), numberCell(d.valor)});
    }
    return rows;
}

// What the CSV writes for a text cell: a text starting like a formula gets a quote in front.
QString csvText(const QString &text)
{
    static const QString triggers = u"=+-@\t\r"_s;
    return !text.isEmpty() && triggers.contains(text.front()) ? u"'"_s + text : text;
}

// Empty when the CSV holds the header and then `expected`, cell for cell; else what differs.
QString csvDiffers(const QList<QStringList> &csv, const QStringList &header, const Rows &expected)
{
    if (csv.size() != expected.size() + 1)
        return u"%1 rows, expected %2"_s.arg(csv.size()).arg(expected.size() + 1);
    if (csv.first() != header)
        return u"header «%1»"_s.arg(csv.first().join(u'|'));
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const QStringList &row = csv.at(r + 1);
        if (row.size() != header.size())
            return u"row %1 has %2 cells"_s.arg(r + 1).arg(row.size());
        for (qsizetype c = 0; c < header.size(); ++c) {
            const Cell &want = expected.at(r).at(c);
            const QString &got = row.at(c);
            bool ok = false;
            switch (want.kind) {
            case Cell::empty:
                ok = got.isEmpty();
                break;
            case Cell::text:
                ok = got == csvText(want.value);
                break;
            case Cell::number: {
                bool parsed = false;
                ok = got.toDouble(&parsed) == want.figure && parsed;
                break;
            }
            }
            if (!ok)
                return u"row %1, %2: «%3»"_s.arg(r + 1).arg(header.at(c), got);
        }
    }
    return {};
}

// Empty when the workbook holds a bold header and then `expected`, typed (numbers as number
// cells), without a formula; else what differs.
QString xlsxDiffers(const QJsonObject &book, const QStringList &header, const Rows &expected)
{
    const QJsonArray rows = book.value(u"rows"_s).toArray();
    if (rows.size() != expected.size() + 1)
        return u"%1 rows, expected %2"_s.arg(rows.size()).arg(expected.size() + 1);
    if (book.value(u"formulas"_s).toInt() != 0 || book.value(u"freeze"_s).toString() != u"A2"_s)
        return u"formulas or no frozen header"_s;
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QJsonObject cell = rows.first().toArray().at(c).toObject();
        if (cell.value(u"value"_s).toString() != header.at(c) || !cell.value(u"bold"_s).toBool())
            return u"header cell %1"_s.arg(c);
    }
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const QJsonArray row = rows.at(r + 1).toArray();
        if (row.size() != header.size())
            return u"row %1 has %2 cells"_s.arg(r + 1).arg(row.size());
        for (qsizetype c = 0; c < header.size(); ++c) {
            const Cell &want = expected.at(r).at(c);
            const QJsonObject got = row.at(c).toObject();
            const QString type = got.value(u"type"_s).toString();
            bool ok = false;
            switch (want.kind) {
            case Cell::empty:
                ok = type == u"empty"_s;
                break;
            case Cell::text:
                ok = type == u"text"_s && got.value(u"value"_s).toString() == want.value;
                break;
            case Cell::number:
                // The file holds 16 significant digits (libxlsxwriter's "%.16G"), not always
                // the shortest that reads back as the same double.
                ok = type == u"number"_s
                    && std::abs(got.value(u"value"_s).toDouble() - want.figure) <= 1e-15 * std::max(1.0, std::abs(want.figure));
                break;
            }
            if (!ok) {
                return u"row %1, %2: %3"_s.arg(r + 1).arg(header.at(c),
                    QString::fromUtf8(QJsonDocument(got).toJson(QJsonDocument::Compact)));
            }
        }
    }
    return {};
}

// A period made by hand: `products` products over the three areas with figures of every kind
// (an unexplained loss or a surplus, some stock sent away, a few without a price, one whose
// recipes took nothing, one that neither held stock nor moved), names that look like formulas
// or markup, between 01/02/2026 00:00 and 28/02/2026 23:59 (the first period: from the start).
StockPeriod handMade(int products, bool closed, bool first)
{
    StockPeriod period;
    period.sede = kSede;
    period.numero = first ? 1 : 4;
    if (!first)
        period.desde = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    period.hasta = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59));
    period.desdeSeq = first ? 0 : 120;
    period.hastaSeq = 940;
    if (closed)
        period.cerradoPor = u"velmiro"_s;
    const auto out = [](PeriodLine &line, MovementKind kind, double quantity) {
        line.porTipo.salidas.at(std::size_t(kind)) = quantity;
        line.salidas += quantity;
    };
    for (int i = 0; i < products; ++i) {
        PeriodLine line;
        line.itemId = i + 1;
        line.nombre = u"Producto %1"_s.arg(i + 1, 3, 10, QChar(u'0'));
        line.categoria = i % 2 ? u"SECOS"_s : u"FRESCOS"_s;
        line.area = kAllAreas.at(std::size_t(i) % kAllAreas.size());
        line.unidad = i % 3 ? u"KG"_s : u"UN"_s;
        line.inicial = 10 + i;
        line.entradas = 5 + i % 7;
        line.porTipo.entradas.at(std::size_t(MovementKind::entradaProveedor)) = line.entradas;
        out(line, MovementKind::pedidoEntregado, 3 + 0.25 * (i % 5));
        out(line, MovementKind::merma, 0.5 * (i % 4));
        out(line, MovementKind::uso, 0.1 * (i % 3));
        if (i % 11 == 3)
            out(line, MovementKind::trasladoEnviado, 1);
        // What the count found beyond the recorded outputs: a loss, or for a few a surplus.
        const double unexplained = i % 8 == 5 ? -0.75 : 0.3 * (i % 6);
        line.final = line.inicial + line.entradas - line.salidas - unexplained;
        if (i % 9 != 4)
            line.precio = 150.5 * (1 + i % 13);
        period.lineas.push_back(line);
    }
    PeriodLine markup;
    markup.itemId = products + 1;
    markup.nombre = u"<b>Sal</b> & \"gruesa\""_s;
    markup.categoria = u"=CAT"_s;
    markup.unidad = u"KG"_s;
    markup.inicial = 4;
    markup.final = 2; // used with no recipe: no share of the theoretical use
    markup.salidas = 2;
    markup.precio = 1200;
    period.lineas.push_back(markup);
    PeriodLine formula;
    formula.itemId = products + 2;
    formula.nombre = u"=SUMA(A1:A3)"_s;
    formula.categoria = u"-Sal, \"fina\""_s;
    formula.area = InventoryArea::barra;
    formula.unidad = u"L"_s;
    formula.inicial = 20;
    out(formula, MovementKind::pedidoEntregado, 10);
    formula.final = 20 - 10 - 0.31; // 3.1 % more than the recipes took
    period.lineas.push_back(formula);
    PeriodLine idle;
    idle.itemId = products + 3;
    idle.nombre = u"Sin movimiento"_s;
    idle.unidad = u"UN"_s;
    idle.precio = 10;
    period.lineas.push_back(idle);
    return period;
}

// A day in a store in memory, worked out by hand: a new priced product received, wasted, used,
// taken by delivered orders and counted short; another without a price used; the period so far
// (closed first when `close`).
std::optional<StockPeriod> storeDay(InventoryRepository &repo, bool close)
{
    InventoryItem *item = repo.addItem(kSede, InventoryArea::cocina, u"PROTEINAS"_s, u"Pulpo del día"_s, u"KG"_s,
                                       1, 20, 10, 1000.0, u"velmiro"_s);
    InventoryItem *unpriced = repo.addItem(kSede, InventoryArea::barra, u"HIELO"_s, u"Hielo en cubos"_s, u"KG"_s,
                                           1, 50, 30, std::nullopt, u"velmiro"_s);
    if (!item || !unpriced)
        return std::nullopt;
    InventoryRepository::Receipt receipt;
    receipt.proveedor = u"Mar Azul"_s;
    receipt.lineas.append({item->id(), 5, u"KG"_s, std::nullopt, std::nullopt});
    if (!repo.receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s)
        || !repo.recordWaste(item, kSede, 1, u"Vencido"_s, u"velmiro"_s)
        || !repo.recordUse(item, kSede, 0.5, u"velmiro"_s) || !repo.recordUse(unpriced, kSede, 4, u"velmiro"_s))
        return std::nullopt;
    InventoryRepository::DishEdit dish;
    dish.nombre = u"Pulpo a la brasa"_s;
    dish.precio = 9000.0;
    dish.ingredientes.emplace_back(u"Pulpo del día"_s, 0.2, u"KG"_s);
    const Dish *made = repo.createDish(dish, UserRole::admin);
    RestaurantOrder *order
        = made ? repo.createOrder(u"velmiro"_s, {{made->id(), made->nombre(), 3, QString()}}, u"4"_s, kSede) : nullptr;
    if (!order || !repo.markDelivered(order, u"velmiro"_s))
        return std::nullopt;
    item = repo.itemById(item->id());
    if (!repo.registerMovement(item, std::nullopt, item->salidas() + 0.4, u"conteo de la noche"_s, u"velmiro"_s))
        return std::nullopt;
    if (close && !repo.closePeriod(kSede, UserRole::admin, u"velmiro"_s))
        return std::nullopt;
    return repo.periodFigures(kSede, close ? 1 : 0);
}

// A period of a kind the suites write: from a store in memory, or made by hand.
std::optional<StockPeriod> periodOf(const QString &kind, InventoryRepository &repo)
{
    if (kind == u"store, open"_s)
        return storeDay(repo, false);
    if (kind == u"store, closed"_s)
        return storeDay(repo, true);
    if (kind == u"hand-made, closed"_s)
        return handMade(120, true, false);
    if (kind == u"hand-made, first"_s)
        return handMade(12, true, true);
    if (kind == u"hand-made, open"_s)
        return handMade(20, false, false);
    if (kind == u"no products"_s)
        return handMade(0, true, false);
    return std::nullopt;
}

void periodKinds()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"store, open", "store, closed", "hand-made, closed", "hand-made, first",
                             "hand-made, open", "no products"})
        QTest::newRow(kind) << QString::fromUtf8(kind);
}

} // namespace

// A period's theoretical against actual use as CSV, .xlsx and a printed PDF, and a physical
// count's differences as CSV and .xlsx, read back by the tools a user's script would use.
class TestPeriodExport : public QObject, private FogarelTest::ExportFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(setUpSuite()); }
    void init() { QVERIFY(setUpTest()); }
    void cleanup() { tearDownTest(); }

    // The CSV and the workbook hold the variance's rows in its order with its figures, typed,
    // an absent price empty, then the totals per area and for the branch in money.
    void periodTables_data() { periodKinds(); }
    void periodTables()
    {
        QFETCH(QString, kind);
        InventoryRepository repo;
        const std::optional<StockPeriod> period = periodOf(kind, repo);
        QVERIFY2(period, qPrintable(repo.lastError()));
        const PeriodVariance variance = PeriodVariance::of(*period);
        const QString csvFile = path(u"periodo.csv"_s);
        const QString xlsxFile = path(u"periodo.xlsx"_s);
        QCOMPARE(ExportFile::write(csvFile, [&](QIODevice &device) {
            return InventoryExport::writePeriodCsv(*period, variance, device);
        }), std::nullopt);
        QCOMPARE(ExportFile::write(xlsxFile, [&](QIODevice &device) {
            return InventoryExport::writePeriodXlsx(*period, variance, device);
        }), std::nullopt);

        const Rows expected = expectedPeriod(*period, variance);
        const QStringList header = InventoryExport::periodHeader();
        QCOMPARE(header.size(), 17);
        const QList<QStringList> csv = readCsv(csvFile);
        const QString csvWhy = csvDiffers(csv, header, expected);
        QVERIFY2(csvWhy.isEmpty(), qPrintable(csvWhy));
        const QJsonObject book = readXlsx(xlsxFile);
        QCOMPARE(book.value(u"sheet"_s).toString(), u"Periodo %1"_s.arg(period->numero));
        const QString xlsxWhy = xlsxDiffers(book, header, expected);
        QVERIFY2(xlsxWhy.isEmpty(), qPrintable(xlsxWhy));

        // Read as a user would: a product without a price has its gap in units but none in
        // money; the marked ones are those the variance marks; the branch's row adds the areas'.
        const QJsonArray rows = book.value(u"rows"_s).toArray();
        int marked = 0;
        int unpriced = 0;
        for (qsizetype r = 1; r <= variance.rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            const bool priced = row.at(13).toObject().value(u"type"_s).toString() == u"number"_s;
            QCOMPARE(row.at(14).toObject().value(u"type"_s).toString(), priced ? u"number"_s : u"empty"_s);
            QCOMPARE(row.at(12).toObject().value(u"type"_s).toString(), u"number"_s);
            unpriced += priced ? 0 : 1;
            marked += row.at(16).toObject().value(u"value"_s).toString() == u"sí"_s ? 1 : 0;
        }
        QCOMPARE(unpriced, variance.sinPrecio);
        QVERIFY(marked <= PeriodVariance::kMarked);
        double areas = 0;
        for (qsizetype r = rows.size() - 4; r < rows.size() - 1; ++r)
            areas += rows.at(r).toArray().at(14).toObject().value(u"value"_s).toDouble();
        const double branch = rows.last().toArray().at(14).toObject().value(u"value"_s).toDouble();
        QVERIFY2(std::abs(areas - branch) < 1e-6, qPrintable(u"%1 against %2"_s.arg(areas).arg(branch)));
        QCOMPARE(rows.last().toArray().at(0).toObject().value(u"value"_s).toString(), u"Total sede Quintalva"_s);
        if (kind.startsWith(u"hand-made"_s)) {
            // The product that neither held stock nor moved is left out; the others are all there.
            QCOMPARE(variance.rows.size(), qsizetype(period->lineas.size()) - 1);
            QVERIFY(unpriced > 0);
            QCOMPARE(marked, PeriodVariance::kMarked);
        }
        if (kind == u"hand-made, closed"_s) {
            // The share as a fraction: 0.31 L over 10 L taken by the recipes.
            for (qsizetype r = 1; r <= variance.rows.size(); ++r) {
                const QJsonArray row = rows.at(r).toArray();
                if (row.at(0).toObject().value(u"value"_s).toString() == u"=SUMA(A1:A3)"_s)
                    QVERIFY(std::abs(row.at(15).toObject().value(u"value"_s).toDouble() - 0.031) < 1e-9);
                if (row.at(0).toObject().value(u"value"_s).toString() == u"<b>Sal</b> & \"gruesa\""_s)
                    QCOMPARE(row.at(15).toObject().value(u"type"_s).toString(), u"empty"_s);
            }
        }
    }

    // A count's differences as the review lists them, the value empty without a price; a count
    // that found everything as the system says gives the header alone.
    void countTables_data()
    {
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<QList<bool>>("priced");
        QTest::newRow("gains and losses, some unpriced")
            << QList<double>{2, -30, 1, -0.5, -4, 0.25} << QList<bool>{true, true, false, true, false, true};
        QTest::newRow("one more") << QList<double>{1.5} << QList<bool>{true};
        QTest::newRow("all as the system says") << QList<double>{0, 0, 0} << QList<bool>{true, false, true};
    }
    void countTables()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(QList<bool>, priced);
        InventoryRepository repo;
        const QList<InventoryItem *> area = repo.itemsForArea(kSede, InventoryArea::cocina);
        QVERIFY(area.size() >= offsets.size());
        std::optional<int> count;
        // How many products were counted otherwise than the system says (a count is never
        // below nothing).
        qsizetype differing = 0;
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            InventoryItem *item = area[i];
            InventoryRepository::ItemEdit edit{item->nombre(), item->categoria(), item->unidad(), item->minimo(),
                                               item->maximo(), priced[i] ? std::optional(250.5 * (i + 1)) : std::nullopt,
                                               item->proveedor(), item->observaciones(), std::nullopt};
            QVERIFY(repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s));
            const double contado = std::max(0.0, item->stockActual() + offsets[i]);
            differing += contado != item->stockActual() ? 1 : 0;
            count = repo.recordCount(item, contado, u"velmiro"_s, count);
            QVERIFY2(count, qPrintable(repo.lastError()));
        }
        const InventoryRepository::CountReview review = repo.reviewCount(*count);
        QCOMPARE(review.diferencias.size(), differing);

        const QString csvFile = path(u"conteo.csv"_s);
        const QString xlsxFile = path(u"conteo.xlsx"_s);
        QCOMPARE(ExportFile::write(csvFile, [&](QIODevice &device) {
            return InventoryExport::writeCountCsv(review, device);
        }), std::nullopt);
        QCOMPARE(ExportFile::write(xlsxFile, [&](QIODevice &device) {
            return InventoryExport::writeCountXlsx(review, device);
        }), std::nullopt);
        const QStringList header = InventoryExport::countHeader();
        QCOMPARE(header, (QStringList{u"Producto"_s, u"Unidad"_s, u"Contado"_s, u"Sistema"_s, u"Diferencia"_s,
                                      u"Valor"_s}));
        const Rows expected = expectedCount(review);
        const QString csvWhy = csvDiffers(readCsv(csvFile), header, expected);
        QVERIFY2(csvWhy.isEmpty(), qPrintable(csvWhy));
        const QJsonObject book = readXlsx(xlsxFile);
        QCOMPARE(book.value(u"sheet"_s).toString(), u"Conteo"_s);
        const QString xlsxWhy = xlsxDiffers(book, header, expected);
        QVERIFY2(xlsxWhy.isEmpty(), qPrintable(xlsxWhy));
        // Each difference is what was counted less the system's figure, its value at the price.
        const QJsonArray rows = book.value(u"rows"_s).toArray();
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            const double contado = row.at(2).toObject().value(u"value"_s).toDouble();
            const double sistema = row.at(3).toObject().value(u"value"_s).toDouble();
            QVERIFY(std::abs(row.at(4).toObject().value(u"value"_s).toDouble() - (contado - sistema)) < 1e-9);
            QVERIFY(row.at(4).toObject().value(u"value"_s).toDouble() != 0);
        }
    }

    // The printed report: on A4, every page with the title, the branch, the dates and its
    // number, and the products' columns; the totals and notes on the first page only; every
    // product in the variance's order, the marked ones with "*".
    void periodPdf_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dates");
        QTest::addColumn<bool>("severalPages");
        // (The store's catalogue holds stock in more products than a page lists.)
        QTest::newRow("store, open") << u"store, open"_s
                                     << u"Periodo en curso · Desde el inicio al 09/03/2026 10:30"_s << true;
        QTest::newRow("store, closed") << u"store, closed"_s << u"Desde el inicio al 09/03/2026 10:30"_s << true;
        QTest::newRow("hand-made, closed") << u"hand-made, closed"_s
                                           << u"Del 01/02/2026 00:00 al 28/02/2026 23:59"_s << true;
        QTest::newRow("hand-made, first") << u"hand-made, first"_s << u"Desde el inicio al 28/02/2026 23:59"_s
                                          << false;
        QTest::newRow("hand-made, open") << u"hand-made, open"_s
                                         << u"Periodo en curso · Del 01/02/2026 00:00 al 28/02/2026 23:59"_s << false;
        QTest::newRow("no products") << u"no products"_s << u"Del 01/02/2026 00:00 al 28/02/2026 23:59"_s << false;
    }
    void periodPdf()
    {
        QFETCH(QString, kind);
        QFETCH(QString, dates);
        QFETCH(bool, severalPages);
        InventoryRepository repo;
        const std::optional<StockPeriod> period = periodOf(kind, repo);
        QVERIFY2(period, qPrintable(repo.lastError()));
        const PeriodVariance variance = PeriodVariance::of(*period);
        QCOMPARE(PeriodReportPdf::dates(*period), dates);
        const QString file = path(u"periodo.pdf"_s);
        QCOMPARE(PeriodReportPdf::write(*period, variance, file), std::nullopt);

        const QStringList pages = pagesOf(file);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.size() > 1, severalPages);
        const QList<QSizeF> sizes = pageSizes(file);
        QCOMPARE(sizes.size(), pages.size());
        const QString columns = u"Producto Área Unidad Teórico Merma Real Brecha Brecha $ Brecha %"_s;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            QVERIFY2(page.contains(u"Informe del periodo %1"_s.arg(period->numero)), qPrintable(page.left(200)));
            QVERIFY(page.contains(u"Página %1 de %2"_s.arg(i + 1).arg(pages.size())));
            QVERIFY(page.contains(u"Sede: Quintalva"_s));
            QVERIFY2(page.contains(dates), qPrintable(page.left(300)));
            QCOMPARE(page.contains(u"Cerrado por velmiro"_s), !period->cerradoPor.isEmpty());
            QVERIFY2(page.contains(columns), qPrintable(page.left(400)));
            QCOMPARE(page.contains(u"Totales en dinero"_s), i == 0);
            QVERIFY(std::abs(sizes.at(i).width() - 210 * kPointsPerMm) < 0.5);
            QVERIFY(std::abs(sizes.at(i).height() - 297 * kPointsPerMm) < 0.5);
        }

        // The totals first: each area and the branch in money, then the note of the unpriced.
        QStringList totals;
        const auto totalsOf = [&](const QString &name, const PeriodVariance::Totals &t) {
            totals << name << TextFormat::currency(t.teoricoValor) << TextFormat::currency(t.mermaValor)
                   << TextFormat::currency(t.realValor) << TextFormat::currency(t.brechaValor)
                   << (t.share() ? TextFormat::grouped(*t.share() * 100) + u" %"_s : u"—"_s);
        };
        for (const InventoryArea area : kAllAreas)
            totalsOf(label(area), variance.porArea.at(std::size_t(area)));
        totalsOf(u"Total sede Quintalva"_s, variance.sede);
        QString missing;
        QVERIFY2(inOrder(pages.first(), totals, &missing), qPrintable(missing));
        const QString note = PeriodReportPdf::unpricedNote(variance.sinPrecio);
        QCOMPARE(note.isEmpty(), variance.sinPrecio == 0);
        if (variance.sinPrecio > 1)
            QCOMPARE(note, u"%1 productos sin precio no cuentan en dinero"_s.arg(variance.sinPrecio));
        if (!note.isEmpty())
            QVERIFY(inOrder(pages.first(), {u"Total sede Quintalva"_s, note, u"Productos por brecha"_s}, &missing));

        // Every product by its gap, each with its figures, the marked ones with "*".
        QStringList products;
        for (const PeriodVariance::Row &row : variance.rows) {
            products << (row.marked ? u"* "_s : QString()) + row.line.nombre << label(row.line.area) << row.line.unidad
                     << TextFormat::grouped(row.teorico) << TextFormat::grouped(row.merma)
                     << TextFormat::grouped(row.real) << TextFormat::grouped(row.brecha)
                     << (row.brechaValor ? TextFormat::currency(*row.brechaValor) : u"—"_s)
                     << (row.share ? TextFormat::grouped(*row.share * 100) + u" %"_s : u"—"_s);
        }
        const QString all = pages.join(u' ');
        QVERIFY2(inOrder(all, products, &missing), qPrintable(missing));
        int stars = 0;
        for (const PeriodVariance::Row &row : variance.rows) {
            const bool starred = all.contains(u"* "_s + row.line.nombre + u' ');
            QCOMPARE(starred, row.marked);
            stars += starred ? 1 : 0;
        }
        if (kind.startsWith(u"hand-made"_s))
            QCOMPARE(stars, PeriodVariance::kMarked);
        if (variance.rows.isEmpty())
            QVERIFY(all.contains(u"Ningún producto tuvo existencias ni movimientos en el periodo"_s));
        // A product is printed once: a page break neither loses nor repeats a row (a name may
        // also be part of others', as "Sal" of "Sal fina").
        const QString listed = products.join(u' ') + u' ';
        for (const PeriodVariance::Row &row : variance.rows)
            QCOMPARE(all.count(row.line.nombre + u' '), listed.count(row.line.nombre + u' '));
    }

    // A write that fails says why and leaves the file that was there exactly as it was, with
    // nothing beside it; the same export to a good place works afterwards.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        for (const char *format : {"pdf", "csv", "xlsx"}) {
            QTest::addRow("%s, disk full midway", format)
                << QString::fromUtf8(format) << u"full"_s << u"no se pudo escribir el archivo (¿disco lleno?)"_s;
            QTest::addRow("%s, no such folder", format)
                << QString::fromUtf8(format) << u"missing"_s << u"la carpeta no existe"_s;
            QTest::addRow("%s, a folder of that name", format)
                << QString::fromUtf8(format) << u"folder"_s << u"ya hay una carpeta con ese nombre"_s;
        }
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        const StockPeriod period = handMade(400, true, false);
        const PeriodVariance variance = PeriodVariance::of(period);
        const QString folder = path(u"carpeta"_s);
        QVERIFY(QDir().mkdir(folder));
        const QString old = folder + u"/informe."_s + format;
        const QByteArray before = "lo de antes";
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(before), before.size());
        }
        QString target = old;
        if (failure == u"missing"_s)
            target = path(u"no-existe/informe."_s) + format;
        if (failure == u"folder"_s) {
            target = folder + u"/ocupado"_s;
            QVERIFY(QDir().mkdir(target));
        }
        const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const auto exportTo = [&](const QString &file) -> std::optional<QString> {
            if (format == u"pdf"_s)
                return PeriodReportPdf::write(period, variance, file);
            return ExportFile::write(file, [&](QIODevice &device) {
                return format == u"csv"_s ? InventoryExport::writePeriodCsv(period, variance, device)
                                          : InventoryExport::writePeriodXlsx(period, variance, device);
            });
        };
        std::optional<QString> failed;
        if (failure == u"full"_s) {
            // Writes past 8 KiB fail as on a full disk (EFBIG instead of the signal).
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 8 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            failed = exportTo(target);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
            std::signal(SIGXFSZ, previous);
        } else {
            failed = exportTo(target);
        }
        QVERIFY(failed);
        QCOMPARE(*failed, reason);
        QCOMPARE(bytesOf(old), before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);

        QCOMPARE(exportTo(old), std::nullopt);
        QVERIFY(bytesOf(old).size() > 8 * 1024);
        if (format == u"pdf"_s)
            QVERIFY(pagesOf(old).size() > 1);
        else if (format == u"csv"_s)
            QCOMPARE(readCsv(old).size(), variance.rows.size() + 5);
        else
            QCOMPARE(readXlsx(old).value(u"rows"_s).toArray().size(), variance.rows.size() + 5);
    }
};

FOGAREL_TEST_MAIN(TestPeriodExport)
#include "tst_period_export.moc"
