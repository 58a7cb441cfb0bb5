/*
 * Edits one dish as a form of raw text, so that half-typed figures survive until saved. loadForm()
 * copies the dish into m_form and the other fields; the setters and line methods change that copy,
 * and recompute() derives from it each line's product and unit warning, and the cost. save()
 * checks the form, writes it with the version it was loaded at, and reloads it. chooseProduct()
 * and addEquivalence() write to the repository at once, without waiting for save().
 */
#include "screens/dish_screen.h"

#include "base/text_format.h"
#include "screens/field_messages.h"
#include "services/sound_service.h"

#include <QVariantMap>

#include <cmath>

DishScreenModel::DishScreenModel(QObject *parent)
    : ScreenModel(parent),
      m_lines(new KeyedRowsModel({"nombre", "cantidad", "unidad", "producto", "aviso", "equivalencia",
                                  "nombreError", "cantidadError", "unidadError"},
                                 {}, this))
{
}

// Dropping m_formLoaded is what makes recompute() load the new dish; anything typed for the former
// one is lost.
void DishScreenModel::setDishId(int id)
{
    if (m_dishId == id)
        return;
    m_dishId = id;
    m_formLoaded = false;
    Q_EMIT dishIdChanged();
    recompute();
}

QString DishScreenModel::title() const
{
    const Dish *dish = repository() ? repository()->dishById(m_dishId) : nullptr;
    return dish ? dish->nombre() : QStringLiteral("Nuevo platillo");
}

void DishScreenModel::setNombre(const QString &text)
{
    if (m_nombre == text)
        return;
    m_nombre = text;
    Q_EMIT formChanged();
}

// Unlike the name and the offered flag, the price feeds the cost's share, so it needs a
// recompute().
void DishScreenModel::setPrecio(const QString &text)
{
    if (m_precio == text)
        return;
    m_precio = text;
    Q_EMIT formChanged();
    recompute();
}

void DishScreenModel::setOfrecido(bool offered)
{
    if (m_ofrecido == offered)
        return;
    m_ofrecido = offered;
    Q_EMIT formChanged();
}

// Without a repository m_formLoaded stays false, so the next recompute() tries again. A dish that
// is not found gives an empty form marked as offered, with no version. The rows are not synced
// here: a caller must follow with recompute().
void DishScreenModel::loadForm()
{
    m_formLoaded = repository() != nullptr;
    m_form.clear();
    m_nombreError.clear();
    m_precioError.clear();
    m_conflict.clear();
    const Dish *dish = repository() ? repository()->dishById(m_dishId) : nullptr;
    m_formVersion = dish ? std::optional(dish->version()) : std::nullopt;
    m_nombre = dish ? dish->nombre() : QString();
    m_precio = dish && dish->precio() ? InventoryRepository::figureText(*dish->precio()) : QString();
    m_ofrecido = dish ? dish->ofrecido() : true;
    if (dish) {
        // Keys come from a counter that is not reset, so lines loaded again do not share a key
        // with earlier ones.
        for (const DishIngredient &line : dish->ingredientes())
            m_form.append({m_nextKey++, line.nombre(), TextFormat::exact(line.cantidad()), line.unidad(), {}, {}, {}});
    }
    Q_EMIT formChanged();
}

void DishScreenModel::setLine(int index, const QString &nombre, const QString &cantidad, const QString &unidad)
{
    if (index < 0 || index >= m_form.size())
        return;
    Line &line = m_form[index];
    if (line.nombre == nombre && line.cantidad == cantidad && line.unidad == unidad)
        return;
    line.nombre = nombre;
    line.cantidad = cantidad;
    line.unidad = unidad;
    recompute();
}

int DishScreenModel::addLine()
{
    m_form.append({m_nextKey++, {}, {}, {}, {}, {}, {}});
    recompute();
    return int(m_form.size() - 1);
}

void DishScreenModel::removeLine(int index)
{
    if (index < 0 || index >= m_form.size())
        return;
    m_form.removeAt(index);
    recompute();
}

// The target must also be a line: index 0 with delta -1 gives -1 and is refused, while index 2
// with delta -2 moves that line to the top.
bool DishScreenModel::moveLine(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || index >= m_form.size() || to < 0 || to >= m_form.size() || delta == 0)
        return false;
    m_form.move(index, to);
    recompute();
    return true;
}

