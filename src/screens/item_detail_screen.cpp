#include "item_detail_screen.h"

#include "item_tile.h"
#include "sound_service.h"
#include "text_format.h"

#include <algorithm>
#include <cmath>

namespace {

const QList<QByteArray> kHistoryRoles { "icon", "entradasText", "salidasText", "motivo", "empleado",
    "fecha" };

QString movementKey(const InventoryMovement *movement)
{
    return QString::number(quintptr(movement), 16);
}

} // namespace

ItemDetailScreenModel::ItemDetailScreenModel(QObject *parent)
    : QObject(parent)
    , m_history(new RowListModel(kHistoryRoles, this))
{
}

void ItemDetailScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(
            m_repository, &InventoryRepository::changed, this, &ItemDetailScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void ItemDetailScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &ItemDetailScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}

void ItemDetailScreenModel::setItemId(int id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    Q_EMIT itemIdChanged();
    recompute();
}

InventoryItem *ItemDetailScreenModel::item() const
{
    return m_repository ? m_repository->itemById(m_itemId) : nullptr;
}

QString ItemDetailScreenModel::qty(double value) const
{
    const InventoryItem *it = item();
    return it ? ItemTileText::formatQty(value, it->unidad()) : QString();
}

QString ItemDetailScreenModel::nombre() const
{
    const InventoryItem *it = item();
    return it ? it->nombre() : QString();
}

QString ItemDetailScreenModel::categoria() const
{
    const InventoryItem *it = item();
    return it ? it->categoria() : QString();
}

int ItemDetailScreenModel::status() const
{
    const InventoryItem *it = item();
    return it ? int(it->status()) : int(StockStatus::ok);
}

QString ItemDetailScreenModel::stockText() const
{
    const InventoryItem *it = item();
    return it ? qty(it->stockActual()) : QString();
}

double ItemDetailScreenModel::rangeFill() const
{
    const InventoryItem *it = item();
    return it ? rangeFill(*it) : 0.0;
}

