#include "screens/movements_screen.h"

#include "screens/period_variance_screen.h"

#include "base/clock.h"
#include "export/export_file.h"
#include "export/inventory_export.h"
#include "widgets/item_tile.h"
#include "base/text_format.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kRoles{"dayText", "nombre", "time", "areaCategoria",
                               "entradasText", "salidasText", "motivo", "empleado", "icon", "tipo"};
// A day's heading row leaves the movement roles empty.
const QVariantMap kDefaults{{QStringLiteral("nombre"), QString()},
                            {QStringLiteral("time"), QString()},
                            {QStringLiteral("areaCategoria"), QString()},
                            {QStringLiteral("entradasText"), QString()},
                            {QStringLiteral("salidasText"), QString()},
                            {QStringLiteral("motivo"), QString()},
                            {QStringLiteral("empleado"), QString()},
                            {QStringLiteral("icon"), QString()},
                            {QStringLiteral("tipo"), QString()}};

const std::array<const char *, 12> kMonths{"enero", "febrero", "marzo", "abril", "mayo", "junio",
                                           "julio", "agosto", "septiembre", "octubre",
                                           "noviembre", "diciembre"};

// The heading row over a day's movements.
QVariantMap headingRow(const QString &day)
{
    return {{u"key"_s, QStringLiteral("day:") + day}, {u"heading"_s, true}, {u"dayText"_s, day}};
}

QVariantMap movementRow(const InventoryMovement &m, const QString &day, bool reversed)
{
    const QDateTime local = m.fecha().toLocalTime();
    const QString time = TextFormat::two(local.time().hour()) + QLatin1Char(':')
        + TextFormat::two(local.time().minute());
    // A movement is known by its number in the history, wherever it was read from.
    return {{u"key"_s, QStringLiteral("m:") + QString::number(m.numero())},
            {u"dayText"_s, day},
            {u"nombre"_s, m.nombre()},
            {u"time"_s, time},
            {u"areaCategoria"_s, label(m.area()) + QStringLiteral(" · ") + m.categoria()},
            {u"entradasText"_s, ItemTileText::entradasText(m)},
            {u"salidasText"_s, ItemTileText::salidasText(m)},
            {u"motivo"_s, m.motivo()},
            {u"empleado"_s, m.empleado()},
            {u"icon"_s, ItemTileText::directionIcon(m)},
            {u"tipo"_s, reversed ? label(m.kind()) + QStringLiteral(" · anulado") : label(m.kind())}};
}

} // namespace

MovementsScreenModel::MovementsScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new KeyedRowsModel(kRoles, kDefaults, this))
    // A count from a server arrives after the list is shown: the line of older ones follows.
    , m_window([this] { recompute(); })
{
    connect(m_rows, &KeyedRowsModel::countChanged, this, [this, wasEmpty = true]() mutable {
        if (wasEmpty != isEmpty()) {
            wasEmpty = isEmpty();
            Q_EMIT isEmptyChanged();
        }
    });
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
    if (area < Area::Todas || area >= int(kAllAreas.size()))
        area = Area::Todas;
    if (m_areaFilter == area)
        return;
    m_areaFilter = Area::Value(area);
    Q_EMIT areaFilterChanged();
    recompute();
}

void MovementsScreenModel::setKindFilter(int group)
{
    if (group < 0 || group >= int(kAllMovementGroups.size()))
        group = -1;
    if (m_kindFilter == group)
        return;
    m_kindFilter = group;
    Q_EMIT kindFilterChanged();
    recompute();
}

void MovementsScreenModel::setPeriodFilter(int period)
{
    if (period < -1 || period > kClosedPeriod || (period == kRangePeriod && !m_rangeFrom.isValid())
        || (period == kClosedPeriod && m_closedPeriod == 0))
        period = -1;
    if (m_periodFilter == period)
        return;
    m_periodFilter = period;
    Q_EMIT periodFilterChanged();
    recompute();
}

QStringList MovementsScreenModel::periodLabels()
{
    return {QStringLiteral("Hoy"), QStringLiteral("Ayer"), QStringLiteral("Últimos 7 días"),
            QStringLiteral("Este mes"), QStringLiteral("Mes anterior")};
}

