#include "screens/stock_management_screen.h"

#include "screens/field_messages.h"
#include "services/sound_service.h"
#include "base/text_format.h"

#include <cmath>

StockManagementScreenModel::StockManagementScreenModel(QObject *parent)
    : ScreenModel(parent)
{
}

void StockManagementScreenModel::setArea(int area)
{
    if (m_area == area || area < 0 || area >= int(kAllAreas.size()))
        return;
    m_area = Area::Value(area);
    Q_EMIT areaChanged();
    // Another area is a change of the form.
    setCanSubmit(true);
    recompute();
}

void StockManagementScreenModel::formEdited()
{
    setCanSubmit(true);
}

void StockManagementScreenModel::setCanSubmit(bool canSubmit)
{
    if (m_canSubmit == canSubmit)
        return;
    m_canSubmit = canSubmit;
    Q_EMIT canSubmitChanged();
}

QStringList StockManagementScreenModel::areaLabels()
{
    QStringList out;
    for (const InventoryArea area : kAllAreas)
        out.append(label(area));
    return out;
}

StockManagementScreenModel::Errors StockManagementScreenModel::check(const Form &form)
{
    Errors errors;
    if (form.nombre.trimmed().isEmpty())
        errors.nombre = QStringLiteral("Ingresa un nombre");
    if (form.categoria.trimmed().isEmpty())
        errors.categoria = QStringLiteral("Ingresa una categoría");
    if (form.unidad.trimmed().isEmpty())
        errors.unidad = QStringLiteral("Requerido");
    const auto minimo = TextFormat::parseNumber(form.minimo);
    if (!minimo)
        errors.minimo = QStringLiteral("Requerido");
    const auto maximo = TextFormat::parseNumber(form.maximo);
    if (!maximo)
        errors.maximo = QStringLiteral("Requerido");
    else if (*maximo < minimo.value_or(0.0))
        errors.maximo = QStringLiteral("Debe ser ≥ al mínimo");
    // Left empty, the initial stock is 0 and the product has no price; a text that is no
    // figure is not taken for either.
    if (!form.stockInicial.trimmed().isEmpty() && !TextFormat::parseNumber(form.stockInicial))
        errors.stockInicial = FieldMessages::notANumber();
    if (!form.precio.trimmed().isEmpty() && !TextFormat::parseMoney(form.precio))
        errors.precio = FieldMessages::notAnAmount();
    return errors;
}

StockManagementScreenModel::Errors StockManagementScreenModel::check(const Form &form,
                                                                     const QStringList &existing)
{
    Errors errors = check(form);
    const QString typed = form.categoria.trimmed();
    if (!errors.categoria.isEmpty() || existing.contains(typed))
        return errors;
    const QString key = categoryKey(typed);
    for (const QString &categoria : existing) {
        if (categoryKey(categoria) == key) {
            errors.categoria = QStringLiteral("Ya existe la categoría ") + categoria;
            break;
        }
    }
    return errors;
}

QString StockManagementScreenModel::categoryKey(const QString &categoria)
{
    // The names' matching key (case and accents folded, punctuation dropped), without its spaces.
    return InventoryRepository::normalize(categoria).remove(QLatin1Char(' '));
}

QStringList StockManagementScreenModel::existingCategories() const
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (!sede || !repository())
        return {};
    return repository()->categoriesForArea(*sede, InventoryArea(m_area));
}

void StockManagementScreenModel::setCategoriaInput(const QString &text)
{
    if (m_categoriaInput == text)
        return;
    m_categoriaInput = text;
    Q_EMIT categoriaInputChanged();
    recompute();
}

bool StockManagementScreenModel::submit(const QVariantMap &texts)
{
    if (!m_canSubmit)
        return false;
    const auto text = [&texts](const char *name) {
        return texts.value(QString::fromLatin1(name)).toString();
    };
    return submit(Form{text("nombre"), text("categoria"), text("unidad"), text("stockInicial"),
                       text("minimo"), text("maximo"), text("precio")});
}

bool StockManagementScreenModel::submit(const Form &form)
{
    const Errors errors = check(form, existingCategories());
    if (!(errors == m_errors)) {
        m_errors = errors;
        Q_EMIT errorsChanged();
    }
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (!errors.ok() || !repository() || !sede)
        return false;

    SoundService::playClick();
    const QString nombre = form.nombre.trimmed();
    // The checks above let through an empty text or a figure.
    const std::optional<double> precio
        = form.precio.trimmed().isEmpty() ? std::nullopt : TextFormat::parseMoney(form.precio);
    const double stockInicial = TextFormat::parseNumber(form.stockInicial).value_or(0.0);
    // The checks above guarantee both limits have a value.
    const double minimo = *TextFormat::parseNumber(form.minimo);
    const double maximo = *TextFormat::parseNumber(form.maximo);
    if (!repository()->addItem(*sede, InventoryArea(m_area), form.categoria.trimmed(), nombre,
                               form.unidad.trimmed(), minimo, maximo, stockInicial, precio,
                               auth()->userName().value_or(QString()))) {
        Q_EMIT saveFailed(repository()->lastError());
        return false;
    }
    // The form is emptied next; until it is changed again there is nothing to add.
    setCanSubmit(false);
    Q_EMIT added(nombre + QStringLiteral(" agregado al inventario"));
    return true;
}

void StockManagementScreenModel::recompute()
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    QString branchLine;
    QString hint;
    QStringList suggestions;
    if (sede) {
        branchLine = QStringLiteral("El producto se agregará al inventario de ") + label(*sede)
            + QLatin1Char('.');
        if (repository()) {
            const QStringList categories
                = repository()->categoriesForArea(*sede, InventoryArea(m_area));
            if (!categories.isEmpty())
                hint = QStringLiteral("Existentes: ") + categories.join(QStringLiteral(", "));
            const QString typed = m_categoriaInput.trimmed();
            const QString key = categoryKey(typed);
            if (!key.isEmpty() && !categories.contains(typed)) {
                for (const QString &categoria : categories) {
                    if (categoryKey(categoria).contains(key))
                        suggestions.append(categoria);
                }
            }
        }
    }
    if (branchLine != m_branchLine || hint != m_categoriesHint || suggestions != m_suggestions) {
        m_branchLine = branchLine;
        m_categoriesHint = hint;
        m_suggestions = suggestions;
        Q_EMIT textsChanged();
    }
}
