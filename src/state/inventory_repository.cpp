#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "seed/seed_inventory.h"
#include "seed/seed_menu.h"
#include "seed/seed_movements.h"
#include "store/sql_store.h"
#include "store/store_setting.h"

#include <QSet>
#include <QThread>
#include <QTimer>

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
        m_items = buildSeedInventory();
        m_menu = buildSeedMenu();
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
    std::unique_ptr<SqlStore> store = SqlStore::open(location, &problem);
    if (!store) {
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + problem;
        return;
    }
    m_store = std::move(store);
    StoreContents contents;
    if (m_store->isEmpty()) {
        // A new store starts as an in-memory start would, history included, in one write.
        contents.items = buildSeedInventory();
        contents.menu = buildSeedMenu();
        QList<InventoryItem *> items;
        for (const auto &item : contents.items)
            items.append(item.get());
        contents.movements = buildSeedMovements(items);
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
    for (std::size_t i = 0; i < contents.itemVersions.size() && i < m_items.size(); ++i)
        m_itemVersions[m_items[i]->id()] = contents.itemVersions[i];
    m_lastSeq = contents.lastSeq;
    m_lastOrderSeen = contents.lastOrderId;
    // What other terminals on the same server commit is read as soon as they say so; several
    // notices in a row make one reading.
    if (m_store->isShared()) {
        m_heartbeat = new QTimer(this);
        m_heartbeat->setInterval(1000);
        connect(m_heartbeat, &QTimer::timeout, this, &InventoryRepository::checkConnection);
        m_heartbeat->start();
    }
    m_store->whenOthersChange(this, [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_refreshQueued = false;
            refreshFromStore();
        }, Qt::QueuedConnection);
    });
    Q_EMIT opened();
}

void InventoryRepository::checkConnection()
{
    if (!m_store || !m_store->isShared())
        return;
    if (m_connected) {
        if (m_store->ping())
            return;
        m_connected = false;
        Q_EMIT connectionChanged();
    }
    if (m_store->reconnect())
        return;
    m_connected = true;
    Q_EMIT connectionChanged();
    refreshFromStore();
}

bool InventoryRepository::reachable()
{
    if (m_connected)
        return true;
    saveFailed(QStringLiteral("no hay conexión con el servidor de datos"));
    return false;
}

qint64 InventoryRepository::itemVersion(int itemId) const
{
    return m_itemVersions.value(itemId, 0);
}

void InventoryRepository::keepOwn(const SqlStore::Written &written)
{
    for (qint64 seq : written.seqs)
        m_ownSeqs.insert(seq);
}

bool InventoryRepository::refreshFromStore()
{
    // A file has one writer, this one: nothing to read back.
    if (!m_store || m_opening || !m_store->isShared())
        return false;
    QList<int> open;
    for (const auto &order : m_orders) {
        if (order->m_status == OrderStatus::enPreparacion)
            open.append(order->id());
    }
    StoreContents read;
    // A reading that fails is tried again at the next notice or reconnection.
    if (m_store->readChanges(m_lastSeq, m_lastOrderSeen, open, &read))
        return false;
    bool any = false;
    QHash<int, InventoryItem *> byId;
    for (const auto &item : m_items)
        byId.insert(item->id(), item.get());
    for (std::size_t i = 0; i < read.items.size(); ++i) {
        std::unique_ptr<InventoryItem> &fresh = read.items[i];
        const qint64 version = read.itemVersions[i];
        InventoryItem *held = byId.value(fresh->id());
        if (!held) {
            m_nextItemId = std::max(m_nextItemId, fresh->id() + 1);
            held = fresh.get();
            m_items.push_back(std::move(fresh));
            m_matcher.add(held);
            any = true;
        } else if (m_itemVersions.value(held->id()) != version) {
            held->setEntradas(fresh->entradas());
            held->setSalidas(fresh->salidas());
            held->setObservaciones(fresh->observaciones());
            any = true;
        }
        m_itemVersions[held->id()] = version;
    }
    // The history in the server's order: this terminal's own movements not yet read back are
    // the newest here; the others' are merged in among them by their number.
    std::vector<qint64> own(m_ownSeqs.cbegin(), m_ownSeqs.cend());
    std::sort(own.begin(), own.end());
    std::vector<std::pair<qint64, std::unique_ptr<InventoryMovement>>> tail;
    const std::size_t ownCount = std::min(own.size(), m_movements.size());
    for (std::size_t i = 0; i < ownCount; ++i) {
        std::unique_ptr<InventoryMovement> &m = m_movements[m_movements.size() - ownCount + i];
        tail.emplace_back(own[own.size() - ownCount + i], std::move(m));
    }
    m_movements.resize(m_movements.size() - ownCount);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        std::vector<const InventoryMovement *> &ofItem = m_movementsByItem[it->second->itemId()];
        if (!ofItem.empty() && ofItem.back() == it->second.get())
            ofItem.pop_back();
    }
    for (std::size_t i = read.movements.size(); i-- > 0;) {
        const qint64 seq = read.movementSeqs[i];
        if (m_ownSeqs.contains(seq))
            continue;
        tail.emplace_back(seq, std::move(read.movements[i]));
        any = true;
    }
    std::stable_sort(tail.begin(), tail.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[seq, movement] : tail)
        pushMovement(std::move(movement));
    m_lastSeq = std::max(m_lastSeq, read.lastSeq);
    for (auto it = m_ownSeqs.begin(); it != m_ownSeqs.end();)
        it = *it <= m_lastSeq ? m_ownSeqs.erase(it) : std::next(it);
    for (auto &fresh : read.orders) {
        m_lastOrderSeen = std::max(m_lastOrderSeen, fresh->id());
        RestaurantOrder *held = orderById(fresh->id());
        if (held) {
            if (held->m_status != fresh->m_status) {
                held->m_status = fresh->m_status;
                held->m_entregadoEn = fresh->m_entregadoEn;
                held->m_canceladoEn = fresh->m_canceladoEn;
                any = true;
            }
            continue;
        }
        m_nextOrderId = std::max(m_nextOrderId, fresh->id() + 1);
        // Newest first.
        const auto at = std::find_if(m_orders.begin(), m_orders.end(), [&](const auto &order) {
            return order->id() < fresh->id();
        });
        m_orders.insert(at, std::move(fresh));
        any = true;
    }
    std::array<std::array<qint64, 3>, 2> left = read.ordersInFile;
    for (const auto &order : m_orders)
        --left[std::size_t(order->sede())][std::size_t(order->m_status)];
    if (left != m_ordersInFile) {
        m_ordersInFile = left;
        any = true;
    }
    if (any)
        Q_EMIT changed();
    return true;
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
                                           const QString &empleado,
                                           std::optional<qint64> readAtVersion)
{
    Q_ASSERT(item);
    ensureMovements();
    auto movement = std::make_unique<InventoryMovement>(*item, entradas.value_or(0.0), salidas,
                                                        observaciones, empleado, Clock::now());
    if (m_store && !reachable())
        return false;
    if (m_store) {
        SqlStore::Written written;
        const qint64 version = readAtVersion.value_or(itemVersion(item->id()));
        if (auto failed = m_store->saveCount(*item, entradas.value_or(item->entradas()), salidas,
                                             observaciones, *movement, version, &written)) {
            if (*failed == QString::fromUtf8(SqlStore::kChangedByOther)) {
                // Whatever the other terminal saved is read now, to be shown beside the form.
                m_lastError = *failed;
                refreshFromStore();
                return false;
            }
            saveFailed(*failed);
            checkConnection();
            return false;
        }
        m_itemVersions[item->id()] = version + 1;
        keepOwn(written);
    }
    if (entradas)
        item->setEntradas(*entradas);
    item->setSalidas(salidas);
    item->setObservaciones(observaciones);
    pushMovement(std::move(movement));
    Q_EMIT changed();
    return true;
}

