#include "store/store_schema.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include "models/purchase_order.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <iterator>
#include <vector>

namespace {

const QString kAppName = QStringLiteral("fogarel-inventario");

// One step of the schema: the statements that take the store from the version before to
// `version`. In them `%REAL%` stands for the column type of a figure and `%SEQ%` for that of
// the history's own numbering, each as the engine has it (see StoreDialect).
struct SchemaStep
{
    int version;
    std::vector<const char *> statements;
    // Columns the step adds to existing tables, after its statements: each added unless the
    // table has it already (a store whose recorded version was set back keeps its columns).
    struct Column
    {
        const char *table;
        const char *name;
        const char *definition;
    };
    std::vector<Column> columns = {};
    // Statements that fill what the columns added, after them.
    std::vector<const char *> filling = {};
    // Whether the step sets up the engine's triggers that keep order_counts (before its filling).
    bool orderCountTriggers = false;
    // What fills the step's tables that a statement cannot (text compared as people read it),
    // after the filling statements.
    std::optional<StoreError> (*fillInCode)(StoreConnection &db) = nullptr;
};

std::optional<StoreError> fillSuppliers(StoreConnection &db);

const SchemaStep kSteps[] = {
    {1,
     {
         "CREATE TABLE fogarel_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
         "CREATE TABLE items (id INTEGER PRIMARY KEY, pos INTEGER NOT NULL, nombre TEXT NOT NULL,"
         " categoria TEXT NOT NULL, area INTEGER NOT NULL, sede INTEGER NOT NULL,"
         " unidad TEXT NOT NULL, minimo %REAL% NOT NULL, maximo %REAL% NOT NULL, precio %REAL%,"
         " inicial %REAL% NOT NULL, entradas %REAL% NOT NULL, salidas %REAL% NOT NULL,"
         " observaciones TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 0)",
         "CREATE TABLE movements (seq %SEQ%, item_id INTEGER NOT NULL,"
         " nombre TEXT NOT NULL, categoria TEXT NOT NULL, area INTEGER NOT NULL,"
         " sede INTEGER NOT NULL, unidad TEXT NOT NULL, entradas %REAL% NOT NULL,"
         " salidas %REAL% NOT NULL, motivo TEXT NOT NULL, empleado TEXT NOT NULL,"
         " fecha BIGINT NOT NULL)",
         "CREATE INDEX movements_by_item ON movements (item_id, seq)",
         "CREATE INDEX movements_by_sede ON movements (sede, seq)",
         "CREATE TABLE dishes (id INTEGER PRIMARY KEY, pos INTEGER NOT NULL, nombre TEXT NOT NULL)",
         "CREATE TABLE dish_ingredients (dish_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " nombre TEXT NOT NULL, cantidad %REAL% NOT NULL, unidad TEXT NOT NULL,"
         " PRIMARY KEY (dish_id, pos))",
         "CREATE TABLE orders (id INTEGER PRIMARY KEY, mesa TEXT NOT NULL, sede INTEGER NOT NULL,"
         " tomado_por TEXT NOT NULL, creado_en BIGINT NOT NULL, status INTEGER NOT NULL,"
         " entregado_en BIGINT, cancelado_en BIGINT)",
         "CREATE TABLE order_lines (order_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " dish_id INTEGER NOT NULL, nombre TEXT NOT NULL, cantidad INTEGER NOT NULL,"
         " notas TEXT NOT NULL, PRIMARY KEY (order_id, pos))",
     }},
    // The history is read whole, in its own order: the indexes by item and by branch only cost
    // every count two more pages written.
    {2,
     {
         "DROP INDEX movements_by_item",
         "DROP INDEX movements_by_sede",
     }},
    // Who usually supplies a product, and whether it was retired (kept with its history, out
    // of the lists of current stock).
    {3,
     {},
     {
         {"items", "proveedor", "TEXT NOT NULL DEFAULT ''"},
         {"items", "retirado", "INTEGER NOT NULL DEFAULT 0"},
     }},
    // The staff's accounts, every change made to them (who, what, when), and the wrong
    // passwords of the last minutes, which every terminal counts against one name. Written so
    // that a store which has them already (a version mark put back by hand) takes the step too.
    {4,
     {
         "CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, hash TEXT NOT NULL, role INTEGER NOT NULL,"
         " sedes TEXT NOT NULL, active INTEGER NOT NULL, created_by TEXT NOT NULL,"
         " created_at BIGINT NOT NULL, changed_by TEXT NOT NULL, changed_at BIGINT NOT NULL,"
         " last_sign_in BIGINT)",
         "CREATE TABLE IF NOT EXISTS account_changes (id %SEQ%, account TEXT NOT NULL, kind INTEGER NOT NULL,"
         " detail TEXT NOT NULL, author TEXT NOT NULL, at BIGINT NOT NULL)",
         "CREATE TABLE IF NOT EXISTS sign_in_failures (name TEXT NOT NULL, at BIGINT NOT NULL)",
         "CREATE INDEX IF NOT EXISTS sign_in_failures_by_name ON sign_in_failures (name, at)",
     }},
    // Each product's own equivalences between units ("1 PAQ = 10 PZA"), in the order set; and
    // each branch's chosen links of ingredients (by matching key) to a product, or to none
    // (item_id NULL).
    {5,
     {
         "CREATE TABLE IF NOT EXISTS product_equivalences (item_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " cantidad %REAL% NOT NULL, unidad TEXT NOT NULL, equivale %REAL% NOT NULL,"
         " en TEXT NOT NULL, PRIMARY KEY (item_id, pos))",
         "CREATE TABLE IF NOT EXISTS ingredient_links (sede INTEGER NOT NULL, clave TEXT NOT NULL,"
         " item_id INTEGER, PRIMARY KEY (sede, clave))",
     }},
    // What each movement was, the stock it left (NULL when that was not recorded), the order it
    // served and the movement it reverses. The movements written before take their kind from
    // what they hold, as legacyMovementKind() reads it (so that a kind can be asked of the
    // store): a new product's entry, an order's deduction, a correction, else a count.
    {6,
     {},
     {
         {"movements", "tipo", "INTEGER"},
         {"movements", "stock_despues", "%REAL%"},
         {"movements", "pedido_id", "INTEGER"},
         {"movements", "anula", "BIGINT"},
     },
     {
         "UPDATE movements SET tipo = 1 WHERE tipo IS NULL AND motivo = 'Alta de producto' AND salidas = 0",
         "UPDATE movements SET tipo = 2 WHERE tipo IS NULL AND substr(motivo, 1, 12) = 'Pedido mesa '"
         " AND entradas = 0 AND salidas > 0",
         "UPDATE movements SET tipo = 3 WHERE tipo IS NULL AND entradas = 0 AND salidas = 0"
         " AND (motivo = 'Producto retirado' OR motivo = 'Producto reactivado' OR motivo LIKE '% → %')",
         "UPDATE movements SET tipo = 0 WHERE tipo IS NULL",
     }},
    // Dishes edited in the program: an optional sale price, whether the dish is offered in new
    // orders, and the version of its row (two administrators saving one dish). And what each
    // delivery took, line by line, so that a delivered order shows it after its recipes change:
    // the ingredient's total in the recipe's unit, its product then (NULL: none) with that
    // product's unit, and the amount deducted in it (NULL: nothing deducted).
    {7,
     {
         "CREATE TABLE IF NOT EXISTS order_deductions (order_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " nombre TEXT NOT NULL, cantidad %REAL% NOT NULL, unidad TEXT NOT NULL, item_id INTEGER,"
         " item_unidad TEXT, descuento %REAL%, PRIMARY KEY (order_id, pos))",
     },
     {
         {"dishes", "precio", "%REAL%"},
         {"dishes", "ofrecido", "INTEGER NOT NULL DEFAULT 1"},
         {"dishes", "version", "INTEGER NOT NULL DEFAULT 0"},
     }},
    // The transfers of stock between the branches (state 0 in transit, 1 received, 2 undone)
    // and their lines: the sent product with its description as sent, the quantity sent, and
    // once received the quantity that arrived and the product it went into.
    {StoreSchema::kTransfersStep,
     {
         "CREATE TABLE IF NOT EXISTS transfers (id INTEGER PRIMARY KEY, desde INTEGER NOT NULL,"
         " hacia INTEGER NOT NULL, estado INTEGER NOT NULL, enviado_por TEXT NOT NULL,"
         " enviado_en BIGINT NOT NULL, cerrado_por TEXT NOT NULL, cerrado_en BIGINT)",
         "CREATE TABLE IF NOT EXISTS transfer_lines (transfer_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " item_id INTEGER NOT NULL, nombre TEXT NOT NULL, categoria TEXT NOT NULL, area INTEGER NOT NULL,"
         " unidad TEXT NOT NULL, minimo %REAL% NOT NULL, maximo %REAL% NOT NULL, precio %REAL%,"
         " cantidad %REAL% NOT NULL, recibido %REAL%, recibido_item INTEGER,"
         " PRIMARY KEY (transfer_id, pos))",
     }},
    // The history is asked of the store by what a screen shows: by branch, product, name,
    // employee and time, newest first, each through an index of its own.
    {9,
     {
         "CREATE INDEX IF NOT EXISTS history_by_sede ON movements (sede, seq)",
         "CREATE INDEX IF NOT EXISTS history_by_item ON movements (item_id, seq)",
         "CREATE INDEX IF NOT EXISTS history_by_name ON movements (sede, nombre, seq)",
         "CREATE INDEX IF NOT EXISTS history_by_employee ON movements (sede, empleado, seq)",
         "CREATE INDEX IF NOT EXISTS history_by_time ON movements (sede, fecha)",
     }},
    // How many orders each branch holds in each state, kept by the engine on every write to the
    // orders: another terminal's notice reads six rows, not every order there ever was.
    {10,
     {
         "CREATE TABLE IF NOT EXISTS order_counts (sede INTEGER NOT NULL, status INTEGER NOT NULL,"
         " n BIGINT NOT NULL, PRIMARY KEY (sede, status))",
     },
     {},
     {
         "DELETE FROM order_counts",
         "INSERT INTO order_counts (sede, status, n) SELECT b.sede, t.status,"
         " (SELECT COUNT(*) FROM orders o WHERE o.sede = b.sede AND o.status = t.status)"
         " FROM (SELECT 0 AS sede UNION ALL SELECT 1) AS b"
         " CROSS JOIN (SELECT 0 AS status UNION ALL SELECT 1 UNION ALL SELECT 2) AS t",
     },
     true},
    // The store is read by what is shown: at opening, only the newest days of the history are
    // held, and of the rest only the wastes (the dashboard adds their value up) and which
    // movements were undone; of the orders, those in preparation. Each is a small part of its
    // table, found through an index that holds only it (a waste is kind 6).
    {11,
     {
         "CREATE INDEX IF NOT EXISTS history_wastes ON movements (seq) WHERE tipo = 6",
         "CREATE INDEX IF NOT EXISTS history_undone ON movements (anula) WHERE anula IS NOT NULL",
         "CREATE INDEX IF NOT EXISTS orders_open ON orders (id) WHERE status = 0",
     }},
    // The physical counts of an area (state 0 in progress, 1 applied, 2 discarded), at most one
    // in progress per branch and area, and their lines: what was counted of each product and its
    // stock in the system when that was typed.
    {12,
     {
         "CREATE TABLE IF NOT EXISTS counts (id INTEGER PRIMARY KEY, sede INTEGER NOT NULL,"
         " area INTEGER NOT NULL, estado INTEGER NOT NULL, iniciado_por TEXT NOT NULL,"
         " iniciado_en BIGINT NOT NULL, cerrado_por TEXT NOT NULL, cerrado_en BIGINT)",
         "CREATE UNIQUE INDEX IF NOT EXISTS counts_in_progress ON counts (sede, area) WHERE estado = 0",
         "CREATE TABLE IF NOT EXISTS count_lines (count_id INTEGER NOT NULL, item_id INTEGER NOT NULL,"
         " pos INTEGER NOT NULL, contado %REAL% NOT NULL, sistema %REAL% NOT NULL,"
         " contado_por TEXT NOT NULL, contado_en BIGINT NOT NULL, PRIMARY KEY (count_id, item_id))",
     }},
    // The closed periods of each branch (numbered from 1; a second close of the same number is
    // refused by the key), each product's figures over it, and what each kind of movement
    // added to them (only the kinds that added something).
    {13,
     {
         "CREATE TABLE IF NOT EXISTS periods (sede INTEGER NOT NULL, numero INTEGER NOT NULL, desde BIGINT,"
         " hasta BIGINT NOT NULL, desde_seq BIGINT NOT NULL, hasta_seq BIGINT NOT NULL, cerrado_por TEXT NOT NULL,"
         " PRIMARY KEY (sede, numero))",
         "CREATE TABLE IF NOT EXISTS period_lines (sede INTEGER NOT NULL, numero INTEGER NOT NULL,"
         " pos INTEGER NOT NULL, item_id INTEGER NOT NULL, nombre TEXT NOT NULL, categoria TEXT NOT NULL,"
         " area INTEGER NOT NULL, unidad TEXT NOT NULL, inicial %REAL% NOT NULL, entradas %REAL% NOT NULL,"
         " salidas %REAL% NOT NULL, final %REAL% NOT NULL, precio %REAL%, PRIMARY KEY (sede, numero, pos))",
         "CREATE TABLE IF NOT EXISTS period_kinds (sede INTEGER NOT NULL, numero INTEGER NOT NULL,"
         " item_id INTEGER NOT NULL, tipo INTEGER NOT NULL, entradas %REAL% NOT NULL, salidas %REAL% NOT NULL,"
         " PRIMARY KEY (sede, numero, item_id, tipo))",
     }},
    // The suppliers (both branches share them; the key is the name trimmed, its spacing made
    // single and its case folded, unique; the days they deliver as "1,3,5"), the purchase
    // orders numbered per branch (state 0 open, 1 received in part, 2 received, 3 cancelled;
    // the open ones through an index of their own) and their lines. The products' own texts
    // become the first suppliers, each once.
    {14,
     {
         "CREATE TABLE IF NOT EXISTS suppliers (id INTEGER PRIMARY KEY, nombre TEXT NOT NULL,"
         " clave TEXT NOT NULL UNIQUE, telefono TEXT NOT NULL, email TEXT NOT NULL, notas TEXT NOT NULL,"
         " dias TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 0)",
         "CREATE TABLE IF NOT EXISTS purchase_orders (id INTEGER PRIMARY KEY, sede INTEGER NOT NULL,"
         " numero INTEGER NOT NULL, proveedor_id INTEGER NOT NULL, proveedor TEXT NOT NULL,"
         " estado INTEGER NOT NULL, creado_por TEXT NOT NULL, creado_en BIGINT NOT NULL,"
         " cerrado_por TEXT NOT NULL, cerrado_en BIGINT, version INTEGER NOT NULL DEFAULT 0,"
         " UNIQUE (sede, numero))",
         "CREATE INDEX IF NOT EXISTS purchase_orders_open ON purchase_orders (sede, id) WHERE estado < 2",
         "CREATE TABLE IF NOT EXISTS purchase_order_lines (order_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
         " item_id INTEGER NOT NULL, nombre TEXT NOT NULL, unidad TEXT NOT NULL, cantidad %REAL% NOT NULL,"
         " recibido %REAL% NOT NULL, precio %REAL%, PRIMARY KEY (order_id, pos))",
     },
     {},
     {},
     false,
     fillSuppliers},
};
static_assert(std::size(kSteps) == StoreSchema::kVersion, "a step for every version");

// The products' texts of their usual supplier become suppliers, each key once under its first
// spelling in catalogue order (unless the store holds suppliers already: a version mark set back).
std::optional<StoreError> fillSuppliers(StoreConnection &db)
{
    QSqlQuery q;
    if (auto failed = db.run(QStringLiteral("SELECT COUNT(*) FROM suppliers"), {}, &q))
        return failed;
    const bool held = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (held)
        return std::nullopt;
    if (auto failed = db.run(QStringLiteral("SELECT proveedor FROM items ORDER BY pos"), {}, &q))
        return failed;
    QStringList names;
    QSet<QString> keys;
    while (q.next()) {
        const QString nombre = q.value(0).toString().trimmed();
        const QString key = supplierKey(nombre);
        if (key.isEmpty() || nombre.size() > 80 || keys.contains(key))
            continue;
        keys.insert(key);
        names.append(nombre);
    }
    q.finish();
    int id = 0;
    for (const QString &nombre : names) {
        if (auto failed = db.run(QStringLiteral("INSERT INTO suppliers (id, nombre, clave, telefono, email, notas,"
                                                " dias, version) VALUES (?, ?, ?, '', '', '', '', 0)"),
                                 {++id, nombre, supplierKey(nombre)}))
            return failed;
    }
    return std::nullopt;
}

QString statementFor(const StoreDialect &dialect, const char *text)
{
    return QString::fromUtf8(text)
        .replace(QStringLiteral("%REAL%"), dialect.figureType())
        .replace(QStringLiteral("%SEQ%"), dialect.sequenceType());
}

// Adds the column unless its table has it.
std::optional<StoreError> addColumn(StoreConnection &db, const SchemaStep::Column &column)
{
    const QString table = QString::fromLatin1(column.table);
    const QString name = QString::fromLatin1(column.name);
    QSqlQuery columns;
    if (auto failed = db.run(db.dialect().columnsQuery(), {table}, &columns))
        return failed;
    bool present = false;
    while (columns.next())
        present = present || columns.value(0).toString() == name;
    columns.finish();
    if (present)
        return std::nullopt;
    return db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(table, name, statementFor(db.dialect(), column.definition)));
}

