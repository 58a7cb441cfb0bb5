#include "state/inventory_repository.h"

#include "base/clock.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <algorithm>

void InventoryRepository::takePeriods(std::vector<StockPeriod> periods)
{
    // A closed period never changes: the lines held stay with it.
    for (StockPeriod &fresh : periods) {
        const auto held = std::find_if(m_periods.begin(), m_periods.end(), [&](const StockPeriod &p) {
            return p.sede == fresh.sede && p.numero == fresh.numero;
        });
        if (held != m_periods.end() && fresh.lineas.empty())
            fresh.lineas = std::move(held->lineas);
    }
    m_periods = std::move(periods);
}

QList<StockPeriod> InventoryRepository::closedPeriods(InventorySede sede) const
{
    QList<StockPeriod> out;
    for (const StockPeriod &period : m_periods) {
        if (period.sede != sede)
            continue;
        StockPeriod header = period;
        header.lineas.clear();
        out.append(std::move(header));
    }
    return out;
}

namespace {

void addSums(QHash<int, KindSums> &to, const QHash<int, KindSums> &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        KindSums &of = to[it.key()];
        for (std::size_t k = 0; k < of.entradas.size(); ++k) {
            of.entradas.at(k) += it.value().entradas.at(k);
            of.salidas.at(k) += it.value().salidas.at(k);
        }
    }
}

} // namespace

qint64 InventoryRepository::openPeriodStart(InventorySede sede) const
{
    qint64 start = 0;
    int numero = 0;
    for (const StockPeriod &closed : m_periods) {
        if (closed.sede == sede && closed.numero > numero) {
            numero = closed.numero;
            start = closed.hastaSeq;
        }
    }
    return start;
}

void InventoryRepository::holdSums(HeldSums sums)
{
    const auto held = std::find_if(m_heldSums.begin(), m_heldSums.end(),
                                   [&](const HeldSums &h) { return h.sede == sums.sede; });
    if (held != m_heldSums.end())
        *held = std::move(sums);
    else
        m_heldSums.push_back(std::move(sums));
}

void InventoryRepository::prepareOpenPeriod(InventorySede sede)
{
    if (!m_store || m_opening || m_summing.value(int(sede)) == m_store.get())
        return;
    ensureMovements();
    const qint64 afterSeq = openPeriodStart(sede);
    // Only the history that is final is summed to be held: a movement numbered below one
    // already read may still come from another terminal.
    const qint64 upToSeq = settledNumber();
    const auto held = std::find_if(m_heldSums.cbegin(), m_heldSums.cend(), [&](const HeldSums &h) {
        return h.sede == sede && h.afterSeq == afterSeq && h.upToSeq <= upToSeq;
    });
    if (held != m_heldSums.cend() || upToSeq <= afterSeq)
        return;
    m_summing.insert(int(sede), m_store.get());
    m_store->readKindSumsLater(sede, afterSeq, upToSeq, this,
                               [this, sede, afterSeq, upToSeq](std::optional<QHash<int, KindSums>> sums) {
        m_summing.remove(int(sede));
        // Of no use once the period has been closed, or a reading here went further meanwhile.
        if (!sums || openPeriodStart(sede) != afterSeq)
            return;
        const auto now = std::find_if(m_heldSums.cbegin(), m_heldSums.cend(), [&](const HeldSums &h) {
            return h.sede == sede && h.afterSeq == afterSeq && h.upToSeq >= upToSeq;
        });
        if (now == m_heldSums.cend())
            holdSums({sede, afterSeq, upToSeq, std::move(*sums)});
        Q_EMIT openPeriodPrepared();
    });
}

