#include "screens/shopping_list_screen.h"

#include "base/text_format.h"
#include "models/inventory_area.h"
#include "screens/field_messages.h"

#include <QStringList>

namespace {

const QList<QByteArray> kRoles{"groupKey",     "proveedor",    "nota",     "sinProveedor", "elegidoId",
                               "ninguno",      "itemId",       "nombre",   "unidad",       "sugeridoText",
                               "enCaminoText", "cantidad",     "cantidadError"};

// The key of the group of the products without a supplier.
const QString kNoSupplier = QStringLiteral("none");

QString figure(double value, const QString &unidad)
{
    return InventoryRepository::figureText(value) + QLatin1Char(' ') + unidad;
}

// A heading row leaves out the roles of a line, and a line those of a heading.
QVariantMap defaults()
{
    QVariantMap out;
    for (const QByteArray &role : kRoles)
        out.insert(QString::fromLatin1(role), QString());
    out.insert(QStringLiteral("sinProveedor"), false);
    out.insert(QStringLiteral("elegidoId"), 0);
    out.insert(QStringLiteral("ninguno"), false);
    out.insert(QStringLiteral("itemId"), 0);
    return out;
}

} // namespace

ShoppingListScreenModel::ShoppingListScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, defaults(), this))
{
}

bool ShoppingListScreenModel::canOrder() const
{
    return repository() && auth() && auth()->isAdmin() && auth()->sede();
}

