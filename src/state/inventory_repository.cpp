#include "inventory_repository.h"

#include "clock.h"
#include "mock_inventory_data.h"
#include "mock_menu_data.h"
#include "mock_movements_data.h"
#include "sql_store.h"
#include "store_setting.h"

#include <QSet>
#include <QThread>

#include <algorithm>

InventoryRepository::InventoryRepository(QObject *parent)
    : InventoryRepository(StoreSetting::current().location, Opening::inBackground, parent)
{
    if (const QString &problem = StoreSetting::current().problem; !problem.isEmpty()) {
        m_items.clear();
        m_menu.clear();
        m_movementsBuilt = true;
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + problem;
    }
}

InventoryRepository::InventoryRepository(const QString &storeLocation, QObject *parent)
    : InventoryRepository(storeLocation, Opening::now, parent)
{
}

InventoryRepository::InventoryRepository(const QString &storeLocation, Opening opening, QObject *parent)
    : QObject(parent)
{
    if (storeLocation.isEmpty()) {
        m_items = buildMockInventory();
        m_menu = buildMockMenu();
    } else {
        openStore(storeLocation, opening);
    }
}

InventoryRepository::~InventoryRepository()
{
    // The reader holds nothing of this object's, but its result is not taken after this.
    if (m_reader)
        m_reader->wait();
}

void InventoryRepository::openStore(const QString &location, Opening opening)
{
    // Whatever happens, the history is what the store holds: never generated afterwards.
    m_movementsBuilt = true;
    QString problem;
    std::unique_ptr<SqlStore> store = SqlStore::openSqlite(location, &problem);
    if (!store) {
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + problem;
        return;
    }
    m_store = std::move(store);
    StoreContents contents;
    if (m_store->isEmpty()) {
        // A new store starts as an in-memory start would, history included, in one write.
        contents.items = buildMockInventory();
        contents.menu = buildMockMenu();
        QList<InventoryItem *> items;
        for (const auto &item : contents.items)
            items.append(item.get());
        contents.movements = buildMockMovements(items);
        const std::optional<QString> failed = m_store->seed(contents);
        finishOpening(std::move(contents), failed);
    } else if (opening == Opening::now) {
        const std::optional<QString> failed = m_store->load(&contents);
        finishOpening(std::move(contents), failed);
    } else {
        // A year of history takes a while to read: off this thread, so the window keeps drawing.
        auto reading = std::make_shared<std::pair<StoreContents, std::optional<QString>>>();
        m_opening = true;
        m_reader.reset(QThread::create([read = m_store->backgroundReader(), reading] {
            reading->second = read(&reading->first);
        }));
        connect(m_reader.get(), &QThread::finished, this, [this, reading] {
            finishOpening(std::move(reading->first), reading->second);
            Q_EMIT changed();
        });
        m_reader->start();
    }
}

void InventoryRepository::finishOpening(StoreContents contents, const std::optional<QString> &failed)
{
    m_opening = false;
    if (failed) {
        m_store.reset();
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + *failed;
        Q_EMIT opened();
        return;
    }
    m_items = std::move(contents.items);
    setHistory(std::move(contents.movements));
    m_menu = std::move(contents.menu);
    m_orders = std::move(contents.orders);
    for (const auto &item : m_items)
        m_nextItemId = std::max(m_nextItemId, item->id() + 1);
    for (const auto &order : m_orders)
        m_nextOrderId = std::max(m_nextOrderId, order->id() + 1);
    m_nextOrderId = std::max(m_nextOrderId, contents.lastOrderId + 1);
    m_ordersInFile = contents.ordersInFile;
    Q_EMIT opened();
}

qint64 InventoryRepository::ordersLeftInStore(InventorySede sede, OrderStatus status) const
{
    return m_ordersInFile[std::size_t(sede)][std::size_t(status)];
}

bool InventoryRepository::saveFailed(const QString &reason)
{
    m_lastError = QStringLiteral("No se pudo guardar: ") + reason;
    return false;
}

QList<InventoryItem *> InventoryRepository::itemsForArea(InventorySede sede, InventoryArea area) const
{
    QList<InventoryItem *> out;
    for (const auto &item : m_items) {
        if (item->sede() == sede && item->area() == area)
            out.append(item.get());
    }
    return out;
}

QList<InventoryItem *> InventoryRepository::itemsForSede(InventorySede sede) const
{
    QList<InventoryItem *> out;
    out.reserve(qsizetype(m_items.size() / 2));
    for (const auto &item : m_items) {
        if (item->sede() == sede)
            out.append(item.get());
    }
    return out;
}

QList<InventoryItem *> InventoryRepository::allItems() const
{
    QList<InventoryItem *> out;
    out.reserve(qsizetype(m_items.size()));
    for (const auto &item : m_items)
        out.append(item.get());
    return out;
}

QStringList InventoryRepository::categoriesForArea(InventorySede sede, InventoryArea area) const
{
    QStringList out;
    for (const auto &item : m_items) {
        if (item->sede() == sede && item->area() == area && !out.contains(item->categoria()))
            out.append(item->categoria());
    }
    return out;
}

