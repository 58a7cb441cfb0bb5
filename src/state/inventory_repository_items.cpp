/*
 * Changes products on behalf of an administrator and leaves a movement telling what was changed.
 * An edit is first turned into a complete new product, or refused, and the two are then compared
 * in words; with no words there is nothing to write. Retiring and bringing back build the new
 * product directly, with the same figures. Both paths end in one commit, which writes product and
 * movement to the store and then updates the held product in place. The version the caller read
 * goes along, so that a change is made on the figures that were seen.
 */
#include "state/inventory_repository.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "state/change_follower.h"
#include "store/sql_store.h"

#include <QStringList>

#include <cmath>

// Corrections of products by an administrator: editing, retiring and bringing back.

namespace {

} // namespace

// Writes a figure with dots between thousands and a comma for decimals: 1234567.5 becomes
// 1.234.567,5. The sign is taken off first and put back at the end, or grouping would count it as
// a digit and turn -123 into -.123.
QString InventoryRepository::figureText(double value)
{
    const QString exact = TextFormat::exact(std::fabs(value));
    const qsizetype point = exact.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? exact : exact.left(point);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes before a digit when those left, itself included, are a multiple of three: in
        // 1234 that is before the 2. The first digit is exempt, so 123 gets none.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    if (point >= 0)
        grouped += QLatin1Char(',') + exact.mid(point + 1);
    return (value < 0 ? QStringLiteral("-") : QString()) + grouped;
}

namespace {

QString figureText(double value)
{
    return InventoryRepository::figureText(value);
}

// A missing price gets words of its own, while a price of 0 is still shown as an amount.
QString moneyText(std::optional<double> value)
{
    return value ? QLatin1Char('$') + figureText(*value) : QStringLiteral("sin precio");
}

// Empty and blank texts come out alike, so describe sees no change between them.
QString textOrDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text.trimmed();
}

// A figure after a change of unit: the product, kept to the fifteen significant digits a
// double holds, so that 1,1 KG is 1100 GR and not 1100,0000000000002.
double converted(double value, double factor)
{
    return QString::number(value * factor, 'g', 15).toDouble();
}

bool sensible(double value)
{
    return std::isfinite(value) && std::fabs(value) <= TextFormat::kMaxFieldMagnitude;
}

// What `item` becomes with `edit`, or nothing when the edit cannot be.
std::unique_ptr<InventoryItem> edited(const InventoryItem &item, const InventoryRepository::ItemEdit &edit)
{
    // Trimmed before anything is compared, so a stray space neither passes for a name nor looks
    // like a new unit.
    const QString nombre = edit.nombre.trimmed();
    const QString categoria = edit.categoria.trimmed();
    const QString unidad = edit.unidad.trimmed();
    if (nombre.isEmpty() || categoria.isEmpty() || unidad.isEmpty())
        return nullptr;
    // Equal limits are allowed; only a maximum below the minimum is refused.
    if (!sensible(edit.minimo) || !sensible(edit.maximo) || edit.maximo < edit.minimo)
        return nullptr;
    if (edit.precioUnitario && (!sensible(*edit.precioUnitario) || *edit.precioUnitario < 0))
        return nullptr;
    const bool newUnit = unidad != item.unidad();
    // A factor sent along with an unchanged unit is ignored, so the figures are not converted by
    // mistake.
    const std::optional<double> factor = newUnit ? edit.unitFactor : std::nullopt;
    if (factor && (!sensible(*factor) || *factor <= 0))
        return nullptr;
    // Stock counted in one unit cannot be read in another without saying how.
    if (newUnit && !factor && item.stockActual() != 0)
        return nullptr;
    const double f = factor.value_or(1.0);
    // Without a factor the figures pass untouched, not even rounded to fifteen digits.
    const auto inUnit = [&](double value) { return factor ? converted(value, f) : value; };
    // The price goes the opposite way to the quantities: with a factor of 1000, 20 per KG becomes
    // 0.02 per GR while 1.1 KG becomes 1100 GR. The price and limits in the edit are therefore
    // taken as being in the old unit.
    std::optional<double> precio = edit.precioUnitario;
    if (precio && factor)
        precio = QString::number(*precio / f, 'g', 15).toDouble();
    // Id, area, branch, version and retirement come from the product as it is: an edit cannot
    // change them.
    auto out = std::make_unique<InventoryItem>(
        item.id(), nombre, categoria, item.area(), item.sede(), unidad, inUnit(edit.minimo),
        inUnit(edit.maximo), precio, inUnit(item.inventarioInicial()), inUnit(item.entradas()),
        inUnit(item.salidas()), edit.observaciones, item.version(), edit.proveedor.trimmed(),
        item.retirado());
    // Checked after converting, since a figure within the limit can leave it once multiplied by
    // the factor.
    if (!sensible(out->minimo()) || !sensible(out->maximo()) || !sensible(out->inventarioInicial())
        || !sensible(out->entradas()) || !sensible(out->salidas()))
        return nullptr;
    return out;
}

