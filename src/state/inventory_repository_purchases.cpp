// Suppliers and purchase orders: the suppliers' form, the list of what to order net of what is
// on its way, the orders made from it, when they are expected, and cancelling one. Receiving
// goods against an order is part of a delivery (inventory_repository_receipts.cpp).

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kMaxSupplierName = 80;
constexpr qsizetype kMaxPhone = 30;
constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMaxNotes = 500;
// What is left of a line below this is nothing: sums of figures of fifteen digits.
constexpr double kNothing = 1e-9;

const QString kNameTaken = QStringLiteral("Ya existe un proveedor con ese nombre");

bool sensibleQuantity(double value)
{
    return std::isfinite(value) && value > 0 && value <= TextFormat::kMaxFieldMagnitude;
}

// A figure kept to the fifteen significant digits a double holds, as a delivery keeps it.
double rounded(double value)
{
    return QString::number(value, 'g', 15).toDouble();
}

bool validPhone(const QString &phone)
{
    bool digit = false;
    for (const QChar c : phone) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c != u' ' && c != u'+' && c != u'-' && c != u'(' && c != u')')
            return false;
    }
    return digit;
}

bool validEmail(const QString &email)
{
    if (email.size() > kMaxEmail || email.count(u'@') != 1)
        return false;
    for (const QChar c : email) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype at = email.indexOf(u'@');
    const QString local = email.left(at);
    const QString domain = email.mid(at + 1);
    const qsizetype dot = domain.lastIndexOf(u'.');
    return !local.isEmpty() && dot > 0 && dot < domain.size() - 1 && !domain.startsWith(u'.')
           && !domain.contains(QStringLiteral(".."));
}

QList<int> sortedDays(QList<int> dias)
{
    std::sort(dias.begin(), dias.end());
    dias.erase(std::unique(dias.begin(), dias.end()), dias.end());
    return dias;
}

bool sortsBefore(const QString &a, const QString &b)
{
    const QString ka = InventoryRepository::normalize(a);
    const QString kb = InventoryRepository::normalize(b);
    if (ka != kb)
        return ka < kb;
    return QString::localeAwareCompare(a, b) < 0;
}

} // namespace

QString InventoryRepository::supplierKey(const QString &nombre)
{
    return ::supplierKey(nombre);
}

