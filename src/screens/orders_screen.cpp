#include "screens/orders_screen.h"

#include "base/text_format.h"
#include "screens/order_actions.h"

#include <array>

namespace {

QString sectionLabel(OrderStatus status)
{
    switch (status) {
    case OrderStatus::enPreparacion:
        return QStringLiteral("En preparación");
    case OrderStatus::entregado:
        return QStringLiteral("Entregados");
    case OrderStatus::cancelado:
        return QStringLiteral("Cancelados");
    }
    return {};
}

} // namespace

OrdersScreenModel::OrdersScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_rows(new KeyedRowsModel(
          { "label", "countText", "orderId", "orderStatus", "title", "summary", "timeLine",
              "inPreparation", "cancelled", "stateIcon", "cancelPrompt" },
          { { QStringLiteral("label"), QString() }, { QStringLiteral("countText"), QString() },
              { QStringLiteral("orderId"), -1 }, { QStringLiteral("orderStatus"), 0 },
              { QStringLiteral("title"), QString() }, { QStringLiteral("summary"), QString() },
              { QStringLiteral("timeLine"), QString() }, { QStringLiteral("inPreparation"), false },
              { QStringLiteral("cancelled"), false },
              { QStringLiteral("stateIcon"), QString() },
              { QStringLiteral("cancelPrompt"), QString() } },
          this))
{
}

QString OrdersScreenModel::stamp(const QDateTime &time, DayMonth dayMonth)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const auto part = [dayMonth](int n) {
        return dayMonth == DayMonth::twoDigits ? TextFormat::two(n) : QString::number(n);
    };
    return QStringLiteral("%1/%2 · %3:%4")
        .arg(part(date.day()), part(date.month()), TextFormat::two(clock.hour()),
            TextFormat::two(clock.minute()));
}

QString OrdersScreenModel::dishSummary(const RestaurantOrder &order)
{
    QStringList parts;
    for (const OrderLine &line : order.lineas())
        parts.append(QString::number(line.cantidad) + QStringLiteral("x ") + line.nombre);
    return parts.join(QStringLiteral(", "));
}

QString OrdersScreenModel::stateIcon(OrderStatus status)
{
    switch (status) {
    case OrderStatus::enPreparacion:
        return QStringLiteral("local_fire_department");
    case OrderStatus::entregado:
        return QStringLiteral("check_circle_outline");
    case OrderStatus::cancelado:
        return QStringLiteral("block");
    }
    return {};
}

void OrdersScreenModel::deliver(int orderId)
{
    if (const auto message = OrderActions::deliver(
            *this, orderOfSede(orderId), OrderActions::Delivered::namingTheTable))
        Q_EMIT messageRequested(*message);
}

void OrdersScreenModel::cancel(int orderId)
{
    if (const auto message = OrderActions::cancel(*this, orderOfSede(orderId)))
        Q_EMIT messageRequested(*message);
}

void OrdersScreenModel::recompute()
{
    QList<RestaurantOrder *> orders;
    if (repository() && auth() && auth()->sede())
        orders = repository()->ordersForSede(*auth()->sede());

    // A stored year holds tens of thousands of closed orders: with a store, a closed section
    // shows its newest ones and says so. Orders in preparation are always all shown.
    const bool store = repository() && repository()->hasStore();
    QList<QVariantMap> rows;
    for (const OrderStatus status : kAllOrderStatuses) {
        QList<const RestaurantOrder *> group;
        qsizetype total = 0;
        const bool capped = store && status != OrderStatus::enPreparacion;
        if (store && auth() && auth()->sede())
            total = repository()->ordersLeftInStore(*auth()->sede(), status);
        for (const RestaurantOrder *order : std::as_const(orders)) {
            if (order->status() != status)
                continue;
            ++total;
            if (!capped || group.size() < kClosedShownWithStore)
                group.append(order);
        }
        if (group.isEmpty())
            continue;
        const QString countText = total > group.size()
            ? QStringLiteral("· %1 · los %2 más recientes")
                  .arg(TextFormat::count(total), TextFormat::count(group.size()))
            : QStringLiteral("· %1").arg(TextFormat::count(total));
        rows.append({ { QStringLiteral("key"), QStringLiteral("section:%1").arg(int(status)) },
            { QStringLiteral("heading"), true },
            { QStringLiteral("label"), sectionLabel(status) },
            { QStringLiteral("countText"), countText },
            { QStringLiteral("orderStatus"), int(status) } });
        for (const RestaurantOrder *order : std::as_const(group)) {
            rows.append({ { QStringLiteral("key"), QStringLiteral("order:%1").arg(order->id()) },
                { QStringLiteral("orderId"), order->id() },
                { QStringLiteral("orderStatus"), int(status) },
                { QStringLiteral("title"), QStringLiteral("Mesa ") + order->mesa() },
                { QStringLiteral("summary"), dishSummary(*order) },
                { QStringLiteral("timeLine"),
                    stamp(order->creadoEn(), DayMonth::asNumbers) + QStringLiteral(" · ")
                        + order->tomadoPor() },
                { QStringLiteral("inPreparation"), status == OrderStatus::enPreparacion },
                { QStringLiteral("cancelled"), status == OrderStatus::cancelado },
                { QStringLiteral("stateIcon"), stateIcon(status) },
                { QStringLiteral("cancelPrompt"), OrderActions::cancelPrompt(order->mesa()) } });
        }
    }
    m_rows->sync(rows);

    const bool empty = orders.isEmpty();
    if (empty != m_empty) {
        m_empty = empty;
        Q_EMIT emptyChanged();
    }
}