std::optional<InventorySede> DishScreenModel::sede() const
{
    return auth() ? auth()->sede() : std::nullopt;
}

// Makes one ingredient for each form line, in order, so that save() can match problems to lines by
// index. A quantity that cannot be read goes in as 0 and is flagged at the same index of
// unreadable. A price that cannot be read becomes none, just like a blank one; save() tells the
// two apart.
InventoryRepository::DishEdit DishScreenModel::edit(QList<bool> *unreadable) const
{
    InventoryRepository::DishEdit out;
    out.nombre = m_nombre;
    out.ofrecido = m_ofrecido;
    if (!m_precio.trimmed().isEmpty())
        out.precio = TextFormat::parseMoney(m_precio);
    for (const Line &line : m_form) {
        const std::optional<double> cantidad = TextFormat::parseNumber(line.cantidad);
        if (unreadable)
            unreadable->append(!cantidad);
        out.ingredientes.emplace_back(line.nombre, cantidad.value_or(0), line.unidad);
    }
    return out;
}

void DishScreenModel::recompute()
{
    // The form is made once the dish can be read (the page may set its id first).
    if (!m_formLoaded && repository())
        loadForm();
    const std::optional<InventorySede> branch = sede();
    QList<QVariantMap> rows;
    // A separate edit from that of edit(): it takes only the lines complete enough to cost, while
    // each line still gets its row.
    InventoryRepository::DishEdit costed;
    costed.precio = m_precio.trimmed().isEmpty() ? std::nullopt : TextFormat::parseMoney(m_precio);
    for (const Line &line : std::as_const(m_form)) {
        QString producto;
        QString aviso;
        QString equivalencia;
        const QString nombre = line.nombre.trimmed();
        const std::optional<double> cantidad = TextFormat::parseNumber(line.cantidad);
        if (repository() && branch && !nombre.isEmpty()) {
            InventoryItem *item = repository()->productFor(*branch, nombre);
            // Tells two cases apart when no product is found: with a saved link the line reads as
            // a preparation, without one as missing from the inventory.
            const std::optional<IngredientLink> chosen = repository()->ingredientLink(*branch, nombre);
            if (item) {
                producto = item->nombre() + QStringLiteral(" · ") + item->unidad();
                const DishIngredient probe(nombre, 1, line.unidad.trimmed());
                const IngredientMatch match{&probe, 1, item, std::nullopt};
                if (!line.unidad.trimmed().isEmpty()
                    && !IngredientMatcher::converted(match, [this](const InventoryItem &i) {
                           return repository()->equivalences(i.id());
                       }))
                {
                    aviso = QStringLiteral("Sin equivalencia ") + UnitConversion::canonical(line.unidad)
                        + QStringLiteral(" → ") + UnitConversion::canonical(item->unidad());
                    // For a product kept in KG and a line in taza this reads "1 KG = … taza"; the
                    // missing figure is what addEquivalence() takes.
                    equivalencia = QStringLiteral("1 %1 = … %2").arg(item->unidad(), line.unidad.trimmed());
                }
            } else {
                producto = chosen ? QStringLiteral("Sin producto (preparación)")
                                  : QStringLiteral("Sin producto en inventario");
            }
            if (cantidad && *cantidad > 0 && !line.unidad.trimmed().isEmpty())
                costed.ingredientes.emplace_back(nombre, *cantidad, line.unidad.trimmed());
        }
        rows.append({{QStringLiteral("key"), QString::number(line.key)},
                     {QStringLiteral("nombre"), line.nombre},
                     {QStringLiteral("cantidad"), line.cantidad},
                     {QStringLiteral("unidad"), line.unidad},
                     {QStringLiteral("producto"), producto},
                     {QStringLiteral("aviso"), aviso},
                     {QStringLiteral("equivalencia"), equivalencia},
                     {QStringLiteral("nombreError"), line.nombreError},
                     {QStringLiteral("cantidadError"), line.cantidadError},
                     {QStringLiteral("unidadError"), line.unidadError}});
    }
    m_lines->sync(rows);

    m_costLine.clear();
    m_shareLine.clear();
    if (repository() && branch) {
        // Only the complete lines are in this cost: with four of them and three priced, the text
        // ends in "3 de 4 ingredientes con precio".
        const InventoryRepository::DishCost cost = repository()->recipeCost(*branch, costed);
        // Without a single price the cost is not known: it is said so, never "$0".
        m_costLine = cost.ingredientes == 0
            ? QStringLiteral("Sin ingredientes para calcular el costo")
            : cost.conPrecio == 0 && cost.ingredientes == 1
            ? QStringLiteral("Costo por porción sin calcular · su ingrediente no tiene precio")
            : cost.conPrecio == 0
            ? QStringLiteral("Costo por porción sin calcular · ninguno de sus %1 ingredientes tiene precio")
                  .arg(cost.ingredientes)
            : QStringLiteral("Costo por porción %1 · %2 de %3 ingredientes con precio")
                  .arg(TextFormat::currency(cost.costo))
                  .arg(cost.conPrecio)
                  .arg(cost.ingredientes);
        // The share is a fraction: 0.326 becomes 32.6 and shows as "Costo 33 %". Without a priced
        // ingredient it is left out, as the cost is not known.
        if (cost.share && cost.conPrecio > 0)
            m_shareLine = QStringLiteral("Costo %1 %").arg(std::lround(*cost.share * 100));
    }
    Q_EMIT contentChanged();
}

