#include "stock_management_screen.h"

#include "sound_service.h"

#include <cmath>

StockManagementScreenModel::StockManagementScreenModel(QObject *parent)
    : QObject(parent)
{
}

void StockManagementScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(m_repository, &InventoryRepository::changed, this,
                &StockManagementScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void StockManagementScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &StockManagementScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}

void StockManagementScreenModel::setArea(int area)
{
    if (m_area == area || area < 0 || area >= int(kAllAreas.size()))
        return;
    m_area = area;
    Q_EMIT areaChanged();
    recompute();
}

QStringList StockManagementScreenModel::areaLabels()
{
    QStringList out;
    for (const InventoryArea area : kAllAreas)
        out.append(label(area));
    return out;
}

std::optional<double> StockManagementScreenModel::readNumber(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    normalised = normalised.trimmed();
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    // "nan" and "inf" read as numbers but are no stock level or price.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
    const auto minimo = readNumber(form.minimo);
    if (!minimo)
        errors.minimo = QStringLiteral("Requerido");
    const auto maximo = readNumber(form.maximo);
    if (!maximo)
        errors.maximo = QStringLiteral("Requerido");
    else if (*maximo < minimo.value_or(0.0))
        errors.maximo = QStringLiteral("Debe ser ≥ al mínimo");
    return errors;
}

bool StockManagementScreenModel::submit(const QString &nombre, const QString &categoria,
                                        const QString &unidad, const QString &stockInicial,
                                        const QString &minimo, const QString &maximo,
                                        const QString &precio)
{
    return submit(Form{nombre, categoria, unidad, stockInicial, minimo, maximo, precio});
}

bool StockManagementScreenModel::submit(const Form &form)
{
    const Errors errors = check(form);
    if (!(errors == m_errors)) {
        m_errors = errors;
        Q_EMIT errorsChanged();
    }
    const auto sede = m_auth ? m_auth->sede() : std::nullopt;
    if (!errors.ok() || !m_repository || !sede)
        return false;

    SoundService::playClick();
    const QString nombre = form.nombre.trimmed();
    const std::optional<double> precio
        = form.precio.trimmed().isEmpty() ? std::nullopt : readNumber(form.precio);
    const double stockInicial = readNumber(form.stockInicial).value_or(0.0);
    // The checks above guarantee both limits have a value.
    const double minimo = *readNumber(form.minimo);
    const double maximo = *readNumber(form.maximo);
    m_repository->addItem(*sede, InventoryArea(m_area), form.categoria.trimmed(), nombre,
                          form.unidad.trimmed(), minimo, maximo, stockInicial, precio,
                          m_auth->userName().value_or(QString()));
    Q_EMIT added(nombre + QStringLiteral(" agregado al inventario"));
    return true;
}

void StockManagementScreenModel::recompute()
{
    const auto sede = m_auth ? m_auth->sede() : std::nullopt;
    QString branchLine;
    QString hint;
    if (sede) {
        branchLine = QStringLiteral("El producto se agregará al inventario de ") + label(*sede)
            + QLatin1Char('.');
        if (m_repository) {
            const QStringList categories
                = m_repository->categoriesForArea(*sede, InventoryArea(m_area));
            if (!categories.isEmpty())
                hint = QStringLiteral("Existentes: ") + categories.join(QStringLiteral(", "));
        }
    }
    if (branchLine != m_branchLine || hint != m_categoriesHint) {
        m_branchLine = branchLine;
        m_categoriesHint = hint;
        Q_EMIT textsChanged();
    }
}
