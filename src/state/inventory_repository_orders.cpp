// The menu and order side of InventoryRepository: menu queries, the order life cycle, and
// the ingredient breakdown that links recipe lines to stock items by normalised name.

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "store/sql_store.h"

#include <QHash>

#include <algorithm>

QList<const Dish *> InventoryRepository::menu() const
{
    QList<const Dish *> out;
    out.reserve(qsizetype(m_menu.size()));
    for (const auto &dish : m_menu)
        out.append(dish.get());
    return out;
}

const Dish *InventoryRepository::dishById(int id) const
{
    for (const auto &dish : m_menu) {
        if (dish->id() == id)
            return dish.get();
    }
    return nullptr;
}

QList<RestaurantOrder *> InventoryRepository::ordersForSede(InventorySede sede) const
{
    QList<RestaurantOrder *> out;
    for (const auto &order : m_orders) {
        if (order->sede() == sede)
            out.append(order.get());
    }
    return out;
}

RestaurantOrder *InventoryRepository::orderById(int id) const
{
    for (const auto &order : m_orders) {
        if (order->id() == id)
            return order.get();
    }
    return nullptr;
}

RestaurantOrder *InventoryRepository::createOrder(const QString &tomadoPor,
                                                  const QList<OrderLine> &lineas,
                                                  const QString &mesa, InventorySede sede)
{
    const QDateTime now = Clock::now();
    auto owned = std::make_unique<RestaurantOrder>(m_nextOrderId, mesa, sede, lineas, tomadoPor, now);
    if (m_store && !reachable())
        return nullptr;
    if (m_store) {
        SqlStore::Written written;
        if (auto failed = m_store->addOrder(*owned, &written)) {
            saveFailed(*failed);
            checkConnection();
            return nullptr;
        }
        // Another terminal may have taken the id meanwhile: the store gave the next free one.
        if (written.id != owned->id())
            owned = std::make_unique<RestaurantOrder>(written.id, mesa, sede, lineas, tomadoPor, now);
    }
    m_nextOrderId = owned->id() + 1;
    RestaurantOrder *order = owned.get();
    m_orders.insert(m_orders.begin(), std::move(owned));
    Q_EMIT changed();
    return order;
}

bool InventoryRepository::cancelOrder(RestaurantOrder *order)
{
    if (!order || order->m_status != OrderStatus::enPreparacion)
        return false;
    const QDateTime when = Clock::now();
    if (m_store) {
        if (!reachable())
            return false;
        if (auto failed = m_store->cancelOrder(order->id(), when)) {
            saveFailed(*failed);
            checkConnection();
            refreshFromStore();
            return false;
        }
    }
    order->m_status = OrderStatus::cancelado;
    order->m_canceladoEn = when;
    Q_EMIT changed();
    return true;
}

bool InventoryRepository::markDelivered(RestaurantOrder *order, const QString &empleado)
{
    // Only an order in preparation is delivered: a second delivery must not deduct twice, and a
    // cancelled order was never served, so its stock stays untouched.
    if (!order || order->m_status != OrderStatus::enPreparacion)
        return false;

    ensureMovements();
    const QString motivo = QStringLiteral("Pedido mesa ") + order->mesa();
    const QList<IngredientMatch> matches = ingredientBreakdown(*order);
    // Everything the delivery changes is made first and applied only once it is stored.
    // One delivery, one instant: the order's and every deduction's.
    const QDateTime when = Clock::now();
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    std::vector<SqlStore::Deduction> deductions;
    for (const IngredientMatch &match : matches) {
        if (!match.item)
            continue;
        deductions.push_back({match.item->id(), match.cantidad});
        movements.push_back(std::make_unique<InventoryMovement>(*match.item, 0.0, match.cantidad,
                                                                motivo, empleado, when));
    }
    if (m_store) {
        std::vector<const InventoryMovement *> written;
        for (const auto &m : movements)
            written.push_back(m.get());
        if (!reachable())
            return false;
        SqlStore::Written stored;
        if (auto failed = m_store->deliverOrder(order->id(), when, deductions, written, &stored)) {
            // Closed on another terminal meanwhile: this one learns it now.
            saveFailed(*failed);
            checkConnection();
            refreshFromStore();
            return false;
        }
        keepOwn(stored);
        for (const IngredientMatch &match : matches) {
            if (match.item)
                match.item->setVersion(match.item->version() + 1);
        }
    }
    qsizetype next = 0;
    for (const IngredientMatch &match : matches) {
        if (!match.item)
            continue;
        match.item->setSalidas(match.item->salidas() + match.cantidad);
        pushMovement(std::move(movements[std::size_t(next++)]));
    }
    order->m_status = OrderStatus::entregado;
    order->m_entregadoEn = when;
    Q_EMIT changed();
    return true;
}

