/*
 * Stores staff accounts, a log of their changes and sign-in failures in SQL tables, with
 * statements running where the executor keeps the connection. Public reads and changes go through
 * answered(), which carries a body there and brings its error back; findAccount, seededHere,
 * writeAccount, record and readAllForGuard run inside such a body. Changes run inside m_db->write,
 * and those that decide from rows they read first take the dialect's lock on the accounts.
 * Creation and changes of role, branches, password or active state add their log rows in the same
 * write, so neither is kept without the other.
 */
#include "store/account_store.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"
#include "store/store_executor.h"
#include "store/store_follower.h"
#include "store/store_schema.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Also the name given to lockForNextId: the writers that lock must all use this same one, or they
// would not take turns.
const QString kAccounts = QStringLiteral("accounts");
// Every statement names an account's columns in this order (the readers take them so).
const QString kSelectAll = QStringLiteral(
    "SELECT name, hash, role, sedes, active, created_by, created_at, changed_by, changed_at,"
    " last_sign_in FROM accounts");
// The placeholders are positional, so writeAccount must bind its ten values in this same column
// order.
const QString kInsert = QStringLiteral(
    "INSERT INTO accounts (name, hash, role, sedes, active, created_by, created_at, changed_by,"
    " changed_at, last_sign_in) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The branches as stored: their positions, comma-separated, in the order given.
QString sedesText(const QList<InventorySede> &sedes)
{
    // Branches with positions 1 and 0 give "1,0", and no branches give an empty text. Since order
    // is kept, "1,0" and "0,1" are different texts wherever branches are compared through this
    // function.
    QStringList parts;
    for (const InventorySede sede : sedes)
        parts.append(QString::number(int(sede)));
    return parts.join(QLatin1Char(','));
}

// The inverse of sedesText. A part that is not a number, or is no position in kAllSedes, makes the
// whole text unreadable rather than dropping one branch. Empty parts are skipped, so an empty text
// is an account with no branches. It relies on each branch's enum value being its position in
// kAllSedes, because one is written and the other is read.
std::optional<QList<InventorySede>> sedesFrom(const QString &text)
{
    QList<InventorySede> sedes;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value >= int(kAllSedes.size()))
            return std::nullopt;
        sedes.append(kAllSedes[std::size_t(value)]);
    }
    return sedes;
}

// The word that goes into the change log's detail; the role column of accounts holds the enum's
// number instead.
QString roleKey(UserRole role)
{
    return role == UserRole::admin ? QStringLiteral("admin") : QStringLiteral("user");
}

// Milliseconds since the epoch, so the statements can compare times as plain numbers whatever the
// terminal's time zone.
QVariant timeValue(const QDateTime &when)
{
    return when.toMSecsSinceEpoch();
}

// A NULL would read as 0 and so become the epoch, which is why a column that may be NULL is tested
// before it gets here.
QDateTime timeOf(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// A text as stored: an absent text is an empty one (Qt binds a null QString as SQL NULL).
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// Reading, recording and clearing failures all cut the name here, so they meet on the same key.
// Names that agree in their first 256 characters share one count.
QString failureKey(const QString &name)
{
    return name.left(AccountStore::kFailureNameLength);
}

// Expects a query standing on a row of kSelectAll. Nothing is returned when the role or the
// branches cannot be understood, and the readers turn that into a badRow error instead of leaving
// the account out.
std::optional<StaffAccount> accountOf(const QSqlQuery &q)
{
    StaffAccount account;
    account.name = q.value(0).toString();
    account.hash = q.value(1).toString();
    const int role = q.value(2).toInt();
    // Tested before the cast, so a number that belongs to no role is never taken for one.
    if (role != int(UserRole::admin) && role != int(UserRole::user))
        return std::nullopt;
    account.role = UserRole(role);
    const auto sedes = sedesFrom(q.value(3).toString());
    if (!sedes)
        return std::nullopt;
    account.sedes = *sedes;
    account.active = q.value(4).toInt() != 0;
    account.createdBy = q.value(5).toString();
    account.createdAt = timeOf(q.value(6));
    account.changedBy = q.value(7).toString();
    account.changedAt = timeOf(q.value(8));
    // NULL means the account has not signed in yet, and lastSignIn then stays absent.
    if (!q.value(9).isNull())
        account.lastSignIn = timeOf(q.value(9));
    return account;
}

// Names only the table, so nothing of the unreadable account reaches the error.
StoreError badAccounts()
{
    return {StoreError::Kind::badRow, kAccounts, {}};
}

// Expects the columns id, account, kind, detail, author, at. Rows are appended to *out without
// clearing it, and those read before a bad row stay there, so the list is complete only when no
// error comes back.
std::optional<StoreError> readChangeRows(QSqlQuery &q, std::vector<AccountChange> *out)
{
    while (q.next()) {
        AccountChange change;
        change.id = q.value(0).toLongLong();
        change.account = q.value(1).toString();
        const int kind = q.value(2).toInt();
        // The range runs from the first kind to the last. A kind added after reactivated would be
        // refused here until this bound is moved.
        if (kind < int(AccountChange::Kind::created) || kind > int(AccountChange::Kind::reactivated))
            return StoreError{StoreError::Kind::badRow, QStringLiteral("account_changes"), {}};
        change.kind = AccountChange::Kind(kind);
        change.detail = q.value(3).toString();
        change.author = q.value(4).toString();
        change.at = timeOf(q.value(5));
        out->push_back(std::move(change));
    }
    // Ends the statement now, so it does not stay open on the connection while later ones run.
    q.finish();
    return std::nullopt;
}

} // namespace