// Lists the fields that differ, old value first. An empty text means that nothing changed, and
// updateItem relies on that to skip the write, so a new editable field needs its line here or a
// change to it alone would be dropped.
QString describe(const InventoryItem &before, const InventoryItem &after, std::optional<double> factor)
{
    QStringList parts;
    const auto text = [&](const char *field, const QString &a, const QString &b) {
        if (a != b)
            parts.append(QStringLiteral("%1: %2 → %3").arg(QString::fromUtf8(field), a, b));
    };
    const auto figure = [&](const char *field, double a, double b) {
        if (a != b)
            parts.append(QStringLiteral("%1: %2 → %3")
                             .arg(QString::fromUtf8(field), figureText(a), figureText(b)));
    };
    text("Nombre", before.nombre(), after.nombre());
    text("Categoría", before.categoria(), after.categoria());
    // With a factor the text also tells the conversion, as in "Unidad: KG → GR (1 KG = 1.000 GR)".
    if (before.unidad() != after.unidad()) {
        QString unit = QStringLiteral("Unidad: %1 → %2").arg(before.unidad(), after.unidad());
        if (factor)
            unit += QStringLiteral(" (1 %1 = %2 %3)").arg(before.unidad(), figureText(*factor), after.unidad());
        parts.append(unit);
    }
    figure("Mínimo", before.minimo(), after.minimo());
    figure("Máximo", before.maximo(), after.maximo());
    // The optionals are compared, so going from no price to a price of 0 is a change.
    if (before.precioUnitario() != after.precioUnitario())
        parts.append(QStringLiteral("Precio: %1 → %2")
                         .arg(moneyText(before.precioUnitario()), moneyText(after.precioUnitario())));
    text("Proveedor", textOrDash(before.proveedor()), textOrDash(after.proveedor()));
    text("Observaciones", textOrDash(before.observaciones()), textOrDash(after.observaciones()));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// The words updateItem would record, without writing anything. The text is empty both when nothing
// changes and when the edit cannot be made.
QString InventoryRepository::editDescription(const InventoryItem &item, const ItemEdit &edit)
{
    const std::unique_ptr<InventoryItem> after = edited(item, edit);
    if (!after)
        return {};
    const bool newUnit = after->unidad() != item.unidad();
    return describe(item, *after, newUnit ? edit.unitFactor : std::nullopt);
}

// Checks the role, then the edit, then whether anything changes. An edit without changes succeeds
// without a write or a movement, whatever `readAtVersion` says.
bool InventoryRepository::updateItem(InventoryItem *item, const ItemEdit &edit, UserRole role,
                                     const QString &empleado, std::optional<qint64> readAtVersion)
{
    Q_ASSERT(item);
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    std::unique_ptr<InventoryItem> after = edited(*item, edit);
    if (!after)
        return saveFailed({StoreError::Kind::invalidChange, {}, {}});
    const bool newUnit = after->unidad() != item->unidad();
    const QString what = describe(*item, *after, newUnit ? edit.unitFactor : std::nullopt);
    // The conversion of a figure that changes nothing (0 × 1000) says nothing either: only the
    // words tell whether anything changes.
    if (what.isEmpty())
        return true;
    ensureMovements();
    // The movement carries the product's names as they are after the change.
    auto movement = std::make_unique<InventoryMovement>(
        *after, 0.0, 0.0, what, empleado, Clock::now(), MovementDetail::of(MovementKind::correccion, after->stockActual()));
    return writeItemChange(item, std::move(after), std::move(movement), readAtVersion);
}

bool InventoryRepository::retireItem(InventoryItem *item, UserRole role, const QString &empleado,
                                     std::optional<qint64> readAtVersion)
{
    return setRetired(item, true, role, empleado, readAtVersion);
}

bool InventoryRepository::restoreItem(InventoryItem *item, UserRole role, const QString &empleado,
                                      std::optional<qint64> readAtVersion)
{
    return setRetired(item, false, role, empleado, readAtVersion);
}

// A product already in the wanted state counts as success and leaves no movement, so repeating the
// action does not fill the history.
bool InventoryRepository::setRetired(InventoryItem *item, bool retired, UserRole role,
                                     const QString &empleado, std::optional<qint64> readAtVersion)
{
    Q_ASSERT(item);
    if (role != UserRole::admin)
        return saveFailed({StoreError::Kind::notPermitted, {}, {}});
    if (item->retirado() == retired)
        return true;
    ensureMovements();
    // A full copy in which only the retirement differs. The totals stay, so a product brought back
    // has the stock it was retired with.
    auto after = std::make_unique<InventoryItem>(
        item->id(), item->nombre(), item->categoria(), item->area(), item->sede(), item->unidad(),
        item->minimo(), item->maximo(), item->precioUnitario(), item->inventarioInicial(),
        item->entradas(), item->salidas(), item->observaciones(), item->version(), item->proveedor(),
        retired);
    auto movement = std::make_unique<InventoryMovement>(
        *after, 0.0, 0.0, retired ? QStringLiteral("Producto retirado") : QStringLiteral("Producto reactivado"),
        empleado, Clock::now(), MovementDetail::of(MovementKind::correccion, after->stockActual()));
    return writeItemChange(item, std::move(after), std::move(movement), readAtVersion);
}

// Takes ownership of the new product and its movement. The first function writes them to the
// store; the second brings memory up to date.
bool InventoryRepository::writeItemChange(InventoryItem *item, std::unique_ptr<InventoryItem> changed,
                                          std::unique_ptr<InventoryMovement> movement,
                                          std::optional<qint64> readAtVersion)
{
    return commit(
        [&](SqlStore &store) {
            SqlStore::Written written;
            // The version the caller read, if given, is the one sent as expected; the held one may
            // be newer than what the user had on screen.
            const qint64 version = readAtVersion.value_or(item->version());
            auto failed = store.updateItem(*changed, *movement, version, &written);
            if (!failed) {
                // Set on `changed` and not on `item`, which stays as it was until the second
                // function runs.
                changed->setVersion(version + 1);
                m_follower->keepOwn(written);
            }
            return failed;
        },
        [&] {
            // The held object is filled in place instead of being replaced, so pointers to it
            // elsewhere remain valid.
            item->takeFrom(*changed);
            // Names and retirement decide what matches an ingredient: the index is made again.
            m_matcher.reset();
            pushMovement(std::move(movement));
        });
}

QList<InventoryItem *> InventoryRepository::retiredItems(InventorySede sede) const
{
    QList<InventoryItem *> out;
    for (const auto &item : m_items) {
        if (item->sede() == sede && item->retirado())
            out.append(item.get());
    }
    return out;
}

// The pointers are borrowed from m_items. recipeCost offers this list to the matcher, which keeps
// retired products out of the costs.
QList<InventoryItem *> InventoryRepository::activeItems() const
{
    QList<InventoryItem *> out;
    out.reserve(qsizetype(m_items.size()));
    for (const auto &item : m_items) {
        if (!item->retirado())
            out.append(item.get());
    }
    return out;
}
