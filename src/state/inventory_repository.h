#pragma once

#include "models/dish.h"
#include "models/ingredient_link.h"
#include "models/ingredient_match.h"
#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "models/order.h"
#include "models/user_role.h"
#include "state/ingredient_matcher.h"
#include "store/store_contents.h"
#include "store/store_error.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChangeFollower;
class QThread;
class SqlStore;
struct ChangeSet;

// The one store of business data while the program runs: the stock items of both branches,
// the movement history, the menu and the table orders. Every query returns a new list of the
// shared records; every mutation that changes something ends with exactly one changed().
//
// With a durable store (see StoreSetting) the data come from the store and every mutation is
// written there first, in one transaction; only when that commits does memory change. A write
// that fails changes nothing, notifies nothing and leaves its reason in lastError(). A store
// that cannot be opened leaves the repository empty with openProblem() set.
class InventoryRepository : public QObject
{
    Q_OBJECT

public:
    // In memory or on the process's chosen store.
    explicit InventoryRepository(QObject *parent = nullptr);
    // On the SQLite store at `storeLocation` (in memory when it is empty).
    explicit InventoryRepository(const QString &storeLocation, QObject *parent = nullptr);
    ~InventoryRepository() override;

    // Whether the store is still being read (on another thread; the process's own repository
    // reads it so, and the window keeps drawing). Until opened() it holds nothing and takes no
    // change.
    [[nodiscard]] bool isOpening() const { return m_opening; }
    // Why the chosen store could not be used ("No se pudo abrir los datos: …"), or empty.
    [[nodiscard]] const QString &openProblem() const { return m_openProblem; }
    // What opening the store found worth telling once although it opened (a write-ahead log
    // SQLite had to cut); empty when nothing.
    [[nodiscard]] const QString &openNotice() const { return m_openNotice; }
    // Whether a durable store is behind the repository.
    [[nodiscard]] bool hasStore() const { return m_store != nullptr; }
    // Why the last mutation that failed was not saved ("No se pudo guardar: …").
    [[nodiscard]] const QString &lastError() const { return m_lastError; }
    // What kind of failure that was (changedByOther for a count over figures another terminal
    // changed); nothing before the first failure.
    [[nodiscard]] std::optional<StoreError::Kind> lastErrorKind() const { return m_lastErrorKind; }

    // --- stock queries (catalogue order; history newest first) ---
    // Every query of current stock (areas, branch, states, categories, value, matching) leaves
    // out retired products; allItems() and itemById() still find them, for their history.
    [[nodiscard]] QList<InventoryItem *> itemsForArea(InventorySede sede, InventoryArea area) const;
    [[nodiscard]] QList<InventoryItem *> itemsForSede(InventorySede sede) const;
    [[nodiscard]] QList<InventoryItem *> allItems() const;
    [[nodiscard]] QStringList categoriesForArea(InventorySede sede, InventoryArea area) const;
    [[nodiscard]] std::optional<double> totalValue(InventorySede sede) const;
    [[nodiscard]] QList<InventoryItem *> itemsByStatus(InventorySede sede,
                                                       std::optional<InventoryArea> area,
                                                       StockStatus status) const;
    [[nodiscard]] int countByStatus(InventorySede sede, std::optional<InventoryArea> area,
                                    StockStatus status) const;
    // The item with this id, or nullptr.
    [[nodiscard]] InventoryItem *itemById(int id) const;

    // The history is generated on the first of these calls (and of the mutations below).
    [[nodiscard]] QList<const InventoryMovement *> movementsForItem(int itemId);
    [[nodiscard]] QList<const InventoryMovement *> movementsForSede(InventorySede sede);
    [[nodiscard]] QStringList employeesForSede(InventorySede sede);

    // --- stock mutations ---
    // Replaces the item's running totals (entries only when given) and its note, and records
    // the count as a movement at the front of the history. False when it could not be saved.
    // With a store, the count is refused (lastError() "Otro usuario cambió este producto; revisa
    // las cifras") when the item is no longer at `readAtVersion` (by default the version held
    // here): another terminal changed it after the figures were read.
    bool registerMovement(InventoryItem *item, std::optional<double> entradas, double salidas,
                          const QString &observaciones, const QString &empleado,
                          std::optional<qint64> readAtVersion = std::nullopt);
    // The same count recorded by someone of `role`. An administrator sets both totals freely
    // (as above); a user records outputs only: entries, or an outputs total below the current
    // one or below 0, are refused (lastError() says why) and nothing changes.
    bool registerMovement(InventoryItem *item, std::optional<double> entradas, double salidas,
                          const QString &observaciones, const QString &empleado,
                          std::optional<qint64> readAtVersion, UserRole role);
    // Why a user may not record these figures for the item, or empty when they may.
    [[nodiscard]] static QString outputsRefusal(const InventoryItem &item,
                                                std::optional<double> entradas, double salidas);
    // The item's version in the store (it moves with every change to its figures); 0 in memory.
    [[nodiscard]] qint64 itemVersion(int itemId) const;
    // Whether the store's server answers (always, without a server). While it does not, every
    // save is refused and the connection is tried again every second.
    [[nodiscard]] bool isConnected() const;
    // Reads what other terminals changed and shows it (one changed() when anything did). Runs
    // by itself when the server says so; false when the store could not be read.
    bool refreshFromStore();
    // Appends a new product with the next id from 900000 and records its entry; nullptr when
    // it could not be saved.
    InventoryItem *addItem(InventorySede sede, InventoryArea area, const QString &categoria,
                           const QString &nombre, const QString &unidad, double minimo,
                           double maximo, double inventarioInicial,
                           std::optional<double> precioUnitario, const QString &empleado);

