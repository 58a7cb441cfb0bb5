// Transfers of stock between the branches: sent (out of the sending branch's outputs), in
// transit, and received (into the receiving branch's entries) or undone.

#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <cmath>

namespace {

// NaN and the infinities are refused along with zero and negatives; the upper bound itself is
// accepted.
bool sensibleQuantity(double value)
{
    return std::isfinite(value) && value > 0 && value <= TextFormat::kMaxFieldMagnitude;
}

// Whatever is not quintalva maps to quintalva, so a sender fixes its destination only while there
// are two branches.
InventorySede otherSede(InventorySede sede)
{
    return sede == InventorySede::quintalva ? InventorySede::mallTorrenzaPlaza : InventorySede::quintalva;
}

} // namespace

// Replaces the whole list, so pointers handed out by the lookups below no longer hold. The next id
// only rises: with 5 as the next id and transfers 3 and 7 it becomes 8, and an empty list leaves
// it at 5.
void InventoryRepository::takeTransfers(std::vector<StockTransfer> transfers)
{
    m_transfers = std::move(transfers);
    for (const StockTransfer &transfer : m_transfers)
        m_nextTransferId = std::max(m_nextTransferId, transfer.id + 1);
}

// Reads the shortage through the line's faltante(), so receiveTransfer sets the line's `recibido`
// before asking. Empty text means nothing is short.
QString InventoryRepository::shortText(const TransferLine &line)
{
    const double faltante = line.faltante();
    if (faltante <= 0)
        return {};
    return QStringLiteral("faltaron %1 %2").arg(figureText(faltante), line.unidad);
}

// Gives the first problem in the order of the checks, or nothing for a good line. The caller must
// pass an index within the list; a debug build asserts it.
std::optional<InventoryRepository::TransferProblem>
InventoryRepository::transferLineProblem(const QList<TransferSend> &lines, qsizetype index, InventorySede desde) const
{
    Q_ASSERT(index >= 0 && index < lines.size());
    const TransferSend &line = lines.at(index);
    const InventoryItem *item = itemById(line.itemId);
    if (!item)
        return TransferProblem::unknownProduct;
    if (item->sede() != desde)
        return TransferProblem::otherBranch;
    if (item->retirado())
        return TransferProblem::retired;
    // Only earlier lines are compared, so the first mention of a product stands and the later one
    // is reported: with products 4, 9, 4, index 2 is the repeated one. sendTransfer needs this,
    // because it works out each new figure from the held outputs and a second line would overwrite
    // the first instead of adding to it.
    for (qsizetype earlier = 0; earlier < index; ++earlier) {
        if (lines.at(earlier).itemId == line.itemId)
            return TransferProblem::repeated;
    }
    // Must come before the stock comparison: NaN is not greater than anything and would pass it.
    if (!sensibleQuantity(line.cantidad))
        return TransferProblem::badQuantity;
    // What is sent leaves this branch: never more than it holds.
    if (line.cantidad > item->stockActual())
        return TransferProblem::aboveStock;
    return std::nullopt;
}

