#include "movements_screen.h"

#include "clock.h"
#include "text_format.h"

#include <QHash>

#include <array>

namespace {

const QList<QByteArray> kRoles{"header", "dayText", "nombre", "time", "areaCategoria",
                               "entradasText", "salidasText", "motivo", "empleado", "icon"};

const std::array<const char *, 12> kMonths{"enero", "febrero", "marzo", "abril", "mayo", "junio",
                                           "julio", "agosto", "septiembre", "octubre",
                                           "noviembre", "diciembre"};

// Arrow down for stock coming in, up for stock going out, both ways otherwise.
QString directionIcon(const InventoryMovement &m)
{
    const bool in = m.entradas() > 0;
    const bool out = m.salidas() > 0;
    if (in && !out)
        return QStringLiteral("arrow_downward");
    if (out && !in)
        return QStringLiteral("arrow_upward");
    return QStringLiteral("swap_vert");
}

RowListModel::Row headerRow(const QString &day)
{
    return {QStringLiteral("day:") + day,
            {true, day, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
             QString()}};
}

RowListModel::Row movementRow(const InventoryMovement &m, const QString &day)
{
    const QDateTime local = m.fecha().toLocalTime();
    const QString time = TextFormat::two(local.time().hour()) + QLatin1Char(':')
        + TextFormat::two(local.time().minute());
    const QString entradas = m.entradas() > 0
        ? QStringLiteral("+") + TextFormat::fmt(m.entradas()) + QLatin1Char(' ') + m.unidad()
        : QString();
    const QString salidas = m.salidas() > 0
        ? QStringLiteral("-") + TextFormat::fmt(m.salidas()) + QLatin1Char(' ') + m.unidad()
        : QString();
    // Movements are records compared by identity: the address is the row's key.
    return {QStringLiteral("m:") + QString::number(quintptr(&m), 16),
            {false, day, m.nombre(), time, label(m.area()) + QStringLiteral(" · ") + m.categoria(),
             entradas, salidas, m.motivo(), m.empleado(), directionIcon(m)}};
}

} // namespace

MovementsScreenModel::MovementsScreenModel(QObject *parent)
    : QObject(parent)
    , m_rows(new RowListModel(kRoles, this))
{
    connect(m_rows, &RowListModel::countChanged, this, [this, wasEmpty = true]() mutable {
        if (wasEmpty != isEmpty()) {
            wasEmpty = isEmpty();
            Q_EMIT isEmptyChanged();
        }
    });
}

void MovementsScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(m_repository, &InventoryRepository::changed, this, &MovementsScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void MovementsScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &MovementsScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}

void MovementsScreenModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void MovementsScreenModel::setAreaFilter(int area)
{
    if (area < -1 || area >= int(kAllAreas.size()))
        area = -1;
    if (m_areaFilter == area)
        return;
    m_areaFilter = area;
    Q_EMIT areaFilterChanged();
    recompute();
}

void MovementsScreenModel::selectEmployee(const QString &name)
{
    if (m_hasEmployeeFilter && m_employeeFilter == name)
        return;
    m_employeeFilter = name;
    m_hasEmployeeFilter = true;
    Q_EMIT employeeFilterChanged();
    recompute();
}

void MovementsScreenModel::selectAllEmployees()
{
    if (!m_hasEmployeeFilter)
        return;
    m_employeeFilter.clear();
    m_hasEmployeeFilter = false;
    Q_EMIT employeeFilterChanged();
    recompute();
}

QStringList MovementsScreenModel::areaLabels()
{
    QStringList out;
    for (const InventoryArea area : kAllAreas)
        out.append(label(area));
    return out;
}

QString MovementsScreenModel::dayKey(const QDateTime &fecha, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDate day = fecha.toLocalTime().date();
    if (!day.isValid() || !today.isValid())
        return QString();
    const qint64 n = day.daysTo(today);
    if (n == 0)
        return QStringLiteral("Hoy");
    if (n == 1)
        return QStringLiteral("Ayer");
    return QString::number(day.day()) + QStringLiteral(" de ")
        + QLatin1String(kMonths.at(std::size_t(day.month() - 1)));
}

void MovementsScreenModel::recompute()
{
    QList<const InventoryMovement *> movements;
    QStringList employees;
    const auto sede = m_auth ? m_auth->sede() : std::nullopt;
    if (m_repository && sede) {
        movements = m_repository->movementsForSede(*sede);
        employees = m_repository->employeesForSede(*sede);
    }
    if (employees != m_employees) {
        m_employees = employees;
        Q_EMIT employeesChanged();
    }

    const QString query = m_searchText.trimmed().toLower();
    const QDateTime now = Clock::now();

    // Groups in the order their day first occurs; movements keep their order inside a group.
    QStringList days;
    QHash<QString, QList<RowListModel::Row>> groups;
    for (const InventoryMovement *m : std::as_const(movements)) {
        if (m_areaFilter >= 0 && m->area() != InventoryArea(m_areaFilter))
            continue;
        if (m_hasEmployeeFilter && m->empleado() != m_employeeFilter)
            continue;
        if (!query.isEmpty() && !m->nombre().toLower().contains(query))
            continue;
        const QString day = dayKey(m->fecha(), now);
        auto group = groups.find(day);
        if (group == groups.end()) {
            days.append(day);
            group = groups.insert(day, {});
        }
        group->append(movementRow(*m, day));
    }

    QList<RowListModel::Row> rows;
    for (const QString &day : std::as_const(days)) {
        rows.append(headerRow(day));
        rows.append(groups.value(day));
    }
    m_rows->setRows(std::move(rows));
}
