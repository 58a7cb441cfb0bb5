// Deliveries of goods from a supplier: the lines' checks, the suppliers known, and the one write
// of a whole delivery.

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// This joins the parts of a reason in receiveGoods and splits them again in supplierOf, so both
// must use the same text. Movements already stored keep the separator they were written with, and
// a changed one would no longer find the supplier in them.
const QString kReasonSeparator = QStringLiteral(" · ");

// Zero and negative figures pass here, so callers test the sign themselves. NaN and infinity fail
// at isfinite.
bool sensibleAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= TextFormat::kMaxFieldMagnitude;
}

// A figure kept to the fifteen significant digits a double holds (1,1 KG is 1100 GR).
double rounded(double value)
{
    return QString::number(value, 'g', 15).toDouble();
}

// The supplier as a reason holds it: trimmed, and without the separator of the reason's parts.
QString supplierText(const QString &proveedor)
{
    QString out = proveedor.trimmed();
    // A supplier typed as "A · B" is kept as "A B". With the separator left in, supplierOf would
    // read back just "A".
    out.replace(kReasonSeparator, QStringLiteral(" "));
    return out;
}

} // namespace

// Gives the way from the line's unit to the product's own, or nothing when the product is unknown
// or no conversion is found. A blank unit counts as the product's own. The checks and the write
// both come through here, so they work with the same factor.
std::optional<UnitConversion> InventoryRepository::receiptConversion(const ReceiptLine &line) const
{
    const InventoryItem *item = itemById(line.itemId);
    if (!item)
        return std::nullopt;
    const QString unidad = line.unidad.trimmed().isEmpty() ? item->unidad() : line.unidad;
    return UnitConversion::find(unidad, item->unidad(), m_equivalences.value(item->id()));
}

// Returns the first problem found, or nothing when the line can be received. The order matters:
// the product must be known before it is read, and the typed quantity must be sound before it is
// converted.
std::optional<InventoryRepository::ReceiptProblem>
InventoryRepository::receiptLineProblem(const Receipt &receipt, qsizetype index, InventorySede sede) const
{
    Q_ASSERT(index >= 0 && index < receipt.lineas.size());
    const ReceiptLine &line = receipt.lineas.at(index);
    const InventoryItem *item = itemById(line.itemId);
    if (!item)
        return ReceiptProblem::unknownProduct;
    if (item->sede() != sede)
        return ReceiptProblem::otherBranch;
    if (item->retirado())
        return ReceiptProblem::retired;
    // Looking back at earlier lines means the second of two equal products is the one reported.
    // The write adds each line to the total the product holds now, so a repeat would lose goods:
    // with 10 held, lines of 5 and 3 would give totals of 15 and 13, and 13 would be the one left.
    for (qsizetype earlier = 0; earlier < index; ++earlier) {
        if (receipt.lineas.at(earlier).itemId == line.itemId)
            return ReceiptProblem::repeated;
    }
    if (!sensibleAmount(line.cantidad) || line.cantidad <= 0)
        return ReceiptProblem::badQuantity;
    const std::optional<UnitConversion> conversion = receiptConversion(line);
    if (!conversion)
        return ReceiptProblem::noConversion;
    // The quantity is checked again once converted, because a figure that fits in the line's unit
    // may be too large in the product's.
    const double cantidad = rounded(conversion->apply(line.cantidad));
    // The entries after the delivery must stay a figure a form can show and read back.
    if (!sensibleAmount(cantidad) || cantidad <= 0 || !sensibleAmount(item->entradas() + cantidad))
        return ReceiptProblem::badQuantity;
    // The price is for one of the line's unit, so it is divided by how many product units that
    // makes: 5000 per KG is 5 per GR. A price of 0 is accepted, and the check runs even when the
    // product's price will not be updated.
    if (line.precio) {
        if (!sensibleAmount(*line.precio) || *line.precio < 0)
            return ReceiptProblem::badPrice;
        if (!sensibleAmount(rounded(*line.precio / conversion->apply(1.0))))
            return ReceiptProblem::badPrice;
    }
    return std::nullopt;
}