std::vector<Supplier> InventoryRepository::suppliersNamedBy(const std::vector<std::unique_ptr<InventoryItem>> &items)
{
    std::vector<Supplier> out;
    QSet<QString> seen;
    for (const auto &item : items) {
        const QString nombre = item->proveedor().trimmed();
        const QString key = supplierKey(nombre);
        if (key.isEmpty() || nombre.size() > kMaxSupplierName || seen.contains(key))
            continue;
        seen.insert(key);
        Supplier supplier;
        supplier.nombre = nombre;
        out.push_back(supplier);
    }
    std::sort(out.begin(), out.end(), [](const Supplier &a, const Supplier &b) {
        return sortsBefore(a.nombre, b.nombre);
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].id = int(i) + 1;
    return out;
}

void InventoryRepository::takeSuppliers(std::vector<Supplier> suppliers)
{
    m_suppliers = std::move(suppliers);
    std::sort(m_suppliers.begin(), m_suppliers.end(),
              [](const Supplier &a, const Supplier &b) { return a.id < b.id; });
    for (const Supplier &supplier : m_suppliers)
        m_nextSupplierId = std::max(m_nextSupplierId, supplier.id + 1);
}

void InventoryRepository::takePurchaseOrders(std::vector<PurchaseOrder> orders)
{
    m_purchaseOrders = std::move(orders);
    std::sort(m_purchaseOrders.begin(), m_purchaseOrders.end(),
              [](const PurchaseOrder &a, const PurchaseOrder &b) { return a.id < b.id; });
    for (const PurchaseOrder &order : m_purchaseOrders)
        m_nextPurchaseOrderId = std::max(m_nextPurchaseOrderId, order.id + 1);
}

QList<const Supplier *> InventoryRepository::supplierList() const
{
    QList<const Supplier *> out;
    out.reserve(qsizetype(m_suppliers.size()));
    for (const Supplier &supplier : m_suppliers)
        out.append(&supplier);
    std::sort(out.begin(), out.end(),
              [](const Supplier *a, const Supplier *b) { return sortsBefore(a->nombre, b->nombre); });
    return out;
}

const Supplier *InventoryRepository::supplierById(int id) const
{
    for (const Supplier &supplier : m_suppliers) {
        if (supplier.id == id)
            return &supplier;
    }
    return nullptr;
}

const Supplier *InventoryRepository::supplierNamed(const QString &nombre) const
{
    const QString key = supplierKey(nombre);
    if (key.isEmpty())
        return nullptr;
    for (const Supplier &supplier : m_suppliers) {
        if (supplierKey(supplier.nombre) == key)
            return &supplier;
    }
    return nullptr;
}

const Supplier *InventoryRepository::supplierOfItem(const InventoryItem &item) const
{
    return supplierNamed(item.proveedor());
}

InventoryRepository::SupplierProblems InventoryRepository::checkSupplier(std::optional<int> id,
                                                                         const SupplierEdit &edit) const
{
    SupplierProblems problems;
    const QString nombre = edit.nombre.trimmed();
    if (id) {
        const Supplier *held = supplierById(*id);
        if (!held)
            problems.nombre = QStringLiteral("Ese proveedor ya no existe");
        else if (!nombre.isEmpty() && supplierKey(nombre) != supplierKey(held->nombre))
            problems.nombre = QStringLiteral("El nombre de un proveedor no cambia");
    } else if (nombre.isEmpty()) {
        problems.nombre = QStringLiteral("Escribe el nombre del proveedor");
    } else if (nombre.size() > kMaxSupplierName) {
        problems.nombre = QStringLiteral("El nombre lleva hasta %1 caracteres").arg(kMaxSupplierName);
    } else if (supplierNamed(nombre)) {
        problems.nombre = kNameTaken;
    }

    const QString telefono = edit.telefono.trimmed();
    if (telefono.size() > kMaxPhone)
        problems.telefono = QStringLiteral("El teléfono lleva hasta %1 caracteres").arg(kMaxPhone);
    else if (!telefono.isEmpty() && !validPhone(telefono))
        problems.telefono = QStringLiteral("El teléfono solo lleva números, espacios y + - ( )");

    const QString email = edit.email.trimmed();
    if (!email.isEmpty() && !validEmail(email))
        problems.email = QStringLiteral("El correo no es válido");

    for (const int dia : edit.dias) {
        if (dia < 1 || dia > 7) {
            problems.dias = QStringLiteral("Los días van del lunes al domingo");
            break;
        }
    }

    if (edit.notas.trimmed().size() > kMaxNotes)
        problems.notas = QStringLiteral("Las notas llevan hasta %1 caracteres").arg(kMaxNotes);
    return problems;
}

std::optional<int> InventoryRepository::saveSupplier(std::optional<int> id, const SupplierEdit &edit, UserRole role,
                                                     std::optional<qint64> readAtVersion)
{
    if (role != UserRole::admin) {
        saveFailed({StoreError::Kind::notPermitted, {}, {}});
        return std::nullopt;
    }
    const SupplierProblems problems = checkSupplier(id, edit);
    if (!problems.ok()) {
        saveFailed({problems.nombre == kNameTaken ? StoreError::Kind::supplierExists
                                                  : StoreError::Kind::invalidChange,
                    {}, {}});
        return std::nullopt;
    }

    const Supplier *held = id ? supplierById(*id) : nullptr;
    Supplier supplier;
    supplier.id = held ? held->id : m_nextSupplierId;
    supplier.nombre = held ? held->nombre : edit.nombre.trimmed();
    supplier.telefono = edit.telefono.trimmed();
    supplier.email = edit.email.trimmed();
    supplier.notas = edit.notas.trimmed();
    supplier.dias = sortedDays(edit.dias);
    supplier.version = held ? held->version : 0;
    // Nothing to write when the form is as the supplier is (and it was read at the version held).
    if (held && supplier == *held && readAtVersion.value_or(held->version) == held->version)
        return supplier.id;

    const qint64 expected = held ? readAtVersion.value_or(held->version) : 0;
    const bool saved = commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            auto failed = store.saveSupplier(supplier, !held, expected, &written);
            if (!failed) {
                if (!held)
                    supplier.id = written.id; // another terminal may have taken the id meanwhile
                else
                    supplier.version = expected + 1;
            }
            return failed;
        },
        [&] {
            if (held) {
                for (Supplier &kept : m_suppliers) {
                    if (kept.id == supplier.id)
                        kept = supplier;
                }
            } else {
                m_nextSupplierId = std::max(m_nextSupplierId, supplier.id + 1);
                m_suppliers.push_back(supplier);
            }
        },
        AfterFailure::readOthers);
    return saved ? std::optional(supplier.id) : std::nullopt;
}

