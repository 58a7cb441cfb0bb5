/*
 * Backs the page that corrects one product: it looks the item up by id, supplies the form's
 * starting texts, checks what was typed and writes the correction through the repository. Each
 * recompute refreshes the cached item, while the version the form was made from is taken once and
 * kept, so a save can tell whether the product moved in between. A save runs the field checks
 * first and reaches the repository only when every one passes. Retiring and restoring skip those
 * checks but carry the form's version along.
 */
#include "screens/item_edit_screen.h"

#include "base/text_format.h"
#include "screens/stock_management_screen.h"
#include "services/sound_service.h"
#include "widgets/item_tile.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

ItemEditScreenModel::ItemEditScreenModel(QObject *parent)
    : ScreenModel(parent)
{
}

void ItemEditScreenModel::setItemId(int id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    // Must come before recompute(), which takes a version only when none is held; otherwise the
    // new product would be saved against the previous one's version.
    m_formVersion.reset();
    m_currentFigures.clear();
    Q_EMIT itemIdChanged();
    recompute();
}

InventoryItem *ItemEditScreenModel::item() const
{
    // The cached pointer is handed out only while there is a repository, so callers that get an
    // item may use repository() without testing it again.
    return repository() ? m_item : nullptr;
}

bool ItemEditScreenModel::canEdit() const
{
    const InventoryItem *it = item();
    return it && auth() && auth()->isAdmin() && auth()->sede() == it->sede();
}

bool ItemEditScreenModel::retirado() const
{
    const InventoryItem *it = item();
    return it && it->retirado();
}

QString ItemEditScreenModel::title() const
{
    const InventoryItem *it = item();
    return it ? QStringLiteral("Editar ") + it->nombre() : QStringLiteral("Editar producto");
}

QString ItemEditScreenModel::currentUnidad() const
{
    const InventoryItem *it = item();
    return it ? it->unidad() : QString();
}

QString ItemEditScreenModel::stockLine() const
{
    const InventoryItem *it = item();
    if (!it)
        return {};
    QString line = QStringLiteral("Stock actual: ") + ItemTileText::formatQty(it->stockActual(), it->unidad());
    if (it->retirado())
        line += QStringLiteral(" · Producto retirado");
    return line;
}

QVariantMap ItemEditScreenModel::initialTexts() const
{
    // The keys must match the names save() looks up, since a missing key reads there as an empty
    // text. The conversion starts empty, and so does the price of a product without one, which
    // save() reads back as no price.
    const InventoryItem *it = item();
    if (!it)
        return {};
    const std::optional<double> precio = it->precioUnitario();
    return {{u"nombre"_s, it->nombre()},
            {u"categoria"_s, it->categoria()},
            {u"unidad"_s, it->unidad()},
            {u"conversion"_s, QString()},
            {u"minimo"_s, TextFormat::exact(it->minimo())},
            {u"maximo"_s, TextFormat::exact(it->maximo())},
            {u"precio"_s, precio ? InventoryRepository::figureText(*precio) : QString()},
            {u"proveedor"_s, it->proveedor()},
            {u"observaciones"_s, it->observaciones()}};
}

bool ItemEditScreenModel::unitChanges(const QString &unidad) const
{
    const InventoryItem *it = item();
    // An empty text is no change. The comparison minds case, so "gr" against "GR" counts as a new
    // unit, although readConversion() takes units in any case.
    return it && !unidad.trimmed().isEmpty() && unidad.trimmed() != it->unidad();
}

std::optional<double> ItemEditScreenModel::readMoney(const QString &text)
{
    // A dot is accepted only before groups of exactly three digits, so "18.500" is 18500 while
    // "18.5" is refused; decimals need the comma.
    static const QRegularExpression money(
        QStringLiteral("^\\$?\\s*(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d+))?$"));
    const QRegularExpressionMatch match = money.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Turns the text into plain notation for parseNumber: "$1.250,75" gives "1250", then
    // "1250.75".
    QString plain = match.captured(1).remove(QLatin1Char('.'));
    if (match.hasCaptured(2))
        plain += QLatin1Char('.') + match.captured(2);
    return TextFormat::parseNumber(plain);
}

