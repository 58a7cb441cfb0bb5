/*
 * Keeps a supplier delivery as typed text until save() checks it and writes it in one repository
 * call. m_lines is the source of truth: addLine(), loadOrder() and the setters change it, and
 * syncLines() rebuilds the QML rows from it, so a change to anything a row shows must be followed
 * by that call. Product and order versions are remembered when read and sent with the write, which
 * lets the repository refuse a delivery based on outdated data. The search results are a separate
 * model, filled by syncResults() from m_query.
 */
#include "screens/receipt_screen.h"

#include "base/text_format.h"
#include "export/purchase_order_text.h"
#include "models/inventory_area.h"
#include "screens/field_messages.h"

#include <QSet>
#include <QStringList>

namespace {

// How many products a search shows at once: the search narrows, it does not scroll.
constexpr qsizetype kResultsShown = 8;

const QList<QByteArray> kResultRoles{"itemId", "nombre", "detalle"};
const QList<QByteArray> kLineRoles{"lineKey",   "itemId",        "nombre",      "unidadProducto",
                                   "unidades",  "cantidad",      "unidad",      "precio",
                                   "conversion", "lineError",    "cantidadError", "unidadError",
                                   "precioError"};

// The units of each dimension the program converts by fixed factors.
const QStringList kMassUnits{QStringLiteral("GR"), QStringLiteral("KG")};
const QStringList kVolumeUnits{QStringLiteral("ML"), QStringLiteral("LT")};

// A blank unit means the product's own, both in the row shown and in the receipt sent; other text
// is only trimmed. For a product in GR, "" gives GR and " KG " gives KG.
QString unitOf(const QString &typed, const InventoryItem &item)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? item.unidad() : trimmed;
}

} // namespace

ReceiptScreenModel::ReceiptScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_results(new KeyedRowsModel(kResultRoles, {}, this))
    , m_linesModel(new KeyedRowsModel(kLineRoles, {}, this))
{
}

// Lets callers test for a branch without checking auth() first. The plain dereferences of sede()
// in the other methods rely on canReceive() having passed.
std::optional<InventorySede> ReceiptScreenModel::sede() const
{
    return auth() ? auth()->sede() : std::nullopt;
}

bool ReceiptScreenModel::canReceive() const
{
    return repository() && auth() && auth()->isAdmin() && sede();
}

void ReceiptScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    syncResults();
}

void ReceiptScreenModel::recompute()
{
    syncResults();
    syncLines();
    Q_EMIT recomputed();
}

void ReceiptScreenModel::syncResults()
{
    QList<QVariantMap> rows;
    const QString key = InventoryRepository::normalize(m_query);
    // An empty key is contained in every name, so without this test a blank search would list the
    // first eight products.
    if (canReceive() && !key.isEmpty()) {
        for (const InventoryItem *item : repository()->itemsForSede(*sede())) {
            if (!InventoryRepository::normalize(item->nombre()).contains(key))
                continue;
            rows.append({{QStringLiteral("key"), QString::number(item->id())},
                         {QStringLiteral("itemId"), item->id()},
                         {QStringLiteral("nombre"), item->nombre()},
                         {QStringLiteral("detalle"), QStringLiteral("%1 · %2 · %3")
                                                         .arg(label(item->area()), item->categoria(), item->unidad())}});
            if (rows.size() == kResultsShown)
                break;
        }
    }
    m_results->sync(rows);
}

// Puts the product's own unit first, then the fixed units, then those of its equivalences, keeping
// a unit only if it converts to the product's. For a product in GR without equivalences, GR is
// already in seen, KG has a way and ML and LT have none, so the result is GR, KG.
QStringList ReceiptScreenModel::unitsOffered(const InventoryItem &item) const
{
    QStringList out{item.unidad()};
    QSet<QString> seen{UnitConversion::canonical(item.unidad())};
    const auto offer = [&](const QString &unit) {
        const QString canonical = UnitConversion::canonical(unit);
        if (canonical.isEmpty() || seen.contains(canonical))
            return;
        if (!UnitConversion::find(unit, item.unidad(), repository()->equivalences(item.id())))
            return;
        // Units are compared by canonical form but listed as spelled, so two spellings of one unit
        // give one entry, the first met.
        seen.insert(canonical);
        out.append(unit.trimmed());
    };
    for (const QString &unit : kMassUnits + kVolumeUnits)
        offer(unit);
    for (const UnitEquivalence &e : repository()->equivalences(item.id())) {
        offer(e.unidad);
        offer(e.en);
    }
    return out;
}