// Records the version a step reached, in the step's transaction: the first also says whose
// store this is.
std::optional<StoreError> markVersion(StoreConnection &db, int version)
{
    if (version == 1) {
        if (auto failed
            = db.run(QStringLiteral("INSERT INTO fogarel_meta (key, value) VALUES ('app', ?)"), {kAppName}))
            return failed;
        return db.run(QStringLiteral("INSERT INTO fogarel_meta (key, value) VALUES ('schema', ?)"),
                      {QString::number(version)});
    }
    return db.run(QStringLiteral("UPDATE fogarel_meta SET value = ? WHERE key = 'schema'"),
                  {QString::number(version)});
}

// The version of the store's schema, 0 when it holds no tables yet.
std::optional<StoreError> readVersion(StoreConnection &db, int *version)
{
    const QString name = db.dialect().name();
    QSqlQuery tables;
    if (auto failed = db.run(db.dialect().tablesQuery(), {}, &tables))
        return StoreError::wrapping(StoreError::Kind::notADataFile, name, *failed);
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    tables.finish();
    *version = 0;
    if (names.isEmpty())
        return std::nullopt;

    const StoreError foreign{StoreError::Kind::foreignData, name, {}};
    if (!names.contains(QStringLiteral("fogarel_meta")))
        return foreign;
    QSqlQuery meta;
    if (auto failed = db.run(
            QStringLiteral("SELECT key, value FROM fogarel_meta WHERE key IN ('app', 'schema')"), {}, &meta))
        return failed;
    QString app;
    QString schema;
    while (meta.next()) {
        if (meta.value(0).toString() == QLatin1String("app"))
            app = meta.value(1).toString();
        else
            schema = meta.value(1).toString();
    }
    meta.finish();
    bool ok = false;
    *version = schema.toInt(&ok);
    if (app != kAppName || !ok || *version < 1)
        return foreign;
    if (*version > StoreSchema::kVersion)
        return StoreError{StoreError::Kind::newerSchema, name, QString::number(*version)};
    return std::nullopt;
}