// As a store's own reconnection (see SqlStore): longer than a connection's own timeout.
constexpr std::chrono::milliseconds kLongestReconnection{10000};

// Takes a connection that open() has already opened. The follower is made from *m_db, so m_db must
// stay declared before it.
AccountStore::AccountStore(std::unique_ptr<StoreExecutor> executor, std::unique_ptr<StoreConnection> connection)
    : m_executor(std::move(executor))
    , m_db(std::move(connection))
    , m_follower(std::make_unique<StoreFollower>(*m_db))
{
}

AccountStore::~AccountStore()
{
    // A task still under way, such as a reconnection, is cut first, because the wait below has no
    // bound.
    if (m_executor->busy())
        m_executor->cut();
    (void)m_executor->run([this] {
        // Both are destroyed where the connection was made, since a Qt database connection belongs
        // to its thread. The follower goes first because it works on the connection.
        m_follower.reset();
        m_db.reset();
    }, StoreExecutor::Wait::whole);
}

// Chooses the executor first, then makes the connection in a task on it. The task hands back no
// result of its own: a null connection afterwards is the sign of refusal, with the reason already
// in *problem.
std::unique_ptr<AccountStore> AccountStore::open(const QString &location, Holding holding, StoreError *problem)
{
    std::shared_ptr<const StoreDialect> dialect = StoreDialect::forLocation(location, problem);
    if (!dialect)
        return nullptr;
    // The recovery tool has no window to keep answering (and no event loop for a thread of
    // the store's): its statements run in place.
    std::unique_ptr<StoreExecutor> executor = holding == Holding::own ? StoreExecutor::here() : dialect->executor();
    std::unique_ptr<StoreConnection> connection;
    // The connection is made, and the schema set up, where its statements will run.
    (void)executor->run([&] {
        connection = std::make_unique<StoreConnection>(dialect);
        // Resetting inside the task destroys a refused connection on the same thread that made it.
        const auto refuse = [&](const StoreError &why) {
            *problem = why;
            connection.reset();
        };
        // The owner opens for writing and prepares the schema; a store opened beside another takes
        // the schema as it finds it and skips the whole setup below.
        const auto access = holding == Holding::own ? StoreConnection::Access::write : StoreConnection::Access::beside;
        if (auto failed = connection->open(access))
            return refuse(*failed);
        if (holding == Holding::own) {
            if (auto failed = dialect->takeSetupTurn(*connection))
                return refuse(*failed);
            bool empty = false;
            // The error is kept rather than returned at once, because the setup turn must be ended
            // on failure too. keepFile is reached only when the schema is ready.
            std::optional<StoreError> failed = StoreSchema::prepare(*connection, &empty);
            if (!failed)
                connection->keepFile();
            dialect->endSetupTurn(*connection);
            if (failed)
                return refuse(*failed);
        }
        // The executor works with the socket it was last told, so answered() and reconnect()
        // repeat this after anything that may have changed the connection.
        executor->setSocket(connection->socket());
    }, StoreExecutor::Wait::whole);
    if (!connection)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<AccountStore>(new AccountStore(std::move(executor), std::move(connection)));
}