// Problems in the fields return empty text, as their words go beside the fields; store errors and
// successes are returned as words. The administrator check must stay ahead of the store calls,
// because they are passed UserRole::admin outright.
QString DishScreenModel::save()
{
    if (!repository() || !auth() || !auth()->isAdmin())
        return {};
    QList<bool> unreadable;
    const InventoryRepository::DishEdit dish = edit(&unreadable);
    const InventoryRepository::DishProblems problems = InventoryRepository::checkDish(dish);
    m_nombreError = problems.nombre;
    const bool priceUnreadable = !m_precio.trimmed().isEmpty() && !dish.precio;
    m_precioError = priceUnreadable ? FieldMessages::notAnAmount() : problems.precio;
    bool ok = m_nombreError.isEmpty() && m_precioError.isEmpty();
    for (qsizetype i = 0; i < m_form.size(); ++i) {
        Line &line = m_form[i];
        // checkDish() must report one entry for each ingredient, in the same order, for at(i) to
        // find this line's.
        const InventoryRepository::DishProblems::Line &found = problems.lineas.at(i);
        line.nombreError = found.nombre;
        line.unidadError = found.unidad;
        // Blank and unreadable come first because edit() turned both into 0, and the check's own
        // words would then speak of a figure nobody typed.
        if (line.cantidad.trimmed().isEmpty())
            line.cantidadError = QStringLiteral("Escribe la cantidad por porción");
        else if (unreadable.at(i))
            line.cantidadError = FieldMessages::notANumber();
        else
            line.cantidadError = found.cantidad;
        ok = ok && line.nombreError.isEmpty() && line.unidadError.isEmpty() && line.cantidadError.isEmpty();
    }
    // Runs before the early return, so the rows carry the new errors, or lose the old ones.
    recompute();
    if (!ok)
        return {};

    SoundService::playClick();
    if (isNew()) {
        const Dish *created = repository()->createDish(dish, UserRole::admin);
        if (!created)
            return repository()->lastError();
        // The id is set before loadForm(), which reads the dish by it, and the signal waits until
        // the form matches the new id.
        m_dishId = created->id();
        loadForm();
        Q_EMIT dishIdChanged();
        recompute();
        return QStringLiteral("Platillo agregado");
    }
    const Dish *before = repository()->dishById(m_dishId);
    // The number is copied before saving, for the comparison below that decides between "Platillo
    // guardado" and "Sin cambios".
    const qint64 versionBefore = before ? before->version() : 0;
    if (!repository()->saveDish(m_dishId, dish, UserRole::admin, m_formVersion)) {
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther) {
            // What the other administrator saved is shown beside what was typed; a second save,
            // once seen, goes over it.
            const Dish *now = repository()->dishById(m_dishId);
            if (now) {
                // Taking the new version is what lets the second save through. A form loaded at
                // version 4 is refused once the dish is at 5; it then holds 5, with the typed text
                // untouched, and is refused again only if the dish changes once more.
                m_formVersion = now->version();
                m_conflict = repository()->lastError() + QStringLiteral(". Ahora: %1 · %2 ingredientes")
                                                             .arg(now->nombre())
                                                             .arg(now->ingredientes().size());
            }
            recompute();
        }
        return repository()->lastError();
    }
    const Dish *after = repository()->dishById(m_dishId);
    const bool changed = after && after->version() != versionBefore;
    m_formVersion = after ? std::optional(after->version()) : std::nullopt;
    m_conflict.clear();
    loadForm();
    recompute();
    return changed ? QStringLiteral("Platillo guardado") : QStringLiteral("Sin cambios");
}