void ShoppingListScreenModel::setArea(int area)
{
    if (area != -1 && (area < 0 || area >= int(kAllAreas.size())))
        area = -1;
    if (m_area == area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
    recompute();
}

void ShoppingListScreenModel::setConRevisar(bool conRevisar)
{
    if (m_conRevisar == conRevisar)
        return;
    m_conRevisar = conRevisar;
    Q_EMIT conRevisarChanged();
    recompute();
}

QVariantList ShoppingListScreenModel::suppliers() const
{
    QVariantList out;
    if (!canOrder())
        return out;
    for (const Supplier *s : repository()->supplierList())
        out.append(QVariantMap{{QStringLiteral("supplierId"), s->id}, {QStringLiteral("nombre"), s->nombre}});
    return out;
}

QString ShoppingListScreenModel::groupKey(const InventoryRepository::ShoppingGroup &group)
{
    if (group.proveedorId)
        return QStringLiteral("p") + QString::number(*group.proveedorId);
    if (group.proveedor.isEmpty())
        return kNoSupplier;
    return QStringLiteral("t") + InventoryRepository::normalize(group.proveedor);
}

QString ShoppingListScreenModel::cantidadText(const InventoryRepository::ShoppingLine &line) const
{
    const auto typed = m_typed.constFind(line.item->id());
    return typed != m_typed.cend() ? *typed : TextFormat::exact(line.cantidad);
}

void ShoppingListScreenModel::recompute()
{
    QList<QVariantMap> rows;
    int lines = 0;
    int yaEnCamino = 0;
    if (canOrder()) {
        const std::optional<InventoryArea> area
            = m_area >= 0 ? std::optional<InventoryArea>(InventoryArea(m_area)) : std::nullopt;
        if (m_chosenSupplier != 0 && !repository()->supplierById(m_chosenSupplier))
            m_chosenSupplier = 0;
        const Supplier *chosen = m_chosenSupplier != 0 ? repository()->supplierById(m_chosenSupplier) : nullptr;
        for (const InventoryRepository::ShoppingGroup &group :
             repository()->shoppingList(*auth()->sede(), area, m_conRevisar, &yaEnCamino)) {
            const QString key = groupKey(group);
            QList<QVariantMap> groupLines;
            for (const InventoryRepository::ShoppingLine &line : group.lineas) {
                const int id = line.item->id();
                if (m_removed.contains(id))
                    continue;
                groupLines.append({{QStringLiteral("key"), QStringLiteral("i") + QString::number(id)},
                                   {QStringLiteral("groupKey"), key},
                                   {QStringLiteral("itemId"), id},
                                   {QStringLiteral("nombre"), line.item->nombre()},
                                   {QStringLiteral("unidad"), line.item->unidad()},
                                   {QStringLiteral("sugeridoText"),
                                    QStringLiteral("Sugerido ") + figure(line.sugerido, line.item->unidad())},
                                   {QStringLiteral("enCaminoText"),
                                    line.enCamino > 0
                                        ? QStringLiteral("en camino ") + figure(line.enCamino, line.item->unidad())
                                        : QString()},
                                   {QStringLiteral("cantidad"), cantidadText(line)},
                                   {QStringLiteral("cantidadError"), m_errors.value(id)}});
            }
            if (groupLines.isEmpty())
                continue;
            const bool sinProveedor = !group.proveedorId && group.proveedor.isEmpty();
            QString nota;
            if (sinProveedor) {
                const QString named = m_namedSupplier.trimmed();
                const Supplier *kept = named.isEmpty() ? nullptr : repository()->supplierNamed(named);
                nota = chosen ? QStringLiteral("Se pedirán a ") + chosen->nombre
                    : kept    ? QStringLiteral("Se pedirán a ") + kept->nombre
                    : !named.isEmpty()
                    ? QStringLiteral("Se pedirán a %1, que se guardará como proveedor nuevo").arg(named)
                    : QStringLiteral("Elige o escribe un proveedor, o estos productos quedan fuera");
            } else if (!group.proveedorId) {
                nota = QStringLiteral("Se guardará como proveedor nuevo");
            }
            rows.append({{QStringLiteral("key"), QStringLiteral("g") + key},
                         {QStringLiteral("heading"), true},
                         {QStringLiteral("groupKey"), key},
                         {QStringLiteral("proveedor"), sinProveedor ? QStringLiteral("Sin proveedor") : group.proveedor},
                         {QStringLiteral("nota"), nota},
                         {QStringLiteral("sinProveedor"), sinProveedor},
                         {QStringLiteral("elegidoId"), sinProveedor && chosen ? chosen->id : 0},
                         {QStringLiteral("ninguno"), sinProveedor && !chosen && m_namedSupplier.trimmed().isEmpty()}});
            rows.append(groupLines);
            lines += int(groupLines.size());
        }
    }
    m_rows->sync(rows);
    m_lineCount = lines;
    m_yaPedidosText = yaEnCamino <= 0 ? QString()
        : yaEnCamino == 1
        ? QStringLiteral("1 producto ya pedido no se repite")
        : QStringLiteral("%1 productos ya pedidos no se repiten").arg(TextFormat::count(yaEnCamino));
    Q_EMIT recomputed();
}

void ShoppingListScreenModel::setCantidad(int itemId, const QString &text)
{
    if (m_typed.value(itemId) == text && m_typed.contains(itemId))
        return;
    m_typed.insert(itemId, text);
    m_errors.remove(itemId);
    recompute();
}

void ShoppingListScreenModel::removeLine(int itemId)
{
    m_removed.insert(itemId);
    m_errors.remove(itemId);
    recompute();
}

void ShoppingListScreenModel::chooseSupplier(int supplierId)
{
    if (supplierId != 0 && (!repository() || !repository()->supplierById(supplierId)))
        supplierId = 0;
    if (m_chosenSupplier == supplierId && m_namedSupplier.isEmpty())
        return;
    m_chosenSupplier = supplierId;
    m_namedSupplier.clear();
    recompute();
}

void ShoppingListScreenModel::nameSupplier(const QString &nombre)
{
    if (m_namedSupplier == nombre)
        return;
    m_namedSupplier = nombre;
    if (!nombre.trimmed().isEmpty())
        m_chosenSupplier = 0;
    recompute();
}

void ShoppingListScreenModel::restart()
{
    m_typed.clear();
    m_errors.clear();
    m_removed.clear();
    m_chosenSupplier = 0;
    m_namedSupplier.clear();
    recompute();
}

QString ShoppingListScreenModel::create()
{
    if (!canOrder())
        return QStringLiteral("Solo un administrador hace órdenes de compra");
    const InventorySede sede = *auth()->sede();
    const std::optional<InventoryArea> area
        = m_area >= 0 ? std::optional<InventoryArea>(InventoryArea(m_area)) : std::nullopt;

    QList<InventoryRepository::PurchaseDraft> drafts;
    m_errors.clear();
    for (const InventoryRepository::ShoppingGroup &group : repository()->shoppingList(sede, area, m_conRevisar)) {
        InventoryRepository::PurchaseDraft draft;
        draft.proveedorId = group.proveedorId;
        draft.proveedor = group.proveedor;
        const bool sinProveedor = !group.proveedorId && group.proveedor.isEmpty();
        if (sinProveedor) {
            draft.proveedorId = m_chosenSupplier != 0 ? std::optional<int>(m_chosenSupplier) : std::nullopt;
            draft.proveedor = m_namedSupplier.trimmed();
        }
        for (const InventoryRepository::ShoppingLine &line : group.lineas) {
            const int id = line.item->id();
            if (m_removed.contains(id))
                continue;
            const QString text = cantidadText(line);
            const std::optional<double> cantidad = TextFormat::parseNumber(text);
            if (text.trimmed().isEmpty())
                m_errors.insert(id, QStringLiteral("Escribe la cantidad a pedir o quita el producto"));
            else if (!cantidad)
                m_errors.insert(id, FieldMessages::notANumber());
            else if (*cantidad <= 0)
                m_errors.insert(id, QStringLiteral("La cantidad debe ser mayor que 0"));
            else
                draft.lineas.append({id, *cantidad});
        }
        // The products without a supplier go only to the one chosen for them.
        if (sinProveedor && !draft.proveedorId && draft.proveedor.isEmpty())
            continue;
        if (!draft.lineas.isEmpty())
            drafts.append(draft);
    }
    if (!m_errors.isEmpty()) {
        recompute();
        return {};
    }
    if (drafts.isEmpty())
        return QStringLiteral("No hay nada que pedir: ninguna línea tiene proveedor");
    // A supplier named for the products without one must be a name a supplier can have.
    if (const QString named = m_namedSupplier.trimmed(); !named.isEmpty() && m_chosenSupplier == 0
        && !repository()->supplierNamed(named)) {
        InventoryRepository::SupplierEdit edit;
        edit.nombre = named;
        const QString problem = repository()->checkSupplier(std::nullopt, edit).nombre;
        if (!problem.isEmpty())
            return problem;
    }
    playClick();
    const std::optional<QList<int>> ids
        = repository()->createPurchaseOrders(sede, drafts, UserRole::admin, auth()->userNameText());
    if (!ids) {
        recompute();
        return repository()->lastError();
    }
    QStringList numbers;
    for (const int id : *ids) {
        if (const PurchaseOrder *order = repository()->purchaseOrderById(id))
            numbers.append(QStringLiteral("n.º ") + QString::number(order->numero));
    }
    m_typed.clear();
    m_removed.clear();
    m_chosenSupplier = 0;
    m_namedSupplier.clear();
    recompute();
    Q_EMIT created(*ids);
    return (numbers.size() == 1 ? QStringLiteral("Orden creada: ") : QStringLiteral("Órdenes creadas: "))
        + numbers.join(QStringLiteral(", "));
}