// Sends all the lines or none. Gives the id the transfer ended up with, or nothing when the
// request is refused or the commit fails. The held products stay as they are until the functions
// given to commit run.
std::optional<int> InventoryRepository::sendTransfer(InventorySede desde, const QList<TransferSend> &lines,
                                                     UserRole role, const QString &empleado)
{
    if (role != UserRole::admin) {
        saveFailed({StoreError::Kind::notPermitted, {}, {}});
        return std::nullopt;
    }
    bool valid = !lines.isEmpty();
    // Stops at the first line with a problem; an empty list is already invalid.
    for (qsizetype i = 0; valid && i < lines.size(); ++i)
        valid = !transferLineProblem(lines, i, desde);
    if (!valid) {
        saveFailed({StoreError::Kind::invalidChange, {}, {}});
        return std::nullopt;
    }
    ensureMovements();

    // One instant serves the transfer and its movements, so they carry the same time.
    const QDateTime when = Clock::now();
    const InventorySede hacia = otherSede(desde);
    StockTransfer transfer;
    // A provisional id: the store may give another one on writing.
    transfer.id = m_nextTransferId;
    transfer.desde = desde;
    transfer.hacia = hacia;
    transfer.enviadoPor = empleado;
    transfer.enviadoEn = when;
    std::vector<InventoryItem *> items;
    std::vector<StoreFigureChange> salidas;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    const QString motivo = QStringLiteral("Traslado enviado a ") + label(hacia);
    for (const TransferSend &line : lines) {
        InventoryItem *item = itemById(line.itemId);
        // The line copies the product's details as they are now. receiveTransfer works from this
        // copy, both to find the matching product at the other branch and to create one there.
        transfer.lineas.append({item->id(), item->nombre(), item->categoria(), item->area(), item->unidad(),
                                item->minimo(), item->maximo(), item->precioUnitario(), line.cantidad,
                                std::nullopt, std::nullopt});
        // Sending raises the outputs: 3 already out and 4 sent give 7. The product itself still
        // says 3, which is why the movement below takes its stock from `after`.
        const double after = item->salidas() + line.cantidad;
        items.push_back(item);
        // The version the caller read the product at wins over the one held now. Once the write
        // succeeds the product gets this number plus one, so 7 becomes 8.
        salidas.push_back({item->id(), after, line.readAtVersion.value_or(item->version())});
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, 0.0, line.cantidad, motivo, empleado, when,
            MovementDetail::of(MovementKind::trasladoEnviado,
                               InventoryItem::stockOf(item->inventarioInicial(), item->entradas(), after))));
    }
    // The first function writes to the store and returns its failure, if any; the second brings
    // memory into line. Both capture the locals by reference, and the second reads the id that the
    // first may have replaced.
    const bool sent = commit(
        [&](SqlStore &store) {
            // Plain pointers for the store to read; `movements` goes on owning the objects until
            // pushMovement takes them.
            const std::vector<const InventoryMovement *> written = viewsOf(movements);
            SqlStore::Written stored;
            auto failed = store.sendTransfer(transfer, salidas, written, &stored);
            if (!failed) {
                // Another terminal may have taken the id meanwhile: the store gave the next free one.
                transfer.id = stored.id;
                m_follower->keepOwn(stored);
                for (std::size_t i = 0; i < items.size(); ++i)
                    items[i]->setVersion(salidas[i].expectedVersion + 1);
            }
            return failed;
        },
        [&] {
            // `items`, `salidas` and `movements` were filled together, one entry per line, so one
            // index serves all three.
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i]->setSalidas(salidas[i].value);
                pushMovement(std::move(movements[i]));
            }
            // Counts on from the final id: if 12 was proposed and the store gave 15, the next is
            // 16.
            m_nextTransferId = transfer.id + 1;
            // Growing the vector can move its elements, so pointers from transfersOf or
            // transferById must not be kept across a send.
            m_transfers.push_back(transfer);
        });
    return sent ? std::optional(transfer.id) : std::nullopt;
}

// Walks the list backwards, so the transfer added last comes first. A transfer shows up for both
// its sender and its receiver. The pointers lead into m_transfers and own nothing.
QList<const StockTransfer *> InventoryRepository::transfersOf(InventorySede sede) const
{
    QList<const StockTransfer *> out;
    for (auto it = m_transfers.rbegin(); it != m_transfers.rend(); ++it) {
        if (it->desde == sede || it->hacia == sede)
            out.append(&*it);
    }
    return out;
}

// Keeps the order of transfersOf, leaving only what is on its way to this branch.
QList<const StockTransfer *> InventoryRepository::transfersToReceive(InventorySede sede) const
{
    QList<const StockTransfer *> out;
    for (const StockTransfer *transfer : transfersOf(sede)) {
        if (transfer->hacia == sede && transfer->estado == TransferState::enTransito)
            out.append(transfer);
    }
    return out;
}

const StockTransfer *InventoryRepository::transferById(int id) const
{
    for (const StockTransfer &transfer : m_transfers) {
        if (transfer.id == id)
            return &transfer;
    }
    return nullptr;
}

// Names and categories are compared after normalize, the area exactly, and retired products are
// passed over. The first match in held order wins; the product stays owned by m_items, and no
// match gives null.
InventoryItem *InventoryRepository::matchingProduct(InventorySede at, const TransferLine &line) const
{
    const QString nombre = normalize(line.nombre);
    const QString categoria = normalize(line.categoria);
    for (const auto &item : m_items) {
        if (item->sede() == at && !item->retirado() && item->area() == line.area
            && normalize(item->nombre()) == nombre && normalize(item->categoria()) == categoria)
            return item.get();
    }
    return nullptr;
}

