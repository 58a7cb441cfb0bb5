/*
 * Builds each export from one row template that works on either output: CSV cells that stream to
 * the device, or an XlsxSheet that gets the device only when it is finished. A public write
 * function makes the cells with the column names, runs the row template and returns what finish
 * says. Names and cells are tied by their order alone, so a header list and its row template must
 * change together. Movements are read from the repository in pages; the other exports walk data
 * the caller already holds.
 */
#include "export/inventory_export.h"

#include "export/csv_writer.h"
#include "export/purchase_order_text.h"
#include "export/xlsx_sheet.h"
#include "state/inventory_repository.h"
#include "state/period_variance.h"

#include <QHash>
#include <QIODevice>
#include <QSet>

#include <limits>

namespace InventoryExport {

namespace {

void header(CsvWriter &csv, const QStringList &names)
{
    for (const QString &name : names)
        csv.text(name);
    csv.endRow();
}

// Zero-padded decimal digits, without going through QString's general formatting.
void putDigits(QChar *out, int value, int width)
{
    // Filled from the right: 7 in width 2 gives "07". Digits beyond the width are dropped and a
    // negative value would not give digits, so the caller checks the range first.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

// "2026-03-09 07:05:00" from a local date and time.
QString dateTimeText(const QDate &d, const QTime &t)
{
    // The fixed layout below has room for four year digits. What doesn't fit it is left to Qt,
    // which gives an empty text for an invalid date.
    if (!d.isValid() || !t.isValid() || d.year() < 0 || d.year() > 9999)
        return QDateTime(d, t).toString(Qt::ISODate);
    // Filled with dashes, so positions 4 and 7 already hold the date's separators and only 10, 13
    // and 16 need their own.
    QString out(19, QLatin1Char('-'));
    QChar *c = out.data();
    putDigits(c, d.year(), 4);
    putDigits(c + 5, d.month(), 2);
    putDigits(c + 8, d.day(), 2);
    c[10] = QLatin1Char(' ');
    putDigits(c + 11, t.hour(), 2);
    c[13] = QLatin1Char(':');
    putDigits(c + 14, t.minute(), 2);
    c[16] = QLatin1Char(':');
    putDigits(c + 17, t.second(), 2);
    return out;
}

// Local times of a long history without asking the zone's rules for every one of them (that
// was half of a year's export): the UTC offset is looked up once per hour of history and kept.
// An hour in which the offset changes (a daylight-saving switch) is converted time by time.
class LocalClock
{
public:
    // The local wall date and time of `when`.
    QDateTime wall(const QDateTime &when)
    {
        constexpr qint64 kHour = 3600 * 1000;
        const qint64 ms = when.toMSecsSinceEpoch();
        // Rounds down for times before 1970 too: -1 ms falls in hour -1, where plain division
        // would put it in hour 0 together with the first hour after the epoch.
        const qint64 hour = ms >= 0 ? ms / kHour : (ms - kHour + 1) / kHour;
        auto offset = m_offsets.constFind(hour);
        if (offset == m_offsets.cend()) {
            // Only the two ends of the hour are compared; when they agree, their offset stands for
            // the whole hour.
            const int first = QDateTime::fromMSecsSinceEpoch(hour * kHour).offsetFromUtc();
            const int last = QDateTime::fromMSecsSinceEpoch(hour * kHour + kHour - 1).offsetFromUtc();
            offset = m_offsets.insert(hour, first == last ? first : kVaries);
        }
        // The marker is not an offset and must not reach the sum below.
        if (*offset == kVaries)
            return when.toLocalTime();
        // The result is labelled UTC but shifted by the offset, so its date and time read as the
        // local wall clock: 12:05 UTC with an offset of -18000 s reads 07:05. It is not the real
        // instant, so take only its date and time and don't convert it again.
        return QDateTime::fromMSecsSinceEpoch(ms + qint64(*offset) * 1000, Qt::UTC);
    }

private:
    // Far outside any real UTC offset, so it can't be mistaken for one.
    static constexpr int kVaries = std::numeric_limits<int>::min();
    // Keyed by whole hours since the epoch, with one entry per hour met, kept as long as the clock
    // lives.
    QHash<qint64, int> m_offsets;
};

// The cells of a CSV file, as the rows below make them; a time is its text.
class CsvCells
{
public:
    // The writer keeps a reference to the device, so the device must outlive this object. The
    // header row is written here, so data rows can follow at once.
    CsvCells(QIODevice &device, const QStringList &names)
        : m_csv(device)
    {
        header(m_csv, names);
    }
    void text(const QString &value) { m_csv.text(value); }
    void number(std::optional<double> value) { m_csv.number(value); }
    void dateTime(const QDate &date, const QTime &time) { m_csv.text(dateTimeText(date, time)); }
    void endRow() { m_csv.endRow(); }
    [[nodiscard]] bool failed() const { return m_csv.failed(); }
    // The device is ignored, since the writer has had it from the start; the parameter lets both
    // kinds of cells be finished by the same call. Without this call the rows still in the buffer
    // are lost.
    bool finish(QIODevice &) { return m_csv.flush(); }

private:
    CsvWriter m_csv;
};

// The rows of the movement export onto `cells` (CsvCells or XlsxSheet, its header written):
// every movement of the branch that passes `filter`, newest first. The number written, or
// nullopt when the history could not be read.
template <typename Cells>
std::optional<qsizetype> movementRows(InventoryRepository &repository, InventorySede sede,
                                      const MovementFilter &filter, Cells &cells)
{
    const QString sedeText = label(sede);
    const HistoryQuery query = filter.historyQuery(sede);
    // For a movement that did not record the stock it left: the number of its product's newest
    // movement, asked once per product (the stock now is what that one left).
    QHash<int, qint64> newestOf;
    // Asks without the export's filter. The newest movement that passes a filter need not be the
    // product's newest, and the current stock would then stand beside the wrong movement.
    const auto isNewestOfItem = [&](const InventoryMovement &m) {
        auto found = newestOf.find(m.itemId());
        if (found == newestOf.end()) {
            HistoryQuery ofItem;
            ofItem.sede = sede;
            ofItem.itemId = m.itemId();
            const auto newest = repository.history(ofItem, std::nullopt, 1);
            // -1 stands for "no movement found" and for a failed read alike. It is kept like any
            // other answer, so the product is not asked about again.
            found = newestOf.insert(m.itemId(), newest && !newest->movements.isEmpty()
                                                    ? newest->movements.first()->numero() : -1);
        }
        return *found == m.numero();
    };
    LocalClock clock;
    qsizetype written = 0;
    // Read a page at a time: a stored history of years is never held whole.
    constexpr int kPage = 2000;
    // Empty for the first page, then the number of the last movement read, from which the next
    // page goes on.
    std::optional<qint64> before;
    for (;;) {
        // A failure on a later page comes after earlier rows have gone to the cells, so the caller
        // must not take the output as complete.
        const std::optional<InventoryRepository::HistoryRows> page = repository.history(query, before, kPage);
        if (!page)
            return std::nullopt;
        for (const InventoryMovement *m : page->movements) {
            const QDateTime wall = clock.wall(m->fecha());
            cells.dateTime(wall.date(), wall.time());
            cells.text(sedeText);
            cells.text(label(m->area()));
            cells.text(m->nombre());
            cells.text(m->unidad());
            cells.text(kindOf(*m));
            cells.number(m->entradas());
            cells.number(m->salidas());
            // The stock the movement left as it recorded it; for an older one that did not,
            // only the product's newest movement says it (the stock now).
            const InventoryItem *item = m->stockDespues() || !isNewestOfItem(*m) ? nullptr
                                                                                 : repository.itemById(m->itemId());
            // The item is looked up only for a movement without a recorded stock that is its
            // product's newest. If the repository no longer finds that product, the cell stays
            // empty.
            cells.number(m->stockDespues() ? m->stockDespues()
                                           : item ? std::optional<double>(item->stockActual()) : std::nullopt);
            cells.text(m->empleado());
            cells.text(m->motivo());
            cells.text(label(m->kind()));
            cells.endRow();
            ++written;
            // CSV cells learn of a refused write only when the buffer is handed over, so the count
            // may include rows the device never took. This break leaves only the page; the check
            // below ends the outer loop.
            if (cells.failed())
                break;
        }
        // A short page is the last one. With exactly 4000 movements the third page comes back
        // empty and ends the loop here, so last() below is not called on an empty list.
        if (cells.failed() || page->movements.size() < kPage)
            break;
        before = page->movements.last()->numero();
    }
    return written;
}

// Keeps the order of the list and writes one cell per name in stockHeader. An empty list leaves a
// file with just the header row.
template <typename Cells>
void stockRows(const QList<InventoryItem *> &items, Cells &cells)
{
    for (const InventoryItem *item : items) {
        cells.text(item->nombre());
        cells.text(item->categoria());
        cells.text(item->unidad());
        cells.number(item->minimo());
        cells.number(item->maximo());
        cells.number(item->stockActual());
        cells.text(label(item->status()));
        cells.number(item->precioUnitario());
        cells.number(item->valorTotal());
        cells.endRow();
    }
}

// Product rows come first, in the order of variance.rows, then the totals. The product figures are
// taken ready-made from the row and its line; nothing is worked out again here.
template <typename Cells>
void periodRows(const StockPeriod &period, const PeriodVariance &variance, Cells &cells)
{
    for (const PeriodVariance::Row &row : variance.rows) {
        const PeriodLine &line = row.line;
        cells.text(line.nombre);
        cells.text(label(line.area));
        cells.text(line.categoria);
        cells.text(line.unidad);
        cells.number(line.inicial);
        cells.number(line.entradas);
        cells.number(line.salidas);
        cells.number(line.final);
        cells.number(row.teorico);
        cells.number(row.merma);
        cells.number(row.uso);
        cells.number(row.real);
        cells.number(row.brecha);
        cells.number(line.precio);
        cells.number(row.brechaValor);
        cells.number(row.share);
        // An unmarked product still gets a cell, so the row keeps all 17 columns.
        cells.text(row.marked ? QStringLiteral("sí") : QString());
        cells.endRow();
    }
    // Totals in money: the columns of the stock and of what money does not add stay empty.
    const auto totals = [&cells](const QString &name, const QString &area, const PeriodVariance::Totals &t) {
        cells.text(name);
        cells.text(area);
        cells.text(QString());
        cells.text(QStringLiteral("$"));
        // Blanks under Inicial, Entradas, Salidas and Final. With the later blanks under Uso,
        // Precio and Marcado, the row fills the same 17 columns as a product row; one cell fewer
        // would shift the money figures under the wrong names.
        for (int i = 0; i < 4; ++i)
            cells.number(std::nullopt);
        cells.number(t.teoricoValor);
        cells.number(t.mermaValor);
        cells.number(std::nullopt);
        cells.number(t.realValor);
        cells.number(t.brechaValor);
        cells.number(std::nullopt);
        cells.number(t.brechaValor);
        cells.number(t.share());
        cells.text(QString());
        cells.endRow();
    };
    // The area's numeric value picks its total, so each area in kAllAreas needs its own position
    // in porArea.
    for (const InventoryArea area : kAllAreas)
        totals(QStringLiteral("Total ") + label(area), label(area), variance.porArea.at(std::size_t(area)));
    totals(QStringLiteral("Total sede ") + label(period.sede), QString(), variance.sede);
}

template <typename Cells>
void countRows(const InventoryRepository::CountReview &review, Cells &cells)
{
    for (const InventoryRepository::CountDifference &d : review.diferencias) {
        // A difference may come without its product. Name and unit are then blank, but the figures
        // are still written, so the row is not lost.
        cells.text(d.item ? d.item->nombre() : QString());
        cells.text(d.item ? d.item->unidad() : QString());
        cells.number(d.contado);
        cells.number(d.sistema);
        cells.number(d.diferencia);
        cells.number(d.valor);
        cells.endRow();
    }
}

template <typename Cells>
void purchaseOrderRows(const PurchaseOrder &order, Cells &cells)
{
    for (const PurchaseOrderLine &line : order.lineas) {
        cells.text(line.nombre);
        cells.text(line.unidad);
        cells.number(line.cantidad);
        cells.number(line.recibido);
        cells.number(line.pendiente());
        cells.number(line.precio);
        cells.number(PurchaseOrderText::amount(line));
        cells.endRow();
    }
    const PurchaseOrderText::Total total = PurchaseOrderText::total(order);
    cells.text(QStringLiteral("Total"));
    cells.text(QStringLiteral("$"));
    // Four blanks, under Pedido, Recibido, Pendiente and Precio, bring the sum to the seventh
    // column, Importe. Quantities in different units have no common total.
    for (int i = 0; i < 4; ++i)
        cells.text(QString());
    cells.number(total.valor);
    cells.endRow();
}

} // namespace

// Twelve names, matched by position with the cells of movementRows; a column added or moved here
// needs the same change there.
QStringList movementHeader()
{
    return {QStringLiteral("Fecha y hora"), QStringLiteral("Sede"), QStringLiteral("Área"),
            QStringLiteral("Producto"), QStringLiteral("Unidad"), QStringLiteral("Sentido"),
            QStringLiteral("Entradas"), QStringLiteral("Salidas"), QStringLiteral("Stock después"),
            QStringLiteral("Empleado"), QStringLiteral("Notas"), QStringLiteral("Tipo")};
}

QStringList stockHeader()
{
    return {QStringLiteral("Producto"), QStringLiteral("Categoría"), QStringLiteral("Unidad"),
            QStringLiteral("Mínimo"), QStringLiteral("Máximo"), QStringLiteral("Stock"),
            QStringLiteral("Estado"), QStringLiteral("Precio unitario"), QStringLiteral("Valor")};
}

// Seventeen names. Both the product rows and the totals rows of periodRows rely on this order.
QStringList periodHeader()
{
    return {QStringLiteral("Producto"), QStringLiteral("Área"), QStringLiteral("Categoría"),
            QStringLiteral("Unidad"), QStringLiteral("Inicial"), QStringLiteral("Entradas"),
            QStringLiteral("Salidas"), QStringLiteral("Final"), QStringLiteral("Teórico"),
            QStringLiteral("Merma"), QStringLiteral("Uso"), QStringLiteral("Real"),
            QStringLiteral("Brecha"), QStringLiteral("Precio"), QStringLiteral("Brecha $"),
            QStringLiteral("Brecha %"), QStringLiteral("Marcado")};
}

// Six names, in the order in which countRows writes its cells.
QStringList countHeader()
{
    return {QStringLiteral("Producto"), QStringLiteral("Unidad"), QStringLiteral("Contado"),
            QStringLiteral("Sistema"), QStringLiteral("Diferencia"), QStringLiteral("Valor")};
}

// Only amounts above zero count: 5 in and 0 out is "Entrada", 2 in and 2 out is "Entrada y
// salida", 0 and 0 is "Sin cantidades".
QString kindOf(const InventoryMovement &m)
{
    const bool in = m.entradas() > 0;
    const bool out = m.salidas() > 0;
    if (in && !out)
        return QStringLiteral("Entrada");
    if (out && !in)
        return QStringLiteral("Salida");
    return in ? QStringLiteral("Entrada y salida") : QStringLiteral("Sin cantidades");
}

// Converts through Qt on each call, which suits single times; movementRows uses LocalClock for its
// many.
QString dateTimeText(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    return dateTimeText(local.date(), local.time());
}

// Streams while it reads, so after a false result the device may already hold the header and part
// of the rows. The caller has to drop that output, as ExportFile::write does when its callback
// answers false.
bool writeMovements(InventoryRepository &repository, InventorySede sede,
                    const MovementFilter &filter, QIODevice &device, qsizetype *rows)
{
    CsvCells csv(device, movementHeader());
    const std::optional<qsizetype> written = movementRows(repository, sede, filter, csv);
    if (!written)
        return false;
    // Set before the last flush, so a count can come with a false result. After a failed read it
    // is left untouched.
    if (rows)
        *rows = *written;
    return csv.finish(device);
}

// The sheet is given the device only in finish, so a failed read returns before anything has been
// written to it.
bool writeMovementsXlsx(InventoryRepository &repository, InventorySede sede,
                        const MovementFilter &filter, QIODevice &device, qsizetype *rows)
{
    XlsxSheet sheet(QStringLiteral("Movimientos"), movementHeader());
    const std::optional<qsizetype> written = movementRows(repository, sede, filter, sheet);
    if (!written)
        return false;
    if (rows)
        *rows = *written;
    return sheet.finish(device);
}

// A list that stays under the CSV buffer's 64 KiB reaches the device only in finish, so that
// result is the one that tells whether it was written.
bool writeStock(const QList<InventoryItem *> &items, QIODevice &device)
{
    CsvCells csv(device, stockHeader());
    stockRows(items, csv);
    return csv.finish(device);
}

bool writeStockXlsx(const QList<InventoryItem *> &items, QIODevice &device)
{
    XlsxSheet sheet(QStringLiteral("Stock"), stockHeader());
    stockRows(items, sheet);
    return sheet.finish(device);
}

// The variance must be the one worked out for this period: rows and totals come from the variance,
// while the period gives only the branch named in the last row.
bool writePeriodCsv(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device)
{
    CsvCells csv(device, periodHeader());
    periodRows(period, variance, csv);
    return csv.finish(device);
}

bool writePeriodXlsx(const StockPeriod &period, const PeriodVariance &variance, QIODevice &device)
{
    // The sheet is named after the period's number: period 7 gives "Periodo 7".
    XlsxSheet sheet(QStringLiteral("Periodo %1").arg(period.numero), periodHeader());
    periodRows(period, variance, sheet);
    return sheet.finish(device);
}

bool writeCountCsv(const InventoryRepository::CountReview &review, QIODevice &device)
{
    CsvCells csv(device, countHeader());
    countRows(review, csv);
    return csv.finish(device);
}

bool writeCountXlsx(const InventoryRepository::CountReview &review, QIODevice &device)
{
    XlsxSheet sheet(QStringLiteral("Conteo"), countHeader());
    countRows(review, sheet);
    return sheet.finish(device);
}

// Seven names; the totals row of purchaseOrderRows counts its blanks by this order.
QStringList purchaseOrderHeader()
{
    return {QStringLiteral("Producto"), QStringLiteral("Unidad"), QStringLiteral("Pedido"),
            QStringLiteral("Recibido"), QStringLiteral("Pendiente"), QStringLiteral("Precio"),
            QStringLiteral("Importe")};
}

// An order without lines still gives the header and the "Total" row.
bool writePurchaseOrderCsv(const PurchaseOrder &order, QIODevice &device)
{
    CsvCells csv(device, purchaseOrderHeader());
    purchaseOrderRows(order, csv);
    return csv.finish(device);
}

bool writePurchaseOrderXlsx(const PurchaseOrder &order, QIODevice &device)
{
    // The sheet carries the order's number: order 12 gives "Orden 12".
    XlsxSheet sheet(QStringLiteral("Orden %1").arg(order.numero), purchaseOrderHeader());
    purchaseOrderRows(order, sheet);
    return sheet.finish(device);
}

} // namespace InventoryExport