    // --- product corrections (administrators) ---
    // What a product is to become. With `unitFactor` (how many of the new unit one of the old
    // makes: "1 KG = 1000 GR" gives 1000) the item's figures are converted to the new unit —
    // starting stock, entries, outputs, and `minimo` and `maximo` as given here, which are then
    // in the old unit — and the price per unit inversely.
    struct ItemEdit
    {
        QString nombre;
        QString categoria;
        QString unidad;
        double minimo = 0;
        double maximo = 0;
        std::optional<double> precioUnitario;
        QString proveedor;
        QString observaciones;
        std::optional<double> unitFactor;
    };
    // A figure as a correction's movement writes it: every digit it holds, thousands grouped
    // with "." and "," before the decimals ("18.500", "18,5", "1.250,25").
    [[nodiscard]] static QString figureText(double value);
    // The words of a correction's movement: each field that changes, "Campo: antes → después",
    // joined by " · " ("Precio: $18.500 → $18,5 · Mínimo: 2 → 3"); empty when nothing changes.
    [[nodiscard]] static QString editDescription(const InventoryItem &item, const ItemEdit &edit);
    // Corrects a product in one write with a movement that says what changed (no entries or
    // outputs). Refused, with nothing changed, for a role other than admin (notPermitted), for
    // an edit that cannot be (invalidChange: an empty name, category or unit; a figure that is
    // not finite or beyond TextFormat::kMaxFieldMagnitude; a minimum above the maximum; a
    // negative price; another unit while there is stock and no conversion; a conversion that
    // is not a positive figure) and, with a store, when the item is no longer at
    // `readAtVersion` (changedByOther, as a count). An edit that changes nothing writes
    // nothing and answers true.
    bool updateItem(InventoryItem *item, const ItemEdit &edit, UserRole role, const QString &empleado,
                    std::optional<qint64> readAtVersion = std::nullopt);
    // Takes a product out of every list of current stock (areas, branch, states, categories,
    // value, matching), or brings it back; it is never deleted and its history stays. Each is
    // one write with a movement ("Producto retirado", "Producto reactivado"), refused as
    // updateItem is; true without a write when the product already is so.
    bool retireItem(InventoryItem *item, UserRole role, const QString &empleado,
                    std::optional<qint64> readAtVersion = std::nullopt);
    bool restoreItem(InventoryItem *item, UserRole role, const QString &empleado,
                     std::optional<qint64> readAtVersion = std::nullopt);
    // The branch's retired products, in catalogue order.
    [[nodiscard]] QList<InventoryItem *> retiredItems(InventorySede sede) const;

    // --- menu and orders ---
    [[nodiscard]] QList<const Dish *> menu() const;
    [[nodiscard]] const Dish *dishById(int id) const;
    // The branch's orders, newest first. With a store, only the newest closed orders are read
    // from it (every order in preparation is); ordersLeftInStore tells how many more there are.
    [[nodiscard]] QList<RestaurantOrder *> ordersForSede(InventorySede sede) const;
    [[nodiscard]] qint64 ordersLeftInStore(InventorySede sede, OrderStatus status) const;
    [[nodiscard]] RestaurantOrder *orderById(int id) const;
    // The new order, or nullptr when it could not be saved.
    RestaurantOrder *createOrder(const QString &tomadoPor, const QList<OrderLine> &lineas,
                                 const QString &mesa, InventorySede sede);
    // False when the order is not in preparation or the change could not be saved.
    bool cancelOrder(RestaurantOrder *order);
    bool markDelivered(RestaurantOrder *order, const QString &empleado);
    [[nodiscard]] QList<IngredientMatch> ingredientBreakdown(const RestaurantOrder &order) const;
    // The branch's products that `portions` portions of the dish would take below their stock
    // (their linked, deducted ingredients only), by ingredient name; empty for none or no dish.
    [[nodiscard]] QStringList shortOfStock(InventorySede sede, int dishId, int portions) const;

    // A product's own equivalences between units ("1 PAQ = 10 PZA"), through which recipe
    // quantities in other units are deducted; none by default.
    [[nodiscard]] QList<UnitEquivalence> equivalences(int itemId) const;
    // Replaces the product's equivalences (notifies). False when there is no such product or an
    // equivalence is not valid (UnitEquivalence::isValid), and then nothing changes.
    bool setEquivalences(int itemId, const QList<UnitEquivalence> &equivalences);

