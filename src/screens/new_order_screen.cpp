#include "screens/new_order_screen.h"

#include <algorithm>

NewOrderScreenModel::NewOrderScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_dishes(new KeyedRowsModel({ "dishId", "nombre", "cantidad", "selected", "sinStock" }, {}, this))
{
}

void NewOrderScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    recompute();
}

qsizetype NewOrderScreenModel::indexOf(int dishId) const
{
    for (qsizetype i = 0; i < m_qty.size(); ++i) {
        if (m_qty.at(i).first == dishId)
            return i;
    }
    return -1;
}

int NewOrderScreenModel::quantity(int dishId) const
{
    const qsizetype i = indexOf(dishId);
    return i < 0 ? 0 : m_qty.at(i).second;
}

int NewOrderScreenModel::totalItems() const
{
    int total = 0;
    for (const auto &[dishId, qty] : m_qty)
        total += qty;
    return total;
}

QString NewOrderScreenModel::confirmLabel() const
{
    const int total = totalItems();
    return total == 0 ? QStringLiteral("Confirmar pedido")
                      : QStringLiteral("Confirmar pedido (%1)").arg(total);
}

QList<int> NewOrderScreenModel::chosenIds() const
{
    QList<int> ids;
    for (const auto &[dishId, qty] : m_qty)
        ids.append(dishId);
    return ids;
}

void NewOrderScreenModel::changeQty(int dishId, int delta)
{
    playClick();
    const qsizetype i = indexOf(dishId);
    const int current = i < 0 ? 0 : m_qty.at(i).second;
    const int next = std::clamp(current + delta, 0, kMaxQty);
    if (next == current)
        return;
    if (next == 0) {
        m_qty.remove(i);
        m_notes.remove(dishId);
    } else if (i < 0) {
        m_qty.append({ dishId, next });
        m_notes.insert(dishId, QString());
    } else {
        m_qty[i].second = next;
    }
    recompute();
    Q_EMIT selectionChanged();
}

QString NewOrderScreenModel::notes(int dishId) const
{
    return m_notes.value(dishId);
}

void NewOrderScreenModel::setNotes(int dishId, const QString &text)
{
    if (m_notes.contains(dishId))
        m_notes.insert(dishId, text);
}

bool NewOrderScreenModel::confirm(const QString &mesa)
{
    const QString table = mesa.trimmed();
    if (table.isEmpty()) {
        Q_EMIT messageRequested(QStringLiteral("Indica el número o nombre de la mesa"));
        return false;
    }
    if (m_qty.isEmpty()) {
        Q_EMIT messageRequested(QStringLiteral("Agrega al menos un platillo"));
        return false;
    }
    if (!repository() || !auth() || !auth()->sede())
        return false;

    playClick();
    QList<OrderLine> lineas;
    for (const auto &[dishId, qty] : std::as_const(m_qty)) {
        const Dish *dish = repository()->dishById(dishId);
        lineas.append(
            { dishId, dish ? dish->nombre() : QString(), qty, m_notes.value(dishId).trimmed() });
    }
    // Said with the confirmation (a warning only: the order is taken).
    const QStringList below = repository()->belowZero(*auth()->sede(), lineas);
    if (!repository()->createOrder(auth()->userNameText(), lineas, table, *auth()->sede())) {
        Q_EMIT messageRequested(repository()->lastError());
        return false;
    }
    Q_EMIT messageRequested(QStringLiteral("Pedido de mesa ") + table + QStringLiteral(" registrado — en preparación")
                            + (below.isEmpty() ? QString()
                                               : QStringLiteral(" · Quedarán bajo cero: ") + below.join(QStringLiteral(", "))));
    return true;
}

void NewOrderScreenModel::recompute()
{
    QList<QVariantMap> rows;
    if (repository()) {
        const QString needle = m_query.trimmed().toLower();
        const std::optional<InventorySede> sede = auth() ? auth()->sede() : std::nullopt;
        const QList<const Dish *> menu = repository()->offeredMenu();
        for (const Dish *dish : menu) {
            if (!needle.isEmpty() && !dish->nombre().toLower().contains(needle))
                continue;
            const int qty = quantity(dish->id());
            // A warning only: the order can still be taken.
            const QStringList shortOf = sede
                ? repository()->shortOfStock(*sede, dish->id(), qty + 1)
                : QStringList();
            rows.append({ { QStringLiteral("key"), QString::number(dish->id()) },
                { QStringLiteral("dishId"), dish->id() },
                { QStringLiteral("nombre"), dish->nombre() }, { QStringLiteral("cantidad"), qty },
                { QStringLiteral("selected"), qty > 0 },
                { QStringLiteral("sinStock"),
                    shortOf.isEmpty() ? QString()
                                      : QStringLiteral("Sin stock: ") + shortOf.join(QStringLiteral(", ")) } });
        }
    }
    m_dishes->sync(rows);
}
