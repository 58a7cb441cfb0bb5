#include "screens/item_detail_screen.h"

#include "screens/field_messages.h"

#include "widgets/item_tile.h"
#include "services/sound_service.h"
#include "base/text_format.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kHistoryRoles { "icon", "entradasText", "salidasText", "motivo", "empleado",
    "fecha", "tipo", "numero", "canUndo" };

// A movement is known by its number in the history, wherever it was read from.
QString movementKey(const InventoryMovement *movement)
{
    return QString::number(movement->numero());
}

} // namespace

ItemDetailScreenModel::ItemDetailScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_history(new KeyedRowsModel(kHistoryRoles, {}, this))
    // A count from a server arrives after the history is shown: "y N más..." follows.
    , m_window([this] { recompute(); })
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

bool ItemDetailScreenModel::canRecordOutputs() const
{
    const InventoryItem *it = item();
    return it && !it->retirado() && auth() && auth()->userName() && auth()->sede() == it->sede();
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

std::optional<double> ItemDetailScreenModel::figureOf(const QString &text, double current)
{
    if (text.trimmed().isEmpty())
        return current;
    return TextFormat::parseNumber(text);
}

QString ItemDetailScreenModel::changeText(double change)
{
    if (change == 0)
        return QStringLiteral("Sin cambio");
    const QString grouped = TextFormat::grouped(change);
    // A change too small to show in tenths still says which way it goes.
    if (grouped == QLatin1String("0,0"))
        return change > 0 ? QStringLiteral("+0,0") : QStringLiteral("-0,0");
    return change > 0 ? QLatin1Char('+') + grouped : grouped;
}

void ItemDetailScreenModel::setEntradasInput(const QString &text)
{
    if (m_entradasInput == text)
        return;
    m_entradasInput = text;
    Q_EMIT inputChanged();
    updatePreview();
}

void ItemDetailScreenModel::setSalidasInput(const QString &text)
{
    if (m_salidasInput == text)
        return;
    m_salidasInput = text;
    Q_EMIT inputChanged();
    updatePreview();
}

void ItemDetailScreenModel::updatePreview()
{
    QString preview;
    QString entradasChange;
    QString salidasChange;
    if (const InventoryItem *it = item()) {
        const bool admin = isAdmin();
        // A user's save leaves the entries as they are.
        const std::optional<double> entradas
            = admin ? figureOf(m_entradasInput, it->entradas()) : it->entradas();
        const std::optional<double> salidas = figureOf(m_salidasInput, it->salidas());
        if (admin && entradas)
            entradasChange = changeText(*entradas - it->entradas());
        if (salidas)
            salidasChange = changeText(*salidas - it->salidas());
        const QString now = TextFormat::grouped(it->stockActual()) + QLatin1Char(' ') + it->unidad();
        // The stock as the item works it out: the initial stock, plus entries, minus outputs.
        const QString after = entradas && salidas
            ? TextFormat::grouped(it->inventarioInicial() + *entradas - *salidas) + QLatin1Char(' ')
                + it->unidad()
            : QStringLiteral("revisa las cifras");
        preview = QStringLiteral("Stock después de guardar: %1 (ahora %2)").arg(after, now);
    }
    if (preview == m_preview && entradasChange == m_entradasChange
        && salidasChange == m_salidasChange)
        return;
    m_preview = preview;
    m_entradasChange = entradasChange;
    m_salidasChange = salidasChange;
    Q_EMIT previewChanged();
}

void ItemDetailScreenModel::setErrors(const QString &entradas, const QString &salidas)
{
    if (m_entradasError == entradas && m_salidasError == salidas)
        return;
    m_entradasError = entradas;
    m_salidasError = salidas;
    Q_EMIT errorsChanged();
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
    const bool admin = isAdmin();
    // An empty field keeps its figure; a text that is no number is never taken for one.
    const std::optional<double> typedSalidas = figureOf(salidasText, it->salidas());
    std::optional<double> typedEntradas;
    if (admin)
        typedEntradas = figureOf(entradasText, it->entradas());
    QString entradasError = admin && !typedEntradas ? FieldMessages::notANumber() : QString();
    QString salidasError = !typedSalidas ? FieldMessages::notANumber() : QString();
    if (!admin && typedSalidas)
        salidasError = InventoryRepository::outputsRefusal(*it, std::nullopt, *typedSalidas);
    setErrors(entradasError, salidasError);
    if (!entradasError.isEmpty() || !salidasError.isEmpty())
        return {};

    SoundService::playClick();
    const double salidas = *typedSalidas;
    const std::optional<double> entradas = typedEntradas;
    const QString empleado = auth() ? auth()->userNameText() : QString();
    const int id = it->id();
    if (!repository()->registerMovement(it, entradas, salidas, observaciones, empleado, m_formVersion,
                                        admin ? UserRole::admin : UserRole::user)) {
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

QString ItemDetailScreenModel::undo(const QString &numero)
{
    InventoryItem *it = item();
    bool ok = false;
    const qint64 n = numero.toLongLong(&ok);
    if (!it || !ok || !auth() || !auth()->userName() || !auth()->sede())
        return {};
    SoundService::playClick();
    if (!repository()->reverseMovement(n, *auth()->sede(), isAdmin() ? UserRole::admin : UserRole::user,
                                       auth()->userNameText()))
        return repository()->lastError();
    return QStringLiteral("Movimiento anulado");
}

bool ItemDetailScreenModel::refillUntouchedForm(const QString &entradasText, const QString &salidasText,
                                                const QString &observaciones)
{
    const InventoryItem *it = item();
    if (!it || !m_formVersion)
        return false;
    if (*m_formVersion == repository()->itemVersion(it->id()) && it->entradas() == m_formBasis.entradas
        && it->salidas() == m_formBasis.salidas && it->observaciones() == m_formBasis.observaciones)
        return false;
    if (entradasText != TextFormat::exact(m_formBasis.entradas) || salidasText != TextFormat::exact(m_formBasis.salidas)
        || observaciones != m_formBasis.observaciones)
        return false;
    formFrom(*it);
    m_currentFigures.clear();
    Q_EMIT recomputed();
    return true;
}

QString ItemDetailScreenModel::undoQuestion(const QString &numero)
{
    bool ok = false;
    const InventoryMovement *m = repository() ? repository()->movementByNumber(numero.toLongLong(&ok)) : nullptr;
    if (!ok || !m)
        return {};
    return QStringLiteral("Se registrará un movimiento que lo devuelve: %1. El movimiento original queda en el "
                          "historial como anulado.")
        .arg(InventoryRepository::reversalText(*m));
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
    qint64 total = 0;
    const bool admin = isAdmin();
    const bool signedIn = auth() && auth()->userName().has_value();
    if (repository() != m_historyOf) {
        m_window.reset();
        m_historyOf = repository();
    }
    if (item() && (admin || signedIn)) {
        HistoryQuery query;
        query.sede = item()->sede();
        query.itemId = m_itemId;
        // A user sees only what they recorded (exact, case-sensitive name).
        if (!admin)
            query.employee = auth()->userNameText();
        // A store that gives no answer leaves the history shown as it was.
        (void)m_window.update(*repository(), query, kHistoryRows);
        // Until a server's count arrives, what is shown is all that is known.
        total = m_window.total().value_or(m_window.movements().size());
        // An administrator at the product's branch undoes a receipt, a use or a waste.
        const bool undoable = admin && canRecordOutputs();
        for (const InventoryMovement *m : m_window.movements()) {
            const bool reversed = repository()->isReversed(*m);
            rows.append({ { u"key"_s, movementKey(m) },
                { u"icon"_s, ItemTileText::directionIcon(*m) },
                { u"entradasText"_s, ItemTileText::entradasText(*m) },
                { u"salidasText"_s, ItemTileText::salidasText(*m) },
                { u"motivo"_s, m->motivo() },
                { u"empleado"_s, admin ? m->empleado() : QString() },
                { u"fecha"_s, fechaText(m->fecha()) },
                { u"tipo"_s, reversed ? label(m->kind()) + QStringLiteral(" · anulado") : label(m->kind()) },
                // The number as text: QML's numbers hold it exactly only up to 2^53.
                { u"numero"_s, QString::number(m->numero()) },
                { u"canUndo"_s, undoable && InventoryRepository::isReversible(m->kind()) && !reversed } });
        }
    }
    m_history->sync(rows);
    m_historyEmpty = total == 0;
    m_historyMore = total > kHistoryRows
        ? QStringLiteral("y %1 más...").arg(TextFormat::count(total - kHistoryRows))
        : QString();
    updatePreview();
    Q_EMIT recomputed();
}
