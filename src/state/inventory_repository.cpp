#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "seed/seed_inventory.h"
#include "seed/seed_menu.h"
#include "seed/seed_movements.h"
#include "state/change_follower.h"
#include "state/store_setting.h"
#include "store/sql_store.h"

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
        m_items = buildSeedInventory();
        m_menu = buildSeedMenu();
        takeSuppliers(suppliersNamedBy(m_items));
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

namespace {

// A new store starts as an in-memory start would, history included, in one write.
StoreContents seedContents()
{
    StoreContents contents;
    contents.items = buildSeedInventory();
    contents.menu = buildSeedMenu();
    contents.suppliers = InventoryRepository::suppliersNamedBy(contents.items);
    QList<InventoryItem *> items;
    for (const auto &item : contents.items)
        items.append(item.get());
    contents.movements = buildSeedMovements(items);
    return contents;
}

// From when a store's history is held in memory: the start of the day kHeldDays before today.
QDateTime heldSince()
{
    const QDate today = Clock::now().toLocalTime().date();
    return QDateTime(today.addDays(-InventoryRepository::kHeldDays), QTime(0, 0));
}

} // namespace

void InventoryRepository::openStore(const QString &location, Opening opening)
{
    // Whatever happens, the history is what the store holds: never generated afterwards.
    m_movementsBuilt = true;
    if (opening == Opening::inBackground) {
        // Setting a store up (a new one filled, an older one's schema brought up to date, which
        // on years of history builds indexes for seconds) is done off this thread first, on a
        // store of its own closed when it is done; the store is then opened here ready.
        struct Prepared
        {
            std::optional<StoreError> problem;
            std::optional<StoreError> notice;
        };
        auto prepared = std::make_shared<Prepared>();
        m_opening = true;
        m_reader.reset(QThread::create([location, prepared] {
            SqlStore::Opened store = SqlStore::open(location, seedContents);
            if (!store.store)
                prepared->problem = store.problem;
            prepared->notice = store.notice;
        }));
        connect(m_reader.get(), &QThread::finished, this, [this, location, prepared] {
            if (prepared->problem) {
                m_opening = false;
                m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + prepared->problem->message();
                Q_EMIT opened();
                return;
            }
            openPrepared(location, prepared->notice);
        }, Qt::SingleShotConnection);
        m_reader->start();
        return;
    }
    openPrepared(location, std::nullopt, Opening::now);
}

void InventoryRepository::openPrepared(const QString &location, const std::optional<StoreError> &notice,
                                       Opening opening)
{
    SqlStore::Opened store = SqlStore::open(location, seedContents);
    if (!store.store) {
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + store.problem.message();
        if (m_opening) {
            m_opening = false;
            Q_EMIT opened();
        }
        return;
    }
    m_store = std::move(store.store);
    // What the preparation found (a log SQLite had to cut) was found only there.
    if (const std::optional<StoreError> &found = notice ? notice : store.notice)
        m_openNotice = found->message();
    StoreContents contents;
    if (store.seeded) {
        finishOpening(std::move(*store.seeded), std::nullopt);
    } else if (opening == Opening::now) {
        const std::optional<StoreError> failed = m_store->load(&contents, heldSince());
        finishOpening(std::move(contents), failed);
    } else {
        // A year of history takes a while to read: off this thread, so the window keeps drawing.
        auto reading = std::make_shared<std::pair<StoreContents, std::optional<StoreError>>>();
        m_opening = true;
        // The preparation's thread has ended: it is let go before the reader takes its place.
        if (m_reader)
            m_reader->wait();
        m_reader.reset(QThread::create([read = m_store->backgroundReader(heldSince()), reading] {
            reading->second = read(&reading->first);
        }));
        connect(m_reader.get(), &QThread::finished, this, [this, reading] {
            finishOpening(std::move(reading->first), reading->second);
            Q_EMIT changed();
        });
        m_reader->start();
    }
}

