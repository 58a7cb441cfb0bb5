// Physical counts of an area: typed line by line by anyone, kept in the store as typed, and
// applied by an administrator as one adjustment per product that differs.

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <algorithm>
#include <cmath>

namespace {

// The test is on the magnitude, so a negative total within the limit passes; NaN and infinities
// fail the first half.
bool sensibleTotal(double total)
{
    return std::isfinite(total) && std::fabs(total) <= TextFormat::kMaxFieldMagnitude;
}

// An empty optional equals neither kind, so having no error at all gives false.
bool isClosedKind(const std::optional<StoreError::Kind> &kind)
{
    return kind == StoreError::Kind::countApplied || kind == StoreError::Kind::countDiscarded;
}

} // namespace

// Replaces the whole list, so pointers handed out earlier by the lookups below are no longer
// valid. The next id only grows: with counts 3 and 7 taken in it is at least 8, and a shorter list
// later does not bring it back down.
void InventoryRepository::takeCounts(std::vector<PhysicalCount> counts)
{
    m_counts = std::move(counts);
    for (const PhysicalCount &count : m_counts)
        m_nextCountId = std::max(m_nextCountId, count.id + 1);
}

// The pointer goes into m_counts, so it holds only until that vector is changed or replaced. When
// the area has no open count the result is null, which recordCount takes as leave to start one.
const PhysicalCount *InventoryRepository::countInProgress(InventorySede sede, InventoryArea area) const
{
    for (const PhysicalCount &count : m_counts) {
        if (count.sede == sede && count.area == area && count.estado == CountState::enCurso)
            return &count;
    }
    return nullptr;
}

const PhysicalCount *InventoryRepository::countById(int id) const
{
    for (const PhysicalCount &count : m_counts) {
        if (count.id == id)
            return &count;
    }
    return nullptr;
}

// A count marked as applied but lacking a closing time is passed over, which is what allows the
// times to be dereferenced below. On equal times the one later in m_counts wins, because of the
// >=.
const PhysicalCount *InventoryRepository::lastAppliedCount(InventorySede sede, InventoryArea area) const
{
    const PhysicalCount *last = nullptr;
    for (const PhysicalCount &count : m_counts) {
        if (count.sede != sede || count.area != area || count.estado != CountState::aplicado || !count.cerradoEn)
            continue;
        if (!last || *count.cerradoEn >= *last->cerradoEn)
            last = &count;
    }
    return last;
}

// The cast takes off only the const that the shared lookup adds: m_counts is not const here, since
// this method is not.
PhysicalCount *InventoryRepository::heldCount(int id)
{
    return const_cast<PhysicalCount *>(countById(id));
}

// Zero is a valid count, an empty shelf; a negative one is not, unlike in sensibleTotal.
bool InventoryRepository::sensibleCount(double contado)
{
    return std::isfinite(contado) && contado >= 0 && contado <= TextFormat::kMaxFieldMagnitude;
}

// Stores one typed line and returns the id of the count it landed in, or nothing with the error
// set. Without `countId` the line joins the area's open count or starts one; with it, the line
// must go to that very count.
std::optional<int> InventoryRepository::recordCount(InventoryItem *item, double contado, const QString &empleado,
                                                    std::optional<int> countId)
{
    Q_ASSERT(item);
    if (item->retirado()) {
        saveFailed({StoreError::Kind::retiredProduct, {}, {}});
        return std::nullopt;
    }
    if (!sensibleCount(contado)) {
        saveFailed({StoreError::Kind::invalidQuantity, {}, {}});
        return std::nullopt;
    }
    const PhysicalCount *open = countInProgress(item->sede(), item->area());
    // A line meant for one count must not slip into another opened since for the same area, so a
    // different open count is refused as much as none. An id that is not held is reported as
    // applied.
    if (countId && (!open || open->id != *countId)) {
        const PhysicalCount *held = countById(*countId);
        const bool discarded = held && held->estado == CountState::descartado;
        saveFailed({discarded ? StoreError::Kind::countDiscarded : StoreError::Kind::countApplied, {}, {}});
        // The text is made again from the kind alone, replacing whatever saveFailed left in
        // m_lastError.
        m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
        return std::nullopt;
    }

    const QDateTime when = Clock::now();
    PhysicalCount start;
    // With no open count this id is a proposal: the store answers with the one really used.
    start.id = open ? open->id : m_nextCountId;
    start.sede = item->sede();
    start.area = item->area();
    start.iniciadoPor = empleado;
    start.iniciadoEn = when;
    // The stock held here is the first value of `sistema`; the store call below receives the
    // address of that field and may set it.
    CountLine line{item->id(), contado, item->stockActual(), empleado, when};
    bool unknownCount = false;
    const bool saved = commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            auto failed = store.saveCountLine(start, countId, line, &written, &line.sistema);
            if (!failed) {
                // Another terminal may have started the area's count meanwhile: the line went there.
                unknownCount = !countById(written.id);
                // The memory half of the commit looks the count up by this id, and the caller gets
                // it back, so it has to be corrected before either happens.
                start.id = written.id;
            }
            return failed;
        },
        [&] {
            PhysicalCount *count = heldCount(start.id);
            if (!count) {
                m_counts.push_back(start);
                m_nextCountId = std::max(m_nextCountId, start.id + 1);
                count = &m_counts.back();
            }
            // One line per product: counting it again replaces the earlier line whole, with its
            // system figure, employee and time. Typing 12 and then 15 leaves 15, not 27.
            for (CountLine &held : count->lineas) {
                if (held.itemId == line.itemId) {
                    held = line;
                    return;
                }
            }
            count->lineas.append(line);
        },
        AfterFailure::readOthers);
    if (!saved) {
        // The count may have been closed between the check above and the write; the message then
        // has to say so.
        if (isClosedKind(m_lastErrorKind))
            m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
        return std::nullopt;
    }
    // Who started a count made elsewhere, and its other lines, are the store's to tell.
    if (unknownCount)
        refreshFromStore();
    return start.id;
}