// After each body the follower gets its turn and the socket is passed on again. When the run does
// not complete, an executor still busy, as during a reconnection, gives notConnected, and
// otherwise the answer is notAnswering. Bodies must not call a public method that comes back here:
// they use findAccount and seededHere, not readAccount and isSeeded.
AccountStore::Failure AccountStore::answered(const std::function<Failure()> &body)
{
    Failure failed;
    if (!m_executor->run([&] {
            failed = body();
            m_follower->afterStatements();
            m_executor->setSocket(m_db->socket());
        }, StoreExecutor::Wait::bounded))
        return StoreError{m_executor->busy() ? StoreError::Kind::notConnected : StoreError::Kind::notAnswering, {}, {}};
    return failed;
}

bool AccountStore::isShared() const
{
    return m_db->dialect().isShared();
}

bool AccountStore::ping()
{
    bool answers = false;
    // True needs both: the run completed without error, and the follower got its answer. A run
    // that never completed leaves the flag false.
    return !answered([&]() -> Failure {
        answers = m_follower->ping();
        return std::nullopt;
    }) && answers;
}

// Meant to be called repeatedly. On a server the first call starts the work, calls during it give
// notConnected, and the first call after its end takes the result; the one after that starts a new
// attempt.
AccountStore::Failure AccountStore::reconnect()
{
    if (m_executor->busy()) {
        // An attempt running for 9 seconds is left alone and one at 11 is cut. Either way this
        // call still answers notConnected, and a later one collects the outcome.
        if (m_executor->busyFor() > kLongestReconnection)
            m_executor->cut();
        return StoreError{StoreError::Kind::notConnected, {}, {}};
    }
    // An optional within an optional: the outer one says that an attempt has ended, the inner one
    // holds its error or nothing on success. Testing the outer one is therefore not a test for
    // failure. It is cleared so that each outcome is reported once.
    if (m_reconnected) {
        const Failure result = *m_reconnected;
        m_reconnected.reset();
        return result;
    }
    m_executor->start([this] {
        // The executor holds no socket until the follower reports the new connection's, so the old
        // one is not used while it is being replaced.
        m_executor->setSocket(-1);
        const Failure result = m_follower->reconnect([this] { m_executor->setSocket(m_db->socket()); });
        m_follower->afterStatements();
        m_executor->setSocket(m_db->socket());
        // Set at the end of the task, on the executor's thread. Callers look at it only once
        // busy() is false, which keeps the two threads from touching it together.
        m_reconnected = result;
    });
    // Where it ran in place (a file), it has ended.
    if (!m_executor->busy() && m_reconnected) {
        const Failure result = *m_reconnected;
        m_reconnected.reset();
        return result;
    }
    return StoreError{StoreError::Kind::notConnected, {}, {}};
}

// Waits for the whole task, because the lambda refers to this call's own parameters.
void AccountStore::whenOthersChange(QObject *context, std::function<void()> onChange)
{
    (void)m_executor->run([&] { m_follower->whenOthersChange(context, std::move(onChange)); },
                          StoreExecutor::Wait::whole);
}