void InventoryRepository::finishOpening(StoreContents contents, const std::optional<StoreError> &failed)
{
    m_opening = false;
    if (failed) {
        m_store.reset();
        m_openProblem = QStringLiteral("No se pudo abrir los datos: ") + failed->message();
        Q_EMIT opened();
        return;
    }
    m_items = std::move(contents.items);
    // A store just filled gave its movements no numbers: they are the newest numbers it holds.
    if (!contents.movements.empty() && contents.movements.front()->numero() == 0)
        m_lastNumber = std::max<qint64>(0, contents.lastSeq - qint64(contents.movements.size()));
    setHistory(std::move(contents.movements));
    m_lastNumber = std::max(m_lastNumber, contents.lastSeq);
    // Of the history not held, what the dashboard and the undo need: its wastes (before the
    // held ones, oldest first) and which movements were undone.
    m_heldFrom = contents.heldFrom;
    m_olderWastes = std::move(contents.olderWastes);
    std::vector<const InventoryMovement *> wastes;
    wastes.reserve(m_olderWastes.size() + m_wastes.size());
    for (auto it = m_olderWastes.rbegin(); it != m_olderWastes.rend(); ++it)
        wastes.push_back(it->get());
    wastes.insert(wastes.end(), m_wastes.begin(), m_wastes.end());
    m_wastes = std::move(wastes);
    for (const qint64 undone : contents.undone)
        m_reversed.insert(undone);
    m_menu = std::move(contents.menu);
    m_equivalences = std::move(contents.equivalences);
    takeLinks(contents.links);
    takeTransfers(std::move(contents.transfers));
    takePeriods(std::move(contents.periods));
    takeCounts(std::move(contents.counts));
    takeSuppliers(std::move(contents.suppliers));
    takePurchaseOrders(std::move(contents.purchaseOrders));
    m_orders = std::move(contents.orders);
    m_deductions = std::move(contents.deductions);
    for (const auto &item : m_items)
        m_nextItemId = std::max(m_nextItemId, item->id() + 1);
    for (const auto &order : m_orders)
        m_nextOrderId = std::max(m_nextOrderId, order->id() + 1);
    m_nextOrderId = std::max(m_nextOrderId, contents.lastOrderId + 1);
    m_ordersInFile = contents.ordersInFile;
    // What other terminals on the same server commit is read as soon as they say so.
    m_follower = new ChangeFollower(this);
    connect(m_follower, &ChangeFollower::changesWaiting, this, &InventoryRepository::refreshFromStore);
    connect(m_follower, &ChangeFollower::connectionChanged, this, &InventoryRepository::connectionChanged);
    m_follower->follow(m_store.get(), contents);
    Q_EMIT opened();
}

bool InventoryRepository::isConnected() const
{
    return !m_follower || m_follower->isConnected();
}

bool InventoryRepository::reachable()
{
    if (isConnected())
        return true;
    saveFailed({StoreError::Kind::notConnected, {}, {}});
    return false;
}

bool InventoryRepository::commit(const std::function<std::optional<StoreError>(SqlStore &)> &write,
                                 const std::function<void()> &apply, AfterFailure after)
{
    if (m_store) {
        if (!reachable())
            return false;
        if (const std::optional<StoreError> failed = write(*m_store)) {
            if (failed->kind == StoreError::Kind::changedByOther) {
                // Whatever the other terminal saved is read now, to be shown beside the form.
                m_lastError = failed->message();
                m_lastErrorKind = failed->kind;
                refreshFromStore();
                return false;
            }
            saveFailed(*failed);
            if (m_follower)
                m_follower->checkConnection();
            if (after == AfterFailure::readOthers)
                refreshFromStore();
            return false;
        }
    }
    apply();
    Q_EMIT changed();
    return true;
}

qint64 InventoryRepository::itemVersion(int itemId) const
{
    const InventoryItem *item = itemById(itemId);
    return item ? item->version() : 0;
}

bool InventoryRepository::refreshFromStore()
{
    // A file has one writer, this one: nothing to read back.
    if (!m_store || m_opening || !m_store->isShared())
        return false;
    QList<int> open;
    for (const auto &order : m_orders) {
        if (order->status() == OrderStatus::enPreparacion)
            open.append(order->id());
    }
    std::optional<ChangeSet> changes = m_follower->read(m_movements.size(), open);
    if (!changes)
        return false;
    if (apply(*changes))
        Q_EMIT changed();
    if (changes->storedAfterAll)
        Q_EMIT storedAfterAll();
    return true;
}