// Sorts the lines of a count into equal, retired and different, without changing anything. 8
// counted against 10 in the system, at a price of 5, gives a difference of -2 worth -10. An
// unknown id gives an empty review.
InventoryRepository::CountReview InventoryRepository::reviewCount(int countId) const
{
    CountReview review;
    const PhysicalCount *count = countById(countId);
    if (!count)
        return review;
    for (const CountLine &line : count->lineas) {
        InventoryItem *item = itemById(line.itemId);
        // A product that is gone or belongs to another branch now is left out without being
        // tallied anywhere.
        if (!item || item->sede() != count->sede)
            continue;
        if (item->retirado()) {
            ++review.retirados;
            continue;
        }
        // Compared with the figure kept in the line, not with today's stock: what moved after the
        // counting is no difference of the count.
        const double diferencia = line.contado - line.sistema;
        if (diferencia == 0) {
            ++review.iguales;
            continue;
        }
        // Stays empty without a price, so that an unknown value is not taken for zero and sorts
        // apart from it.
        std::optional<double> valor;
        if (item->precioUnitario())
            valor = *item->precioUnitario() * diferencia;
        review.diferencias.append({item, line.contado, line.sistema, diferencia, valor});
    }
    for (const InventoryItem *item : itemsForArea(count->sede, count->area)) {
        if (!count->lineOf(item->id()))
            ++review.sinContar;
    }
    // Priced differences come first, the largest amount of money on top whatever its sign, so -10
    // goes before 8. Those without a price follow by size of the difference. Ties keep the order
    // in which the lines are held.
    std::stable_sort(review.diferencias.begin(), review.diferencias.end(),
                     [](const CountDifference &a, const CountDifference &b) {
                         if (a.valor.has_value() != b.valor.has_value())
                             return a.valor.has_value();
                         if (a.valor)
                             return std::fabs(*a.valor) > std::fabs(*b.valor);
                         return std::fabs(a.diferencia) > std::fabs(b.diferencia);
                     });
    return review;
}

// One attempt at applying: turns each difference into a new total of entries or outputs plus a
// movement, and writes them together with the closing of the count. `outcome` is filled on success
// alone; applyCount decides whether a failure is worth another attempt.
bool InventoryRepository::writeCountApplication(const PhysicalCount &count, const QString &empleado,
                                                CountOutcome *outcome)
{
    const QDateTime when = Clock::now();
    // Closed on a copy, so that a refused write leaves the held count open.
    PhysicalCount closed = count;
    closed.estado = CountState::aplicado;
    closed.cerradoPor = empleado;
    closed.cerradoEn = when;
    const CountReview review = reviewCount(count.id);
    std::vector<InventoryItem *> items;
    std::vector<StoreFigureChange> entradas;
    std::vector<StoreFigureChange> salidas;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    for (const CountDifference &difference : review.diferencias) {
        InventoryItem *item = difference.item;
        // The difference as it was when the product was counted, added to what it holds now.
        const double arriba = difference.diferencia > 0 ? difference.diferencia : 0.0;
        // Kept positive, as outputs add up: 8 counted against 10 gives 2, and outputs of 33 become
        // 35. Outputs made since the counting are already in the 33 and are kept.
        const double abajo = difference.diferencia < 0 ? -difference.diferencia : 0.0;
        const double entries = item->entradas() + arriba;
        const double outputs = item->salidas() + abajo;
        // One total out of range refuses the whole count, before anything has been written.
        if (!sensibleTotal(entries) || !sensibleTotal(outputs))
            return saveFailed({StoreError::Kind::invalidQuantity, {}, {}});
        items.push_back(item);
        // reviewCount leaves out differences of zero, so the other branch is a shortage. The
        // version read here goes along as the one expected in the store.
        if (arriba > 0)
            entradas.push_back({item->id(), entries, item->version()});
        else
            salidas.push_back({item->id(), outputs, item->version()});
        const QString motivo = QStringLiteral("Conteo físico de %1: contado %2 %3, en sistema %4 %3")
                                   .arg(label(count.area), figureText(difference.contado), item->unidad(),
                                        figureText(difference.sistema));
        // The movement records the stock as it will be after the adjustment; the product itself
        // still has its old totals at this point.
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, arriba, abajo, motivo, empleado, when,
            MovementDetail::of(MovementKind::ajusteConteo,
                               InventoryItem::stockOf(item->inventarioInicial(), entries, outputs))));
    }
    const bool written = commit(
        [&](SqlStore &store) {
            const std::vector<const InventoryMovement *> rows = viewsOf(movements);
            SqlStore::Written stored;
            auto failed = store.closeCount(closed, entradas, salidas, rows, &stored);
            if (!failed) {
                m_follower->keepOwn(stored);
                // Each difference went to one of the two lists, so a product moves on by one
                // version here. Without this its next write would expect a version already passed.
                for (const StoreFigureChange &change : entradas)
                    itemById(change.itemId)->setVersion(change.expectedVersion + 1);
                for (const StoreFigureChange &change : salidas)
                    itemById(change.itemId)->setVersion(change.expectedVersion + 1);
            }
            return failed;
        },
        [&] {
            for (const StoreFigureChange &change : entradas)
                itemById(change.itemId)->setEntradas(change.value);
            for (const StoreFigureChange &change : salidas)
                itemById(change.itemId)->setSalidas(change.value);
            // Ownership passes to the history here, leaving empty pointers in `movements`; the
            // views given to the store were used before this.
            for (auto &movement : movements)
                pushMovement(std::move(movement));
            // Looked up again by id, because `count` is the caller's copy and not the held one.
            if (PhysicalCount *held = heldCount(closed.id))
                *held = closed;
        },
        AfterFailure::readOthers);
    if (written) {
        outcome->ajustes = int(items.size());
        outcome->sinContar = review.sinContar;
    }
    return written;
}