// The list and the newest change id come from one snapshot. Otherwise, if change 42 were committed
// between the two queries, the list would lack it while *lastChange said 42, and readChanges(42)
// would never show it. The outputs are filled only when both reads succeeded.
AccountStore::Failure AccountStore::readAccounts(std::vector<StaffAccount> *out, qint64 *lastChange)
{
    return answered([&]() -> Failure {
        std::vector<StaffAccount> read;
        qint64 last = 0;
        auto failed = m_db->dialect().readInOneSnapshot(*m_db, [&]() -> Failure {
            QSqlQuery q;
            if (auto failed = m_db->run(kSelectAll + QStringLiteral(" ORDER BY name"), {}, &q))
                return failed;
            while (q.next()) {
                auto account = accountOf(q);
                if (!account)
                    return badAccounts();
                read.push_back(std::move(*account));
            }
            q.finish();
            QSqlQuery newest;
            // MAX over an empty table is NULL; COALESCE makes it 0, so a later readChanges(0)
            // starts from the first change.
            if (auto failed = m_db->run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM account_changes"), {}, &newest))
                return failed;
            last = newest.next() ? newest.value(0).toLongLong() : 0;
            newest.finish();
            return std::nullopt;
        });
        if (failed)
            return failed;
        *out = std::move(read);
        // The caller may pass null when only the accounts matter.
        if (lastChange)
            *lastChange = last;
        return std::nullopt;
    });
}

AccountStore::Failure AccountStore::readAccount(const QString &name, std::optional<StaffAccount> *out)
{
    return answered([&] { return findAccount(name, out); });
}

// A missing account is no error: the call succeeds and *out is empty. An account that is there but
// unreadable gives badRow, so callers do not take its name for free.
AccountStore::Failure AccountStore::findAccount(const QString &name, std::optional<StaffAccount> *out)
{
    QSqlQuery q;
    if (auto failed = m_db->run(kSelectAll + QStringLiteral(" WHERE name = ?"), {text(name)}, &q))
        return failed;
    out->reset();
    if (q.next()) {
        *out = accountOf(q);
        if (!*out)
            return badAccounts();
    }
    q.finish();
    return std::nullopt;
}

// The bound is exclusive: after 41, the first change returned is 42. Rows are appended, so a
// caller may keep adding to one list.
AccountStore::Failure AccountStore::readChanges(qint64 afterId, std::vector<AccountChange> *out)
{
    return answered([&]() -> Failure {
        QSqlQuery q;
        if (auto failed = m_db->run(QStringLiteral("SELECT id, account, kind, detail, author, at FROM account_changes"
                                                   " WHERE id > ? ORDER BY id"),
                                    {afterId}, &q))
            return failed;
        return readChangeRows(q, out);
    });
}

// Ordered by id rather than by time, because one write can record several changes with the same
// time, and the id still tells which came later.
AccountStore::Failure AccountStore::readHistory(const QString &name, int limit, std::vector<AccountChange> *out)
{
    return answered([&]() -> Failure {
        QSqlQuery q;
        if (auto failed = m_db->run(QStringLiteral("SELECT id, account, kind, detail, author, at FROM account_changes"
                                                   " WHERE account = ? ORDER BY id DESC LIMIT ?"),
                                    {text(name), limit}, &q))
            return failed;
        return readChangeRows(q, out);
    });
}

AccountStore::Failure AccountStore::isSeeded(bool *seeded)
{
    return answered([&] { return seededHere(seeded); });
}

// Looks for a mark in fogarel_meta instead of counting accounts, so a store that holds only an
// account from putAccount still counts as not seeded.
AccountStore::Failure AccountStore::seededHere(bool *seeded)
{
    QSqlQuery q;
    if (auto failed = m_db->run(QStringLiteral("SELECT COUNT(*) FROM fogarel_meta WHERE key = 'accounts_seeded'"),
                                {}, &q))
        return failed;
    *seeded = q.next() && q.value(0).toInt() > 0;
    q.finish();
    return std::nullopt;
}

// Does not look for an existing name; callers do that first, under the lock. An absent last
// sign-in is bound as a typed null, so the column becomes NULL and not 0, which would read back as
// a date.
AccountStore::Failure AccountStore::writeAccount(const StaffAccount &a)
{
    return m_db->run(kInsert,
                     {text(a.name), text(a.hash), int(a.role), sedesText(a.sedes), a.active ? 1 : 0,
                      text(a.createdBy), timeValue(a.createdAt), text(a.changedBy), timeValue(a.changedAt),
                      a.lastSignIn ? QVariant(a.lastSignIn->toMSecsSinceEpoch())
                                   : QVariant(QMetaType::fromType<qint64>())});
}

// Call it inside the write that makes the change. The detail depends on the kind: the role's word
// for created and role, the branch positions for sedes, and empty for the others. The id is left
// to the store.
AccountStore::Failure AccountStore::record(const QString &account, AccountChange::Kind kind, const QString &detail,
                                           const QString &author, const QDateTime &when)
{
    return m_db->run(QStringLiteral("INSERT INTO account_changes (account, kind, detail, author, at)"
                                    " VALUES (?, ?, ?, ?, ?)"),
                     {text(account), int(kind), text(detail), text(author), timeValue(when)});
}

AccountStore::Failure AccountStore::seed(const std::vector<StaffAccount> &accounts, const QString &author,
                                         const QDateTime &when, bool *seeded)
{
    return answered([&]() -> Failure {
        *seeded = false;
        return m_db->write([&]() -> Failure {
            // Terminals starting together on a new base: one gives the accounts, the others find them.
            if (auto failed = m_db->dialect().lockForNextId(*m_db, kAccounts))
                return failed;
            // Read only after the lock. If two terminals start together, the first finds no mark
            // and writes; the second waits, finds the mark and returns success with *seeded still
            // false.
            bool done = false;
            if (auto failed = seededHere(&done))
                return failed;
            if (done)
                return std::nullopt;
            // A copy, because author and time are stamped on it below. A name that comes twice in
            // the list is written once: the second time, findAccount sees the row just inserted.
            for (StaffAccount account : accounts) {
                std::optional<StaffAccount> there;
                if (auto failed = findAccount(account.name, &there))
                    return failed;
                // An account the recovery tool put in first stays as it is.
                if (there)
                    continue;
                account.createdBy = account.changedBy = author;
                account.createdAt = account.changedAt = when;
                if (auto failed = writeAccount(account))
                    return failed;
                if (auto failed = record(account.name, AccountChange::Kind::created, roleKey(account.role), author, when))
                    return failed;
            }
            // Written even when every account was already there. Being in the same write as the
            // accounts, a failure before it leaves no mark, and the next start tries again.
            if (auto failed = m_db->run(QStringLiteral("INSERT INTO fogarel_meta (key, value) VALUES ('accounts_seeded', ?)"),
                                        {QString::number(when.toMSecsSinceEpoch())}))
                return failed;
            *seeded = true;
            return std::nullopt;
        });
    });
}

// The lock comes before the lookup, so two terminals adding the same name cannot both find it
// free. The record's author and time come from the account itself.
AccountStore::Failure AccountStore::add(const StaffAccount &account)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            if (auto failed = m_db->dialect().lockForNextId(*m_db, kAccounts))
                return failed;
            std::optional<StaffAccount> there;
            if (auto failed = findAccount(account.name, &there))
                return failed;
            if (there)
                return StoreError{StoreError::Kind::accountExists, {}, {}};
            if (auto failed = writeAccount(account))
                return failed;
            return record(account.name, AccountChange::Kind::created, roleKey(account.role), account.createdBy,
                          account.createdAt);
        });
    });
}

