#pragma once

#include "store/store_contents.h"
#include "store/store_error.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class StoreConnection;

// Writes the records' changes to a store, each change one write that commits whole or leaves
// the store as it was. Where two terminals could change one thing, the loser is told
// (changedByOther, orderDelivered, orderCancelled) and nothing is overwritten.
class StoreWriter
{
public:
    explicit StoreWriter(StoreConnection &db);

    // Fills an empty store with `contents`, in one transaction, and sets its lastSeq and
    // lastOrderId to where the store then stands.
    [[nodiscard]] std::optional<StoreError> seed(StoreContents &contents);
    // A count: the item's new running figures and note, and its movement; refused with
    // changedByOther unless the item is still at `expectedVersion`.
    [[nodiscard]] std::optional<StoreError> saveCount(const InventoryItem &item, double entradas,
                                                      double salidas, const QString &observaciones,
                                                      const InventoryMovement &movement,
                                                      qint64 expectedVersion, StoreWritten *written);
    // A product's whole row as `changed` holds it (description, figures, supplier, retirement)
    // and the movement that says what changed; refused with changedByOther unless the item is
    // still at `expectedVersion`.
    [[nodiscard]] std::optional<StoreError> updateItem(const InventoryItem &changed,
                                                       const InventoryMovement &movement,
                                                       qint64 expectedVersion, StoreWritten *written);
    // What happened to a product's stock (a use, a waste, an undo): its running totals as they
    // now are and the movement that says what happened; refused with changedByOther unless the
    // item is still at `expectedVersion`.
    [[nodiscard]] std::optional<StoreError> saveStockChange(int itemId, double entradas, double salidas,
                                                            const InventoryMovement &movement,
                                                            qint64 expectedVersion, StoreWritten *written);
    // A new product and its entry movement, under the next free id from the item's (written->id).
    [[nodiscard]] std::optional<StoreError> addItem(const InventoryItem &item, const InventoryMovement &entry,
                                                    StoreWritten *written);
    // A new order with its lines, under the next free id from the order's (written->id).
    [[nodiscard]] std::optional<StoreError> addOrder(const RestaurantOrder &order, StoreWritten *written);
    // An order in preparation cancelled at `when`.
    [[nodiscard]] std::optional<StoreError> cancelOrder(int orderId, const QDateTime &when);
    // An order in preparation delivered at `when`: each deduction added to its item's outputs,
    // with its movement (movements in the deductions' order, the order they are shown), and
    // `record`, what the delivery took of each ingredient, kept with the order.
    [[nodiscard]] std::optional<StoreError> deliverOrder(
        int orderId, const QDateTime &when, const std::vector<StoreDeduction> &deductions,
        const std::vector<const InventoryMovement *> &movements, StoreWritten *written,
        const std::vector<OrderDeduction> &record = {});

    // A product's equivalences between units, replacing those it had.
    [[nodiscard]] std::optional<StoreError> saveEquivalences(int itemId,
                                                             const QList<UnitEquivalence> &equivalences);

    // A branch's chosen link of an ingredient, replacing the one it had.
    [[nodiscard]] std::optional<StoreError> saveIngredientLink(const IngredientLink &link);
    // A branch's chosen link of an ingredient taken away (the name match holds again).
    [[nodiscard]] std::optional<StoreError> removeIngredientLink(InventorySede sede, const QString &clave);

    // A new dish with its recipe, after the last one, under the next free id from the dish's
    // (written->id).
    [[nodiscard]] std::optional<StoreError> addDish(const Dish &dish, StoreWritten *written);
    // A dish saved whole (name, price, whether it is offered, its recipe lines in order);
    // refused with changedByOther (subject "dishes") unless its row is still at
    // `expectedVersion`.
    [[nodiscard]] std::optional<StoreError> saveDish(const Dish &dish, qint64 expectedVersion);

