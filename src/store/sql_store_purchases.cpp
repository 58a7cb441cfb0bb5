// The purchases side of SqlStore: suppliers kept, purchase orders made, received and cancelled.

#include "store/sql_store.h"

#include "store/store_writer.h"

SqlStore::Failure SqlStore::receiveGoods(const std::vector<StoreReceiptLine> &lines,
                                         const std::vector<const InventoryMovement *> &movements, Written *written,
                                         const PurchaseOrder &received, qint64 expectedOrderVersion)
{
    return rememberUnanswered(answered([&] {
                                  return m_writer->receiveGoods(lines, movements, written, received,
                                                                expectedOrderVersion);
                              }),
                              movements);
}

SqlStore::Failure SqlStore::saveSupplier(const Supplier &supplier, bool isNew, qint64 expectedVersion,
                                         Written *written)
{
    return answered([&] { return m_writer->saveSupplier(supplier, isNew, expectedVersion, written); });
}

SqlStore::Failure SqlStore::createPurchaseOrders(std::vector<PurchaseOrder> *orders,
                                                 std::vector<Supplier> *newSuppliers)
{
    // What the orders were before the store set their ids: a reading that finds them finds
    // them by their branch, time, author and supplier, which the store does not change.
    const std::vector<PurchaseOrder> given = *orders;
    Failure failed = answered([&] { return m_writer->createPurchaseOrders(orders, newSuppliers); });
    rememberUnanswered(failed, given);
    return failed;
}

SqlStore::Failure SqlStore::cancelPurchaseOrder(const PurchaseOrder &cancelled, qint64 expectedVersion)
{
    return answered([&] { return m_writer->cancelPurchaseOrder(cancelled, expectedVersion); });
}
