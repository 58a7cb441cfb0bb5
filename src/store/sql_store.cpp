#include "store/sql_store.h"

#include <limits>

#include "store/history_counter.h"
#include "store/store_connection.h"
#include "store/store_dialect.h"
#include "store/store_executor.h"
#include "store/store_follower.h"
#include "store/store_writer.h"

namespace {

// Under the setup turn (see StoreDialect::takeSetupTurn): the schema brought up to date and,
// in a store that holds nothing yet, the seed written.
std::optional<StoreError> setUp(StoreConnection &db, const SqlStore::SeedBuilder &buildSeed,
                                std::optional<StoreContents> *seeded)
{
    bool empty = false;
    if (auto failed = StoreSchema::prepare(db, &empty))
        return failed;
    // The store is this program's now: a file made by this open stays, seeded or not.
    db.keepFile();
    if (!empty)
        return std::nullopt;
    StoreContents contents = buildSeed();
    if (auto failed = StoreWriter(db).seed(contents))
        return failed;
    *seeded = std::move(contents);
    return std::nullopt;
}

// What tells a movement or an order apart from any other: its time to the millisecond, who
// made it and where.
QString keyOf(const InventoryMovement &m)
{
    return QStringLiteral("m|%1|%2|%3|%4").arg(m.itemId()).arg(m.fecha().toMSecsSinceEpoch()).arg(m.empleado(), m.motivo());
}

QString keyOf(const RestaurantOrder &o)
{
    return QStringLiteral("o|%1|%2|%3|%4").arg(int(o.sede())).arg(o.creadoEn().toMSecsSinceEpoch()).arg(o.tomadoPor(), o.mesa());
}

QString keyOf(const PurchaseOrder &o)
{
    return QStringLiteral("p|%1|%2|%3|%4").arg(int(o.sede)).arg(o.creadoEn.toMSecsSinceEpoch()).arg(o.creadoPor, o.proveedor);
}

// Longer than a connection's own timeout (see PostgresDialect::configure) and its first
// statements on a server that answers.
constexpr std::chrono::milliseconds kLongestReconnection{10000};

} // namespace

SqlStore::SqlStore(std::unique_ptr<StoreExecutor> executor, std::unique_ptr<StoreConnection> connection)
    : m_executor(std::move(executor))
    , m_db(std::move(connection))
    , m_writer(std::make_unique<StoreWriter>(*m_db))
    , m_follower(std::make_unique<StoreFollower>(*m_db))
{
}

SqlStore::~SqlStore()
{
    m_counter.reset();
    // A reconnection still waiting on a server that stopped answering is cut short. The
    // connection goes on the thread it lives on.
    if (m_executor->busy())
        m_executor->cut();
    (void)m_executor->run([this] {
        m_follower.reset();
        m_writer.reset();
        m_db.reset();
    }, StoreExecutor::Wait::whole);
}

SqlStore::Opened SqlStore::open(const QString &location, const SeedBuilder &buildSeed)
{
    Opened opened;
    std::shared_ptr<const StoreDialect> dialect = StoreDialect::forLocation(location, &opened.problem);
    if (!dialect)
        return opened;
    std::unique_ptr<StoreExecutor> executor = dialect->executor();
    std::unique_ptr<StoreConnection> connection;
    // The connection is made, and the store set up, where its statements will run.
    (void)executor->run([&] {
        connection = std::make_unique<StoreConnection>(dialect);
        const auto refuse = [&](const StoreError &why) {
            opened.problem = why;
            opened.seeded.reset();
            connection.reset();
        };
        if (auto failed = connection->open(StoreConnection::Access::write))
            return refuse(*failed);
        // Terminals starting together on an empty base: one creates and fills it while the
        // others wait for their turn, and then find it filled.
        if (auto failed = dialect->takeSetupTurn(*connection))
            return refuse(*failed);
        const std::optional<StoreError> failed = setUp(*connection, buildSeed, &opened.seeded);
        dialect->endSetupTurn(*connection);
        if (failed)
            return refuse(*failed);
        opened.notice = connection->fileNotice();
        executor->setSocket(connection->socket());
    }, StoreExecutor::Wait::whole);
    if (!connection)
        return opened;
    opened.store.reset(new SqlStore(std::move(executor), std::move(connection)));
    return opened;
}