double InventoryRepository::onOrder(int itemId) const
{
    const InventoryItem *item = itemById(itemId);
    if (!item)
        return 0;
    double total = 0;
    for (const PurchaseOrder &order : m_purchaseOrders) {
        if (order.sede != item->sede() || !order.isOpen())
            continue;
        for (const PurchaseOrderLine &line : order.lineas) {
            if (line.itemId == itemId)
                total += line.pendiente();
        }
    }
    return rounded(total);
}

QList<InventoryRepository::ShoppingGroup> InventoryRepository::shoppingList(InventorySede sede,
                                                                            std::optional<InventoryArea> area,
                                                                            bool conRevisar, int *yaEnCamino) const
{
    // What is on its way of each product of the branch, once over the open orders.
    QHash<int, double> enCamino;
    for (const PurchaseOrder &order : m_purchaseOrders) {
        if (order.sede != sede || !order.isOpen())
            continue;
        for (const PurchaseOrderLine &line : order.lineas)
            enCamino[line.itemId] += line.pendiente();
    }

    QList<ShoppingGroup> groups;
    QHash<QString, qsizetype> groupByKey; // a supplier's key ("" for none) to its group
    int left = 0;
    for (const auto &held : m_items) {
        InventoryItem *item = held.get();
        if (item->sede() != sede || item->retirado() || (area && item->area() != *area))
            continue;
        const StockStatus status = item->status();
        if (status != StockStatus::pedir && !(conRevisar && status == StockStatus::revisar))
            continue;
        const double sugerido = item->pedidoSugerido();
        if (!(sugerido > 0))
            continue;
        ShoppingLine line;
        line.item = item;
        line.sugerido = sugerido;
        line.enCamino = rounded(enCamino.value(item->id()));
        line.cantidad = rounded(sugerido - line.enCamino);
        if (line.cantidad <= kNothing) {
            ++left;
            continue;
        }
        const Supplier *supplier = supplierOfItem(*item);
        const QString key = supplier ? supplierKey(supplier->nombre) : supplierKey(item->proveedor());
        auto found = groupByKey.constFind(key);
        if (found == groupByKey.constEnd()) {
            ShoppingGroup group;
            if (supplier) {
                group.proveedorId = supplier->id;
                group.proveedor = supplier->nombre;
            } else {
                group.proveedor = item->proveedor().trimmed();
            }
            groups.append(group);
            found = groupByKey.insert(key, groups.size() - 1);
        }
        groups[*found].lineas.append(line);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const ShoppingGroup &a, const ShoppingGroup &b) {
        if (a.proveedor.isEmpty() != b.proveedor.isEmpty())
            return b.proveedor.isEmpty();
        return sortsBefore(a.proveedor, b.proveedor);
    });
    if (yaEnCamino)
        *yaEnCamino = left;
    return groups;
}