namespace {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

QString MovementsScreenModel::rangeLabel() const
{
    if (!m_rangeFrom.isValid())
        return QStringLiteral("Desde … hasta …");
    return dateText(m_rangeFrom) + QStringLiteral(" – ") + dateText(m_rangeUntil);
}

QString MovementsScreenModel::rangeFromText() const
{
    return dateText(m_rangeFrom);
}

QString MovementsScreenModel::rangeUntilText() const
{
    return dateText(m_rangeUntil);
}

QDate MovementsScreenModel::parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : {QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return {};
}

QString MovementsScreenModel::chooseRange(const QString &fromText, const QString &untilText)
{
    const QDate from = parseDate(fromText);
    const QDate until = parseDate(untilText);
    if (!from.isValid())
        return QStringLiteral("Escribe la fecha inicial como 12/03/2026");
    if (!until.isValid())
        return QStringLiteral("Escribe la fecha final como 12/03/2026");
    if (until < from)
        return QStringLiteral("La fecha final es anterior a la inicial");
    const bool same = m_periodFilter == kRangePeriod && from == m_rangeFrom && until == m_rangeUntil;
    m_rangeFrom = from;
    m_rangeUntil = until;
    if (same)
        return {};
    m_periodFilter = kRangePeriod;
    Q_EMIT periodFilterChanged();
    recompute();
    return {};
}

void MovementsScreenModel::chooseClosedPeriod(int numero)
{
    if (!m_closedNumbers.contains(numero))
        return;
    if (m_periodFilter == kClosedPeriod && m_closedPeriod == numero)
        return;
    m_closedPeriod = numero;
    m_periodFilter = kClosedPeriod;
    Q_EMIT periodFilterChanged();
    recompute();
}

std::pair<QDateTime, QDateTime> MovementsScreenModel::periodSpan(Period period, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case hoy:
        return {today.startOfDay(), today.addDays(1).startOfDay()};
    case ayer:
        return {today.addDays(-1).startOfDay(), today.startOfDay()};
    case ultimos7:
        return {today.addDays(-6).startOfDay(), today.addDays(1).startOfDay()};
    case esteMes:
        return {firstOfMonth.startOfDay(), firstOfMonth.addMonths(1).startOfDay()};
    case mesAnterior:
        return {firstOfMonth.addMonths(-1).startOfDay(), firstOfMonth.startOfDay()};
    }
    return {};
}

QStringList MovementsScreenModel::kindLabels()
{
    QStringList out;
    for (const MovementGroup group : kAllMovementGroups)
        out.append(label(group));
    return out;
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

MovementFilter MovementsScreenModel::currentFilter() const
{
    MovementFilter filter;
    if (m_areaFilter != Area::Todas)
        filter.area = InventoryArea(m_areaFilter);
    if (m_hasEmployeeFilter)
        filter.employee = m_employeeFilter;
    filter.search = m_searchText;
    if (m_kindFilter >= 0)
        filter.group = kAllMovementGroups.at(std::size_t(m_kindFilter));
    if (m_periodFilter == kRangePeriod) {
        // Whole days: the last one up to its end.
        filter.from = m_rangeFrom.startOfDay();
        filter.until = m_rangeUntil.addDays(1).startOfDay();
    } else if (m_periodFilter == kClosedPeriod) {
        for (const StockPeriod &period : m_closed) {
            if (period.numero == m_closedPeriod) {
                filter.from = period.desde;
                filter.until = period.hasta;
            }
        }
    } else if (m_periodFilter >= 0) {
        std::tie(filter.from, filter.until) = periodSpan(Period(m_periodFilter), Clock::now());
    }
    return filter;
}

QString MovementsScreenModel::exportFileName() const
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    QString name = QStringLiteral("movimientos");
    if (sede)
        name += QLatin1Char('-') + label(*sede).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return name + QLatin1Char('-') + Clock::now().date().toString(Qt::ISODate) + QStringLiteral(".csv");
}

QString MovementsScreenModel::xlsxFileName() const
{
    QString name = exportFileName();
    name.chop(4);
    return name + QStringLiteral(".xlsx");
}

bool MovementsScreenModel::exportCsv(const QUrl &file)
{
    return exportWith(file, InventoryExport::writeMovements);
}

bool MovementsScreenModel::exportXlsx(const QUrl &file)
{
    return exportWith(file, InventoryExport::writeMovementsXlsx);
}