// A blank query offers nothing. Otherwise the name may contain the text anywhere, in either case,
// and the list stops at eight products.
QVariantList DishScreenModel::productChoices(const QString &query) const
{
    QVariantList out;
    const std::optional<InventorySede> branch = sede();
    const QString needle = query.trimmed().toLower();
    if (!repository() || !branch || needle.isEmpty())
        return out;
    for (InventoryItem *item : repository()->itemsForSede(*branch)) {
        if (!item->nombre().toLower().contains(needle))
            continue;
        out.append(QVariantMap{{QStringLiteral("itemId"), item->id()},
                               {QStringLiteral("texto"), QStringLiteral("%1 · %2 · %3")
                                                             .arg(item->nombre(), item->unidad(), label(item->area()))}});
        if (out.size() == 8)
            break;
    }
    return out;
}

// The choice is stored for the ingredient's name in this branch, not for the line, so other lines
// with that name follow it. kByName removes the link, and kNoProduct saves a link to no product.
QString DishScreenModel::chooseProduct(int index, int itemId)
{
    const std::optional<InventorySede> branch = sede();
    // auth() needs no null check of its own: sede() gives a branch only when there is one.
    if (!repository() || !branch || !auth()->isAdmin() || index < 0 || index >= m_form.size())
        return {};
    const QString nombre = m_form.at(index).nombre.trimmed();
    bool saved = false;
    if (itemId == kByName)
        saved = repository()->unlinkIngredient(*branch, nombre);
    else
        saved = repository()->linkIngredient(*branch, nombre, itemId == kNoProduct ? std::nullopt : std::optional(itemId));
    if (!saved)
        return repository()->lastError().isEmpty() ? QStringLiteral("No se pudo elegir ese producto")
                                                   : repository()->lastError();
    recompute();
    if (itemId == kByName)
        return nombre + QStringLiteral(": producto por nombre");
    if (itemId == kNoProduct)
        return nombre + QStringLiteral(": sin producto (preparación)");
    return nombre + QStringLiteral(" → ") + repository()->itemById(itemId)->nombre();
}

// The equivalence belongs to the product found for the line, not to the dish. A bad figure returns
// empty text and leaves its words in m_equivalenceError; store failures are returned instead.
QString DishScreenModel::addEquivalence(int index, const QString &equivale)
{
    const std::optional<InventorySede> branch = sede();
    if (!repository() || !branch || !auth()->isAdmin() || index < 0 || index >= m_form.size())
        return {};
    const Line &line = m_form.at(index);
    InventoryItem *item = repository()->productFor(*branch, line.nombre.trimmed());
    if (!item)
        return {};
    const std::optional<double> figure = TextFormat::parseNumber(equivale);
    // Typing 4 for a product in KG and a line in taza makes 1 KG = 4 taza. An unreadable figure
    // stands as 0 here and is turned away below with its own words.
    const UnitEquivalence added{1, item->unidad(), figure.value_or(0), line.unidad.trimmed()};
    if (!figure || !added.isValid()) {
        m_equivalenceError = figure ? QStringLiteral("La equivalencia debe ser mayor que 0") : FieldMessages::notANumber();
        Q_EMIT contentChanged();
        return {};
    }
    m_equivalenceError.clear();
    // The product's whole list is passed back with the new entry at its end, so the earlier
    // equivalences are kept.
    QList<UnitEquivalence> all = repository()->equivalences(item->id());
    all.append(added);
    if (!repository()->setEquivalences(item->id(), all))
        return repository()->lastError().isEmpty() ? QStringLiteral("No se pudo guardar la equivalencia")
                                                   : repository()->lastError();
    // Asks about the conversion again, so the line's warning can go now that the equivalence is
    // stored.
    recompute();
    return item->nombre() + QStringLiteral(": ") + added.text();
}