    // A delivery of goods: each line's product takes its new entries (and price), each only while
    // it is still at the version read (changedByOther for any that is not, and then nothing is
    // written), with one movement per line in the lines' order.
    [[nodiscard]] std::optional<StoreError> receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                                         const std::vector<const InventoryMovement *> &movements,
                                                         StoreWritten *written);

    // A transfer of stock sent: the transfer and its lines under the next free id from the
    // transfer's (written->id), each sending product's new outputs at the version read
    // (changedByOther otherwise, and nothing is written), and their movements.
    [[nodiscard]] std::optional<StoreError> sendTransfer(const StockTransfer &transfer,
                                                         const std::vector<StoreFigureChange> &salidas,
                                                         const std::vector<const InventoryMovement *> &movements,
                                                         StoreWritten *written);
    // A period closed: its record and lines, every product of the branch starting the next one
    // at its stock (inicial = the line's final, entries and outputs at 0) while still at the
    // version read, and the movements that say so. Refused with periodClosed when the branch's
    // period of that number was closed meanwhile, changedByOther when a product moved.
    [[nodiscard]] std::optional<StoreError> closePeriod(const StockPeriod &period,
                                                        const std::vector<StoreFigureChange> &versions,
                                                        const std::vector<const InventoryMovement *> &movements,
                                                        StoreWritten *written);
    // A transfer in transit received as `received` holds it (each line's quantity received and
    // product): refused with transferClosed when it is no longer in transit. The products made
    // for it (`newItems`, numbered from the first free id: written->id is the first, and the
    // ids the lines and movements name from `newItems`'s first are moved along with it), the
    // receiving products' new entries at the versions read, and the movements.
    [[nodiscard]] std::optional<StoreError> receiveTransfer(const StockTransfer &received,
                                                            const std::vector<const InventoryItem *> &newItems,
                                                            const std::vector<StoreFigureChange> &entradas,
                                                            const std::vector<const InventoryMovement *> &movements,
                                                            StoreWritten *written);
    // A transfer in transit undone (transferClosed when it is no longer in transit): the
    // sending products' outputs taken back at the versions read, and their movements.
    [[nodiscard]] std::optional<StoreError> cancelTransfer(const StockTransfer &cancelled,
                                                           const std::vector<StoreFigureChange> &salidas,
                                                           const std::vector<const InventoryMovement *> &movements,
                                                           StoreWritten *written);

    // A line of a physical count, replacing the product's line when it has one (the later
    // typing wins): into count `countId`, refused with countApplied or countDiscarded when that
    // one is no longer in progress; or, without `countId`, into the count in progress of
    // `start`'s branch and area, made from `start` under the next free id when there is none.
    // The line's system figure is the product's stock as the store holds it at that moment
    // (*sistema); written->id is the count's id.
    [[nodiscard]] std::optional<StoreError> saveCountLine(const PhysicalCount &start, std::optional<int> countId,
                                                          const CountLine &line, StoreWritten *written,
                                                          double *sistema);
    // A count in progress applied or discarded as `closed` says (countApplied or countDiscarded
    // when it is no longer in progress): with an applied one, the products' new entries and
    // outputs at the versions read (changedByOther otherwise, and nothing is written) and
    // their movements.
    [[nodiscard]] std::optional<StoreError> closeCount(const PhysicalCount &closed,
                                                       const std::vector<StoreFigureChange> &entradas,
                                                       const std::vector<StoreFigureChange> &salidas,
                                                       const std::vector<const InventoryMovement *> &movements,
                                                       StoreWritten *written);

    // A delivery of goods against a purchase order (as receiveGoods), with the order's lines and
    // state as `received` holds them, conditional on its row being at `expectedOrderVersion`
    // (purchaseOrderChanged) and open (purchaseOrderClosed; also when there is none).
    [[nodiscard]] std::optional<StoreError> receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                                         const std::vector<const InventoryMovement *> &movements,
                                                         StoreWritten *written, const PurchaseOrder &received,
                                                         qint64 expectedOrderVersion);
    // A supplier kept anew (`isNew`: under the next free id from its own, written->id, its name's
    // key checked free under the suppliers' lock: supplierExists) or changed at
    // `expectedVersion` (its name stays; changedByOther otherwise).
    [[nodiscard]] std::optional<StoreError> saveSupplier(const Supplier &supplier, bool isNew, qint64 expectedVersion,
                                                         StoreWritten *written);
    // Purchase orders made, with the suppliers they name for the first time, under the locks of
    // both: each new supplier whose key another terminal kept meanwhile is that one, else it
    // takes the next free id; each order the next free id and the next number of its branch
    // (set in place, and what names them follows).
    [[nodiscard]] std::optional<StoreError> createPurchaseOrders(std::vector<PurchaseOrder> *orders,
                                                                 std::vector<Supplier> *newSuppliers);
    // An open purchase order cancelled as `cancelled` says, at `expectedVersion`.
    [[nodiscard]] std::optional<StoreError> cancelPurchaseOrder(const PurchaseOrder &cancelled,
                                                                qint64 expectedVersion);

private:
    // A delivery's rows (see receiveGoods), inside the caller's transaction.
    std::optional<StoreError> writeReceipt(const std::vector<StoreReceiptLine> &lines,
                                           const std::vector<const InventoryMovement *> &movements,
                                           StoreWritten *written);
    // A supplier's row inserted as it is.
    std::optional<StoreError> insertSupplier(const Supplier &supplier);
    // Sets an open order's state, closing and version (one above `expectedVersion`), only at
    // that version: purchaseOrderChanged or purchaseOrderClosed as the store holds it otherwise.
    std::optional<StoreError> updatePurchaseOrder(const PurchaseOrder &order, qint64 expectedVersion);
    // Why count `countId` takes no more: countApplied or countDiscarded, as the store holds it.
    std::optional<StoreError> countClosedReason(int countId);
    // What a delivery took of each ingredient, in order, kept with the order.
    std::optional<StoreError> writeDeductions(int orderId, const std::vector<OrderDeduction> &record);
    // A dish's recipe lines written in order (its old ones removed first).
    std::optional<StoreError> writeRecipe(const Dish &dish);
    // Sets one running figure (`column`: entradas or salidas) of each product, each only at the
    // version read; changedByOther when any row was not.
    std::optional<StoreError> setFigures(const QString &column, const std::vector<StoreFigureChange> &changes);
    // Writes the movements in one statement.
    std::optional<StoreError> insertMovementRows(const std::vector<const InventoryMovement *> &movements,
                                                 int shiftFrom, int shift, StoreWritten *written);
    // Closes a transfer in transit as `closed` says; transferClosed when it is not in transit.
    std::optional<StoreError> closeTransfer(const StockTransfer &closed);

    // Writes the movements `source` gives ("VALUES (…)" or a SELECT of the same eleven columns,
    // after `with`, its common tables).
    std::optional<StoreError> insertMovements(const QString &with, const QString &source,
                                              const QVariantList &values, StoreWritten *written);
    // Runs an order's closing `update`, conditional on the order being in preparation; why not
    // when it was not.
    std::optional<StoreError> closeOrder(const QString &update, const QVariantList &values, int orderId);

    StoreConnection &m_db;
};
