/*
 * Records goods used or thrown away, undoes a delivery, use or waste, and adds up what waste has
 * cost. Each change is checked first, then built as a movement carrying the stock it leaves, and
 * passed with the product's new running totals to writeStockChange, the one place here that stores
 * it and updates memory. An undo is a further movement with negated figures that names the
 * original's number; the original is not altered. Methods that look into the history call
 * ensureMovements before they read it.
 */
#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <QSet>
#include <QStringList>

#include <cmath>

// What happens to a product's stock that adds to its running totals: what was used, what was
// thrown away, and the undoing of such a movement.

namespace {

// A quantity typed by a person must be above zero, unlike a running total.
bool sensibleQuantity(double cantidad)
{
    return std::isfinite(cantidad) && cantidad > 0 && cantidad <= TextFormat::kMaxFieldMagnitude;
}

// Totals may be zero or negative; just their size is limited.
bool sensibleTotal(double total)
{
    return std::isfinite(total) && std::fabs(total) <= TextFormat::kMaxFieldMagnitude;
}

// A figure taken back (0 stays 0, not -0).
double negated(double value)
{
    return value == 0 ? 0.0 : -value;
}

} // namespace

QStringList InventoryRepository::wasteReasons()
{
    // The open reason must stay last, because recordWaste leaves out the last entry when it looks
    // for listed reasons.
    return {QStringLiteral("Vencido"), QStringLiteral("Dañado"), QStringLiteral("Error de preparación"),
            QStringLiteral("Devolución"), QStringLiteral("Otro")};
}

// Empty when the product's stock may be changed from this branch. The branch is tested first, so a
// retired product of another branch is reported as otherBranch.
std::optional<StoreError> InventoryRepository::stockRefusal(const InventoryItem &item, InventorySede sede) const
{
    if (item.sede() != sede)
        return StoreError{StoreError::Kind::otherBranch, {}, {}};
    if (item.retirado())
        return StoreError{StoreError::Kind::retiredProduct, {}, {}};
    return std::nullopt;
}

bool InventoryRepository::recordUse(InventoryItem *item, InventorySede sede, double cantidad,
                                    const QString &empleado, std::optional<qint64> readAtVersion)
{
    Q_ASSERT(item);
    if (const auto refused = stockRefusal(*item, sede))
        return saveFailed(*refused);
    // The sum is checked as well as the quantity, since two acceptable figures can add up to more
    // than a field may hold.
    if (!sensibleQuantity(cantidad) || !sensibleTotal(item->salidas() + cantidad))
        return saveFailed({StoreError::Kind::invalidQuantity, {}, {}});
    ensureMovements();
    const double salidas = item->salidas() + cantidad;
    auto movement = std::make_unique<InventoryMovement>(
        *item, 0.0, cantidad, QString(), empleado, Clock::now(),
        MovementDetail::of(MovementKind::uso,
                           InventoryItem::stockOf(item->inventarioInicial(), item->entradas(), salidas)));
    // The entries are passed on unchanged, because writeStockChange sets both totals.
    return writeStockChange(item, item->entradas(), salidas, std::move(movement), readAtVersion);
}

// Works as recordUse does, but needs a reason and writes a movement of kind merma, which also
// counts in the salidas total.
bool InventoryRepository::recordWaste(InventoryItem *item, InventorySede sede, double cantidad,
                                      const QString &reason, const QString &empleado,
                                      std::optional<qint64> readAtVersion)
{
    Q_ASSERT(item);
    if (const auto refused = stockRefusal(*item, sede))
        return saveFailed(*refused);
    if (!sensibleQuantity(cantidad) || !sensibleTotal(item->salidas() + cantidad))
        return saveFailed({StoreError::Kind::invalidQuantity, {}, {}});
    const QString words = reason.trimmed();
    if (words.isEmpty())
        return saveFailed({StoreError::Kind::missingReason, {}, {}});
    // One of the reasons of the list says it was a waste; the person's own words stand alone.
    const QStringList listed = wasteReasons().mid(0, wasteReasons().size() - 1);
    // The match is exact: "Vencido" is written as "Merma: Vencido", while "vencido" or "Otro" is
    // written as it stands.
    const QString motivo = listed.contains(words) ? QStringLiteral("Merma: ") + words : words;
    ensureMovements();
    const double salidas = item->salidas() + cantidad;
    auto movement = std::make_unique<InventoryMovement>(
        *item, 0.0, cantidad, motivo, empleado, Clock::now(),
        MovementDetail::of(MovementKind::merma,
                           InventoryItem::stockOf(item->inventarioInicial(), item->entradas(), salidas)));
    return writeStockChange(item, item->entradas(), salidas, std::move(movement), readAtVersion);
}

// Takes the totals as they will be, not the differences, and takes ownership of the movement.
// Callers must have done their checks, since none are made here.
bool InventoryRepository::writeStockChange(InventoryItem *item, double entradas, double salidas,
                                           std::unique_ptr<InventoryMovement> movement,
                                           std::optional<qint64> readAtVersion)
{
    return commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            // With readAtVersion the change is tied to what the person had read; without it, to
            // the version held now.
            const qint64 version = readAtVersion.value_or(item->version());
            auto failed = store.saveStockChange(item->id(), entradas, salidas, *movement, version, &written);
            if (!failed) {
                item->setVersion(version + 1);
                m_follower->keepOwn(written);
            }
            return failed;
        },
        [&] {
            // The movement is handed over here, after the store has read it through the pointer
            // above, so this step must come second and run once.
            item->setEntradas(entradas);
            item->setSalidas(salidas);
            pushMovement(std::move(movement));
        });
}

