#include "screens/item_detail_screen.h"

#include "widgets/item_tile.h"
#include "services/sound_service.h"
#include "base/text_format.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kHistoryRoles { "icon", "entradasText", "salidasText", "motivo", "empleado",
    "fecha" };

QString movementKey(const InventoryMovement *movement)
{
    return QString::number(quintptr(movement), 16);
}

} // namespace

ItemDetailScreenModel::ItemDetailScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_history(new KeyedRowsModel(kHistoryRoles, {}, this))
{
}

void ItemDetailScreenModel::setItemId(int id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    m_formVersion.reset();
    m_currentFigures.clear();
    Q_EMIT itemIdChanged();
    recompute();
}

InventoryItem *ItemDetailScreenModel::item() const
{
    return repository() ? m_item : nullptr;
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

Stock::Status ItemDetailScreenModel::status() const
{
    const InventoryItem *it = item();
    return it ? Stock::of(it->status()) : Stock::Ok;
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
    return it ? TextFormat::exact(it->entradas()) : QString();
}

QString ItemDetailScreenModel::initialSalidas() const
{
    const InventoryItem *it = item();
    return it ? TextFormat::exact(it->salidas()) : QString();
}

QString ItemDetailScreenModel::initialObservaciones() const
{
    const InventoryItem *it = item();
    return it ? it->observaciones() : QString();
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
    if (!it || !repository())
        return {};
    // Only the person signed in at the item's branch records its movements (a page still on
    // its way out after a sign-out, or after a sign-in at the other branch, saves nothing).
    if (!auth() || !auth()->userName() || auth()->sede() != it->sede())
        return {};
    SoundService::playClick();
    const bool admin = isAdmin();
    const double salidas = TextFormat::parseNumber(salidasText).value_or(it->salidas());
    std::optional<double> entradas;
    if (admin)
        entradas = TextFormat::parseNumber(entradasText).value_or(it->entradas());
    const QString empleado = auth() ? auth()->userNameText() : QString();
    const int id = it->id();
    if (!repository()->registerMovement(it, entradas, salidas, observaciones, empleado, m_formVersion)) {
        const QString error = repository()->lastError();
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther) {
            // The form keeps what was typed; the figures saved meanwhile are shown beside it,
            // and a second save, once they are seen, goes through.
            if (const InventoryItem *now = repository()->itemById(id)) {
                formFrom(*now);
                m_currentFigures = admin ? QStringLiteral("Cifras actuales: entradas %1 · salidas %2")
                                               .arg(TextFormat::exact(now->entradas()),
                                                    TextFormat::exact(now->salidas()))
                                         : QStringLiteral("Cifras actuales: salidas %1")
                                               .arg(TextFormat::exact(now->salidas()));
                Q_EMIT recomputed();
            }
        }
        return error;
    }
    formFrom(*it);
    if (!m_currentFigures.isEmpty()) {
        m_currentFigures.clear();
        Q_EMIT recomputed();
    }
    return admin ? QStringLiteral("Movimiento guardado") : QStringLiteral("Salida registrada");
}

void ItemDetailScreenModel::formFrom(const InventoryItem &item)
{
    m_formVersion = repository()->itemVersion(item.id());
    m_formBasis = {item.entradas(), item.salidas(), item.observaciones(), item.unidad()};
}

void ItemDetailScreenModel::recompute()
{
    // Items are never removed from a repository, so the pointer holds until the next recompute.
    m_item = repository() ? repository()->itemById(m_itemId) : nullptr;
    // The form is filled from the figures the item has when it is first shown.
    if (m_item && !m_formVersion) {
        formFrom(*m_item);
    } else if (m_item && m_item->unidad() != m_formBasis.unidad) {
        // Figures typed in the old unit would be read in the new one: the form starts again.
        formFrom(*m_item);
        Q_EMIT formUnitChanged();
    } else if (m_item && m_item->version() != *m_formVersion && m_item->entradas() == m_formBasis.entradas
               && m_item->salidas() == m_formBasis.salidas
               && m_item->observaciones() == m_formBasis.observaciones) {
        // A correction of the product's description (a price, a name) leaves what the form
        // holds as it was: a count from it is no count over someone else's.
        formFrom(*m_item);
    }
    QList<QVariantMap> rows;
    int total = 0;
    if (item()) {
        const bool admin = isAdmin();
        const QString user = auth() ? auth()->userNameText() : QString();
        const bool signedIn = auth() && auth()->userName().has_value();
        for (const InventoryMovement *m : repository()->movementsForItem(m_itemId)) {
            // A user sees only what they recorded (exact, case-sensitive name).
            if (!admin && (!signedIn || m->empleado() != user))
                continue;
            ++total;
            if (rows.size() >= kHistoryRows)
                continue;
            rows.append({ { u"key"_s, movementKey(m) },
                { u"icon"_s, ItemTileText::directionIcon(*m) },
                { u"entradasText"_s, ItemTileText::entradasText(*m) },
                { u"salidasText"_s, ItemTileText::salidasText(*m) },
                { u"motivo"_s, m->motivo() },
                { u"empleado"_s, admin ? m->empleado() : QString() },
                { u"fecha"_s, fechaText(m->fecha()) } });
        }
    }
    m_history->sync(rows);
    m_historyEmpty = total == 0;
    m_historyMore = total > kHistoryRows ? QStringLiteral("y %1 más...").arg(total - kHistoryRows)
                                         : QString();
    Q_EMIT recomputed();
}