    // The branch's chosen link for an ingredient name (any spelling of its key), or nothing
    // when the name match holds.
    [[nodiscard]] std::optional<IngredientLink> ingredientLink(InventorySede sede, const QString &nombre) const;
    // Every chosen link, by branch and key.
    [[nodiscard]] QList<IngredientLink> ingredientLinks() const;
    // Links the ingredient, in that branch, to a product of the branch, or (`itemId` absent) to
    // no product on purpose; notifies. False when the name has no key or the product is not the
    // branch's, and then nothing changes.
    bool linkIngredient(InventorySede sede, const QString &nombre, std::optional<int> itemId);
    // Gives the ingredient back to the name match in that branch (notifies when it had a link).
    bool unlinkIngredient(InventorySede sede, const QString &nombre);

    // The matching key of an ingredient or product name.
    [[nodiscard]] static QString normalize(const QString &text);
    // First item of the branch, in catalogue order, whose normalised name equals `nombre`'s.
    [[nodiscard]] InventoryItem *findMatchingItem(InventorySede sede, const QString &nombre) const;

    // Whether the history has been generated yet (it is, on first use).
    [[nodiscard]] bool movementsBuilt() const { return m_movementsBuilt; }

Q_SIGNALS:
    void changed();
    // The store has been read (or could not be: openProblem() says why).
    void opened();
    // The server was lost or is back (isConnected()).
    void connectionChanged();

private:
    enum class Opening { now, inBackground };
    InventoryRepository(const QString &storeLocation, Opening opening, QObject *parent);
    void openStore(const QString &location, Opening opening);
    // Opens the store once it has been set up; reads it now or off this thread (`opening`).
    void openPrepared(const QString &location, const std::optional<StoreError> &notice,
                      Opening opening = Opening::inBackground);
    // Takes what the store held, or its reason for failing.
    void finishOpening(StoreContents contents, const std::optional<StoreError> &failed);
    // Records a failed write's reason; always false.
    bool saveFailed(const StoreError &reason);
    void ensureMovements();
    // Takes a history given newest first.
    void setHistory(std::vector<std::unique_ptr<InventoryMovement>> newestFirst);
    void pushMovement(std::unique_ptr<InventoryMovement> movement);

    std::vector<std::unique_ptr<InventoryItem>> m_items;
    // The history oldest first (a new movement is appended), and each item's movements in the
    // same order; the queries read them backwards, newest first.
    std::vector<std::unique_ptr<InventoryMovement>> m_movements;
    QHash<int, std::vector<const InventoryMovement *>> m_movementsByItem;
    bool m_movementsBuilt = false;
    int m_nextItemId = 900000;
    IngredientMatcher m_matcher;
    QHash<int, QList<UnitEquivalence>> m_equivalences; // by item id; absent when none
    // Each branch's chosen links by key: a product's id, or nothing for no product.
    std::array<QHash<QString, std::optional<int>>, 2> m_links;
    void takeLinks(const std::vector<IngredientLink> &links);

    DishList m_menu;
    std::vector<std::unique_ptr<RestaurantOrder>> m_orders; // newest first
    int m_nextOrderId = 1;

    // Whether a failed write is followed by a reading of what other terminals changed (they
    // may have got there first).
    enum class AfterFailure { checkConnection, readOthers };
    // The one way a mutation is written: refused while the server is away; written to the
    // store (when there is one) by `write`; then `apply` changes memory and changed() is
    // emitted once. A failed write changes nothing and keeps its reason in lastError(); a
    // write that lost to another terminal reads what that one saved, to be shown beside the
    // form, and any other looks at the connection.
    bool commit(const std::function<std::optional<StoreError>(SqlStore &)> &write,
                const std::function<void()> &apply, AfterFailure after = AfterFailure::checkConnection);
    // Before a save: false (with the reason in lastError()) while the server is away.
    bool reachable();
    // Applies what other terminals changed; whether anything did.
    bool apply(ChangeSet &changes);
    // Writes `changed` (the item's next state) over `item` with its movement, through commit().
    bool writeItemChange(InventoryItem *item, std::unique_ptr<InventoryItem> changed,
                         std::unique_ptr<InventoryMovement> movement, std::optional<qint64> readAtVersion);
    // Sets retirement for retireItem and restoreItem.
    bool setRetired(InventoryItem *item, bool retired, UserRole role, const QString &empleado,
                    std::optional<qint64> readAtVersion);
    // The items that are not retired, in catalogue order (what matching looks through).
    [[nodiscard]] QList<InventoryItem *> activeItems() const;
    // Takes the newest `count` movements out of the history, oldest first.
    std::vector<std::unique_ptr<InventoryMovement>> takeNewest(std::size_t count);
    // Where a new order goes among those held (newest first).
    void insertOrder(std::unique_ptr<RestaurantOrder> order);

    std::unique_ptr<SqlStore> m_store;
    ChangeFollower *m_follower = nullptr;
    std::unique_ptr<QThread> m_reader;
    bool m_opening = false;
    std::array<std::array<qint64, 3>, 2> m_ordersInFile{};
    QString m_openProblem;
    QString m_openNotice;
    QString m_lastError;
    std::optional<StoreError::Kind> m_lastErrorKind;
};