std::optional<InventoryRepository::PurchaseProblem>
InventoryRepository::purchaseProblem(const PurchaseDraft &draft, InventorySede sede) const
{
    if (draft.proveedorId) {
        if (!supplierById(*draft.proveedorId))
            return PurchaseProblem::noSupplier;
    } else {
        const QString nombre = draft.proveedor.trimmed();
        if (nombre.isEmpty() || (nombre.size() > kMaxSupplierName && !supplierNamed(nombre)))
            return PurchaseProblem::noSupplier;
    }
    if (draft.lineas.isEmpty())
        return PurchaseProblem::noLines;
    for (qsizetype i = 0; i < draft.lineas.size(); ++i) {
        const PurchaseDraftLine &line = draft.lineas.at(i);
        const InventoryItem *item = itemById(line.itemId);
        if (!item)
            return PurchaseProblem::unknownProduct;
        if (item->sede() != sede)
            return PurchaseProblem::otherBranch;
        if (item->retirado())
            return PurchaseProblem::retired;
        for (qsizetype earlier = 0; earlier < i; ++earlier) {
            if (draft.lineas.at(earlier).itemId == line.itemId)
                return PurchaseProblem::repeated;
        }
        if (!sensibleQuantity(line.cantidad) || !sensibleQuantity(rounded(line.cantidad)))
            return PurchaseProblem::badQuantity;
    }
    return std::nullopt;
}

std::optional<QList<int>> InventoryRepository::createPurchaseOrders(InventorySede sede,
                                                                    const QList<PurchaseDraft> &drafts,
                                                                    UserRole role, const QString &empleado)
{
    if (role != UserRole::admin) {
        saveFailed({StoreError::Kind::notPermitted, {}, {}});
        return std::nullopt;
    }
    bool valid = !drafts.isEmpty();
    for (qsizetype i = 0; valid && i < drafts.size(); ++i)
        valid = !purchaseProblem(drafts.at(i), sede);
    if (!valid) {
        saveFailed({StoreError::Kind::invalidChange, {}, {}});
        return std::nullopt;
    }

    const QDateTime when = Clock::now();
    int numero = 0;
    for (const PurchaseOrder &order : m_purchaseOrders) {
        if (order.sede == sede)
            numero = std::max(numero, order.numero);
    }
    // Suppliers named for the first time are kept with the orders, once per name; until the
    // store gives them their ids they take the next ones held here.
    std::vector<Supplier> newSuppliers;
    QHash<QString, int> newByKey;
    std::vector<PurchaseOrder> orders;
    for (const PurchaseDraft &draft : drafts) {
        PurchaseOrder order;
        order.id = m_nextPurchaseOrderId + int(orders.size());
        order.sede = sede;
        order.numero = ++numero;
        if (const Supplier *kept = draft.proveedorId ? supplierById(*draft.proveedorId) : supplierNamed(draft.proveedor)) {
            order.proveedorId = kept->id;
            order.proveedor = kept->nombre;
        } else {
            const QString nombre = draft.proveedor.trimmed();
            const QString key = supplierKey(nombre);
            if (!newByKey.contains(key)) {
                Supplier supplier;
                supplier.id = m_nextSupplierId + int(newSuppliers.size());
                supplier.nombre = nombre;
                newSuppliers.push_back(supplier);
                newByKey.insert(key, supplier.id);
            }
            order.proveedorId = newByKey.value(key);
            for (const Supplier &supplier : newSuppliers) {
                if (supplier.id == order.proveedorId)
                    order.proveedor = supplier.nombre;
            }
        }
        order.estado = PurchaseOrderState::abierta;
        order.creadoPor = empleado;
        order.creadoEn = when;
        for (const PurchaseDraftLine &draftLine : draft.lineas) {
            const InventoryItem *item = itemById(draftLine.itemId);
            PurchaseOrderLine line;
            line.itemId = item->id();
            line.nombre = item->nombre();
            line.unidad = item->unidad();
            line.cantidad = rounded(draftLine.cantidad);
            line.precio = item->precioUnitario();
            order.lineas.append(line);
        }
        orders.push_back(order);
    }

    const bool made = commit(
        [&](SqlStore &store) { return store.createPurchaseOrders(&orders, &newSuppliers); },
        [&] {
            for (Supplier &supplier : newSuppliers) {
                m_nextSupplierId = std::max(m_nextSupplierId, supplier.id + 1);
                m_suppliers.push_back(std::move(supplier));
            }
            for (const PurchaseOrder &order : orders) {
                m_nextPurchaseOrderId = std::max(m_nextPurchaseOrderId, order.id + 1);
                m_purchaseOrders.push_back(order);
            }
        },
        AfterFailure::readOthers);
    if (!made)
        return std::nullopt;
    QList<int> ids;
    for (const PurchaseOrder &order : orders)
        ids.append(order.id);
    return ids;
}