// One unreadable row fails the whole read, since a guard working on a partial list could miss an
// administrator. Rows are appended, so callers pass an empty list.
AccountStore::Failure AccountStore::readAllForGuard(std::vector<StaffAccount> *out)
{
    QSqlQuery q;
    if (auto failed = m_db->run(kSelectAll, {}, &q))
        return failed;
    while (q.next()) {
        auto account = accountOf(q);
        if (!account)
            return badAccounts();
        out->push_back(std::move(*account));
    }
    q.finish();
    return std::nullopt;
}

// Compares the account before and after the change. It reads nothing itself, so `all` must have
// been read under the lock in the same write.
AccountStore::Failure AccountStore::guard(const std::vector<StaffAccount> &all, const StaffAccount &before,
                                          const StaffAccount &after, const QString &author)
{
    const auto adminAt = [](const StaffAccount &a, InventorySede sede) {
        return a.active && a.role == UserRole::admin && a.sedes.contains(sede);
    };
    // Authors may not deactivate themselves or give up their own admin role. Dropping one of their
    // own branches passes this test and is left to the one below.
    if (before.name == author && ((before.active && !after.active)
                                  || (before.role == UserRole::admin && after.role != UserRole::admin)))
        return StoreError{StoreError::Kind::ownAccount, {}, {}};
    for (const InventorySede sede : kAllSedes) {
        // Only branches that this change deprives of the account as administrator are tested. From
        // admin at 0 and 1 to admin at 0, only branch 1 is looked at; a branch that had no
        // administrator before blocks nothing.
        if (!adminAt(before, sede) || adminAt(after, sede))
            continue;
        // The list still shows the state before the change, so the account itself must be left out
        // by name, or its old row would count as the remaining administrator.
        const bool another = std::any_of(all.begin(), all.end(), [&](const StaffAccount &a) {
            return a.name != before.name && adminAt(a, sede);
        });
        if (!another)
            return StoreError{StoreError::Kind::lastAdmin, label(sede), {}};
    }
    return std::nullopt;
}