// The tables the steps up to `version` leave, in the order they make them: what a store of
// that schema holds.
QStringList schemaTables(int version)
{
    QStringList tables;
    for (const SchemaStep &step : kSteps) {
        if (step.version > version)
            break;
        for (const char *statement : step.statements) {
            QStringList words = QString::fromLatin1(statement).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 3 || words[1] != QLatin1String("TABLE"))
                continue;
            // "CREATE TABLE IF NOT EXISTS name", "DROP TABLE IF EXISTS name": the name follows.
            if (words[2] == QLatin1String("IF")) {
                const qsizetype skip = words.size() > 3 && words[3] == QLatin1String("NOT") ? 3 : 2;
                words.remove(2, skip);
                if (words.size() < 3)
                    continue;
            }
            if (words[0] == QLatin1String("CREATE"))
                tables.append(words[2]);
            else if (words[0] == QLatin1String("DROP"))
                tables.removeAll(words[2]);
        }
    }
    return tables;
}

// Refuses a store of schema `version` that lacks one of its tables (incompleteSchema, naming
// the first one missing) before anything is written: a table dropped by hand would otherwise
// only show when a write reaches it.
std::optional<StoreError> checkComplete(StoreConnection &db, int version)
{
    QSqlQuery tables;
    if (auto failed = db.run(db.dialect().tablesQuery(), {}, &tables))
        return failed;
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    tables.finish();
    for (const QString &table : schemaTables(version)) {
        if (!names.contains(table))
            return StoreError{StoreError::Kind::incompleteSchema, db.dialect().name(), table};
    }
    return std::nullopt;
}

} // namespace

