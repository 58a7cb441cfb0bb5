#pragma once

#include "store/store_error.h"

#include <optional>

class StoreConnection;

// The one schema of a store on every engine, as a list of steps: step N takes a store of
// version N − 1 to version N, in a transaction of its own that also records the version.
// A new table is a new step at the end.
class StoreSchema
{
public:
    // The step that makes the transfers of stock between the branches.
    static constexpr int kTransfersStep = 8;
    // The version the steps reach: the schema this program writes.
    static constexpr int kVersion = 14;

    // Reads whose data the store holds and of which schema (before anything is written), then
    // takes it up to kVersion. Another program's data, a newer schema or an unreadable file are
    // refused untouched. *empty: whether nothing has been stored in it yet.
    [[nodiscard]] static std::optional<StoreError> prepare(StoreConnection &db, bool *empty);
    // Only the reading of prepare(): whether the store is this program's, of a schema it
    // knows, with every table of it, or empty. Nothing is written.
    [[nodiscard]] static std::optional<StoreError> check(StoreConnection &db);
};
