#pragma once

#include "store/store_contents.h"

#include <QList>
#include <QObject>
#include <QDeadlineTimer>
#include <QSet>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class SqlStore;

// What other terminals changed, read in one snapshot of a shared store, ready to be applied to
// what the repository holds.
struct ChangeSet
{
    // Items another terminal added or changed, each at the version read.
    std::vector<std::unique_ptr<InventoryItem>> items;
    // The newest movements held in memory that are this terminal's own and not yet read back:
    // how many of them the tail below puts back.
    std::size_t ownHeld = 0;
    // The history's new tail in the server's order, oldest first: each entry is either one of
    // the own movements held (`own`, counted from the oldest of them) or a movement another
    // terminal wrote (`other`).
    struct Entry
    {
        std::size_t own = 0;
        std::unique_ptr<InventoryMovement> other;
    };
    std::vector<Entry> tail;
    // Whether any entry of the tail is another terminal's.
    bool othersMovements = false;
    // Whether a save of this terminal's that was reported not saved (no answer in time) is
    // among what was read: committed after all.
    bool storedAfterAll = false;
    // Orders others took, and those of this terminal's that others closed.
    std::vector<std::unique_ptr<RestaurantOrder>> orders;
    // What the deliveries of the orders above took, by order id.
    QHash<int, std::vector<OrderDeduction>> deductions;
    // Every dish with its recipe, as the store holds them, in menu order.
    DishList menu;
    // Every product's equivalences between units, as the store holds them.
    QHash<int, QList<UnitEquivalence>> equivalences;
    // Every chosen link of an ingredient to a product, as the store holds them.
    std::vector<IngredientLink> links;
    // Every transfer of stock between the branches, as the store holds them (by id).
    std::vector<StockTransfer> transfers;
    // Every closed period, without lines, as the store holds them.
    std::vector<StockPeriod> periods;
    // The newest physical count of each branch and area, as the store holds them (by id).
    std::vector<PhysicalCount> counts;
    // Every supplier, and the purchase orders a store's reading holds (every open one and the
    // newest closed ones of each branch), as the store holds them (by id).
    std::vector<Supplier> suppliers;
    std::vector<PurchaseOrder> purchaseOrders;
    // How many orders of each branch and state the store holds.
    std::array<std::array<qint64, 3>, 2> ordersInStore{};
    // Whether the orders and their counts above were read (they did not change otherwise).
    bool ordersRead = true;
    // Which of the groups of small tables above were read (the others did not change).
    std::array<bool, kStoreGroups.size()> groupsRead{};
    [[nodiscard]] bool holds(StoreGroup group) const { return groupsRead[std::size_t(group)]; }
};

// Follows what other terminals commit to a shared store: asks the server every second whether
// it is there (connecting again when it was not), turns its notices into one reading at a time,
// and keeps what has been read (the newest movement and order seen, this terminal's own
// movements not yet read back), so that each reading is only what is new. With a file it does
// nothing: a file has one writer.
class ChangeFollower : public QObject
{
    Q_OBJECT

public:
    explicit ChangeFollower(QObject *parent = nullptr);
    ~ChangeFollower() override;

    // Starts following `store` (kept by the caller, which outlives this) from where `read`
    // leaves the history and the orders.
    void follow(SqlStore *store, const StoreContents &read);

    // Whether the store's server answers (always, without a server).
    [[nodiscard]] bool isConnected() const { return m_connected; }
    // Asks the server whether it is there, or connects again when it was not (then asks for a
    // reading: notices are not sent again).
    void checkConnection();
    // The newest number of the history read from the store.
    [[nodiscard]] qint64 lastSeq() const { return m_lastSeq; }
    // The number up to which every movement of the store is known: the newest read, or below
    // the first number still missing (a write numbered before another's may commit after it).
    [[nodiscard]] qint64 settledSeq() const;
    // Remembers the history's numbers of this terminal's own writes, not to read them again.
    void keepOwn(const StoreWritten &written);
    // The next of those numbers not yet given to a movement held, in the order they were
    // written; 0 when there is none (a file gives none: its history has no other writer).
    [[nodiscard]] qint64 takeOwnNumber();
    // What changed after the last reading; `heldMovements` is how many movements the repository
    // holds and `openOrders` its orders in preparation. Nothing when the store could not be
    // read (it is tried again at the next notice or reconnection).
    [[nodiscard]] std::optional<ChangeSet> read(std::size_t heldMovements, const QList<int> &openOrders);

Q_SIGNALS:
    // Another terminal committed something, or the server is back: a reading is due.
    void changesWaiting();
    // The server was lost or is back (isConnected()).
    void connectionChanged();

private:
    SqlStore *m_store = nullptr;
    QTimer *m_heartbeat = nullptr;
    bool m_connected = true;
    bool m_readingQueued = false;
    qint64 m_lastSeq = 0;   // the newest movement read from the store
    QSet<qint64> m_ownSeqs; // this terminal's movements past m_lastSeq
    std::deque<qint64> m_ownNumbers; // numbers of own writes not yet given to their movements
    int m_lastOrderSeen = 0; // the newest order read from the store
    StoreMarks m_marks{};    // the groups' marks as last read
    qint64 m_orderStates = -1; // the orders' states as last read (StoreContents::orderStates)
    // The numbers below m_lastSeq the history did not hold when read, and since when they are
    // missing: asked for at every reading until they come, or are given up (a write rolled back
    // leaves its number unused) after kMissingFor.
    std::map<qint64, QDeadlineTimer> m_missing;
    static constexpr int kMissingFor = 10 * 60 * 1000;
    static constexpr std::size_t kMostMissing = 200;
    // Takes the numbers of a reading: those that were missing are not; the gaps it leaves are.
    void takeNumbers(qint64 before, const std::vector<qint64> &seqs);
};