AccountStore::Failure AccountStore::setAccess(const QString &name, UserRole role, const QList<InventorySede> &sedes,
                                              const QString &author, const QDateTime &when)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            // Two administrators changing accounts at once take turns, so that the guards see
            // each other's changes.
            if (auto failed = m_db->dialect().lockForNextId(*m_db, kAccounts))
                return failed;
            std::vector<StaffAccount> all;
            if (auto failed = readAllForGuard(&all))
                return failed;
            const auto it = std::find_if(all.begin(), all.end(), [&](const StaffAccount &a) { return a.name == name; });
            if (it == all.end())
                return StoreError{StoreError::Kind::accountMissing, {}, {}};
            // Starting from the stored account keeps its active state, which the guard also
            // weighs: an inactive administrator can lose a branch without being refused.
            StaffAccount after = *it;
            after.role = role;
            after.sedes = sedes;
            if (auto failed = guard(all, *it, after, author))
                return failed;
            const bool roleChanged = it->role != role;
            // Compared as stored text, so the same branches in another order count as a change and
            // are recorded.
            const bool sedesChanged = sedesText(it->sedes) != sedesText(sedes);
            // Nothing to change is a success that leaves changed_by and changed_at alone and adds
            // no record.
            if (!roleChanged && !sedesChanged)
                return std::nullopt;
            if (auto failed = m_db->run(QStringLiteral("UPDATE accounts SET role = ?, sedes = ?, changed_by = ?,"
                                                       " changed_at = ? WHERE name = ?"),
                                        {int(role), sedesText(sedes), text(author), timeValue(when), text(name)}))
                return failed;
            // A change of both role and branches leaves two records with the same author and time,
            // the role first.
            if (roleChanged) {
                if (auto failed = record(name, AccountChange::Kind::role, roleKey(role), author, when))
                    return failed;
            }
            if (sedesChanged)
                return record(name, AccountChange::Kind::sedes, sedesText(sedes), author, when);
            return std::nullopt;
        });
    });
}

AccountStore::Failure AccountStore::setActive(const QString &name, bool active, const QString &author,
                                              const QDateTime &when)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            if (auto failed = m_db->dialect().lockForNextId(*m_db, kAccounts))
                return failed;
            std::vector<StaffAccount> all;
            if (auto failed = readAllForGuard(&all))
                return failed;
            const auto it = std::find_if(all.begin(), all.end(), [&](const StaffAccount &a) { return a.name == name; });
            if (it == all.end())
                return StoreError{StoreError::Kind::accountMissing, {}, {}};
            // Already in the wanted state: success without a record, and the guards are not asked.
            if (it->active == active)
                return std::nullopt;
            StaffAccount after = *it;
            after.active = active;
            // This can refuse only a deactivation, since making an account active takes no
            // administrator from a branch.
            if (auto failed = guard(all, *it, after, author))
                return failed;
            if (auto failed = m_db->run(QStringLiteral("UPDATE accounts SET active = ?, changed_by = ?, changed_at = ?"
                                                       " WHERE name = ?"),
                                        {active ? 1 : 0, text(author), timeValue(when), text(name)}))
                return failed;
            return record(name, active ? AccountChange::Kind::reactivated : AccountChange::Kind::deactivated, {},
                          author, when);
        });
    });
}

// Takes no lock because it decides nothing from rows it has read: the update itself tells whether
// the account exists. The record says who and when, but the hash stays out of it.
AccountStore::Failure AccountStore::setPassword(const QString &name, const QString &hash, AccountChange::Kind kind,
                                                const QString &author, const QDateTime &when)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            int changed = 0;
            if (auto failed = m_db->run(QStringLiteral("UPDATE accounts SET hash = ?, changed_by = ?, changed_at = ?"
                                                       " WHERE name = ?"),
                                        {text(hash), text(author), timeValue(when), text(name)}, nullptr, &changed))
                return failed;
            // No row matched the name. Returning an error here ends the write before a record is
            // made for an account that does not exist.
            if (changed != 1)
                return StoreError{StoreError::Kind::accountMissing, {}, {}};
            return record(name, kind, {}, author, when);
        });
    });
}

