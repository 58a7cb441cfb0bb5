#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class InventoryRepository;

// What a repository holds, kept as text after the repository is gone, so that two repositories
// can be compared even when they cannot live at the same time (two on one store file).
namespace FogarelTest {

// One record per item, per movement of each branch in the branch's order, per order with its
// lines, per product with equivalences, per chosen link, per dish and per count in progress with its lines; each record is a label and "field=value" texts. Texts are kept as they
// are, figures as their bits (−0.0 is not 0.0) and times to the millisecond.
using RepositorySnapshot = QList<QStringList>;

[[nodiscard]] RepositorySnapshot snapshotOf(InventoryRepository &repository);

// Empty when the two are the same; otherwise the first record that differs, as expected and as
// found.
[[nodiscard]] QString differenceBetween(
    const RepositorySnapshot &expected, const RepositorySnapshot &found);

// Something of everything the repository can change (counts, a new product, orders delivered
// and cancelled, products' equivalences, ingredients' chosen links, a dish added and one saved), with texts and figures that are hard to keep (quotes, line breaks, emoji,
// −0.0, a leading "=").
void mutateEverything(InventoryRepository &repository);

// What a store of schema 2 held, made from a store of today: the later steps' tables and columns
// taken away (and the marks they left), the version set back; before them, on each engine, what
// keeps the counts of orders.
inline const char *const kBackToSchemaTwoOnFile[] = {
    "DROP TRIGGER orders_counted_insert",
    "DROP TRIGGER orders_counted_update",
    "DROP TRIGGER orders_counted_delete",
    "DROP TRIGGER dishes_marked_insert",
    "DROP TRIGGER dishes_marked_update",
    "DROP TRIGGER dishes_marked_delete",
    "DROP TRIGGER dish_ingredients_marked_insert",
    "DROP TRIGGER dish_ingredients_marked_update",
    "DROP TRIGGER dish_ingredients_marked_delete",
};
inline const char *const kBackToSchemaTwoOnServer[] = {
    "DROP TRIGGER orders_counted ON orders",
    "DROP FUNCTION fogarel_count_orders",
    "DROP FUNCTION fogarel_mark_change CASCADE",
};
inline const char *const kBackToSchemaTwo[] = {
    "DROP TABLE change_marks",
    "DROP TABLE suppliers",
    "DROP TABLE purchase_orders",
    "DROP TABLE purchase_order_lines",
    "DROP TABLE counts",
    "DROP TABLE count_lines",
    "DROP TABLE transfers",
    "DROP TABLE transfer_lines",
    "DROP TABLE order_counts",
    "DROP TABLE periods",
    "DROP TABLE period_lines",
    "DROP TABLE period_kinds",
    "DROP INDEX history_by_sede",
    "DROP INDEX history_by_item",
    "DROP INDEX history_by_name",
    "DROP INDEX history_by_employee",
    "DROP INDEX history_by_time",
    "DROP INDEX history_wastes",
    "DROP INDEX history_undone",
    "DROP INDEX orders_open",
    "DROP TABLE product_equivalences",
    "DROP TABLE ingredient_links",
    "DROP TABLE accounts",
    "DROP TABLE account_changes",
    "DROP TABLE sign_in_failures",
    "ALTER TABLE items DROP COLUMN proveedor",
    "ALTER TABLE items DROP COLUMN retirado",
    "ALTER TABLE movements DROP COLUMN tipo",
    "ALTER TABLE movements DROP COLUMN stock_despues",
    "ALTER TABLE movements DROP COLUMN pedido_id",
    "ALTER TABLE movements DROP COLUMN anula",
    "DROP TABLE order_deductions",
    "ALTER TABLE dishes DROP COLUMN precio",
    "ALTER TABLE dishes DROP COLUMN ofrecido",
    "ALTER TABLE dishes DROP COLUMN version",
    "DELETE FROM fogarel_meta WHERE key NOT IN ('app', 'schema', 'seeded')",
    "UPDATE fogarel_meta SET value = '2' WHERE key = 'schema'",
};


// The tables whose writes move a mark of change_marks (the last schema step's triggers).
inline const char *const kMarkedTables[] = {
    "dishes",    "dish_ingredients", "product_equivalences", "ingredient_links", "transfers",       "transfer_lines",
    "periods",   "counts",           "count_lines",          "suppliers",        "purchase_orders", "purchase_order_lines",
};

} // namespace FogarelTest