bool InventoryRepository::apply(ChangeSet &changes)
{
    bool any = false;
    QHash<int, InventoryItem *> byId;
    for (const auto &item : m_items)
        byId.insert(item->id(), item.get());
    for (std::unique_ptr<InventoryItem> &fresh : changes.items) {
        InventoryItem *held = byId.value(fresh->id());
        if (!held) {
            m_nextItemId = std::max(m_nextItemId, fresh->id() + 1);
            held = fresh.get();
            m_items.push_back(std::move(fresh));
            m_matcher.add(held);
            any = true;
        } else if (held->version() != fresh->version()) {
            // A count changes the figures; a correction may change anything of the product.
            if (held->nombre() != fresh->nombre() || held->retirado() != fresh->retirado())
                m_matcher.reset();
            held->takeFrom(*fresh);
            any = true;
        }
    }

    std::vector<std::unique_ptr<InventoryMovement>> own = takeNewest(changes.ownHeld);
    for (ChangeSet::Entry &entry : changes.tail)
        pushMovement(entry.other ? std::move(entry.other) : std::move(own[entry.own]));
    any = any || changes.othersMovements;

    for (auto &fresh : changes.orders) {
        if (RestaurantOrder *held = orderById(fresh->id())) {
            if (held->status() != fresh->status()) {
                held->restoreState(fresh->status(), fresh->entregadoEn(), fresh->canceladoEn());
                any = true;
            }
            continue;
        }
        insertOrder(std::move(fresh));
        any = true;
    }
    if (changes.holds(StoreGroup::menu))
        any = takeMenu(changes.menu) || any;
    for (auto it = changes.deductions.begin(); it != changes.deductions.end(); ++it) {
        if (!m_deductions.contains(it.key()))
            m_deductions.insert(it.key(), std::move(it.value()));
    }
    if (changes.holds(StoreGroup::equivalences) && changes.equivalences != m_equivalences) {
        m_equivalences = std::move(changes.equivalences);
        any = true;
    }
    if (changes.holds(StoreGroup::links)) {
        const auto linksHeld = m_links;
        takeLinks(changes.links);
        any = any || m_links != linksHeld;
    }
    if (changes.holds(StoreGroup::transfers) && changes.transfers != m_transfers) {
        takeTransfers(std::move(changes.transfers));
        any = true;
    }
    if (changes.holds(StoreGroup::periods) && changes.periods.size() != m_periods.size()) {
        takePeriods(std::move(changes.periods));
        any = true;
    }
    if (changes.holds(StoreGroup::counts) && changes.counts != m_counts) {
        takeCounts(std::move(changes.counts));
        any = true;
    }
    if (changes.holds(StoreGroup::purchases) && changes.suppliers != m_suppliers) {
        takeSuppliers(std::move(changes.suppliers));
        any = true;
    }
    if (changes.holds(StoreGroup::purchases) && changes.purchaseOrders != m_purchaseOrders) {
        takePurchaseOrders(std::move(changes.purchaseOrders));
        any = true;
    }

    if (!changes.ordersRead)
        return any;
    std::array<std::array<qint64, 3>, 2> left = changes.ordersInStore;
    for (const auto &order : m_orders)
        --left[std::size_t(order->sede())][std::size_t(order->status())];
    if (left != m_ordersInFile) {
        m_ordersInFile = left;
        any = true;
    }
    return any;
}