QList<const PurchaseOrder *> InventoryRepository::purchaseOrdersOf(InventorySede sede) const
{
    QList<const PurchaseOrder *> out;
    for (auto it = m_purchaseOrders.rbegin(); it != m_purchaseOrders.rend(); ++it) {
        if (it->sede == sede)
            out.append(&*it);
    }
    return out;
}

QList<const PurchaseOrder *> InventoryRepository::openPurchaseOrders(InventorySede sede) const
{
    QList<const PurchaseOrder *> out;
    for (const PurchaseOrder *order : purchaseOrdersOf(sede)) {
        if (order->isOpen())
            out.append(order);
    }
    return out;
}

const PurchaseOrder *InventoryRepository::purchaseOrderById(int id) const
{
    for (const PurchaseOrder &order : m_purchaseOrders) {
        if (order.id == id)
            return &order;
    }
    return nullptr;
}

std::optional<QDate> InventoryRepository::expectedDelivery(const PurchaseOrder &order) const
{
    if (!order.isOpen())
        return std::nullopt;
    const QDate made = order.creadoEn.toLocalTime().date();
    const Supplier *supplier = supplierById(order.proveedorId);
    if (!supplier || supplier->dias.isEmpty())
        return made.addDays(1);
    for (int ahead = 1; ahead <= 7; ++ahead) {
        const QDate day = made.addDays(ahead);
        if (supplier->dias.contains(day.dayOfWeek()))
            return day;
    }
    return made.addDays(1); // days outside 1..7 only: not said
}

bool InventoryRepository::isOverdue(const PurchaseOrder &order, const QDate &today) const
{
    const std::optional<QDate> expected = expectedDelivery(order);
    return expected && *expected < today;
}

QList<qsizetype> InventoryRepository::overReceived(const Receipt &receipt) const
{
    QList<qsizetype> out;
    const PurchaseOrder *order = receipt.ordenId ? purchaseOrderById(*receipt.ordenId) : nullptr;
    if (!order)
        return out;
    for (qsizetype i = 0; i < receipt.lineas.size(); ++i) {
        const ReceiptLine &line = receipt.lineas.at(i);
        const std::optional<UnitConversion> conversion = receiptConversion(line);
        if (!conversion || !std::isfinite(line.cantidad))
            continue;
        const double cantidad = rounded(conversion->apply(line.cantidad));
        for (const PurchaseOrderLine &ordered : order->lineas) {
            if (ordered.itemId == line.itemId && cantidad > ordered.pendiente() + kNothing)
                out.append(i);
        }
    }
    return out;
}

bool InventoryRepository::cancelPurchaseOrder(int orderId, InventorySede sede, UserRole role,
                                              const QString &empleado, std::optional<qint64> readAtVersion)
{
    const PurchaseOrder *held = purchaseOrderById(orderId);
    if (role != UserRole::admin || (held && held->sede != sede))
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    if (!held || !held->isOpen())
        return saveFailed({StoreError::Kind::purchaseOrderClosed, {}, {}});

    PurchaseOrder cancelled = *held;
    cancelled.estado = PurchaseOrderState::cancelada;
    cancelled.cerradoPor = empleado;
    cancelled.cerradoEn = Clock::now();
    const qint64 expected = readAtVersion.value_or(held->version);
    return commit(
        [&](SqlStore &store) {
            auto failed = store.cancelPurchaseOrder(cancelled, expected);
            if (!failed)
                cancelled.version = expected + 1;
            return failed;
        },
        [&] {
            for (PurchaseOrder &order : m_purchaseOrders) {
                if (order.id == cancelled.id)
                    order = cancelled;
            }
        },
        AfterFailure::readOthers);
}