// Closes a transfer at the branch it was sent to. Arrivals pair with the transfer's lines by
// position, so the caller must keep their order and give one for each line, including those where
// nothing came.
bool InventoryRepository::receiveTransfer(int transferId, const QList<TransferArrival> &arrivals, InventorySede at,
                                          UserRole role, const QString &empleado)
{
    const StockTransfer *held = transferById(transferId);
    if (role != UserRole::admin || (held && held->hacia != at))
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    // An unknown id is answered in the same way as a transfer already received or undone.
    if (!held || held->estado != TransferState::enTransito)
        return saveFailed({StoreError::Kind::transferClosed, {}, {}});
    if (arrivals.size() != held->lineas.size())
        return saveFailed({StoreError::Kind::invalidChange, {}, {}});
    ensureMovements();

    const QDateTime when = Clock::now();
    // Work goes on in a copy, so a refusal further down leaves the held transfer in transit.
    StockTransfer received = *held;
    received.estado = TransferState::recibido;
    received.cerradoPor = empleado;
    received.cerradoEn = when;
    const QString motivo = QStringLiteral("Traslado recibido de ") + label(held->desde);
    // Owns the new products until they move into m_items. Growing this vector does not move the
    // products themselves, so the pointers in `into` stay good.
    std::vector<std::unique_ptr<InventoryItem>> made;
    // Per line: the product it goes into (held, or one of `made`), or nothing for nothing received.
    std::vector<InventoryItem *> into;
    std::vector<StoreFigureChange> entradas;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    for (qsizetype i = 0; i < arrivals.size(); ++i) {
        const TransferArrival &arrival = arrivals.at(i);
        TransferLine &line = received.lineas[i];
        // Less than was sent is accepted, more is not: of 10 sent, 0 and 7 pass and 11 is refused.
        if (!std::isfinite(arrival.recibido) || arrival.recibido < 0 || arrival.recibido > line.cantidad)
            return saveFailed({StoreError::Kind::invalidChange, {}, {}});
        line.recibido = arrival.recibido;
        if (arrival.recibido == 0) {
            // The empty entry keeps `into` aligned with the lines; such a line gets no movement
            // and names no product.
            into.push_back(nullptr);
            continue;
        }
        InventoryItem *item = nullptr;
        if (arrival.nuevo) {
            // Provisional ids run on without gaps: with 40 next, two new products get 40 and 41.
            const int id = m_nextItemId + int(made.size());
            made.push_back(std::make_unique<InventoryItem>(id, line.nombre, line.categoria, line.area, at,
                                                           line.unidad, line.minimo, line.maximo, line.precio, 0.0));
            item = made.back().get();
        } else {
            // A product chosen by the caller comes before the search by name; either way it must
            // be a current product of this branch.
            item = arrival.itemId ? itemById(*arrival.itemId) : matchingProduct(at, line);
            if (!item || item->sede() != at || item->retirado())
                return saveFailed({StoreError::Kind::invalidChange, {}, {}});
            // Two lines may not go into one held product, as each figure starts from the same held
            // entries: with 5 held, arrivals of 2 and 3 would give 7 and 8, never 10.
            for (const StoreFigureChange &earlier : entradas) {
                if (earlier.itemId == item->id())
                    return saveFailed({StoreError::Kind::invalidChange, {}, {}});
            }
            entradas.push_back({item->id(), item->entradas() + arrival.recibido, item->version()});
        }
        line.recibidoItem = item->id();
        into.push_back(item);
        // A new product gets its entries only after this loop, so its figure is the arrival
        // itself.
        const double entries = arrival.nuevo ? arrival.recibido : item->entradas() + arrival.recibido;
        const QString faltan = shortText(line);
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, arrival.recibido, 0.0, faltan.isEmpty() ? motivo : motivo + QStringLiteral(" · ") + faltan,
            empleado, when,
            MovementDetail::of(MovementKind::trasladoRecibido,
                               InventoryItem::stockOf(item->inventarioInicial(), entries, item->salidas()))));
    }
    // A new product holds what arrived as its entries from the start.
    for (std::size_t i = 0; i < made.size(); ++i) {
        InventoryItem &item = *made[i];
        for (qsizetype l = 0; l < received.lineas.size(); ++l) {
            // Compares addresses: `into` ties each new product to the one line that made it.
            if (into[std::size_t(l)] == &item)
                item.setEntradas(*received.lineas[l].recibido);
        }
    }

    return commit(
        [&](SqlStore &store) {
            std::vector<const InventoryItem *> newItems;
            for (const auto &item : made)
                newItems.push_back(item.get());
            const std::vector<const InventoryMovement *> written = viewsOf(movements);
            SqlStore::Written stored;
            auto failed = store.receiveTransfer(received, newItems, entradas, written, &stored);
            if (failed)
                return failed;
            m_follower->keepOwn(stored);
            // Covers products already held; new ones are not in `entradas`.
            for (const StoreFigureChange &change : entradas)
                itemById(change.itemId)->setVersion(change.expectedVersion + 1);
            // Another terminal took the ids meanwhile: the new products, their movements and the
            // lines that name them take the ids the store gave.
            if (!made.empty() && stored.id != made.front()->id()) {
                // The ids were consecutive, so one difference fits them all: 40 proposed and 43
                // given make a shift of 3.
                const int shift = stored.id - made.front()->id();
                const int from = made.front()->id();
                for (auto &item : made) {
                    auto moved = std::make_unique<InventoryItem>(
                        item->id() + shift, item->nombre(), item->categoria(), item->area(), item->sede(),
                        item->unidad(), item->minimo(), item->maximo(), item->precioUnitario(), 0.0,
                        item->entradas());
                    for (auto &m : movements) {
                        if (m->itemId() == item->id())
                            m = std::make_unique<InventoryMovement>(*moved, m->entradas(), m->salidas(), m->motivo(),
                                                                    m->empleado(), m->fecha(), m->detail());
                    }
                    // Frees the product that `into` pointed to; nothing reads `into` after this.
                    item = std::move(moved);
                }
                for (TransferLine &line : received.lineas) {
                    // Lines that went into a product with an id below the first provisional one
                    // keep it.
                    if (line.recibidoItem && *line.recibidoItem >= from)
                        *line.recibidoItem += shift;
                }
            }
            return failed;
        },
        [&] {
            for (const StoreFigureChange &change : entradas)
                itemById(change.itemId)->setEntradas(change.value);
            for (auto &item : made) {
                m_nextItemId = std::max(m_nextItemId, item->id() + 1);
                // The matcher gets its pointer before the move empties `item`; the product's
                // address does not change.
                m_matcher.add(item.get());
                m_items.push_back(std::move(item));
            }
            for (auto &m : movements)
                pushMovement(std::move(m));
            // Overwrites the entry in place, so its position in the list stays the same.
            for (StockTransfer &transfer : m_transfers) {
                if (transfer.id == received.id)
                    transfer = received;
            }
        },
        AfterFailure::readOthers);
}

