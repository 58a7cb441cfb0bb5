#pragma once

#include "models/dish.h"
#include "models/ingredient_link.h"
#include "models/ingredient_match.h"
#include "models/inventory_item.h"
#include "models/inventory_movement.h"
#include "models/order.h"
#include "models/purchase_order.h"
#include "models/stock_period.h"
#include "models/physical_count.h"
#include "models/unit_conversion.h"
#include "models/user_role.h"
#include "state/ingredient_matcher.h"
#include "store/store_contents.h"
#include "store/store_error.h"
#include "store/store_history.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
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

    // The history is generated on the first of these calls (and of the mutations below). With
    // a store these read its whole history (the part not held is asked of it): for tools and
    // tests; a screen asks for what it shows (history() below).
    [[nodiscard]] QList<const InventoryMovement *> movementsForItem(int itemId);
    [[nodiscard]] QList<const InventoryMovement *> movementsForSede(InventorySede sede);
    [[nodiscard]] QStringList employeesForSede(InventorySede sede);

    // --- the history as a screen reads it ---
    // A page of the history: the movements, newest first, and those of them read from the store
    // (their owner; the others are the records held here, as long as the repository lives).
    struct HistoryRows
    {
        QList<const InventoryMovement *> movements;
        std::vector<std::unique_ptr<InventoryMovement>> owned;
    };
    // The newest `limit` movements the query names, before number `before` when it is given. In
    // memory the records held; with a store, read from it, a page whatever the history's size
    // (nothing when it could not be read).
    [[nodiscard]] std::optional<HistoryRows> history(const HistoryQuery &query, std::optional<qint64> before,
                                                     int limit);
    // Gives `done` how many movements the query names up to number `upTo` (nothing when the
    // store could not be read): at once in memory and on a file of a short history; otherwise
    // later (see SqlStore::countHistoryLater), as a count over years would hold the window.
    // `done` is dropped when `context` is gone by then.
    void countHistory(const HistoryQuery &query, qint64 upTo, QObject *context,
                      std::function<void(std::optional<qint64>)> done);
    // The branch's distinct employees in its history, in UTF-16 order (employeesForSede's list,
    // asked of the store's index with one).
    [[nodiscard]] QStringList historyEmployees(InventorySede sede);
    // The movements held that the query names with a number above `after`, newest first: what
    // a screen that read a page puts on top of it when the history grows.
    [[nodiscard]] QList<const InventoryMovement *> heldAfter(const HistoryQuery &query, qint64 after);
    // The movements of the branch held since `since`, newest first. With a store, what is held
    // covers every movement since the start of the day kHeldDays before it was opened.
    [[nodiscard]] QList<const InventoryMovement *> recentMovements(InventorySede sede, const QDateTime &since);
    // How many times the store was asked for history since it was opened (0 without one).
    [[nodiscard]] int historyReadings() const;
    // The newest number given in the history held (0 for none).
    [[nodiscard]] qint64 newestNumber() const { return m_lastNumber; }
    // The number up to which the history held is final: no movement at or below it is still to
    // be heard of. On a server, this terminal's own newest writes may be above it while another
    // terminal's earlier ones are still to be read (they go in below them); elsewhere it is the
    // newest number.
    [[nodiscard]] qint64 settledNumber() const;
    // How many whole days before the day it is opened a store's history is held in memory.
    static constexpr int kHeldDays = 7;

    // --- stock mutations ---
    // Replaces the item's running totals (entries only when given) and its note, and records
    // the count as a movement at the front of the history. False when it could not be saved.
    // With a store, the count is refused (lastError() "Otro usuario cambió este producto; revisa
    // las cifras") when the item is no longer at `readAtVersion` (by default the version held
    // here): another terminal changed it after the figures were read. A retired product is not
    // counted (retiredProduct).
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

    // --- uses, waste and undoing ---
    // What a waste can be put down to; the last ("Otro") takes the person's own words.
    [[nodiscard]] static QStringList wasteReasons();
    // Adds what was used (`cantidad`, in the product's unit: what happened, never a total) to
    // the product's outputs, with a movement of kind uso and the stock it left; anyone signed
    // in at `sede` may. A waste is the same with kind merma and its reason: one of
    // wasteReasons() but the last ("Merma: Vencido"), or else the person's own words. Refused,
    // with nothing changed: a quantity not above 0, not finite or past
    // TextFormat::kMaxFieldMagnitude, or outputs that would pass it (invalidQuantity); a waste
    // without a reason (missingReason); a product of the other branch (otherBranch) or retired
    // (retiredProduct); with a store, a product no longer at `readAtVersion` (changedByOther,
    // as a count).
    bool recordUse(InventoryItem *item, InventorySede sede, double cantidad, const QString &empleado,
                   std::optional<qint64> readAtVersion = std::nullopt);
    bool recordWaste(InventoryItem *item, InventorySede sede, double cantidad, const QString &reason,
                     const QString &empleado, std::optional<qint64> readAtVersion = std::nullopt);
    // The movement with this number in the history, or nullptr.
    [[nodiscard]] const InventoryMovement *movementByNumber(qint64 numero);
    // Whether an undo has taken the movement back.
    [[nodiscard]] bool isReversed(const InventoryMovement &movement);
    // Whether a movement of this kind can be undone by a reversing movement (a receipt from a
    // supplier, a use, a waste); a count, a delivered order, a new product's entry, a
    // correction and an undo cannot.
    [[nodiscard]] static bool isReversible(MovementKind kind);
    // Undoes the movement by a new one (kind anulacion, naming it: "Anulación de Merma 12/03
    // 14:05 · 2 KG") that takes its figures back from the product; the movement itself stays as
    // it was. An administrator's, at the product's branch. Refused, with nothing changed: for
    // a user (notPermitted), a movement of a kind that is not undone so (notReversible), one
    // undone already (alreadyReversed), a product of the other branch or retired, figures that
    // would go past TextFormat::kMaxFieldMagnitude (invalidQuantity) and, with a store, a product
    // changed by another terminal meanwhile (changedByOther; an undo from two terminals at once
    // leaves one of them).
    bool reverseMovement(qint64 numero, InventorySede sede, UserRole role, const QString &empleado);
    // The words of an undo's movement for `movement`.
    [[nodiscard]] static QString reversalText(const InventoryMovement &movement);
    // What the branch's waste since `since` (or in the whole history) is worth: each waste not
    // undone at its product's price now; the products without a price are counted apart.
    struct WasteValue
    {
        double valor = 0;
        int sinPrecio = 0; // products with waste and no price
        int mermas = 0;    // wastes counted
    };
    [[nodiscard]] WasteValue wasteValue(InventorySede sede, const std::optional<QDateTime> &since);
    // --- deliveries of goods (administrators) ---
    // One line of a delivery: a product, the quantity received in `unidad` (the product's own or
    // one that converts to it, through fixed factors or the product's equivalences), and the
    // price paid for one `unidad`, when it is known. `readAtVersion` is the version the line was
    // made at (by default the one held here).
    struct ReceiptLine
    {
        int itemId = 0;
        double cantidad = 0;
        QString unidad;
        std::optional<double> precio;
        std::optional<qint64> readAtVersion;
    };
    // One delivery of goods: who brought it, the delivery note or invoice (may be empty), its
    // lines, and whether each priced line's price becomes its product's.
    struct Receipt
    {
        QString proveedor;
        QString documento;
        QList<ReceiptLine> lineas;
        bool actualizarPrecio = true;
        // The purchase order the delivery is received against (of the branch, open), at the
        // version it was read at (by default the one held here); what each line takes of its
        // product goes into the order's line for that product. A line over what is still to
        // arrive is refused unless `aceptarExceso` (see overReceived).
        std::optional<int> ordenId;
        std::optional<qint64> ordenVersion;
        bool aceptarExceso = false;
    };
    // Why a line of a delivery cannot be received.
    enum class ReceiptProblem {
        unknownProduct, // no such product
        otherBranch,    // a product of the other branch
        retired,        // a retired product
        badQuantity,    // not above 0, not finite, or beyond TextFormat::kMaxFieldMagnitude
        noConversion,   // the unit does not convert to the product's
        badPrice,       // a negative price, not finite, or beyond TextFormat::kMaxFieldMagnitude
        repeated,       // a product that an earlier line of the delivery already takes
    };
    // What is wrong with line `index` of `receipt` received at `sede`, or nothing.
    [[nodiscard]] std::optional<ReceiptProblem> receiptLineProblem(const Receipt &receipt, qsizetype index,
                                                                   InventorySede sede) const;
    // The way from the line's unit to its product's, or nothing when there is none.
    [[nodiscard]] std::optional<UnitConversion> receiptConversion(const ReceiptLine &line) const;
    // The suppliers known at the branch, each once and sorted: its products' usual suppliers and
    // those of its earlier deliveries.
    [[nodiscard]] QStringList suppliers(InventorySede sede);
    // The supplier a delivery's movement names (the first part of its reason).
    [[nodiscard]] static QString supplierOf(const InventoryMovement &movement);
    // Records a delivery of goods as one write: each line's product's entries grow by its
    // quantity in the product's unit, its price becomes the one paid (converted to its unit)
    // when `actualizarPrecio`, and each line is one movement of kind entradaProveedor with the
    // supplier, the document, the conversion and the price in its reason. Against a purchase
    // order, in the same write, the order's lines take what arrived and the order becomes
    // "Recibida" when nothing is still to arrive, else "Recibida en parte" (the order's number in
    // each movement's reason). Refused with nothing changed for a role other than admin
    // (notPermitted), for a delivery without lines or supplier or with a line that has a problem
    // (invalidChange; over the order without `aceptarExceso`: overReceived), against an order
    // that is not the branch's open one (purchaseOrderClosed) and, with a store, when any
    // product is no longer at its line's version (changedByOther) or the order at its version
    // (purchaseOrderChanged: another terminal received it first; it is read back).
    bool receiveGoods(const Receipt &receipt, InventorySede sede, UserRole role, const QString &empleado);

    // --- transfers of stock between the branches (administrators) ---
    // One product to send: a product of the sending branch and the quantity, in its unit;
    // `readAtVersion` as for a delivery's line.
    struct TransferSend
    {
        int itemId = 0;
        double cantidad = 0;
        std::optional<qint64> readAtVersion;
    };
    // Why a line of a transfer cannot be sent.
    enum class TransferProblem {
        unknownProduct, // no such product
        otherBranch,    // not a product of the sending branch
        retired,        // a retired product
        badQuantity,    // not above 0, not finite, or beyond TextFormat::kMaxFieldMagnitude
        aboveStock,     // more than the product's stock
        repeated,       // a product that an earlier line already sends
    };
    [[nodiscard]] std::optional<TransferProblem> transferLineProblem(const QList<TransferSend> &lines,
                                                                     qsizetype index, InventorySede desde) const;
    // Sends the lines from `desde` to the other branch as one write: each product's outputs grow
    // by its quantity (a movement of kind trasladoEnviado, "Traslado enviado a Mall Torrenza
    // Plaza", each) and a transfer in transit holds them. Its id, or nothing when it was
    // refused, with nothing changed: a role other than admin (notPermitted), no lines or a
    // line with a problem (invalidChange), a product changed meanwhile (changedByOther).
    std::optional<int> sendTransfer(InventorySede desde, const QList<TransferSend> &lines, UserRole role,
                                    const QString &empleado);
    // The transfers a branch sent or is sent, newest first; those it has to receive.
    [[nodiscard]] QList<const StockTransfer *> transfersOf(InventorySede sede) const;
    [[nodiscard]] QList<const StockTransfer *> transfersToReceive(InventorySede sede) const;
    [[nodiscard]] const StockTransfer *transferById(int id) const;
    // The receiving branch's product a sent line goes into unless another is chosen: the one of
    // the same name, area and category (as matching reads names), or nullptr.
    [[nodiscard]] InventoryItem *matchingProduct(InventorySede at, const TransferLine &line) const;
    // How one line of a transfer arrives: the quantity received (0 up to the quantity sent), and
    // the product it goes into — the matching one when none is chosen, or a new one made from the
    // sent product's description when `nuevo`.
    struct TransferArrival
    {
        double recibido = 0;
        std::optional<int> itemId;
        bool nuevo = false;
    };
    // Receives a transfer in transit at its receiving branch as one write: each line's received
    // quantity goes into its product's entries (a movement of kind trasladoRecibido, "Traslado
    // recibido de Quintalva", with "faltaron 200 GR" when short); what is short stays on the
    // transfer. Refused with nothing changed: a role other than admin or another branch
    // (notPermitted), an arrival that cannot be (invalidChange: a quantity below 0 or above
    // the one sent, a product that is not the branch's or is retired, no product to go into),
    // a transfer no longer in transit (transferClosed: one terminal wins), a product changed
    // meanwhile (changedByOther).
    bool receiveTransfer(int transferId, const QList<TransferArrival> &arrivals, InventorySede at, UserRole role,
                         const QString &empleado);
    // Undoes a transfer in transit from its sending branch: each product's outputs taken back
    // (a movement of kind anulacion naming the transfer), the transfer marked undone. Refused
    // as receiveTransfer is.
    bool cancelTransfer(int transferId, InventorySede at, UserRole role, const QString &empleado);
    // "faltaron 200 GR" for a line received short; empty otherwise.
    [[nodiscard]] static QString shortText(const TransferLine &line);

    // --- suppliers and purchase orders (administrators) ---
    // Every supplier kept, by name (as the person reads it: accents and case aside).
    [[nodiscard]] QList<const Supplier *> supplierList() const;
    [[nodiscard]] const Supplier *supplierById(int id) const;
    // The supplier of this name (trimmed, case and spacing inside as typed aside), or nullptr.
    [[nodiscard]] const Supplier *supplierNamed(const QString &nombre) const;
    // The suppliers the products' own field names, each once (the same key), by name: what a
    // store that holds none starts with, and memory too.
    [[nodiscard]] static std::vector<Supplier> suppliersNamedBy(const std::vector<std::unique_ptr<InventoryItem>> &items);
    // The key a supplier's name is unique by: trimmed, spacing inside made single, case folded.
    [[nodiscard]] static QString supplierKey(const QString &nombre);
    // What a supplier is to be: the name (only when it is new), how to reach it, its days.
    struct SupplierEdit
    {
        QString nombre;
        QString telefono;
        QString email;
        QString notas;
        QList<int> dias;
    };
    // What is wrong with each field of a supplier's form, in the words shown under the field;
    // empty where the field passes. `id` is the supplier edited, or nothing for a new one (whose
    // name must be free).
    struct SupplierProblems
    {
        QString nombre;
        QString telefono;
        QString email;
        QString dias;
        QString notas;
        [[nodiscard]] bool ok() const
        {
            return nombre.isEmpty() && telefono.isEmpty() && email.isEmpty() && dias.isEmpty() && notas.isEmpty();
        }
    };
    [[nodiscard]] SupplierProblems checkSupplier(std::optional<int> id, const SupplierEdit &edit) const;
    // Keeps a new supplier (`id` absent; its id) or changes one (its id; the name stays as it
    // is and a different one is refused), in one write. Nothing when refused with nothing
    // changed: a role other than admin (notPermitted), a form checkSupplier refuses
    // (invalidChange; a name taken: supplierExists) and, with a store, a supplier no longer at
    // `readAtVersion` (changedByOther: what the other terminal saved is read back).
    std::optional<int> saveSupplier(std::optional<int> id, const SupplierEdit &edit, UserRole role,
                                    std::optional<qint64> readAtVersion = std::nullopt);

    // What is on its way of a product: over the open purchase orders of its branch (open or
    // received in part), what is still to arrive of it.
    [[nodiscard]] double onOrder(int itemId) const;
    // One product to order: its suggested quantity (InventoryItem::pedidoSugerido), what is on
    // its way already (onOrder), and what the list proposes: the suggestion less what is on its
    // way (above 0, or the product is not listed).
    struct ShoppingLine
    {
        InventoryItem *item = nullptr;
        double sugerido = 0;
        double enCamino = 0;
        double cantidad = 0;
    };
    // The products of one supplier on the list: the supplier kept (`proveedorId`), or the free
    // text of the products' field that no supplier holds yet (`proveedorId` absent, `proveedor`
    // the text; empty for products without a supplier), in catalogue order.
    struct ShoppingGroup
    {
        std::optional<int> proveedorId;
        QString proveedor;
        QList<ShoppingLine> lineas;
    };
    // What the branch (or one of its areas) has to order: the products to order, and those to
    // check when `conRevisar`, each with what the list proposes; grouped by supplier, the groups
    // by name and those without a supplier last. `yaEnCamino` (when given) counts the products
    // that would be listed were it not for what is on its way.
    [[nodiscard]] QList<ShoppingGroup> shoppingList(InventorySede sede, std::optional<InventoryArea> area,
                                                    bool conRevisar, int *yaEnCamino = nullptr) const;
    // One line of an order to make: a product of the branch and the quantity, in its unit.
    struct PurchaseDraftLine
    {
        int itemId = 0;
        double cantidad = 0;
    };
    // One order to make: to a supplier kept (`proveedorId`) or, when absent, to the supplier of
    // name `proveedor`, kept anew in the same write unless one of that name is kept already.
    struct PurchaseDraft
    {
        std::optional<int> proveedorId;
        QString proveedor;
        QList<PurchaseDraftLine> lineas;
    };
    // Why an order to make cannot be made.
    enum class PurchaseProblem {
        noSupplier,     // no supplier kept of that id, and no name for a new one
        noLines,        // nothing to order
        unknownProduct, // no such product
        otherBranch,    // a product of the other branch
        retired,        // a retired product
        badQuantity,    // not above 0, not finite, or beyond TextFormat::kMaxFieldMagnitude
        repeated,       // a product an earlier line of the same order takes already
    };
    [[nodiscard]] std::optional<PurchaseProblem> purchaseProblem(const PurchaseDraft &draft,
                                                                 InventorySede sede) const;
    // Makes one purchase order per draft, in one write: each "Abierta", numbered after the
    // branch's last, made by `empleado` now, each line at its product's name, unit and price.
    // Their ids in the drafts' order, or nothing when refused with nothing changed: a role other
    // than admin (notPermitted), no drafts or a draft with a problem (invalidChange).
    std::optional<QList<int>> createPurchaseOrders(InventorySede sede, const QList<PurchaseDraft> &drafts,
                                                   UserRole role, const QString &empleado);
    // The branch's purchase orders, newest first; those still open. With a store, every open
    // order is held and of the closed ones the newest kClosedPurchaseOrdersHeld of each branch.
    [[nodiscard]] QList<const PurchaseOrder *> purchaseOrdersOf(InventorySede sede) const;
    [[nodiscard]] QList<const PurchaseOrder *> openPurchaseOrders(InventorySede sede) const;
    [[nodiscard]] const PurchaseOrder *purchaseOrderById(int id) const;
    static constexpr int kClosedPurchaseOrdersHeld = 200;
    // The day an open order is expected: the first day after the one it was made on that its
    // supplier delivers (the next day when the supplier's days are not said); nothing for an
    // order that is not open.
    [[nodiscard]] std::optional<QDate> expectedDelivery(const PurchaseOrder &order) const;
    // Whether an open order is overdue on `today`: its expected day is before it.
    [[nodiscard]] bool isOverdue(const PurchaseOrder &order, const QDate &today) const;
    // The lines of a delivery against an order that take more than is still to arrive of their
    // product (the indexes of `receipt.lineas`); what the screen asks about before saving.
    [[nodiscard]] QList<qsizetype> overReceived(const Receipt &receipt) const;
    // Cancels an open order (one write; its lines keep what was received). Refused with nothing
    // changed: a role other than admin or another branch (notPermitted), an order no longer
    // open (purchaseOrderClosed) and, with a store, one no longer at `readAtVersion`
    // (purchaseOrderChanged); either is read back.
    bool cancelPurchaseOrder(int orderId, InventorySede sede, UserRole role, const QString &empleado,
                             std::optional<qint64> readAtVersion = std::nullopt);

    // --- periods (administrators close them) ---
    // The branch's closed periods, oldest first (their lines are asked of periodFigures()).
    [[nodiscard]] QList<StockPeriod> closedPeriods(InventorySede sede) const;
    // Every product's figures (retired ones too, in catalogue order) over the branch's closed
    // period `numero`, or with 0 over the open period so far (from the last close until now,
    // ending at each product's stock now). Nothing when there is no such period or the store
    // could not be read.
    [[nodiscard]] std::optional<StockPeriod> periodFigures(InventorySede sede, int numero);
    // Closes the branch's open period in one write: the period is recorded as periodFigures(sede,
    // 0) gives it now, and every product of the branch starts the next one with its stock as
    // `inventarioInicial` and entries and outputs at 0, each with a movement of kind
    // cierrePeriodo. An administrator's, at the branch. Refused, with nothing changed: for a
    // user (notPermitted), and with a store when another terminal closed it first (periodClosed)
    // or changed a product of the branch meanwhile (changedByOther); either is read back.
    bool closePeriod(InventorySede sede, UserRole role, const QString &empleado);
    // With a store: reads, off the window's thread, what each kind of movement has added to
    // each product over the branch's open period so far, so that its close and its figures later
    // ask the store only for what came after; openPeriodPrepared() when that is held. Nothing
    // without a store, or when it is held or being read already.
    void prepareOpenPeriod(InventorySede sede);
    // --- physical counts of an area ---
    // The count in progress of the branch's area, or nullptr.
    [[nodiscard]] const PhysicalCount *countInProgress(InventorySede sede, InventoryArea area) const;
    // The count with this id, or nullptr (with a store, the newest of each area are held).
    [[nodiscard]] const PhysicalCount *countById(int id) const;
    // The branch's area's count applied last among those held, or nullptr (with a store, only
    // the newest count of each area is held: one in progress hides an applied one before it).
    [[nodiscard]] const PhysicalCount *lastAppliedCount(InventorySede sede, InventoryArea area) const;
    // Whether a counted figure can be kept: finite, not below 0, at most
    // TextFormat::kMaxFieldMagnitude.
    [[nodiscard]] static bool sensibleCount(double contado);
    // Keeps what was counted of a product (in its unit, as typed), with its stock in the system
    // at this moment, in the count in progress of its branch and area; anyone may count. Into
    // count `countId` when it is given (the one the person is typing in), else into the one in
    // progress, started by `empleado` when there is none. A product counted again keeps the
    // later figure. The count's id, or nothing when it was refused with nothing changed: a
    // figure sensibleCount refuses (invalidQuantity), a retired product (retiredProduct), a
    // count no longer in progress (countApplied, countDiscarded: lastError() says only that).
    std::optional<int> recordCount(InventoryItem *item, double contado, const QString &empleado,
                                   std::optional<int> countId = std::nullopt);
    // A product of a count whose figure differs from its stock in the system when it was
    // counted: both figures, the difference (counted less system, in the product's unit) and
    // what it is worth at the product's price (nothing without a price).
    struct CountDifference
    {
        InventoryItem *item = nullptr;
        double contado = 0;
        double sistema = 0;
        double diferencia = 0;
        std::optional<double> valor;
    };
    // What applying a count would do: the differences, the largest in money first (those
    // without a price after, the largest in units first); how many products were counted
    // equal to the system; how many of the area's products were not counted (left alone); and
    // how many counted products are retired since (left alone too).
    struct CountReview
    {
        QList<CountDifference> diferencias;
        int iguales = 0;
        int sinContar = 0;
        int retirados = 0;
    };
    [[nodiscard]] CountReview reviewCount(int countId) const;
    // What applying did: how many products were adjusted, how many were left alone as not
    // counted, and whether figures another terminal had changed meanwhile were read again
    // first (the adjustments are relative, so they still hold).
    struct CountOutcome
    {
        int ajustes = 0;
        int sinContar = 0;
        bool releido = false;
    };
    // Applies a count in progress as one write (an administrator's): each product that differs
    // takes one movement of kind ajusteConteo of the difference (counted less its stock when it
    // was counted), added to its entries when positive and to its outputs when negative, so
    // that its stock is what was counted plus what moved after it was counted; the count is
    // kept applied, with who and when. Nothing when refused with nothing changed: a role other
    // than admin (notPermitted), a count no longer in progress (countApplied, countDiscarded:
    // one of two administrators wins), figures past TextFormat::kMaxFieldMagnitude
    // (invalidQuantity).
    std::optional<CountOutcome> applyCount(int countId, UserRole role, const QString &empleado);
    // Throws a count in progress away (an administrator's); nothing of the stock changes.
    // Refused as applyCount is.
    bool discardCount(int countId, UserRole role, const QString &empleado);

    // --- menu and orders ---
    // Every dish, offered or not, in menu order.
    [[nodiscard]] QList<const Dish *> menu() const;
    // The dishes a new order offers, in menu order.
    [[nodiscard]] QList<const Dish *> offeredMenu() const;
    [[nodiscard]] const Dish *dishById(int id) const;

    // --- the menu's dishes (administrators) ---
    // What a dish is to become: its name, an optional sale price, whether new orders offer it,
    // and its recipe per portion, in order.
    struct DishEdit
    {
        QString nombre;
        std::optional<double> precio;
        bool ofrecido = true;
        std::vector<DishIngredient> ingredientes;
    };
    // What is wrong with each field of a dish edit, in the words shown under the field; empty
    // where the field passes. `lineas` has one entry per recipe line.
    struct DishProblems
    {
        QString nombre;
        QString precio;
        struct Line
        {
            QString nombre;
            QString cantidad;
            QString unidad;
            friend bool operator==(const Line &, const Line &) = default;
        };
        QList<Line> lineas;
        [[nodiscard]] bool ok() const;
        friend bool operator==(const DishProblems &, const DishProblems &) = default;
    };
    // Names (of the dish, and each line's ingredient and unit) not empty; each quantity finite,
    // above 0 and at most TextFormat::kMaxFieldMagnitude; a price, when there is one, finite,
    // not negative and at most that magnitude.
    [[nodiscard]] static DishProblems checkDish(const DishEdit &edit);
    // A new dish at the end of the menu (names trimmed), or nullptr when refused: for a role
    // other than admin (notPermitted), for an edit checkDish refuses (invalidChange), or when
    // it could not be saved.
    const Dish *createDish(const DishEdit &edit, UserRole role);
    // Saves a dish whole (names trimmed), refused as createDish is and, with a store, when the
    // dish is no longer at `readAtVersion` (changedByOther, answered as a count is: what the
    // other administrator saved is read back). An edit that changes nothing writes nothing and
    // answers true. Orders that hold the dish keep their lines; a delivered order keeps what
    // its delivery deducted.
    bool saveDish(int dishId, const DishEdit &edit, UserRole role,
                  std::optional<qint64> readAtVersion = std::nullopt);

    // The product a recipe line takes in a branch: the one chosen for its ingredient, none on
    // purpose, or (with no choice) the name match; nullptr when none.
    [[nodiscard]] InventoryItem *productFor(InventorySede sede, const QString &ingrediente) const;
    // What one portion of a dish costs in a branch, from its products' prices: the sum, over
    // its ingredients whose product has a price and takes the recipe's unit, of the quantity
    // converted to the product's unit times that price; how many ingredients were priced so,
    // of how many; and with a sale price above 0, the cost's share of it (0.31 for 31 %).
    struct DishCost
    {
        double costo = 0;
        int conPrecio = 0;
        int ingredientes = 0;
        std::optional<double> share;
    };
    [[nodiscard]] DishCost dishCost(InventorySede sede, int dishId) const;
    // The same for a recipe and price not saved yet (a dish's form as it is being edited).
    [[nodiscard]] DishCost recipeCost(InventorySede sede, const DishEdit &recipe) const;
    // A recipe line that deducts nothing in a branch although nobody chose so: its ingredient
    // has no product, or its product has no way from the recipe's unit to its own.
    struct LineToReview
    {
        int dishId = 0;
        int line = 0; // its place in the dish's recipe
        QString ingrediente;
        QString unidad;
        InventoryItem *item = nullptr; // nullptr: no product
    };
    // The branch's products that an order of these lines would take below their stock when it
    // is delivered (its linked, deducted ingredients only, all lines together), by ingredient
    // name; empty for none.
    [[nodiscard]] QStringList belowZero(InventorySede sede, const QList<OrderLine> &lineas) const;
    // Every such line of the menu, by dish in menu order and in recipe order within each.
    [[nodiscard]] QList<LineToReview> linesToReview(InventorySede sede) const;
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
    // One entry per distinct ingredient of the order, by name. A delivered order gives what its
    // delivery took then, whatever its recipes and links are now (an order delivered before that
    // was kept, what they give now); any other, what its recipes and links give now.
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
    // A save that was reported not saved (the server gave no answer in time) was found
    // committed when the server answered again (once, by the reading that found it).
    void storedAfterAll();
    // What prepareOpenPeriod() read is held.
    void openPeriodPrepared();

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
    std::vector<StockTransfer> m_transfers; // by id
    // The closed periods by branch and number; lines are held once read (or closed here).
    std::vector<StockPeriod> m_periods;
    void takePeriods(std::vector<StockPeriod> periods);
    // What each kind of movement of the branch added to each product after number `afterSeq`
    // (up to `upToSeq`), by product id.
    [[nodiscard]] std::optional<QHash<int, KindSums>> kindSums(InventorySede sede, qint64 afterSeq, qint64 upToSeq);
    // The sums of each branch's open period last read from the store, up to which number; and
    // the store on which each branch's are being read off this thread.
    struct HeldSums
    {
        InventorySede sede = InventorySede::quintalva;
        qint64 afterSeq = 0;
        qint64 upToSeq = 0;
        QHash<int, KindSums> sums;
    };
    std::vector<HeldSums> m_heldSums;
    QHash<int, const void *> m_summing;
    void holdSums(HeldSums sums);
    // Where the branch's open period starts: the number of the last movement of its last close.
    [[nodiscard]] qint64 openPeriodStart(InventorySede sede) const;
    int m_nextTransferId = 1;
    void takeTransfers(std::vector<StockTransfer> transfers);
    std::vector<Supplier> m_suppliers;           // by id
    std::vector<PurchaseOrder> m_purchaseOrders; // by id
    int m_nextSupplierId = 1;
    int m_nextPurchaseOrderId = 1;
    void takeSuppliers(std::vector<Supplier> suppliers);
    void takePurchaseOrders(std::vector<PurchaseOrder> orders);
    // The kept supplier a product's field names, or nullptr.
    [[nodiscard]] const Supplier *supplierOfItem(const InventoryItem &item) const;
    std::vector<PhysicalCount> m_counts; // by id
    int m_nextCountId = 1;
    void takeCounts(std::vector<PhysicalCount> counts);
    // The count held with this id, or nullptr.
    PhysicalCount *heldCount(int id);
    // One attempt at applyCount against the figures held; whether it was written.
    bool writeCountApplication(const PhysicalCount &count, const QString &empleado, CountOutcome *outcome);

    DishList m_menu;
    // What the delivery of each delivered order held took, by order id (see OrderDeduction).
    QHash<int, std::vector<OrderDeduction>> m_deductions;
    // What the order's recipes and links give now, whatever its state.
    [[nodiscard]] QList<IngredientMatch> breakdownNow(const RestaurantOrder &order) const;
    // What a delivery of the order would take now, as kept with it.
    [[nodiscard]] std::vector<OrderDeduction> deductionsOf(const QList<IngredientMatch> &matches) const;
    // Takes the menu as the store holds it, keeping each dish held at the same version (and
    // what refers to it); whether anything differed.
    bool takeMenu(DishList &fresh);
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
    // The movements a write is given, as the store takes them.
    [[nodiscard]] static std::vector<const InventoryMovement *>
    viewsOf(const std::vector<std::unique_ptr<InventoryMovement>> &movements);
    // Where a new order goes among those held (newest first).
    void insertOrder(std::unique_ptr<RestaurantOrder> order);

    // Adds to the product's running totals with `movement` (one of the kinds that say what
    // happened), through commit().
    bool writeStockChange(InventoryItem *item, double entradas, double salidas,
                          std::unique_ptr<InventoryMovement> movement, std::optional<qint64> readAtVersion);
    // Why a use, a waste or an undo may not touch the product, or nothing.
    [[nodiscard]] std::optional<StoreError> stockRefusal(const InventoryItem &item, InventorySede sede) const;
    // Each movement held by its number, and the numbers undone.
    QHash<qint64, const InventoryMovement *> m_movementsByNumber;
    QSet<qint64> m_reversed;
    // The wastes held, in the history's order: what the dashboard's waste figure adds up
    // without walking the whole history on every change.
    std::vector<const InventoryMovement *> m_wastes;
    qint64 m_lastNumber = 0;
    // Gives the movement its number (when it has none) and files it by it.
    void numberMovement(InventoryMovement &movement);

    // With a store, the first number of the history held (the older part stays in it) and
    // what was read of the older part: its wastes, and whatever the whole-history queries read,
    // each movement once (so that it keeps one address).
    qint64 m_heldFrom = 0;
    std::vector<std::unique_ptr<InventoryMovement>> m_olderWastes;
    std::unordered_map<qint64, std::unique_ptr<InventoryMovement>> m_readBack;
    std::unordered_map<QString, QList<const InventoryMovement *>> m_olderRead; // by branch ("s0") or product ("i11")
    // The movements of the part not held that `query` names, newest first, read whole.
    QList<const InventoryMovement *> olderFromStore(const HistoryQuery &query);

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