std::optional<double> ItemEditScreenModel::readConversion(const QString &text, const QString &from,
                                                          const QString &to)
{
    // The "1 KG =" part and the closing unit are both optional. "1 KG = 1000 GR" captures KG, 1000
    // and GR; "1000" captures the figure alone; "2 KG = 2000 GR" does not match, as the left side
    // has to be one unit.
    static const QRegularExpression conversion(
        QStringLiteral("^(?:1\\s*(\\S+?)\\s*=\\s*)?([0-9][0-9.,]*)\\s*(\\S+)?$"));
    const QRegularExpressionMatch match = conversion.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto sameUnit = [](const QString &typed, const QString &unit) {
        return typed.compare(unit.trimmed(), Qt::CaseInsensitive) == 0;
    };
    // A unit that was typed must be the right one on its side, so "1 GR = 1000 KG" is refused when
    // going from KG to GR.
    if (match.hasCaptured(1) && !sameUnit(match.captured(1), from))
        return std::nullopt;
    if (match.hasCaptured(3) && !sameUnit(match.captured(3), to))
        return std::nullopt;
    const std::optional<double> factor = TextFormat::parseNumber(match.captured(2));
    // Zero is refused along with text that is no number, so a factor that gets out of here is
    // above zero.
    if (!factor || *factor <= 0)
        return std::nullopt;
    return factor;
}

ItemEditScreenModel::Errors ItemEditScreenModel::check(const Form &form, const QString &currentUnidad,
                                                       double stockActual)
{
    // Names and limits are checked as the add form checks them.
    const StockManagementScreenModel::Errors shared = StockManagementScreenModel::check(
        {form.nombre, form.categoria, form.unidad, QString(), form.minimo, form.maximo, form.precio});
    // The conversion and the price start without a message because the steps below judge them by
    // this form's own rules; the price follows readMoney().
    Errors errors{shared.nombre, shared.categoria, shared.unidad, {}, shared.minimo, shared.maximo, {}};
    if (!form.precio.trimmed().isEmpty() && !readMoney(form.precio))
        errors.precio = QStringLiteral("Escribe el precio como 18.500 o 18,5");
    const QString unidad = form.unidad.trimmed();
    // From KG to GR with 5 in stock, an empty conversion is refused and the message shows "1 KG =
    // … GR" as the pattern. With a stock of exactly 0 it may stay empty, but a conversion that was
    // typed has to be readable either way.
    if (!unidad.isEmpty() && unidad != currentUnidad) {
        const QString example = QStringLiteral("1 %1 = … %2").arg(currentUnidad, unidad);
        if (form.conversion.trimmed().isEmpty()) {
            if (stockActual != 0)
                errors.conversion = QStringLiteral("Hay stock en %1: escribe cuántos %2 son 1 %1 (%3)")
                                        .arg(currentUnidad, unidad, example);
        } else if (!readConversion(form.conversion, currentUnidad, unidad)) {
            errors.conversion = QStringLiteral("Escribe la conversión así: %1").arg(example);
        }
    }
    return errors;
}

QString ItemEditScreenModel::save(const QVariantMap &texts)
{
    const auto text = [&texts](const char *name) { return texts.value(QString::fromLatin1(name)).toString(); };
    return save(Form{text("nombre"), text("categoria"), text("unidad"), text("conversion"), text("minimo"),
                     text("maximo"), text("precio"), text("proveedor"), text("observaciones")});
}

QString ItemEditScreenModel::save(const Form &form)
{
    InventoryItem *it = item();
    if (!it || !canEdit())
        return {};
    const Errors errors = check(form, it->unidad(), it->stockActual());
    // Stored and announced even when all fields pass, so that messages left by an earlier attempt
    // disappear; an unchanged set sends no signal.
    if (!(errors == m_errors)) {
        m_errors = errors;
        Q_EMIT errorsChanged();
    }
    if (!errors.ok())
        return {};
    SoundService::playClick();
    InventoryRepository::ItemEdit edit;
    edit.nombre = form.nombre.trimmed();
    edit.categoria = form.categoria.trimmed();
    edit.unidad = form.unidad.trimmed();
    // The checks above guarantee both limits have a value.
    edit.minimo = *TextFormat::parseNumber(form.minimo);
    edit.maximo = *TextFormat::parseNumber(form.maximo);
    // An empty price clears the stored one. For any other text readMoney() has a value here, since
    // check() refused those it cannot read.
    edit.precioUnitario = form.precio.trimmed().isEmpty() ? std::nullopt : readMoney(form.precio);
    edit.proveedor = form.proveedor.trimmed();
    edit.observaciones = form.observaciones;
    // A conversion typed while the unit stays the same is ignored. A new unit without one gets
    // this far only when the stock is 0.
    if (edit.unidad != it->unidad() && !form.conversion.trimmed().isEmpty())
        edit.unitFactor = readConversion(form.conversion, it->unidad(), edit.unidad);
    // Worked out before the write, because it compares the edit with the values the product still
    // holds.
    const bool changes = !InventoryRepository::editDescription(*it, edit).isEmpty();
    const int id = it->id();
    // Passes the version the form was made from. When the refusal is due to another terminal's
    // change, showCurrent() runs before the error text is returned, so the page has both.
    if (!repository()->updateItem(it, edit, UserRole::admin, auth()->userNameText(), m_formVersion)) {
        if (repository()->lastErrorKind() == StoreError::Kind::changedByOther)
            showCurrent();
        return repository()->lastError();
    }
    // The form now matches the product as just saved, so a further save from the same page starts
    // from this version.
    m_formVersion = repository()->itemVersion(id);
    if (!m_currentFigures.isEmpty()) {
        m_currentFigures.clear();
        Q_EMIT recomputed();
    }
    Q_EMIT saved();
    return changes ? QStringLiteral("Producto actualizado") : QStringLiteral("Sin cambios");
}