QList<IngredientMatch> InventoryRepository::ingredientBreakdown(const RestaurantOrder &order) const
{
    struct Entry
    {
        QString key;
        const DishIngredient *representative;
        double total;
    };
    // Entries in order of first appearance of their key; the hash finds a key's entry.
    std::vector<Entry> entries;
    QHash<QString, qsizetype> indexByKey;

    for (const OrderLine &line : order.lineas()) {
        const Dish *dish = dishById(line.dishId);
        if (!dish)
            continue; // not on the menu: nothing to consume
        for (const DishIngredient &ingredient : dish->ingredientes()) {
            const QString key = normalize(ingredient.nombre());
            const double amount = ingredient.cantidad() * line.cantidad;
            const auto found = indexByKey.constFind(key);
            if (found == indexByKey.cend()) {
                indexByKey.insert(key, qsizetype(entries.size()));
                entries.push_back({key, &ingredient, amount});
            } else {
                Entry &entry = entries[size_t(*found)];
                entry.total += amount;
                entry.representative = &ingredient; // the last line met stands for the key
            }
        }
    }

    QList<IngredientMatch> out;
    out.reserve(qsizetype(entries.size()));
    // The key is the normalised name, so it is looked up as it is.
    ensureNameIndex();
    const QHash<QString, InventoryItem *> &items = m_nameIndex[size_t(order.sede())];
    for (const Entry &entry : entries)
        out.append({entry.representative, entry.total, items.value(entry.key, nullptr)});
    // By UTF-16 code unit: upper case before lower case, accented letters after all others.
    std::sort(out.begin(), out.end(), [](const IngredientMatch &a, const IngredientMatch &b) {
        return a.ingrediente->nombre() < b.ingrediente->nombre();
    });
    return out;
}

QString InventoryRepository::normalize(const QString &text)
{
    // The key is: the text trimmed and lower-cased; "á é í ó ú ñ ü" folded to their base
    // letter; every character other than a-z, 0-9 and the plain space deleted (tabs, line
    // breaks and other white space are deleted, not turned into spaces); runs of spaces
    // collapsed into one; trimmed again.
    //
    // It is done in one pass into one buffer, since matching normalises every product name of
    // a branch for every ingredient. Lower-casing is context-free, so doing it character by
    // character gives the same text as lower-casing the whole; characters other than ASCII,
    // Latin-1 lower case and the seven accented capitals go through QString::toLower, which
    // applies the full mapping ("İ" gives "i" and a combining dot). The first trim needs no
    // step of its own: outer white space is either a plain space, dropped at the ends, or
    // deleted.
    //
    // Every character handed to put() writes at most one character, plus the single space
    // owed to an earlier space that wrote nothing; so the buffer needs one slot per
    // character handed over.
    QString out(text.size(), Qt::Uninitialized);
    QChar *buffer = out.data();
    qsizetype length = 0;
    bool pendingSpace = false;

    const auto put = [&](char16_t c) {
        switch (c) {
        case u'\u00e1': // á
            c = u'a';
            break;
        case u'\u00e9': // é
            c = u'e';
            break;
        case u'\u00ed': // í
            c = u'i';
            break;
        case u'\u00f3': // ó
            c = u'o';
            break;
        case u'\u00fa': // ú
        case u'\u00fc': // ü
            c = u'u';
            break;
        case u'\u00f1': // ñ
            c = u'n';
            break;
        default:
            break;
        }
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (pendingSpace && length > 0)
                buffer[length++] = QLatin1Char(' ');
            pendingSpace = false;
            buffer[length++] = QChar(c);
        } else if (c == u' ') {
            pendingSpace = true;
        }
    };

    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\u00c1': // Á
        case u'\u00c9': // É
        case u'\u00cd': // Í
        case u'\u00d3': // Ó
        case u'\u00da': // Ú
        case u'\u00d1': // Ñ
        case u'\u00dc': // Ü
            put(char16_t(c + 0x20));
            continue;
        default:
            break;
        }
        if (c >= u'A' && c <= u'Z') {
            put(char16_t(c + (u'a' - u'A')));
        } else if (c < 0x80 || (c >= 0xdf && c <= 0xff)) {
            put(c); // no change in lower case
        } else {
            const QString lowered = QString(ch).toLower();
            if (lowered.size() > 1) {
                out.resize(out.size() + lowered.size() - 1); // keeps what was written
                buffer = out.data();
            }
            for (const QChar unit : lowered)
                put(unit.unicode());
        }
    }
    out.truncate(length);
    return out;
}

InventoryItem *InventoryRepository::findMatchingItem(InventorySede sede, const QString &nombre) const
{
    ensureNameIndex();
    return m_nameIndex[size_t(sede)].value(normalize(nombre), nullptr);
}

void InventoryRepository::ensureNameIndex() const
{
    if (m_nameIndexBuilt)
        return;
    m_nameIndexBuilt = true;
    for (const auto &item : m_items)
        indexName(item.get());
}

void InventoryRepository::indexName(InventoryItem *item) const
{
    // The first item of a name in repository order keeps it.
    QHash<QString, InventoryItem *> &index = m_nameIndex[size_t(item->sede())];
    const QString key = normalize(item->nombre());
    if (!index.contains(key))
        index.insert(key, item);
}