// Needs a repository. A quantity that does not read becomes 0 and a blank price stays unset, so
// save() looks at the texts themselves before it asks for a verdict on these figures.
InventoryRepository::ReceiptLine ReceiptScreenModel::readLine(const Line &line) const
{
    const InventoryItem *item = repository()->itemById(line.itemId);
    InventoryRepository::ReceiptLine out;
    out.itemId = line.itemId;
    out.cantidad = TextFormat::parseNumber(line.cantidad).value_or(0.0);
    out.unidad = item ? unitOf(line.unidad, *item) : line.unidad.trimmed();
    if (!line.precio.trimmed().isEmpty())
        out.precio = TextFormat::parseMoney(line.precio);
    out.readAtVersion = line.readAtVersion;
    return out;
}

void ReceiptScreenModel::syncLines()
{
    QList<QVariantMap> rows;
    for (const Line &line : std::as_const(m_lines)) {
        const InventoryItem *item = repository() ? repository()->itemById(line.itemId) : nullptr;
        if (!item)
            continue;
        QString conversion;
        const std::optional<double> cantidad = TextFormat::parseNumber(line.cantidad);
        const QString unidad = unitOf(line.unidad, *item);
        // The conversion text stays empty for an unread, zero or negative quantity, for a unit
        // with no way to the product's, and for the product's own unit, where it would only repeat
        // the figure.
        if (cantidad && *cantidad > 0) {
            const std::optional<UnitConversion> way
                = UnitConversion::find(unidad, item->unidad(), repository()->equivalences(item->id()));
            if (way && !way->isIdentity())
                conversion = QStringLiteral("%1 %2 = %3 %4")
                                 .arg(InventoryRepository::figureText(*cantidad), unidad,
                                      InventoryRepository::figureText(way->apply(*cantidad)), item->unidad());
        }
        rows.append({{QStringLiteral("key"), QString::number(line.key)},
                     {QStringLiteral("lineKey"), line.key},
                     {QStringLiteral("itemId"), line.itemId},
                     {QStringLiteral("nombre"), item->nombre()},
                     {QStringLiteral("unidadProducto"), item->unidad()},
                     {QStringLiteral("unidades"), unitsOffered(*item)},
                     {QStringLiteral("cantidad"), line.cantidad},
                     {QStringLiteral("unidad"), unidad},
                     {QStringLiteral("precio"), line.precio},
                     {QStringLiteral("conversion"), conversion},
                     {QStringLiteral("lineError"), line.lineError},
                     {QStringLiteral("cantidadError"), line.cantidadError},
                     {QStringLiteral("unidadError"), line.unidadError},
                     {QStringLiteral("precioError"), line.precioError}});
    }
    m_linesModel->sync(rows);
}

// Returns null for an unknown key. The pointer leads into m_lines and must not be kept across an
// append, removal or clear.
ReceiptScreenModel::Line *ReceiptScreenModel::lineOf(int lineKey)
{
    for (Line &line : m_lines) {
        if (line.key == lineKey)
            return &line;
    }
    return nullptr;
}

QStringList ReceiptScreenModel::supplierSuggestions(const QString &typed)
{
    if (!canReceive())
        return {};
    // Case folding makes the match ignore case. A name already typed in full is left out: "carnes"
    // offers "Carnes del Sur", while "carnes del sur" does not.
    const QString wanted = typed.trimmed().toCaseFolded();
    QStringList out;
    for (const QString &name : repository()->suppliers(*sede())) {
        if (name.toCaseFolded() != wanted && name.toCaseFolded().contains(wanted))
            out.append(name);
    }
    return out;
}

int ReceiptScreenModel::firstResultId() const
{
    return m_results->count() > 0 ? m_results->value(0, "itemId").toInt() : -1;
}

int ReceiptScreenModel::addLine(int itemId)
{
    const InventoryItem *item = canReceive() ? repository()->itemById(itemId) : nullptr;
    // Retired products and those of another branch are refused before a line exists. The version
    // stored below is the one the save sends for this product.
    if (!item || item->sede() != *sede() || item->retirado())
        return -1;
    Line line;
    line.key = m_nextKey++;
    line.itemId = itemId;
    line.readAtVersion = item->version();
    line.unidad = item->unidad();
    m_lines.append(line);
    // The one message m_linesError ever holds asks for at least one product, which this line now
    // answers.
    if (!m_linesError.isEmpty()) {
        m_linesError.clear();
        Q_EMIT errorsChanged();
    }
    syncLines();
    Q_EMIT linesChanged();
    return line.key;
}

void ReceiptScreenModel::removeLine(int lineKey)
{
    // An unknown key changes nothing and emits nothing. A loaded order stays attached even when
    // its last line is removed.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).key == lineKey) {
            m_lines.removeAt(i);
            syncLines();
            Q_EMIT linesChanged();
            return;
        }
    }
}

void ReceiptScreenModel::setCantidad(int lineKey, const QString &text)
{
    // As in the two setters below, an unchanged text causes no sync, so a field writing back the
    // value it was given starts no loop. The messages under the line stay as the last save() set
    // them.
    if (Line *line = lineOf(lineKey); line && line->cantidad != text) {
        line->cantidad = text;
        syncLines();
    }
}