double ItemDetailScreenModel::rangeFill(const InventoryItem &item)
{
    const double fraction = item.rangeFraction();
    if (std::isnan(fraction))
        return 0.0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString ItemDetailScreenModel::minText() const
{
    const InventoryItem *it = item();
    return it ? QStringLiteral("Mín: ") + qty(it->minimo()) : QString();
}

QString ItemDetailScreenModel::maxText() const
{
    const InventoryItem *it = item();
    return it ? QStringLiteral("Máx: ") + qty(it->maximo()) : QString();
}

QString ItemDetailScreenModel::diferenciaText(const InventoryItem &item)
{
    const QString q = ItemTileText::formatQty(item.diferencia(), item.unidad());
    return item.stockActual() - item.minimo() >= 0 ? QLatin1Char('+') + q : q;
}

QString ItemDetailScreenModel::diferenciaText() const
{
    const InventoryItem *it = item();
    return it ? diferenciaText(*it) : QString();
}

QString ItemDetailScreenModel::pedidoText() const
{
    const InventoryItem *it = item();
    return it ? qty(it->pedidoSugerido()) : QString();
}

bool ItemDetailScreenModel::showPrice() const
{
    const InventoryItem *it = item();
    return it && isAdmin() && it->precioUnitario().has_value();
}

QString ItemDetailScreenModel::precioText() const
{
    return showPrice() ? TextFormat::currency(*item()->precioUnitario()) : QString();
}

QString ItemDetailScreenModel::valorText() const
{
    return showPrice() ? TextFormat::currency(item()->valorTotal().value_or(0.0)) : QString();
}

QString ItemDetailScreenModel::historyTitle() const
{
    return isAdmin() ? QStringLiteral("Historial de movimientos")
                     : QStringLiteral("Mis movimientos de este producto");
}

QString ItemDetailScreenModel::historyEmptyText() const
{
    if (!m_historyEmpty)
        return {};
    return isAdmin() ? QStringLiteral("Aún no hay movimientos registrados.")
                     : QStringLiteral("Aún no has registrado movimientos para este producto.");
}

QString ItemDetailScreenModel::formTitle() const
{
    return isAdmin() ? QStringLiteral("Registrar movimiento") : QStringLiteral("Registrar salida");
}

QString ItemDetailScreenModel::inicialText() const
{
    const InventoryItem *it = item();
    return it ? QStringLiteral("Inventario inicial: ") + qty(it->inventarioInicial()) : QString();
}

QString ItemDetailScreenModel::saveText() const
{
    return isAdmin() ? QStringLiteral("Guardar movimiento") : QStringLiteral("Registrar salida");
}

QString ItemDetailScreenModel::initialEntradas() const
{
    const InventoryItem *it = item();
    return it ? TextFormat::fmt(it->entradas()) : QString();
}

QString ItemDetailScreenModel::initialSalidas() const
{
    const InventoryItem *it = item();
    return it ? TextFormat::fmt(it->salidas()) : QString();
}

QString ItemDetailScreenModel::initialObservaciones() const
{
    const InventoryItem *it = item();
    return it ? it->observaciones() : QString();
}

std::optional<double> ItemDetailScreenModel::parseQuantity(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.trimmed().toDouble(&ok);
    // "nan", "inf" and overflowing texts read as numbers to Qt, not to a person counting stock.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString ItemDetailScreenModel::fechaText(const QDateTime &fecha)
{
    const QDateTime local = fecha.toLocalTime();
    return QString::number(local.date().day()) + QLatin1Char('/')
        + QString::number(local.date().month()) + QStringLiteral(" · ")
        + TextFormat::two(local.time().hour()) + QLatin1Char(':')
        + TextFormat::two(local.time().minute());
}

QString ItemDetailScreenModel::save(
    const QString &entradasText, const QString &salidasText, const QString &observaciones)
{
    InventoryItem *it = item();
    if (!it || !m_repository)
        return {};
    SoundService::playClick();
    const bool admin = isAdmin();
    const double salidas = parseQuantity(salidasText).value_or(it->salidas());
    std::optional<double> entradas;
    if (admin)
        entradas = parseQuantity(entradasText).value_or(it->entradas());
    const QString empleado = m_auth ? m_auth->userNameText() : QString();
    m_repository->registerMovement(it, entradas, salidas, observaciones, empleado);
    return admin ? QStringLiteral("Movimiento guardado") : QStringLiteral("Salida registrada");
}

void ItemDetailScreenModel::recompute()
{
    QList<RowListModel::Row> rows;
    int total = 0;
    if (item()) {
        const bool admin = isAdmin();
        const QString user = m_auth ? m_auth->userNameText() : QString();
        const bool signedIn = m_auth && m_auth->userName().has_value();
        for (const InventoryMovement *m : m_repository->movementsForItem(m_itemId)) {
            // A user sees only what they recorded (exact, case-sensitive name).
            if (!admin && (!signedIn || m->empleado() != user))
                continue;
            ++total;
            if (rows.size() >= kHistoryRows)
                continue;
            const bool in = m->entradas() > 0;
            const bool out = m->salidas() > 0;
            const QString icon = in && !out ? QStringLiteral("arrow_downward")
                : out && !in                ? QStringLiteral("arrow_upward")
                                            : QStringLiteral("swap_vert");
            rows.append({ movementKey(m),
                { icon,
                    in ? QLatin1Char('+') + ItemTileText::formatQty(m->entradas(), m->unidad())
                       : QString(),
                    out ? QLatin1Char('-') + ItemTileText::formatQty(m->salidas(), m->unidad())
                        : QString(),
                    m->motivo(), admin ? m->empleado() : QString(), fechaText(m->fecha()) } });
        }
    }
    m_history->setRows(std::move(rows));
    m_historyEmpty = total == 0;
    m_historyMore = total > kHistoryRows ? QStringLiteral("y %1 más...").arg(total - kHistoryRows)
                                         : QString();
    Q_EMIT recomputed();
}