void ItemEditScreenModel::showCurrent()
{
    // Looked up afresh by id instead of through the cached item. If the product is gone, the
    // form's version and the shown figures stay as they were.
    const InventoryItem *now = repository()->itemById(m_itemId);
    if (!now)
        return;
    // A second save, once these are seen, goes through.
    m_formVersion = repository()->itemVersion(m_itemId);
    const std::optional<double> precio = now->precioUnitario();
    // All six values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside a product name is left as text.
    m_currentFigures = QStringLiteral("Ahora: %1 · %2 · %3 · mínimo %4 · máximo %5 · %6")
                           .arg(now->nombre(), now->categoria(), now->unidad(),
                                TextFormat::exact(now->minimo()), TextFormat::exact(now->maximo()),
                                precio ? QLatin1Char('$') + InventoryRepository::figureText(*precio)
                                       : QStringLiteral("sin precio"));
    Q_EMIT recomputed();
}

QString ItemEditScreenModel::retire()
{
    InventoryItem *it = item();
    if (!it || !canEdit())
        return {};
    SoundService::playClick();
    // Whatever the form was made from, retiring takes the product as it is now; a form made
    // from that stays good for a save.
    const bool current = m_formVersion == it->version();
    if (!repository()->retireItem(it, UserRole::admin, auth()->userNameText()))
        return repository()->lastError();
    // If the form was at version 7 and retiring moved the product to 8, the form follows to 8. A
    // form still at 6 stays there, so the change it missed is not passed over.
    if (current)
        m_formVersion = it->version();
    return it->nombre() + QStringLiteral(" retirado del inventario");
}

QString ItemEditScreenModel::restore()
{
    InventoryItem *it = item();
    if (!it || !canEdit())
        return {};
    SoundService::playClick();
    // Has to be read before restoreItem(), as the write can move the version and the comparison
    // would then fail for an up-to-date form.
    const bool current = m_formVersion == it->version();
    if (!repository()->restoreItem(it, UserRole::admin, auth()->userNameText()))
        return repository()->lastError();
    if (current)
        m_formVersion = it->version();
    return it->nombre() + QStringLiteral(" vuelve al inventario");
}

void ItemEditScreenModel::recompute()
{
    // Only the item is refreshed each time. Taking the version again as well would hide another
    // terminal's change from the next save.
    m_item = repository() ? repository()->itemById(m_itemId) : nullptr;
    // The form is made from the product as it is when first shown.
    if (m_item && !m_formVersion)
        m_formVersion = repository()->itemVersion(m_itemId);
    Q_EMIT recomputed();
}

QStringList ItemEditScreenModel::supplierSuggestions(const QString &typed) const
{
    // Also guards the repository use below, since canEdit() is true only with an item, and so with
    // a repository.
    if (!canEdit())
        return {};
    const QString wanted = InventoryRepository::normalize(typed);
    QStringList out;
    for (const Supplier *s : repository()->supplierList()) {
        const QString name = InventoryRepository::normalize(s->nombre);
        // Both sides are normalized before comparing: "frut" offers "Frutería", and the full name
        // typed no longer offers itself. An empty text is contained in every name, so it offers
        // them all.
        if (name != wanted && name.contains(wanted))
            out.append(s->nombre);
    }
    return out;
}