bool InventoryRepository::registerMovement(InventoryItem *item, std::optional<double> entradas,
                                           double salidas, const QString &observaciones,
                                           const QString &empleado,
                                           std::optional<qint64> readAtVersion, UserRole role)
{
    Q_ASSERT(item);
    if (role != UserRole::admin) {
        if (QString refusal = outputsRefusal(*item, entradas, salidas); !refusal.isEmpty()) {
            m_lastError = std::move(refusal);
            return false;
        }
    }
    return registerMovement(item, entradas, salidas, observaciones, empleado, readAtVersion);
}

QString InventoryRepository::outputsRefusal(const InventoryItem &item,
                                            std::optional<double> entradas, double salidas)
{
    if (entradas)
        return QStringLiteral("Solo los administradores registran entradas");
    // Lowering the outputs would raise the stock: what was used cannot be taken back. (Also
    // refuses a figure that is no number.)
    if (!(salidas >= item.salidas()) || !(salidas >= 0))
        return QStringLiteral("Solo puedes sumar salidas: el total actual es ")
            + TextFormat::grouped(item.salidas());
    return {};
}

InventoryItem *InventoryRepository::addItem(InventorySede sede, InventoryArea area,
                                            const QString &categoria, const QString &nombre,
                                            const QString &unidad, double minimo, double maximo,
                                            double inventarioInicial,
                                            std::optional<double> precioUnitario,
                                            const QString &empleado)
{
    const auto make = [&](int id) {
        return std::make_unique<InventoryItem>(id, nombre, categoria, area, sede, unidad, minimo,
                                               maximo, precioUnitario, inventarioInicial);
    };
    std::unique_ptr<InventoryItem> owned = make(m_nextItemId);
    const QDateTime now = Clock::now();
    const auto entryOf = [&](const InventoryItem &item) {
        return std::make_unique<InventoryMovement>(item, inventarioInicial, 0.0,
                                                   QStringLiteral("Alta de producto"), empleado, now);
    };
    std::unique_ptr<InventoryMovement> entry = entryOf(*owned);
    if (m_store && !reachable())
        return nullptr;
    if (m_store) {
        SqlStore::Written written;
        if (auto failed = m_store->addItem(*owned, *entry, &written)) {
            saveFailed(*failed);
            checkConnection();
            return nullptr;
        }
        // Another terminal may have taken the id meanwhile: the store gave the next free one.
        if (written.id != owned->id()) {
            owned = make(written.id);
            entry = entryOf(*owned);
        }
        m_itemVersions[written.id] = 0;
        keepOwn(written);
    }
    InventoryItem *item = owned.get();
    m_nextItemId = item->id() + 1;
    m_items.push_back(std::move(owned));
    m_matcher.add(item);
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
    setHistory(buildSeedMovements(allItems()));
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