std::optional<QHash<int, KindSums>> InventoryRepository::kindSums(InventorySede sede, qint64 afterSeq, qint64 upToSeq)
{
    if (m_store) {
        // Sums add up over consecutive spans of the history: what was read already is held, and
        // only the movements after it are asked of the store. Only the final part of the history
        // is held (below a number another terminal may still commit, see settledNumber()); the
        // rest is read each time.
        const qint64 settled = std::max(afterSeq, std::min(upToSeq, settledNumber()));
        QHash<int, KindSums> sums;
        qint64 from = afterSeq;
        const auto held = std::find_if(m_heldSums.cbegin(), m_heldSums.cend(), [&](const HeldSums &h) {
            return h.sede == sede && h.afterSeq == afterSeq && h.upToSeq <= settled;
        });
        if (held != m_heldSums.cend()) {
            sums = held->sums;
            from = held->upToSeq;
        }
        if (from < settled || held == m_heldSums.cend()) {
            QHash<int, KindSums> more;
            if (m_store->readKindSums(sede, from, settled, &more))
                return std::nullopt;
            addSums(sums, more);
        }
        holdSums({sede, afterSeq, settled, sums});
        if (settled < upToSeq) {
            QHash<int, KindSums> more;
            if (m_store->readKindSums(sede, settled, upToSeq, &more))
                return std::nullopt;
            addSums(sums, more);
        }
        return sums;
    }
    ensureMovements();
    QHash<int, KindSums> sums;
    for (const auto &held : m_movements) {
        const InventoryMovement &m = *held;
        if (m.sede() != sede || m.numero() <= afterSeq || m.numero() > upToSeq)
            continue;
        MovementKind kind = m.kind();
        // An undo counts against what it undid; one that names no movement takes a transfer back.
        if (kind == MovementKind::anulacion) {
            const InventoryMovement *undone = m.anula() ? movementByNumber(*m.anula()) : nullptr;
            kind = undone ? undone->kind() : MovementKind::trasladoEnviado;
        }
        const std::optional<std::size_t> at = summedKind(kind);
        if (!at)
            continue;
        KindSums &of = sums[m.itemId()];
        of.entradas.at(*at) += m.entradas();
        of.salidas.at(*at) += m.salidas();
    }
    return sums;
}

std::optional<StockPeriod> InventoryRepository::periodFigures(InventorySede sede, int numero)
{
    if (numero > 0) {
        const auto held = std::find_if(m_periods.begin(), m_periods.end(), [&](const StockPeriod &p) {
            return p.sede == sede && p.numero == numero;
        });
        if (held == m_periods.end())
            return std::nullopt;
        if (held->lineas.empty() && m_store) {
            StockPeriod read = *held;
            if (m_store->readPeriodLines(&read))
                return std::nullopt;
            held->lineas = std::move(read.lineas);
        }
        return *held;
    }

    StockPeriod open;
    open.sede = sede;
    open.numero = 1;
    for (const StockPeriod &closed : m_periods) {
        if (closed.sede == sede && closed.numero >= open.numero) {
            open.numero = closed.numero + 1;
            open.desde = closed.hasta;
            open.desdeSeq = closed.hastaSeq;
        }
    }
    ensureMovements();
    open.hasta = Clock::now();
    open.hastaSeq = m_lastNumber;
    const std::optional<QHash<int, KindSums>> sums = kindSums(sede, open.desdeSeq, open.hastaSeq);
    if (!sums)
        return std::nullopt;
    for (const auto &item : m_items) {
        if (item->sede() != sede)
            continue;
        PeriodLine line;
        line.itemId = item->id();
        line.nombre = item->nombre();
        line.categoria = item->categoria();
        line.area = item->area();
        line.unidad = item->unidad();
        line.inicial = item->inventarioInicial();
        line.entradas = item->entradas();
        line.salidas = item->salidas();
        line.final = item->stockActual();
        line.precio = item->precioUnitario();
        line.porTipo = sums->value(item->id());
        open.lineas.push_back(std::move(line));
    }
    return open;
}

bool InventoryRepository::closePeriod(InventorySede sede, UserRole role, const QString &empleado)
{
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    if (!reachable())
        return false;
    std::optional<StockPeriod> period = periodFigures(sede, 0);
    if (!period)
        return saveFailed({StoreError::Kind::notConnected, {}, {}});
    period->cerradoPor = empleado;
    const QString motivo = QStringLiteral("Cierre de periodo %1").arg(period->numero);
    std::vector<InventoryItem *> items;
    std::vector<StoreFigureChange> versions;
    std::vector<std::unique_ptr<InventoryMovement>> movements;
    for (const PeriodLine &line : period->lineas) {
        InventoryItem *item = itemById(line.itemId);
        items.push_back(item);
        versions.push_back({item->id(), line.final, item->version()});
        movements.push_back(std::make_unique<InventoryMovement>(
            *item, 0.0, 0.0, motivo, empleado, period->hasta,
            MovementDetail::of(MovementKind::cierrePeriodo, line.final)));
    }
    return commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            auto failed = store.closePeriod(*period, versions, viewsOf(movements), &written);
            if (!failed) {
                for (InventoryItem *item : items)
                    item->setVersion(item->version() + 1);
                m_follower->keepOwn(written);
            }
            return failed;
        },
        [&] {
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i]->setInventarioInicial(period->lineas[i].final);
                items[i]->setEntradas(0);
                items[i]->setSalidas(0);
            }
            for (auto &movement : movements)
                pushMovement(std::move(movement));
            m_periods.push_back(std::move(*period));
        },
        AfterFailure::readOthers);
}