// Administrators only. Tries up to four times, and gives nothing with the last error left in place
// when the count is closed, the write fails for another reason, or the attempts run out.
std::optional<InventoryRepository::CountOutcome> InventoryRepository::applyCount(int countId, UserRole role,
                                                                                 const QString &empleado)
{
    if (role != UserRole::admin) {
        saveFailed({StoreError::Kind::notPermitted, {}, {}});
        return std::nullopt;
    }
    ensureMovements();
    CountOutcome outcome;
    // A product another terminal changed after these figures were read refuses the write; the
    // adjustment is relative to the stock at counting, so it is made again on the figures read
    // back (a few times at most: a busy product may keep moving).
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Looked up on each attempt: what was read after a refusal may have replaced the held
        // counts or closed this one.
        const PhysicalCount *held = countById(countId);
        if (!held || held->estado != CountState::enCurso) {
            const bool discarded = held && held->estado == CountState::descartado;
            saveFailed({discarded ? StoreError::Kind::countDiscarded : StoreError::Kind::countApplied, {}, {}});
            m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
            return std::nullopt;
        }
        // A copy, since a failed commit may read the counts again and leave `held` pointing at
        // nothing.
        const PhysicalCount count = *held;
        if (writeCountApplication(count, empleado, &outcome))
            return outcome;
        if (isClosedKind(m_lastErrorKind)) {
            m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
            return std::nullopt;
        }
        // Only a product changed elsewhere is cured by newer figures; any other failure would just
        // repeat.
        if (m_lastErrorKind != StoreError::Kind::changedByOther)
            return std::nullopt;
        // Tells the caller, should a later attempt succeed, that the figures applied are not the
        // ones first reviewed.
        outcome.releido = true;
    }
    return std::nullopt;
}

// Closes the count as discarded and leaves the products as they are. A count already closed is
// refused with the kind that tells how it was closed.
bool InventoryRepository::discardCount(int countId, UserRole role, const QString &empleado)
{
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    const PhysicalCount *held = countById(countId);
    if (!held || held->estado != CountState::enCurso) {
        const bool discarded = held && held->estado == CountState::descartado;
        saveFailed({discarded ? StoreError::Kind::countDiscarded : StoreError::Kind::countApplied, {}, {}});
        m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
        return false;
    }
    PhysicalCount closed = *held;
    closed.estado = CountState::descartado;
    closed.cerradoPor = empleado;
    closed.cerradoEn = Clock::now();
    const bool written = commit(
        [&](SqlStore &store) {
            SqlStore::Written stored;
            // The same store call as for applying, with no totals and no movements: only the count
            // itself changes.
            return store.closeCount(closed, {}, {}, {}, &stored);
        },
        [&] {
            // Found by id after the write, as `held` may have gone stale if the counts were read
            // again.
            if (PhysicalCount *count = heldCount(closed.id))
                *count = closed;
        },
        AfterFailure::readOthers);
    if (!written && isClosedKind(m_lastErrorKind))
        m_lastError = StoreError{*m_lastErrorKind, {}, {}}.message();
    return written;
}