std::vector<std::unique_ptr<InventoryMovement>> InventoryRepository::takeNewest(std::size_t count)
{
    count = std::min(count, m_movements.size());
    std::vector<std::unique_ptr<InventoryMovement>> out;
    out.reserve(count);
    for (auto it = m_movements.end() - qsizetype(count); it != m_movements.end(); ++it)
        out.push_back(std::move(*it));
    m_movements.resize(m_movements.size() - count);
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        std::vector<const InventoryMovement *> &ofItem = m_movementsByItem[(*it)->itemId()];
        if (!ofItem.empty() && ofItem.back() == it->get())
            ofItem.pop_back();
        // Put back by pushMovement, with the number it has.
        m_movementsByNumber.remove((*it)->numero());
        if ((*it)->anula())
            m_reversed.remove(*(*it)->anula());
        if ((*it)->kind() == MovementKind::merma) {
            const auto held = std::find(m_wastes.rbegin(), m_wastes.rend(), it->get());
            if (held != m_wastes.rend())
                m_wastes.erase(std::next(held).base());
        }
    }
    return out;
}

qint64 InventoryRepository::ordersLeftInStore(InventorySede sede, OrderStatus status) const
{
    return m_ordersInFile[std::size_t(sede)][std::size_t(status)];
}

bool InventoryRepository::saveFailed(const StoreError &reason)
{
    m_lastError = QStringLiteral("No se pudo guardar: ") + reason.message();
    m_lastErrorKind = reason.kind;
    return false;
}

QList<InventoryItem *> InventoryRepository::itemsForArea(InventorySede sede, InventoryArea area) const
{
    QList<InventoryItem *> out;
    for (const auto &item : m_items) {
        if (item->sede() == sede && item->area() == area && !item->retirado())
            out.append(item.get());
    }
    return out;
}

QList<InventoryItem *> InventoryRepository::itemsForSede(InventorySede sede) const
{
    QList<InventoryItem *> out;
    out.reserve(qsizetype(m_items.size() / 2));
    for (const auto &item : m_items) {
        if (item->sede() == sede && !item->retirado())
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
        if (item->sede() == sede && item->area() == area && !item->retirado()
            && !out.contains(item->categoria()))
            out.append(item->categoria());
    }
    return out;
}

std::optional<double> InventoryRepository::totalValue(InventorySede sede) const
{
    std::optional<double> total;
    for (const auto &item : m_items) {
        if (item->sede() != sede || item->retirado() || !item->precioUnitario())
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
        if (item->sede() == sede && !item->retirado() && (!area || item->area() == *area)
            && item->status() == status)
            out.append(item.get());
    }
    return out;
}