std::optional<double> InventoryRepository::totalValue(InventorySede sede) const
{
    std::optional<double> total;
    for (const auto &item : m_items) {
        if (item->sede() != sede || !item->precioUnitario())
            continue;
        total = total.value_or(0.0) + *item->valorTotal();
    }
    return total;
}

QList<InventoryItem *> InventoryRepository::itemsByStatus(InventorySede sede,
                                                          std::optional<InventoryArea> area,
                                                          StockStatus status) const
{
    QList<InventoryItem *> out;
    for (const auto &item : m_items) {
        if (item->sede() == sede && (!area || item->area() == *area) && item->status() == status)
            out.append(item.get());
    }
    return out;
}

int InventoryRepository::countByStatus(InventorySede sede, std::optional<InventoryArea> area,
                                       StockStatus status) const
{
    int count = 0;
    for (const auto &item : m_items) {
        if (item->sede() == sede && (!area || item->area() == *area) && item->status() == status)
            ++count;
    }
    return count;
}

InventoryItem *InventoryRepository::itemById(int id) const
{
    for (const auto &item : m_items) {
        if (item->id() == id)
            return item.get();
    }
    return nullptr;
}

QList<const InventoryMovement *> InventoryRepository::movementsForItem(int itemId)
{
    ensureMovements();
    QList<const InventoryMovement *> out;
    const auto found = m_movementsByItem.constFind(itemId);
    if (found == m_movementsByItem.cend())
        return out;
    out.reserve(qsizetype(found->size()));
    for (auto it = found->rbegin(); it != found->rend(); ++it)
        out.append(*it);
    return out;
}

QList<const InventoryMovement *> InventoryRepository::movementsForSede(InventorySede sede)
{
    ensureMovements();
    QList<const InventoryMovement *> out;
    for (auto it = m_movements.rbegin(); it != m_movements.rend(); ++it) {
        if ((*it)->sede() == sede)
            out.append(it->get());
    }
    return out;
}

QStringList InventoryRepository::employeesForSede(InventorySede sede)
{
    ensureMovements();
    QStringList out;
    QSet<QString> seen;
    for (auto it = m_movements.rbegin(); it != m_movements.rend(); ++it) {
        const InventoryMovement &m = **it;
        if (m.sede() == sede && !seen.contains(m.empleado())) {
            seen.insert(m.empleado());
            out.append(m.empleado());
        }
    }
    // QString's operator< compares UTF-16 code units: upper case before lower case.
    std::sort(out.begin(), out.end());
    return out;
}

bool InventoryRepository::registerMovement(InventoryItem *item, std::optional<double> entradas,
                                           double salidas, const QString &observaciones,
                                           const QString &empleado)
{
    Q_ASSERT(item);
    ensureMovements();
    auto movement = std::make_unique<InventoryMovement>(*item, entradas.value_or(0.0), salidas,
                                                        observaciones, empleado, Clock::now());
    if (m_store) {
        if (auto failed = m_store->saveCount(*item, entradas.value_or(item->entradas()), salidas,
                                             observaciones, *movement))
            return saveFailed(*failed);
    }
    if (entradas)
        item->setEntradas(*entradas);
    item->setSalidas(salidas);
    item->setObservaciones(observaciones);
    pushMovement(std::move(movement));
    Q_EMIT changed();
    return true;
}

InventoryItem *InventoryRepository::addItem(InventorySede sede, InventoryArea area,
                                            const QString &categoria, const QString &nombre,
                                            const QString &unidad, double minimo, double maximo,
                                            double inventarioInicial,
                                            std::optional<double> precioUnitario,
                                            const QString &empleado)
{
    auto owned = std::make_unique<InventoryItem>(m_nextItemId, nombre, categoria, area, sede,
                                                 unidad, minimo, maximo, precioUnitario,
                                                 inventarioInicial);
    InventoryItem *item = owned.get();
    auto entry = std::make_unique<InventoryMovement>(*item, inventarioInicial, 0.0,
                                                     QStringLiteral("Alta de producto"), empleado,
                                                     Clock::now());
    if (m_store) {
        if (auto failed = m_store->addItem(*item, *entry)) {
            saveFailed(*failed);
            return nullptr;
        }
    }
    ++m_nextItemId;
    m_items.push_back(std::move(owned));
    if (m_nameIndexBuilt)
        indexName(item);
    // The history is drawn after the append, so a first-use addItem may see its own item there.
    ensureMovements();
    pushMovement(std::move(entry));
    Q_EMIT changed();
    return item;
}

void InventoryRepository::ensureMovements()
{
    if (m_movementsBuilt)
        return;
    m_movementsBuilt = true;
    setHistory(buildMockMovements(allItems()));
}

void InventoryRepository::setHistory(std::vector<std::unique_ptr<InventoryMovement>> newestFirst)
{
    m_movements = std::move(newestFirst);
    std::reverse(m_movements.begin(), m_movements.end());
    m_movementsByItem.clear();
    for (const auto &m : m_movements)
        m_movementsByItem[m->itemId()].push_back(m.get());
}

void InventoryRepository::pushMovement(std::unique_ptr<InventoryMovement> movement)
{
    m_movementsByItem[movement->itemId()].push_back(movement.get());
    m_movements.push_back(std::move(movement));
}