bool MovementsScreenModel::exportWith(const QUrl &file, MovementsWriter write)
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (!repository() || !sede)
        return false;
    const MovementFilter filter = currentFilter();
    qsizetype rows = 0;
    const std::optional<QString> failed = ExportFile::write(ExportFile::localPath(file), [&](QIODevice &device) {
        return write(*repository(), *sede, filter, device, &rows);
    });
    if (failed) {
        Q_EMIT messageRequested(ExportFile::failureMessage(*failed));
        return false;
    }
    const QString what = rows == 1 ? QStringLiteral("1 movimiento exportado")
                                   : QStringLiteral("%1 movimientos exportados").arg(TextFormat::count(rows));
    Q_EMIT messageRequested(what + QStringLiteral(" a ") + file.fileName());
    return true;
}

void MovementsScreenModel::recompute()
{
    const auto sede = auth() ? auth()->sede() : std::nullopt;
    if (!repository() || !sede) {
        m_window.reset();
        m_employeesOf.reset();
        if (!m_employees.isEmpty()) {
            m_employees.clear();
            Q_EMIT employeesChanged();
        }
        m_rows->sync({});
        return;
    }
    // The closed periods before the filter: one closed on another terminal shows as a chip.
    QList<StockPeriod> closed = repository()->closedPeriods(*sede);
    for (StockPeriod &period : closed)
        period.lineas.clear();
    if (closed != m_closed) {
        m_closed = std::move(closed);
        m_closedLabels.clear();
        m_closedNumbers.clear();
        for (const StockPeriod &period : std::as_const(m_closed)) {
            m_closedLabels.append(PeriodVarianceScreenModel::periodLabel(period));
            m_closedNumbers.append(period.numero);
        }
        Q_EMIT closedPeriodsChanged();
    }
    if (repository() != m_windowOf) {
        m_window.reset();
        m_windowOf = repository();
    }
    const MovementFilter filter = currentFilter();
    // A stored history may hold years: the list then shows the newest matches only, and says
    // how many more there are. Without a store the whole history is shown.
    const int shownAtMost = repository()->hasStore() ? int(kShownWithStore) : std::numeric_limits<int>::max();
    if (!m_window.update(*repository(), filter.historyQuery(*sede), shownAtMost))
        return; // the store gave no answer: what is shown stays until the next change

    // The employees are read once for the branch (whatever the filters); any movement of the
    // branch added since may bring a new one.
    QStringList employees = m_employees;
    if (m_employeesOf != *sede || m_employeesFrom != repository()) {
        m_employeesFrom = repository();
        m_employeesSeen = repository()->settledNumber();
        employees = repository()->historyEmployees(*sede);
        m_employeesOf = *sede;
    } else {
        HistoryQuery ofSede;
        ofSede.sede = *sede;
        const QList<const InventoryMovement *> added = repository()->heldAfter(ofSede, m_employeesSeen);
        m_employeesSeen = std::max(m_employeesSeen, repository()->settledNumber());
        for (const InventoryMovement *m : added) {
            if (!employees.contains(m->empleado()))
                employees.append(m->empleado());
        }
        std::sort(employees.begin(), employees.end());
    }
    if (employees != m_employees) {
        m_employees = employees;
        Q_EMIT employeesChanged();
    }

    const QDateTime now = Clock::now();
    // Groups in the order their day first occurs; movements keep their order inside a group.
    QStringList days;
    QHash<QString, QList<QVariantMap>> groups;
    for (const InventoryMovement *m : m_window.movements()) {
        const QString day = dayKey(m->fecha(), now);
        auto group = groups.find(day);
        if (group == groups.end()) {
            days.append(day);
            group = groups.insert(day, {});
        }
        group->append(movementRow(*m, day, repository()->isReversed(*m)));
    }

    QList<QVariantMap> rows;
    for (const QString &day : std::as_const(days)) {
        rows.append(headingRow(day));
        rows.append(groups.value(day));
    }
    if (const qint64 left = m_window.total().value_or(0) - m_window.movements().size(); left > 0)
        rows.append({{u"key"_s, u"older"_s}, {u"heading"_s, true},
                     {u"dayText"_s, QStringLiteral("%1 movimientos anteriores: busca o filtra para verlos")
                                         .arg(TextFormat::count(left))}});
    m_rows->sync(rows);
}