SqlStore::Failure SqlStore::answered(const std::function<Failure()> &body)
{
    Failure failed;
    if (!m_executor->run([&] {
            failed = body();
            afterRun();
        }, StoreExecutor::Wait::bounded))
        return StoreError{m_executor->busy() ? StoreError::Kind::notConnected : StoreError::Kind::notAnswering, {}, {}};
    return failed;
}

SqlStore::Failure SqlStore::rememberUnanswered(Failure failed, const std::vector<const InventoryMovement *> &movements,
                                              const RestaurantOrder *order)
{
    if (!failed || failed->kind != StoreError::Kind::notAnswering)
        return failed;
    for (const InventoryMovement *m : movements)
        m_unanswered.insert(keyOf(*m));
    if (order)
        m_unanswered.insert(keyOf(*order));
    return failed;
}

void SqlStore::findUnanswered(StoreContents *read)
{
    if (m_unanswered.isEmpty())
        return;
    for (const auto &m : read->movements)
        read->storedAfterAll += m_unanswered.remove(keyOf(*m)) ? 1 : 0;
    for (const auto &o : read->orders)
        read->storedAfterAll += m_unanswered.remove(keyOf(*o)) ? 1 : 0;
    for (const PurchaseOrder &o : read->purchaseOrders)
        read->storedAfterAll += m_unanswered.remove(keyOf(o)) ? 1 : 0;
}

void SqlStore::rememberUnanswered(const Failure &failed, const std::vector<PurchaseOrder> &orders)
{
    if (!failed || failed->kind != StoreError::Kind::notAnswering)
        return;
    for (const PurchaseOrder &o : orders)
        m_unanswered.insert(keyOf(o));
}

void SqlStore::afterRun()
{
    m_follower->afterStatements();
    m_executor->setSocket(m_db->socket());
}

QString SqlStore::displayName() const
{
    return m_db->dialect().displayName();
}

bool SqlStore::isShared() const
{
    return m_db->dialect().isShared();
}

bool SqlStore::ping()
{
    bool answers = false;
    return !answered([&]() -> Failure {
        answers = m_follower->ping();
        return std::nullopt;
    }) && answers;
}

SqlStore::Failure SqlStore::reconnect()
{
    if (m_executor->busy()) {
        // Connecting has its own timeout; a server that stops answering right after it has
        // connected is cut off here.
        if (m_executor->busyFor() > kLongestReconnection)
            m_executor->cut();
        return StoreError{StoreError::Kind::notConnected, {}, {}};
    }
    if (m_reconnected) {
        const Failure result = *m_reconnected;
        m_reconnected.reset();
        return result;
    }
    // A server that does not answer can take the connection's whole timeout to say so: the
    // window goes on meanwhile, and asks again.
    m_executor->start([this] {
        // The old connection's socket is closed on the way: its number may soon be another's.
        m_executor->setSocket(-1);
        const Failure result = m_follower->reconnect([this] { m_executor->setSocket(m_db->socket()); });
        afterRun();
        m_reconnected = result;
    });
    if (!m_executor->busy() && m_reconnected) {
        const Failure result = *m_reconnected;
        m_reconnected.reset();
        return result;
    }
    return StoreError{StoreError::Kind::notConnected, {}, {}};
}

SqlStore::Failure SqlStore::load(StoreContents *out, const std::optional<QDateTime> &heldSince)
{
    Failure failed;
    (void)m_executor->run([&] { failed = StoreReader(*m_db).readAll(out, heldSince); }, StoreExecutor::Wait::whole);
    return failed;
}

SqlStore::Failure SqlStore::readChanges(qint64 afterSeq, int afterOrderId, const QList<int> &openOrders,
                                        const StoreSeen &seen, StoreContents *out)
{
    StoreContents read;
    Failure failed = answered([&] { return m_follower->readChanges(afterSeq, afterOrderId, openOrders, seen, &read); });
    if (!failed) {
        findUnanswered(&read);
        *out = std::move(read);
    }
    return failed;
}

SqlStore::Failure SqlStore::readHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq, int limit,
                                        HistoryPage *out)
{
    ++m_historyReadings;
    HistoryPage page;
    Failure failed = answered([&] { return StoreReader(*m_db, &m_names).readHistory(query, beforeSeq, limit, &page); });
    if (!failed)
        *out = std::move(page);
    return failed;
}

SqlStore::Failure SqlStore::countHistory(const HistoryQuery &query, qint64 *out, std::optional<qint64> upToSeq)
{
    ++m_historyReadings;
    qint64 count = 0;
    Failure failed = answered([&] { return StoreReader(*m_db, &m_names).countHistory(query, &count, upToSeq); });
    if (!failed)
        *out = count;
    return failed;
}

