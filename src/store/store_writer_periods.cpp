// The periods side of StoreWriter: a branch's period closed, with each product's figures.

#include "store/store_writer.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cstddef>

namespace {

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant optionalReal(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

using Bound = StoreDialect::Bound;

// About how many values one statement binds: a close writes a few rows for each of hundreds of
// products, and binding thousands of values to one statement costs more than the statements
// saved (the driver looks each place up from the start), while one statement per row costs a
// round trip each on a server.
constexpr std::size_t kValuesPerStatement = 400;

// How many rows of `columns` values go into one statement.
constexpr std::size_t rowsPerStatement(std::size_t columns)
{
    return std::max<std::size_t>(1, kValuesPerStatement / columns);
}

// "(?, ?, …), (?, ?, …)": `rows` rows of places of `types`, each as the dialect binds it.
QString valueRows(const StoreDialect &dialect, const std::vector<Bound> &types, std::size_t rows)
{
    QString row;
    for (const Bound type : types)
        row += (row.isEmpty() ? QStringLiteral("(") : QStringLiteral(", ")) + dialect.bound(type);
    row += QLatin1Char(')');
    QString out;
    for (std::size_t i = 0; i < rows; ++i)
        out += (i == 0 ? QString() : QStringLiteral(", ")) + row;
    return out;
}

const std::vector<Bound> kLineTypes{Bound::integer, Bound::integer, Bound::integer, Bound::integer, Bound::text,
                                    Bound::text,    Bound::integer, Bound::text,    Bound::figure,  Bound::figure,
                                    Bound::figure,  Bound::figure,  Bound::figure};
const std::vector<Bound> kKindTypes{Bound::integer, Bound::integer, Bound::integer,
                                    Bound::integer, Bound::figure,  Bound::figure};

// One period line's values, in kLineTypes' order.
QVariantList lineValues(const StockPeriod &period, int pos, const PeriodLine &line)
{
    return {int(period.sede), period.numero, pos, line.itemId, text(line.nombre), text(line.categoria),
            int(line.area), text(line.unidad), line.inicial, line.entradas, line.salidas, line.final,
            optionalReal(line.precio)};
}

} // namespace

std::optional<StoreError> StoreWriter::closePeriod(const StockPeriod &period,
                                                   const std::vector<StoreFigureChange> &versions,
                                                   const std::vector<const InventoryMovement *> &movements,
                                                   StoreWritten *written)
{
    return m_db.write([&]() -> std::optional<StoreError> {
        // The branch's number is the key: a second close of the same period finds it taken.
        QSqlQuery q;
        if (auto failed = m_db.run(QStringLiteral("SELECT COUNT(*) FROM periods WHERE sede = ? AND numero >= ?"),
                                   {int(period.sede), period.numero}, &q))
            return failed;
        const bool taken = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        if (taken)
            return StoreError{StoreError::Kind::periodClosed, {}, {}};
        // (Two closing at once on a server: the second waits on the key, then fails.)
        if (auto failed = m_db.run(QStringLiteral("INSERT INTO periods (sede, numero, desde, hasta, desde_seq,"
                                                  " hasta_seq, cerrado_por) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                   {int(period.sede), period.numero,
                                    period.desde ? QVariant(period.desde->toMSecsSinceEpoch())
                                                 : QVariant(QMetaType::fromType<qint64>()),
                                    period.hasta.toMSecsSinceEpoch(), period.desdeSeq, period.hastaSeq,
                                    text(period.cerradoPor)}))
            return failed;
        const StoreDialect &dialect = m_db.dialect();
        // The lines, a statement for each group of them.
        const std::size_t linesAtOnce = rowsPerStatement(kLineTypes.size());
        for (std::size_t from = 0; from < period.lineas.size(); from += linesAtOnce) {
            const std::size_t to = std::min(period.lineas.size(), from + linesAtOnce);
            QVariantList values;
            for (std::size_t i = from; i < to; ++i)
                values << lineValues(period, int(i), period.lineas[i]);
            if (auto failed = m_db.run(QStringLiteral("INSERT INTO period_lines (sede, numero, pos, item_id, nombre,"
                                                      " categoria, area, unidad, inicial, entradas, salidas, final,"
                                                      " precio) VALUES ")
                                           + valueRows(dialect, kLineTypes, to - from),
                                       values))
                return failed;
        }
        // What each kind added to each product, for the kinds that moved it.
        QVariantList kinds;
        std::size_t kindRows = 0;
        const std::size_t kindsAtOnce = rowsPerStatement(kKindTypes.size());
        const auto writeKinds = [&]() -> std::optional<StoreError> {
            if (kindRows == 0)
                return std::nullopt;
            auto failed = m_db.run(QStringLiteral("INSERT INTO period_kinds (sede, numero, item_id, tipo, entradas,"
                                                  " salidas) VALUES ")
                                       + valueRows(dialect, kKindTypes, kindRows),
                                   kinds);
            kinds.clear();
            kindRows = 0;
            return failed;
        };
        for (const PeriodLine &line : period.lineas) {
            for (const MovementKind kind : kAllMovementKinds) {
                const double entradas = line.porTipo.entradasOf(kind);
                const double salidas = line.porTipo.salidasOf(kind);
                if (entradas == 0 && salidas == 0)
                    continue;
                kinds << int(period.sede) << period.numero << line.itemId << int(kind) << entradas << salidas;
                if (++kindRows == kindsAtOnce) {
                    if (auto failed = writeKinds())
                        return failed;
                }
            }
        }
        if (auto failed = writeKinds())
            return failed;
        // Each product starts the next period at its stock, if nobody moved it meanwhile: every
        // product of a group at its version, or the close is refused.
        const std::size_t itemsAtOnce = rowsPerStatement(5);
        for (std::size_t from = 0; from < versions.size(); from += itemsAtOnce) {
            const std::size_t to = std::min(versions.size(), from + itemsAtOnce);
            QString inicial;
            QString ids;
            QString expected;
            QVariantList values;
            for (std::size_t i = from; i < to; ++i) {
                inicial += QStringLiteral(" WHEN ? THEN ") + dialect.bound(Bound::figure);
                values << versions[i].itemId << versions[i].value;
            }
            for (std::size_t i = from; i < to; ++i) {
                ids += ids.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                values << versions[i].itemId;
            }
            for (std::size_t i = from; i < to; ++i) {
                expected += QStringLiteral(" WHEN ? THEN ") + dialect.bound(Bound::bigInteger);
                values << versions[i].itemId << versions[i].expectedVersion;
            }
            int changed = 0;
            if (auto failed = m_db.run(QStringLiteral("UPDATE items SET inicial = CASE id%1 END, entradas = 0,"
                                                      " salidas = 0, version = version + 1"
                                                      " WHERE id IN (%2) AND version = CASE id%3 END")
                                           .arg(inicial, ids, expected),
                                       values, nullptr, &changed))
                return failed;
            if (changed != int(to - from))
                return StoreError{StoreError::Kind::changedByOther, {}, {}};
        }
        // The movements that say so, in their order.
        const std::size_t movementsAtOnce = rowsPerStatement(15);
        for (std::size_t from = 0; from < movements.size(); from += movementsAtOnce) {
            const std::vector<const InventoryMovement *> some(
                movements.begin() + std::ptrdiff_t(from),
                movements.begin() + std::ptrdiff_t(std::min(movements.size(), from + movementsAtOnce)));
            if (auto failed = insertMovementRows(some, 0, 0, written))
                return failed;
        }
        return std::nullopt;
    });
}