AccountStore::Failure AccountStore::putAccount(const QString &name, const QString &hash, std::optional<UserRole> role,
                                               const std::optional<QList<InventorySede>> &sedes,
                                               const QString &author, const QDateTime &when, bool *created)
{
    return answered([&]() -> Failure {
        *created = false;
        return m_db->write([&]() -> Failure {
            if (auto failed = m_db->dialect().lockForNextId(*m_db, kAccounts))
                return failed;
            std::optional<StaffAccount> there;
            if (auto failed = findAccount(name, &there))
                return failed;
            // Only a new account gets the defaults. For an existing one, a role or branch list not
            // given means keeping what is stored.
            if (!there) {
                StaffAccount account;
                account.name = name;
                account.hash = hash;
                account.role = role.value_or(UserRole::user);
                account.sedes = sedes.value_or(QList<InventorySede>(kAllSedes.begin(), kAllSedes.end()));
                account.createdBy = account.changedBy = author;
                account.createdAt = account.changedAt = when;
                if (auto failed = writeAccount(account))
                    return failed;
                *created = true;
                return record(name, AccountChange::Kind::created, roleKey(account.role), author, when);
            }
            StaffAccount after = *there;
            after.hash = hash;
            after.role = role.value_or(there->role);
            after.sedes = sedes.value_or(there->sedes);
            after.active = true;
            if (auto failed = m_db->run(QStringLiteral("UPDATE accounts SET hash = ?, role = ?, sedes = ?, active = 1,"
                                                       " changed_by = ?, changed_at = ? WHERE name = ?"),
                                        {text(hash), int(after.role), sedesText(after.sedes), text(author),
                                         timeValue(when), text(name)}))
                return failed;
            // The reset is recorded even if the hash is the same; the records below are added only
            // for what differs. An inactive user made admin with the same branches gets three:
            // passwordReset, role, reactivated.
            if (auto failed = record(name, AccountChange::Kind::passwordReset, {}, author, when))
                return failed;
            if (after.role != there->role) {
                if (auto failed = record(name, AccountChange::Kind::role, roleKey(after.role), author, when))
                    return failed;
            }
            if (sedesText(after.sedes) != sedesText(there->sedes)) {
                if (auto failed = record(name, AccountChange::Kind::sedes, sedesText(after.sedes), author, when))
                    return failed;
            }
            if (!there->active)
                return record(name, AccountChange::Kind::reactivated, {}, author, when);
            return std::nullopt;
        });
    });
}

// A failure exactly at `since` is not counted. *out is replaced, not extended, and keeps its old
// content if the query fails.
AccountStore::Failure AccountStore::readFailures(const QString &name, const QDateTime &since, QList<QDateTime> *out)
{
    return answered([&]() -> Failure {
        QSqlQuery q;
        if (auto failed = m_db->run(QStringLiteral("SELECT at FROM sign_in_failures WHERE name = ? AND at > ?"
                                                   " ORDER BY at DESC"),
                                    {text(failureKey(name)), timeValue(since)}, &q))
            return failed;
        out->clear();
        while (q.next())
            out->append(timeOf(q.value(0)));
        q.finish();
        return std::nullopt;
    });
}

// Old failures of all names are removed with each new one, which keeps the table from growing
// without end. The name is not checked against the accounts, so attempts on unknown names are
// counted too.
AccountStore::Failure AccountStore::recordFailure(const QString &name, const QDateTime &when,
                                                  const QDateTime &forgetBefore)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            if (auto failed = m_db->run(QStringLiteral("DELETE FROM sign_in_failures WHERE at < ?"),
                                        {timeValue(forgetBefore)}))
                return failed;
            return m_db->run(QStringLiteral("INSERT INTO sign_in_failures (name, at) VALUES (?, ?)"),
                             {text(failureKey(name)), timeValue(when)});
        });
    });
}

// Adds no row to account_changes and leaves changed_by alone, so readChanges does not report
// sign-ins. A name without an account updates nothing and still succeeds.
AccountStore::Failure AccountStore::recordSignIn(const QString &name, const QDateTime &when)
{
    return answered([&]() -> Failure {
        return m_db->write([&]() -> Failure {
            if (auto failed = m_db->run(QStringLiteral("UPDATE accounts SET last_sign_in = ? WHERE name = ?"),
                                        {timeValue(when), text(name)}))
                return failed;
            // Uses the cut key, as the failures were stored, while the update above needs the full
            // name.
            return m_db->run(QStringLiteral("DELETE FROM sign_in_failures WHERE name = ?"), {text(failureKey(name))});
        });
    });
}