void SqlStore::countHistoryLater(const HistoryQuery &query, qint64 upToSeq, QObject *context,
                                 std::function<void(std::optional<qint64>)> done)
{
    // A file's count over a history this short takes a few milliseconds: at once.
    constexpr qint64 kCountedAtOnce = 50000;
    if (!isShared() && upToSeq < kCountedAtOnce) {
        qint64 count = 0;
        const Failure failed = countHistory(query, &count, upToSeq);
        done(failed ? std::nullopt : std::optional<qint64>(count));
        return;
    }
    ++m_historyReadings;
    if (!m_counter)
        m_counter = std::make_unique<HistoryCounter>(m_db->sharedDialect());
    m_counter->count(query, upToSeq, context, std::move(done));
}

SqlStore::Failure SqlStore::historyEmployees(InventorySede sede, QStringList *out)
{
    ++m_historyReadings;
    QStringList employees;
    Failure failed = answered([&] { return StoreReader(*m_db).readHistoryEmployees(sede, &employees); });
    if (!failed)
        *out = std::move(employees);
    return failed;
}

SqlStore::Failure SqlStore::readMovement(qint64 seq, std::unique_ptr<InventoryMovement> *out)
{
    ++m_historyReadings;
    std::unique_ptr<InventoryMovement> found;
    Failure failed = answered([&] { return StoreReader(*m_db).readMovement(seq, &found); });
    if (!failed)
        *out = std::move(found);
    return failed;
}

SqlStore::Failure SqlStore::readWholeHistory(const HistoryQuery &query, std::optional<qint64> beforeSeq,
                                             HistoryPage *out)
{
    ++m_historyReadings;
    HistoryPage page;
    Failure failed;
    (void)m_executor->run([&] {
        failed = StoreReader(*m_db).readHistory(query, beforeSeq, std::numeric_limits<int>::max(), &page);
        afterRun();
    }, StoreExecutor::Wait::whole);
    if (!failed)
        *out = std::move(page);
    return failed;
}

void SqlStore::whenOthersChange(QObject *context, std::function<void()> onChange)
{
    (void)m_executor->run([&] { m_follower->whenOthersChange(context, std::move(onChange)); },
                          StoreExecutor::Wait::whole);
}

std::function<SqlStore::Failure(StoreContents *)>
SqlStore::backgroundReader(const std::optional<QDateTime> &heldSince) const
{
    return [dialect = m_db->sharedDialect(), heldSince](StoreContents *out) -> Failure {
        StoreConnection reader(dialect);
        if (auto failed = reader.open(StoreConnection::Access::readOnly))
            return failed;
        return StoreReader(reader).readAll(out, heldSince);
    };
}

SqlStore::Failure SqlStore::saveCount(const InventoryItem &item, double entradas, double salidas,
                                      const QString &observaciones, const InventoryMovement &movement,
                                      qint64 expectedVersion, Written *written)
{
    return rememberUnanswered(
        answered([&] { return m_writer->saveCount(item, entradas, salidas, observaciones, movement, expectedVersion, written); }),
        {&movement});
}

SqlStore::Failure SqlStore::saveStockChange(int itemId, double entradas, double salidas,
                                            const InventoryMovement &movement, qint64 expectedVersion,
                                            Written *written)
{
    return rememberUnanswered(answered([&] {
        return m_writer->saveStockChange(itemId, entradas, salidas, movement, expectedVersion, written);
    }), {&movement});
}

SqlStore::Failure SqlStore::updateItem(const InventoryItem &changed, const InventoryMovement &movement,
                                       qint64 expectedVersion, Written *written)
{
    return rememberUnanswered(answered([&] { return m_writer->updateItem(changed, movement, expectedVersion, written); }),
                              {&movement});
}

SqlStore::Failure SqlStore::addItem(const InventoryItem &item, const InventoryMovement &entry,
                                    Written *written)
{
    return rememberUnanswered(answered([&] { return m_writer->addItem(item, entry, written); }), {&entry});
}

SqlStore::Failure SqlStore::addOrder(const RestaurantOrder &order, Written *written)
{
    return rememberUnanswered(answered([&] { return m_writer->addOrder(order, written); }), {}, &order);
}

SqlStore::Failure SqlStore::cancelOrder(int orderId, const QDateTime &when)
{
    return answered([&] { return m_writer->cancelOrder(orderId, when); });
}