std::optional<StoreError> StoreSchema::check(StoreConnection &db)
{
    int version = 0;
    if (auto failed = readVersion(db, &version))
        return failed;
    return version > 0 ? checkComplete(db, version) : std::nullopt;
}

std::optional<StoreError> StoreSchema::prepare(StoreConnection &db, bool *empty)
{
    int version = 0;
    if (auto failed = readVersion(db, &version))
        return failed;
    if (version > 0) {
        if (auto missing = checkComplete(db, version))
            return missing;
    }
    // Ours: from here on the store may change.
    if (auto failed = db.dialect().prepareForWriting(db))
        return failed;

    for (const SchemaStep &step : kSteps) {
        Q_ASSERT(step.version == int(&step - kSteps) + 1);
        if (step.version <= version)
            continue;
        auto failed = db.write([&]() -> std::optional<StoreError> {
            for (const char *statement : step.statements) {
                if (auto failed = db.run(statementFor(db.dialect(), statement)))
                    return failed;
            }
            for (const SchemaStep::Column &column : step.columns) {
                if (auto failed = addColumn(db, column))
                    return failed;
            }
            if (step.orderCountTriggers) {
                for (const QString &statement : db.dialect().orderCountTriggers()) {
                    if (auto failed = db.run(statement))
                        return failed;
                }
            }
            for (const char *statement : step.filling) {
                if (auto failed = db.run(statementFor(db.dialect(), statement)))
                    return failed;
            }
            if (step.fillInCode) {
                if (auto failed = step.fillInCode(db))
                    return failed;
            }
            return markVersion(db, step.version);
        });
        if (failed)
            return StoreError::wrapping(StoreError::Kind::upgradeFailed, db.dialect().name(), *failed);
    }

    QSqlQuery seeded;
    if (auto failed
        = db.run(QStringLiteral("SELECT COUNT(*) FROM fogarel_meta WHERE key = 'seeded'"), {}, &seeded))
        return failed;
    *empty = !seeded.next() || seeded.value(0).toInt() == 0;
    seeded.finish();
    return std::nullopt;
}
