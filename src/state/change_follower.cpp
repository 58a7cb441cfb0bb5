#include "state/change_follower.h"

#include "store/sql_store.h"

#include <QTimer>

#include <algorithm>

ChangeFollower::ChangeFollower(QObject *parent)
    : QObject(parent)
{
}

ChangeFollower::~ChangeFollower() = default;

void ChangeFollower::follow(SqlStore *store, const StoreContents &read)
{
    m_store = store;
    m_lastSeq = read.lastSeq;
    m_lastOrderSeen = read.lastOrderId;
    m_marks = read.marks;
    m_orderStates = read.orderStates;
    if (!m_store->isShared())
        return;
    m_heartbeat = new QTimer(this);
    m_heartbeat->setInterval(1000);
    connect(m_heartbeat, &QTimer::timeout, this, &ChangeFollower::checkConnection);
    m_heartbeat->start();
    // Several notices in a row make one reading.
    m_store->whenOthersChange(this, [this] {
        if (m_readingQueued)
            return;
        m_readingQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_readingQueued = false;
            Q_EMIT changesWaiting();
        }, Qt::QueuedConnection);
    });
}

void ChangeFollower::checkConnection()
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
    Q_EMIT changesWaiting();
}

void ChangeFollower::keepOwn(const StoreWritten &written)
{
    for (qint64 seq : written.seqs) {
        m_ownSeqs.insert(seq);
        m_ownNumbers.push_back(seq);
    }
}

qint64 ChangeFollower::takeOwnNumber()
{
    if (m_ownNumbers.empty())
        return 0;
    const qint64 number = m_ownNumbers.front();
    m_ownNumbers.pop_front();
    return number;
}

qint64 ChangeFollower::settledSeq() const
{
    return m_missing.empty() ? m_lastSeq : std::min(m_lastSeq, m_missing.begin()->first - 1);
}

void ChangeFollower::takeNumbers(qint64 before, const std::vector<qint64> &seqs)
{
    // `seqs` newest first: what was missing and came, and the numbers skipped above `before`.
    qint64 above = 0;
    for (const qint64 seq : seqs) {
        m_missing.erase(seq);
        if (seq <= before)
            continue;
        if (above != 0) {
            // A jump of many numbers is the server's own (its sequence cached ahead before a
            // restart), not writes still to commit.
            for (qint64 n = seq + 1; n < above && above - seq <= qint64(kMostMissing); ++n)
                m_missing.emplace(n, QDeadlineTimer(kMissingFor));
        }
        above = seq;
    }
    if (above != 0 && above - before > 1 && above - before <= qint64(kMostMissing)) {
        for (qint64 n = before + 1; n < above; ++n)
            m_missing.emplace(n, QDeadlineTimer(kMissingFor));
    }
    while (m_missing.size() > kMostMissing)
        m_missing.erase(m_missing.begin());
}

std::optional<ChangeSet> ChangeFollower::read(std::size_t heldMovements, const QList<int> &openOrders)
{
    if (!m_store || !m_store->isShared())
        return std::nullopt;
    StoreContents read;
    StoreSeen seen{m_marks, {}, m_orderStates};
    for (auto it = m_missing.begin(); it != m_missing.end();)
        it = it->second.hasExpired() ? m_missing.erase(it) : std::next(it);
    for (const auto &[seq, since] : m_missing)
        seen.missing.push_back(seq);
    if (m_store->readChanges(m_lastSeq, m_lastOrderSeen, openOrders, seen, &read))
        return std::nullopt;
    m_marks = read.marks;
    m_orderStates = read.orderStates;
    takeNumbers(m_lastSeq, read.movementSeqs);

    ChangeSet changes;
    changes.items = std::move(read.items);
    changes.storedAfterAll = read.storedAfterAll > 0;
    // The history in the server's order: this terminal's own movements not yet read back are
    // the newest held; the others' are merged in among them by their number.
    std::vector<qint64> own(m_ownSeqs.cbegin(), m_ownSeqs.cend());
    std::sort(own.begin(), own.end());
    changes.ownHeld = std::min(own.size(), heldMovements);
    std::vector<std::pair<qint64, ChangeSet::Entry>> tail;
    for (std::size_t i = 0; i < changes.ownHeld; ++i)
        tail.emplace_back(own[own.size() - changes.ownHeld + i], ChangeSet::Entry{i, nullptr});
    for (std::size_t i = read.movements.size(); i-- > 0;) {
        const qint64 seq = read.movementSeqs[i];
        if (m_ownSeqs.contains(seq))
            continue;
        tail.emplace_back(seq, ChangeSet::Entry{0, std::move(read.movements[i])});
        changes.othersMovements = true;
    }
    std::stable_sort(tail.begin(), tail.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[seq, entry] : tail)
        changes.tail.push_back(std::move(entry));
    m_lastSeq = std::max(m_lastSeq, read.lastSeq);
    for (auto it = m_ownSeqs.begin(); it != m_ownSeqs.end();)
        it = *it <= m_lastSeq ? m_ownSeqs.erase(it) : std::next(it);

    for (const auto &order : read.orders)
        m_lastOrderSeen = std::max(m_lastOrderSeen, order->id());
    changes.orders = std::move(read.orders);
    changes.ordersInStore = read.ordersInFile;
    changes.menu = std::move(read.menu);
    changes.deductions = std::move(read.deductions);
    changes.equivalences = std::move(read.equivalences);
    changes.links = std::move(read.links);
    changes.transfers = std::move(read.transfers);
    changes.periods = std::move(read.periods);
    changes.counts = std::move(read.counts);
    changes.suppliers = std::move(read.suppliers);
    changes.purchaseOrders = std::move(read.purchaseOrders);
    changes.groupsRead = read.groupsRead;
    changes.ordersRead = read.ordersRead;
    return changes;
}