QString InventoryRepository::supplierOf(const InventoryMovement &movement)
{
    // Other kinds of movement hold other words in their reason, so their first part is not a
    // supplier.
    if (movement.kind() != MovementKind::entradaProveedor)
        return {};
    return movement.motivo().section(kReasonSeparator, 0, 0).trimmed();
}

// Names come from the supplier list, then the branch's products, then its deliveries. They are
// compared without regard to case and the first spelling met is kept, so the supplier list's
// spelling wins over one typed in a delivery. The supplier list itself is not filtered by branch.
QStringList InventoryRepository::suppliers(InventorySede sede)
{
    ensureMovements();
    QStringList out;
    QSet<QString> seen;
    const auto take = [&](const QString &name) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed.toCaseFolded())) {
            seen.insert(trimmed.toCaseFolded());
            out.append(trimmed);
        }
    };
    for (const Supplier &supplier : m_suppliers)
        take(supplier.nombre);
    for (const auto &item : m_items) {
        if (item->sede() == sede)
            take(item->proveedor());
    }
    for (auto it = m_movements.rbegin(); it != m_movements.rend(); ++it) {
        if ((*it)->sede() == sede)
            take(supplierOf(**it));
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return out;
}

// Stores a whole delivery or refuses it whole: one bad line stops everything before any figure is
// touched. Each line yields a new total, perhaps a new price, and a movement, kept at the same
// index in three vectors.
bool InventoryRepository::receiveGoods(const Receipt &receipt, InventorySede sede, UserRole role,
                                       const QString &empleado)
{
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    const QString proveedor = supplierText(receipt.proveedor);
    if (receipt.lineas.isEmpty() || proveedor.isEmpty())
        return saveFailed({StoreError::Kind::invalidChange, {}, {}});
    // The loop that builds the delivery dereferences the product and the conversion without
    // testing them, and it may do so because each line has passed here first.
    for (qsizetype i = 0; i < receipt.lineas.size(); ++i) {
        if (receiptLineProblem(receipt, i, sede))
            return saveFailed({StoreError::Kind::invalidChange, {}, {}});
    }
    // A null pointer means either that no order was named or that the named one was not found,
    // which is why ordenId is tested separately below.
    const PurchaseOrder *ordered = receipt.ordenId ? purchaseOrderById(*receipt.ordenId) : nullptr;
    if (receipt.ordenId) {
        if (!ordered || ordered->sede != sede || !ordered->isOpen())
            return saveFailed({StoreError::Kind::purchaseOrderClosed, {}, {}});
        if (!receipt.aceptarExceso && !overReceived(receipt).isEmpty())
            return saveFailed({StoreError::Kind::overReceived, {}, {}});
    }
    ensureMovements();

    // Everything the delivery changes is made first and applied only once it is stored; one
    // delivery, one instant.
    const QDateTime when = Clock::now();
    const QString documento = receipt.documento.trimmed();
    std::vector<InventoryItem *> items;
    std::vector<StoreReceiptLine> lines;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    // The order as the delivery leaves it: each of its lines takes what arrived of its product.
    std::optional<PurchaseOrder> received;
    // Work goes on in a copy, so the order held in memory stays as it is if the write fails.
    if (ordered)
        received = *ordered;
    for (const ReceiptLine &line : receipt.lineas) {
        InventoryItem *item = itemById(line.itemId);
        const UnitConversion conversion = *receiptConversion(line);
        const double cantidad = rounded(conversion.apply(line.cantidad));
        const QString unidad = line.unidad.trimmed().isEmpty() ? item->unidad() : line.unidad.trimmed();
        std::optional<double> precio;
        // Without actualizarPrecio this stays empty and the product keeps its price, though the
        // reason still records what was paid.
        if (line.precio && receipt.actualizarPrecio)
            precio = rounded(*line.precio / conversion.apply(1.0));
        // This is the new running total, not the amount added; the store and setEntradas both
        // receive it as such.
        const double entradas = item->entradas() + cantidad;

        // The supplier must come first, since supplierOf reads the first part. Order, document,
        // conversion and price follow when they apply.
        QStringList reason{proveedor};
        if (received) {
            reason.append(QStringLiteral("Orden de compra n.º %1").arg(received->numero));
            for (PurchaseOrderLine &orderLine : received->lineas) {
                if (orderLine.itemId == item->id())
                    orderLine.recibido = rounded(orderLine.recibido + cantidad);
            }
        }
        if (!documento.isEmpty())
            reason.append(QStringLiteral("Documento ") + documento);
        if (!conversion.isIdentity())
            reason.append(QStringLiteral("%1 %2 = %3 %4")
                              .arg(figureText(line.cantidad), unidad, figureText(cantidad), item->unidad()));
        if (line.precio)
            reason.append(QStringLiteral("$%1 por %2").arg(figureText(*line.precio), unidad));

        items.push_back(item);
        // The version expected is the one the line was read at, or the product's current one when
        // the line gives none.
        lines.push_back({item->id(), entradas, precio, line.readAtVersion.value_or(item->version())});
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, cantidad, 0.0, reason.join(kReasonSeparator), empleado, when,
            MovementDetail::of(MovementKind::entradaProveedor,
                               InventoryItem::stockOf(item->inventarioInicial(), entradas, item->salidas()))));
    }
    qint64 orderVersion = 0;
    if (received) {
        // recibido already includes earlier deliveries. An order of 10 and 5 with 10 and 4
        // received is recibidaEnParte, and the last unit makes it recibida.
        const bool whole = std::all_of(received->lineas.cbegin(), received->lineas.cend(),
                                       [](const PurchaseOrderLine &l) { return l.recibido >= l.cantidad; });
        // A delivery of none of the order's products leaves it as it was.
        const bool any = std::any_of(received->lineas.cbegin(), received->lineas.cend(),
                                     [](const PurchaseOrderLine &l) { return l.recibido > 0; });
        received->estado = whole ? PurchaseOrderState::recibida
            : any                ? PurchaseOrderState::recibidaEnParte
                                 : PurchaseOrderState::abierta;
        if (whole) {
            received->cerradoPor = empleado;
            received->cerradoEn = when;
        }
        orderVersion = receipt.ordenVersion.value_or(ordered->version);
    }
    // The first function writes to the store and returns its failure, if there is one; the second
    // changes what is held in memory. Both refer to locals of this method, so neither may outlive
    // the call.
    return commit(
        [&](SqlStore &store) {
            // These are plain pointers to movements still owned by the vector, so they must be
            // used before the second function moves those movements away.
            const std::vector<const InventoryMovement *> written = viewsOf(movements);
            SqlStore::Written stored;
            auto failed = received ? store.receiveGoods(lines, written, &stored, *received, orderVersion)
                                   : store.receiveGoods(lines, written, &stored);
            // The versions held move on by one with the stored ones, counted from the version that
            // was sent, so the next change to the same product or order starts from the right
            // number.
            if (!failed) {
                m_follower->keepOwn(stored);
                for (std::size_t i = 0; i < items.size(); ++i)
                    items[i]->setVersion(lines[i].expectedVersion + 1);
                if (received)
                    received->version = orderVersion + 1;
            }
            return failed;
        },
        [&] {
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i]->setEntradas(lines[i].entradas);
                if (lines[i].precio)
                    items[i]->setPrecioUnitario(lines[i].precio);
                pushMovement(std::move(movements[i]));
            }
            if (received) {
                // The copy replaces the held order whole, bringing its quantities, state, closing
                // details and new version together.
                for (PurchaseOrder &order : m_purchaseOrders) {
                    if (order.id == received->id)
                        order = *received;
                }
            }
        },
        received ? AfterFailure::readOthers : AfterFailure::checkConnection);
}
