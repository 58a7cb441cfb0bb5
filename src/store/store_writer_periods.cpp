// The periods side of StoreWriter: a branch's period closed, with each product's figures.

#include "store/store_writer.h"

#include "store/store_connection.h"
#include "store/store_dialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant optionalReal(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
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
        int pos = 0;
        for (const PeriodLine &line : period.lineas) {
            if (auto failed = m_db.run(
                    QStringLiteral("INSERT INTO period_lines (sede, numero, pos, item_id, nombre, categoria, area,"
                                   " unidad, inicial, entradas, salidas, final, precio)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {int(period.sede), period.numero, pos++, line.itemId, text(line.nombre), text(line.categoria),
                     int(line.area), text(line.unidad), line.inicial, line.entradas, line.salidas, line.final,
                     optionalReal(line.precio)}))
                return failed;
            for (const MovementKind kind : kAllMovementKinds) {
                const double entradas = line.porTipo.entradasOf(kind);
                const double salidas = line.porTipo.salidasOf(kind);
                if (entradas == 0 && salidas == 0)
                    continue;
                if (auto failed = m_db.run(QStringLiteral("INSERT INTO period_kinds (sede, numero, item_id, tipo,"
                                                          " entradas, salidas) VALUES (?, ?, ?, ?, ?, ?)"),
                                           {int(period.sede), period.numero, line.itemId, int(kind), entradas,
                                            salidas}))
                    return failed;
            }
        }
        // Each product starts the next period at its stock, if nobody moved it meanwhile.
        for (const StoreFigureChange &change : versions) {
            int changed = 0;
            if (auto failed = m_db.run(QStringLiteral("UPDATE items SET inicial = ?, entradas = 0, salidas = 0,"
                                                      " version = version + 1 WHERE id = ? AND version = ?"),
                                       {change.value, change.itemId, change.expectedVersion}, nullptr, &changed))
                return failed;
            if (changed != 1)
                return StoreError{StoreError::Kind::changedByOther, {}, {}};
        }
        return insertMovementRows(movements, 0, 0, written);
    });
}