void ReceiptScreenModel::setUnidad(int lineKey, const QString &text)
{
    if (Line *line = lineOf(lineKey); line && line->unidad != text) {
        line->unidad = text;
        syncLines();
    }
}

void ReceiptScreenModel::setPrecio(int lineKey, const QString &text)
{
    if (Line *line = lineOf(lineKey); line && line->precio != text) {
        line->precio = text;
        syncLines();
    }
}

QString ReceiptScreenModel::orderText() const
{
    const PurchaseOrder *order = m_orderId > 0 && repository() ? repository()->purchaseOrderById(m_orderId) : nullptr;
    if (!order)
        return {};
    return QStringLiteral("Contra la orden de compra n.º %1 · %2").arg(QString::number(order->numero), order->proveedor);
}

QString ReceiptScreenModel::loadOrder(int id)
{
    const PurchaseOrder *order = canReceive() ? repository()->purchaseOrderById(id) : nullptr;
    // These tests must stay above m_lines.clear(), because an empty return tells the page that its
    // lines are untouched.
    if (!order || order->sede != *sede() || !order->isOpen())
        return {};
    m_lines.clear();
    for (const PurchaseOrderLine &ordered : order->lineas) {
        const InventoryItem *item = repository()->itemById(ordered.itemId);
        // A line with nothing pending is skipped, and so is a product that is gone, retired or in
        // another branch, which would only be refused at the save. The delivery can therefore
        // start with fewer lines than the order has, or with none.
        if (ordered.pendiente() <= 0 || !item || item->sede() != *sede() || item->retirado())
            continue;
        Line line;
        line.key = m_nextKey++;
        line.itemId = item->id();
        line.readAtVersion = item->version();
        line.unidad = ordered.unidad;
        // Stored as text because it goes through the same parsing as a typed quantity and can be
        // edited like one.
        line.cantidad = TextFormat::exact(ordered.pendiente());
        if (ordered.precio)
            line.precio = InventoryRepository::figureText(*ordered.precio);
        m_lines.append(line);
    }
    m_orderId = order->id;
    m_orderVersion = order->version;
    m_linesError.clear();
    m_proveedorError.clear();
    Q_EMIT errorsChanged();
    syncLines();
    Q_EMIT linesChanged();
    Q_EMIT orderChanged();
    return order->proveedor;
}