int InventoryRepository::countByStatus(InventorySede sede, std::optional<InventoryArea> area,
                                       StockStatus status) const
{
    int count = 0;
    for (const auto &item : m_items) {
        if (item->sede() == sede && !item->retirado() && (!area || item->area() == *area)
            && item->status() == status)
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
    if (found != m_movementsByItem.cend()) {
        out.reserve(qsizetype(found->size()));
        for (auto it = found->rbegin(); it != found->rend(); ++it)
            out.append(*it);
    }
    if (const InventoryItem *item = itemById(itemId); item && m_store) {
        HistoryQuery query;
        query.sede = item->sede();
        query.itemId = itemId;
        out.append(olderFromStore(query));
    }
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
    if (m_store) {
        HistoryQuery query;
        query.sede = sede;
        out.append(olderFromStore(query));
    }
    return out;
}

QList<const InventoryMovement *> InventoryRepository::olderFromStore(const HistoryQuery &query)
{
    QList<const InventoryMovement *> out;
    if (!m_store || m_heldFrom <= 1)
        return out;
    // What is older than the history held never changes: read once per branch or product.
    const QString key = query.itemId ? QStringLiteral("i%1").arg(*query.itemId)
                                     : QStringLiteral("s%1").arg(int(query.sede));
    if (const auto read = m_olderRead.find(key); read != m_olderRead.end())
        return read->second;
    HistoryPage page;
    if (m_store->readWholeHistory(query, m_heldFrom, &page))
        return out;
    out.reserve(qsizetype(page.movements.size()));
    for (std::unique_ptr<InventoryMovement> &read : page.movements) {
        std::unique_ptr<InventoryMovement> &kept = m_readBack[read->numero()];
        if (!kept)
            kept = std::move(read);
        out.append(kept.get());
    }
    m_olderRead.emplace(key, out);
    return out;
}

QStringList InventoryRepository::employeesForSede(InventorySede sede)
{
    ensureMovements();
    if (m_store && m_heldFrom > 1)
        return historyEmployees(sede);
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
    // A retired product is out of every list of stock: nothing is counted into it.
    if (item->retirado())
        return saveFailed({StoreError::Kind::retiredProduct, {}, {}});
    ensureMovements();
    const double stockAfter
        = InventoryItem::stockOf(item->inventarioInicial(), entradas.value_or(item->entradas()), salidas);
    auto movement = std::make_unique<InventoryMovement>(*item, entradas.value_or(0.0), salidas,
                                                        observaciones, empleado, Clock::now(),
                                                        MovementDetail::of(MovementKind::conteo, stockAfter));
    return commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            const qint64 version = readAtVersion.value_or(item->version());
            auto failed = store.saveCount(*item, entradas.value_or(item->entradas()), salidas,
                                          observaciones, *movement, version, &written);
            if (!failed) {
                item->setVersion(version + 1);
                m_follower->keepOwn(written);
            }
            return failed;
        },
        [&] {
            if (entradas)
                item->setEntradas(*entradas);
            item->setSalidas(salidas);
            item->setObservaciones(observaciones);
            pushMovement(std::move(movement));
        });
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
                                                   QStringLiteral("Alta de producto"), empleado, now,
                                                   MovementDetail::of(MovementKind::altaProducto, item.stockActual()));
    };
    std::unique_ptr<InventoryMovement> entry = entryOf(*owned);
    InventoryItem *item = nullptr;
    commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            auto failed = store.addItem(*owned, *entry, &written);
            // Another terminal may have taken the id meanwhile: the store gave the next free one.
            if (!failed && written.id != owned->id()) {
                owned = make(written.id);
                entry = entryOf(*owned);
            }
            if (!failed)
                m_follower->keepOwn(written);
            return failed;
        },
        [&] {
            item = owned.get();
            m_nextItemId = item->id() + 1;
            m_items.push_back(std::move(owned));
            m_matcher.add(item);
            // The history is drawn after the append, so a first-use addItem may see its own
            // item there.
            ensureMovements();
            pushMovement(std::move(entry));
        });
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
    m_movementsByNumber.clear();
    m_reversed.clear();
    m_wastes.clear();
    for (const auto &m : m_movements) {
        m_movementsByItem[m->itemId()].push_back(m.get());
        numberMovement(*m);
    }
}

void InventoryRepository::numberMovement(InventoryMovement &movement)
{
    // A movement read from a store has its number; one of this terminal's written to a server
    // takes the number the server gave it; any other (in memory, on a file: no other writer)
    // the next after the newest held.
    if (movement.numero() == 0) {
        const qint64 own = m_follower ? m_follower->takeOwnNumber() : 0;
        movement.setNumero(own != 0 ? own : m_lastNumber + 1);
    }
    m_lastNumber = std::max(m_lastNumber, movement.numero());
    m_movementsByNumber.insert(movement.numero(), &movement);
    if (movement.anula())
        m_reversed.insert(*movement.anula());
    if (movement.kind() == MovementKind::merma)
        m_wastes.push_back(&movement);
}

std::vector<const InventoryMovement *>
InventoryRepository::viewsOf(const std::vector<std::unique_ptr<InventoryMovement>> &movements)
{
    std::vector<const InventoryMovement *> views;
    views.reserve(movements.size());
    for (const auto &m : movements)
        views.push_back(m.get());
    return views;
}

void InventoryRepository::insertOrder(std::unique_ptr<RestaurantOrder> order)
{
    m_nextOrderId = std::max(m_nextOrderId, order->id() + 1);
    const auto at = std::find_if(m_orders.begin(), m_orders.end(), [&](const auto &held) {
        return held->id() < order->id();
    });
    m_orders.insert(at, std::move(order));
}

void InventoryRepository::pushMovement(std::unique_ptr<InventoryMovement> movement)
{
    numberMovement(*movement);
    m_movementsByItem[movement->itemId()].push_back(movement.get());
    m_movements.push_back(std::move(movement));
}
