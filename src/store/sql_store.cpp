#include "store/sql_store.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"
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

} // namespace

SqlStore::SqlStore(std::unique_ptr<StoreConnection> connection)
    : m_db(std::move(connection))
    , m_writer(std::make_unique<StoreWriter>(*m_db))
    , m_follower(std::make_unique<StoreFollower>(*m_db))
{
}

SqlStore::~SqlStore() = default;

SqlStore::Opened SqlStore::open(const QString &location, const SeedBuilder &buildSeed)
{
    Opened opened;
    std::shared_ptr<const StoreDialect> dialect = StoreDialect::forLocation(location, &opened.problem);
    if (!dialect)
        return opened;
    auto connection = std::make_unique<StoreConnection>(dialect);
    if (auto failed = connection->open(StoreConnection::Access::write)) {
        opened.problem = *failed;
        return opened;
    }
    // Terminals starting together on an empty base: one creates and fills it while the others
    // wait for their turn, and then find it filled.
    if (auto failed = dialect->takeSetupTurn(*connection)) {
        opened.problem = *failed;
        return opened;
    }
    const std::optional<StoreError> failed = setUp(*connection, buildSeed, &opened.seeded);
    dialect->endSetupTurn(*connection);
    if (failed) {
        opened.problem = *failed;
        opened.seeded.reset();
        return opened;
    }
    opened.notice = connection->fileNotice();
    opened.store.reset(new SqlStore(std::move(connection)));
    return opened;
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
    return m_follower->ping();
}

SqlStore::Failure SqlStore::reconnect()
{
    return m_follower->reconnect();
}

SqlStore::Failure SqlStore::load(StoreContents *out)
{
    return StoreReader(*m_db).readAll(out);
}

SqlStore::Failure SqlStore::readChanges(qint64 afterSeq, int afterOrderId, const QList<int> &openOrders,
                                        StoreContents *out)
{
    return m_follower->readChanges(afterSeq, afterOrderId, openOrders, out);
}

void SqlStore::whenOthersChange(QObject *context, std::function<void()> onChange)
{
    m_follower->whenOthersChange(context, std::move(onChange));
}

std::function<SqlStore::Failure(StoreContents *)> SqlStore::backgroundReader() const
{
    return [dialect = m_db->sharedDialect()](StoreContents *out) -> Failure {
        StoreConnection reader(dialect);
        if (auto failed = reader.open(StoreConnection::Access::readOnly))
            return failed;
        return StoreReader(reader).readAll(out);
    };
}

SqlStore::Failure SqlStore::saveCount(const InventoryItem &item, double entradas, double salidas,
                                      const QString &observaciones, const InventoryMovement &movement,
                                      qint64 expectedVersion, Written *written)
{
    return m_writer->saveCount(item, entradas, salidas, observaciones, movement, expectedVersion, written);
}

SqlStore::Failure SqlStore::addItem(const InventoryItem &item, const InventoryMovement &entry,
                                    Written *written)
{
    return m_writer->addItem(item, entry, written);
}

SqlStore::Failure SqlStore::addOrder(const RestaurantOrder &order, Written *written)
{
    return m_writer->addOrder(order, written);
}

SqlStore::Failure SqlStore::cancelOrder(int orderId, const QDateTime &when)
{
    return m_writer->cancelOrder(orderId, when);
}

SqlStore::Failure SqlStore::deliverOrder(int orderId, const QDateTime &when,
                                         const std::vector<Deduction> &deductions,
                                         const std::vector<const InventoryMovement *> &movements,
                                         Written *written)
{
    return m_writer->deliverOrder(orderId, when, deductions, movements, written);
}