// Undoes a transfer still in transit, and only from the branch that sent it. Once received it can
// no longer be undone here.
bool InventoryRepository::cancelTransfer(int transferId, InventorySede at, UserRole role, const QString &empleado)
{
    const StockTransfer *held = transferById(transferId);
    if (role != UserRole::admin || (held && held->desde != at))
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    if (!held || held->estado != TransferState::enTransito)
        return saveFailed({StoreError::Kind::transferClosed, {}, {}});
    ensureMovements();

    const QDateTime when = Clock::now();
    StockTransfer cancelled = *held;
    cancelled.estado = TransferState::anulado;
    cancelled.cerradoPor = empleado;
    cancelled.cerradoEn = when;
    const QString motivo = QStringLiteral("Anulación del traslado n.º %1 enviado a %2")
                               .arg(held->id)
                               .arg(label(held->hacia));
    std::vector<InventoryItem *> items;
    std::vector<StoreFigureChange> salidas;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    for (const TransferLine &line : held->lineas) {
        // Only a product that cannot be found stops the undo; being retired does not.
        InventoryItem *item = itemById(line.itemId);
        if (!item)
            return saveFailed({StoreError::Kind::invalidChange, {}, {}});
        // Takes back just this line's share: outputs of 7 with 4 sent return to 3. sendTransfer
        // refuses repeated products, so no two lines of a transfer it made compete for one figure.
        const double after = item->salidas() - line.cantidad;
        items.push_back(item);
        // Uses the version held now, since the product may have changed after the sending.
        salidas.push_back({item->id(), after, item->version()});
        // The outputs taken back: the movement's outputs are the negative of what was sent.
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, 0.0, -line.cantidad, motivo, empleado, when,
            MovementDetail::of(MovementKind::anulacion,
                               InventoryItem::stockOf(item->inventarioInicial(), item->entradas(), after))));
    }
    return commit(
        [&](SqlStore &store) {
            const std::vector<const InventoryMovement *> written = viewsOf(movements);
            SqlStore::Written stored;
            auto failed = store.cancelTransfer(cancelled, salidas, written, &stored);
            if (!failed) {
                m_follower->keepOwn(stored);
                for (std::size_t i = 0; i < items.size(); ++i)
                    items[i]->setVersion(salidas[i].expectedVersion + 1);
            }
            return failed;
        },
        [&] {
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i]->setSalidas(salidas[i].value);
                pushMovement(std::move(movements[i]));
            }
            for (StockTransfer &transfer : m_transfers) {
                if (transfer.id == cancelled.id)
                    transfer = cancelled;
            }
        },
        AfterFailure::readOthers);
}