QString ReceiptScreenModel::save(const QString &proveedor, const QString &documento, bool actualizarPrecio,
                                 bool aceptarExceso)
{
    // Checked again because the session may have changed while the page was open, and what follows
    // dereferences repository(), auth() and sede().
    if (!canReceive())
        return QStringLiteral("Solo un administrador registra entradas de proveedor");

    InventoryRepository::Receipt receipt;
    receipt.proveedor = proveedor.trimmed();
    receipt.documento = documento.trimmed();
    receipt.actualizarPrecio = actualizarPrecio;
    // receipt.lineas keeps the order of m_lines, so index i names the same line in both; the
    // checks and the excess question below depend on it.
    for (const Line &line : std::as_const(m_lines))
        receipt.lineas.append(readLine(line));
    const PurchaseOrder *order = m_orderId > 0 ? repository()->purchaseOrderById(m_orderId) : nullptr;
    if (m_orderId > 0) {
        receipt.ordenId = m_orderId;
        receipt.ordenVersion = m_orderVersion;
        receipt.aceptarExceso = aceptarExceso;
    }

    // No check returns early: ok gathers the outcome, so that every refused field gets its message
    // in one attempt.
    bool ok = true;
    m_proveedorError = receipt.proveedor.isEmpty() ? QStringLiteral("Escribe o elige el proveedor") : QString();
    ok = ok && m_proveedorError.isEmpty();
    m_linesError = m_lines.isEmpty() ? QStringLiteral("Agrega al menos un producto") : QString();
    ok = ok && m_linesError.isEmpty();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line &line = m_lines[i];
        const InventoryItem &item = *repository()->itemById(line.itemId);
        line.lineError.clear();
        line.cantidadError.clear();
        line.unidadError.clear();
        line.precioError.clear();
        const std::optional<double> cantidad = TextFormat::parseNumber(line.cantidad);
        if (line.cantidad.trimmed().isEmpty())
            line.cantidadError = QStringLiteral("Escribe la cantidad recibida");
        else if (!cantidad)
            line.cantidadError = FieldMessages::notANumber();
        if (!line.precio.trimmed().isEmpty() && !TextFormat::parseMoney(line.precio))
            line.precioError = FieldMessages::notAnAmount();
        using Problem = InventoryRepository::ReceiptProblem;
        // The repository is asked only once both texts read, because readLine() turns "abc" into 0
        // and the person would be told that the quantity must exceed 0. The test also guarantees
        // that cantidad holds a value in the badQuantity case.
        if (line.cantidadError.isEmpty() && line.precioError.isEmpty()) {
            const std::optional<Problem> problem = repository()->receiptLineProblem(receipt, i, *sede());
            switch (problem.value_or(Problem::unknownProduct)) {
            case Problem::badQuantity:
                // One verdict covers both ends of the range: 0 gets the first message, a positive
                // figure the second.
                line.cantidadError = *cantidad <= 0 ? QStringLiteral("La cantidad debe ser mayor que 0")
                                                    : QStringLiteral("La cantidad es demasiado grande");
                break;
            case Problem::noConversion:
                line.unidadError = QStringLiteral("No hay conversión de %1 a %2")
                                       .arg(unitOf(line.unidad, item), item.unidad());
                break;
            case Problem::badPrice:
                line.precioError = QStringLiteral("El precio es demasiado grande para esta cantidad");
                break;
            case Problem::repeated:
                line.lineError = QStringLiteral("Este producto ya está en otra línea: suma la cantidad allí");
                break;
            case Problem::retired:
            case Problem::otherBranch:
                line.lineError = QStringLiteral("Este producto ya no está en el stock de la sede; quita la línea");
                break;
            case Problem::unknownProduct:
                // Without a problem nothing is said; a product that is gone is never a line here.
                break;
            }
        }
        ok = ok && line.lineError.isEmpty() && line.cantidadError.isEmpty() && line.unidadError.isEmpty()
            && line.precioError.isEmpty();
    }
    // Runs on success too, so messages from an earlier attempt disappear even if the repository
    // then refuses the delivery.
    syncLines();
    Q_EMIT errorsChanged();
    if (!ok)
        return {};
    // Reached only when all fields pass. The empty return looks the same as a field refusal, so
    // excessAsked() is what tells the page that a question is waiting.
    if (order && !aceptarExceso) {
        QStringList over;
        // overReceived() gives positions in receipt.lineas, not product ids.
        for (const qsizetype i : repository()->overReceived(receipt)) {
            if (const InventoryItem *item = repository()->itemById(receipt.lineas.at(i).itemId))
                over.append(item->nombre());
        }
        if (!over.isEmpty()) {
            const QString products = over.join(QStringLiteral(", "));
            Q_EMIT excessAsked(products, QStringLiteral("Llega más de lo que faltaba de: %1.").arg(products));
            return {};
        }
    }

    // The click sounds for an attempt that goes to the repository, not for a refused field or an
    // open question.
    playClick();
    const int numero = order ? order->numero : 0;
    // The fixed admin role matches canReceive(), which let only an administrator get this far. On
    // refusal m_lines and m_orderId are kept, so the same delivery can be saved again.
    if (!repository()->receiveGoods(receipt, *sede(), UserRole::admin, auth()->userNameText())) {
        // Refused by a newer version of a product: the lines are read from what it holds now,
        // so that a second save, once the figures are seen, goes through.
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther) {
            for (Line &line : m_lines) {
                if (const InventoryItem *item = repository()->itemById(line.itemId))
                    line.readAtVersion = item->version();
            }
        }
        // Another terminal received against the order first: what it holds now is read, so
        // that the person sees it and may save again.
        if (repository()->lastErrorKind() == StoreError::Kind::purchaseOrderChanged) {
            // Only the version moves on; the lines keep the quantities already typed.
            if (const PurchaseOrder *now = repository()->purchaseOrderById(m_orderId))
                m_orderVersion = now->version;
        }
        return repository()->lastError();
    }
    const qsizetype count = m_lines.size();
    m_lines.clear();
    syncLines();
    QString estado;
    if (m_orderId > 0) {
        // Looked up after the write, so the state in the message is the one this delivery left the
        // order in.
        if (const PurchaseOrder *now = repository()->purchaseOrderById(m_orderId))
            estado = QStringLiteral(" · orden n.º %1 %2").arg(QString::number(numero),
                                                              PurchaseOrderText::stateText(now->estado).toLower());
        // Reset before the signal, so handlers read orderId as 0 and the next delivery starts
        // without an order.
        m_orderId = 0;
        m_orderVersion = 0;
        Q_EMIT orderChanged();
    }
    Q_EMIT linesChanged();
    Q_EMIT saved();
    // The first arg() fills %1 and the second fills %2 and %3 together, so a placeholder inside
    // the supplier's name is left as it is. A count of 1 gives "1 producto", and estado adds
    // nothing when there was no order.
    return QStringLiteral("Entrada registrada: %1 %2 de %3")
               .arg(count)
               .arg(count == 1 ? QStringLiteral("producto") : QStringLiteral("productos"), receipt.proveedor)
        + estado;
}