SqlStore::Failure SqlStore::saveEquivalences(int itemId, const QList<UnitEquivalence> &equivalences)
{
    return answered([&] { return m_writer->saveEquivalences(itemId, equivalences); });
}

SqlStore::Failure SqlStore::saveIngredientLink(const IngredientLink &link)
{
    return answered([&] { return m_writer->saveIngredientLink(link); });
}

SqlStore::Failure SqlStore::removeIngredientLink(InventorySede sede, const QString &clave)
{
    return answered([&] { return m_writer->removeIngredientLink(sede, clave); });
}

SqlStore::Failure SqlStore::deliverOrder(int orderId, const QDateTime &when,
                                         const std::vector<Deduction> &deductions,
                                         const std::vector<const InventoryMovement *> &movements,
                                         Written *written, const std::vector<OrderDeduction> &record)
{
    return rememberUnanswered(
        answered([&] { return m_writer->deliverOrder(orderId, when, deductions, movements, written, record); }),
        movements);
}

SqlStore::Failure SqlStore::receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                         const std::vector<const InventoryMovement *> &movements,
                                         Written *written)
{
    return rememberUnanswered(answered([&] { return m_writer->receiveGoods(lines, movements, written); }),
                              movements);
}

SqlStore::Failure SqlStore::sendTransfer(const StockTransfer &transfer, const std::vector<StoreFigureChange> &salidas,
                                         const std::vector<const InventoryMovement *> &movements, Written *written)
{
    return rememberUnanswered(
        answered([&] { return m_writer->sendTransfer(transfer, salidas, movements, written); }), movements);
}

SqlStore::Failure SqlStore::receiveTransfer(const StockTransfer &received,
                                            const std::vector<const InventoryItem *> &newItems,
                                            const std::vector<StoreFigureChange> &entradas,
                                            const std::vector<const InventoryMovement *> &movements, Written *written)
{
    return rememberUnanswered(
        answered([&] { return m_writer->receiveTransfer(received, newItems, entradas, movements, written); }),
        movements);
}

SqlStore::Failure SqlStore::cancelTransfer(const StockTransfer &cancelled, const std::vector<StoreFigureChange> &salidas,
                                           const std::vector<const InventoryMovement *> &movements, Written *written)
{
    return rememberUnanswered(
        answered([&] { return m_writer->cancelTransfer(cancelled, salidas, movements, written); }), movements);
}

SqlStore::Failure SqlStore::closePeriod(const StockPeriod &period, const std::vector<StoreFigureChange> &versions,
                                        const std::vector<const InventoryMovement *> &movements, Written *written)
{
    Failure failed;
    (void)m_executor->run([&] {
        failed = m_writer->closePeriod(period, versions, movements, written);
        afterRun();
    }, StoreExecutor::Wait::whole);
    return failed;
}

SqlStore::Failure SqlStore::readPeriodLines(StockPeriod *period)
{
    return answered([&] { return StoreReader(*m_db).readPeriodLines(period); });
}

SqlStore::Failure SqlStore::readKindSums(InventorySede sede, qint64 afterSeq, std::optional<qint64> upToSeq,
                                         QHash<int, KindSums> *out)
{
    Failure failed;
    (void)m_executor->run([&] {
        failed = StoreReader(*m_db).readKindSums(sede, afterSeq, upToSeq, out);
        afterRun();
    }, StoreExecutor::Wait::whole);
    return failed;
}

void SqlStore::readKindSumsLater(InventorySede sede, qint64 afterSeq, qint64 upToSeq, QObject *context,
                                 std::function<void(std::optional<QHash<int, KindSums>>)> done)
{
    if (!m_counter)
        m_counter = std::make_unique<HistoryCounter>(m_db->sharedDialect());
    m_counter->sumKinds(sede, afterSeq, upToSeq, context, std::move(done));
}

SqlStore::Failure SqlStore::saveCountLine(const PhysicalCount &start, std::optional<int> countId,
                                          const CountLine &line, Written *written, double *sistema)
{
    return answered([&] { return m_writer->saveCountLine(start, countId, line, written, sistema); });
}

SqlStore::Failure SqlStore::closeCount(const PhysicalCount &closed, const std::vector<StoreFigureChange> &entradas,
                                       const std::vector<StoreFigureChange> &salidas,
                                       const std::vector<const InventoryMovement *> &movements, Written *written)
{
    return rememberUnanswered(
        answered([&] { return m_writer->closeCount(closed, entradas, salidas, movements, written); }), movements);
}