// Looks among the held movements first, then among those read back earlier, and asks the store
// last. The pointer returned is owned by the repository. Null means that it was not found or could
// not be read.
const InventoryMovement *InventoryRepository::movementByNumber(qint64 numero)
{
    ensureMovements();
    if (const InventoryMovement *held = m_movementsByNumber.value(numero, nullptr))
        return held;
    // Older than what is held: asked of the store, and kept once read.
    if (!m_store || numero <= 0 || numero >= m_heldFrom)
        return nullptr;
    // Indexing adds an empty entry for a number not seen before. It must be erased when the read
    // fails, and the reference is not to be used after that.
    std::unique_ptr<InventoryMovement> &kept = m_readBack[numero];
    if (!kept) {
        std::unique_ptr<InventoryMovement> read;
        // A store error and a movement that does not exist end the same way. Nothing is kept, so a
        // later call asks again.
        if (m_store->readMovement(numero, &read) || !read) {
            m_readBack.erase(numero);
            return nullptr;
        }
        kept = std::move(read);
    }
    return kept.get();
}

bool InventoryRepository::isReversed(const InventoryMovement &movement)
{
    ensureMovements();
    return m_reversed.contains(movement.numero());
}

// An undo is of kind anulacion and so cannot itself be undone.
bool InventoryRepository::isReversible(MovementKind kind)
{
    return kind == MovementKind::entradaProveedor || kind == MovementKind::uso || kind == MovementKind::merma;
}

// Names the original by its kind, its local date and time, and its figure. The figure is the
// entries when they are not zero, otherwise what went out.
QString InventoryRepository::reversalText(const InventoryMovement &movement)
{
    const QDateTime local = movement.fecha().toLocalTime();
    const double cantidad = movement.entradas() != 0 ? movement.entradas() : movement.salidas();
    return QStringLiteral("Anulación de %1 %2/%3 %4:%5 · %6 %7")
        .arg(label(movement.kind()), TextFormat::two(local.date().day()), TextFormat::two(local.date().month()),
             TextFormat::two(local.time().hour()), TextFormat::two(local.time().minute()),
             figureText(cantidad), movement.unidad());
}

// The original is looked up by number, so a movement older than those held can be undone too. The
// product must still be known, belong to this branch, not be retired and keep the unit the
// movement was written in.
bool InventoryRepository::reverseMovement(qint64 numero, InventorySede sede, UserRole role,
                                          const QString &empleado)
{
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    const InventoryMovement *original = movementByNumber(numero);
    if (!original || !isReversible(original->kind()))
        return saveFailed({StoreError::Kind::notReversible, {}, {}});
    // A second undo would take the same figures out of the totals twice.
    if (isReversed(*original))
        return saveFailed({StoreError::Kind::alreadyReversed, {}, {}});
    InventoryItem *item = itemById(original->itemId());
    if (!item)
        return saveFailed({StoreError::Kind::notReversible, {}, {}});
    if (const auto refused = stockRefusal(*item, sede))
        return saveFailed(*refused);
    // The product's unit may have changed since: the figures are taken back as they were.
    if (original->unidad() != item->unidad())
        return saveFailed({StoreError::Kind::notReversible, {}, {}});
    // With totals of 100 in and 40 out, undoing a use of 5 leaves 100 and 35, and undoing a
    // delivery of 20 leaves 80 and 40.
    const double entradas = item->entradas() - original->entradas();
    const double salidas = item->salidas() - original->salidas();
    if (!sensibleTotal(entradas) || !sensibleTotal(salidas))
        return saveFailed({StoreError::Kind::invalidQuantity, {}, {}});
    // The undo's figures are the change it makes to the running totals: the original's, negated.
    auto movement = std::make_unique<InventoryMovement>(
        *item, negated(original->entradas()), negated(original->salidas()), reversalText(*original), empleado, Clock::now(),
        MovementDetail::of(MovementKind::anulacion, InventoryItem::stockOf(item->inventarioInicial(), entradas, salidas),
                           std::nullopt, original->numero()));
    // No earlier version is passed: the totals were just worked out from the product as it is held
    // now.
    return writeStockChange(item, entradas, salidas, std::move(movement), std::nullopt);
}

// Waste is valued at the product's present price, not the one it had when thrown away, so the
// result changes when prices do. Without a starting time, all the held waste of the branch is
// considered.
InventoryRepository::WasteValue InventoryRepository::wasteValue(InventorySede sede,
                                                               const std::optional<QDateTime> &since)
{
    ensureMovements();
    WasteValue out;
    QSet<int> unpriced;
    // Every waste held: a movement's time is the clock's when it was written, which need not
    // follow the order of the history.
    for (const InventoryMovement *held : m_wastes) {
        const InventoryMovement &m = *held;
        // A waste at exactly the starting time counts. One that was undone does not.
        if (m.sede() != sede || (since && m.fecha() < *since)
            || m_reversed.contains(m.numero()))
            continue;
        // Counted before the price is looked up, so mermas includes waste that adds nothing to
        // valor.
        ++out.mermas;
        const InventoryItem *item = itemById(m.itemId());
        const std::optional<double> precio = item ? item->precioUnitario() : std::nullopt;
        // A product whose unit changed since counts the waste in the unit it was written in.
        if (!precio || item->unidad() != m.unidad()) {
            // The set holds products, not movements: three wastes of one unpriced product make
            // sinPrecio 1.
            unpriced.insert(m.itemId());
            continue;
        }
        // A waste of 2 at 3000 and another of 1.5 at 1000 come to 7500.
        out.valor += m.salidas() * *precio;
    }
    out.sinPrecio = int(unpriced.size());
    return out;
}
