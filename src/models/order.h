#pragma once

#include "models/inventory_sede.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Life cycle of a table order, in declaration order.
enum class OrderStatus { enPreparacion, entregado, cancelado };

// The size is written by hand, so a new status has to be added here and in label() as well as in
// the enum.
inline constexpr std::array<OrderStatus, 3> kAllOrderStatuses{
    OrderStatus::enPreparacion, OrderStatus::entregado, OrderStatus::cancelado};

[[nodiscard]] inline QString label(OrderStatus status)
{
    switch (status) {
    case OrderStatus::enPreparacion:
        return QStringLiteral("En preparación");
    case OrderStatus::entregado:
        return QStringLiteral("Entregado");
    case OrderStatus::cancelado:
        return QStringLiteral("Cancelado");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

// One dish of an order: portions and a trimmed note for the kitchen.
struct OrderLine
{
    int dishId = 0;
    QString nombre;
    int cantidad = 0;
    QString notas;
};

// One table order of one branch. Only the state and its times change after creation: the
// repository closes an order once the store has the change, and the store's reader gives an
// order read back the state it has there.
class RestaurantOrder
{
public:
    // Takes no state: an order that is already closed gets its status and time afterwards, through
    // a friend.
    RestaurantOrder(int id, QString mesa, InventorySede sede, QList<OrderLine> lineas,
                    QString tomadoPor, QDateTime creadoEn)
        : m_id(id)
        , m_mesa(std::move(mesa))
        , m_sede(sede)
        , m_lineas(std::move(lineas))
        , m_tomadoPor(std::move(tomadoPor))
        , m_creadoEn(std::move(creadoEn))
    {
    }

    // Deleting the copies also rules out moves, so code shares an order by pointer or reference.
    RestaurantOrder(const RestaurantOrder &) = delete;
    RestaurantOrder &operator=(const RestaurantOrder &) = delete;

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] const QString &mesa() const { return m_mesa; }
    [[nodiscard]] InventorySede sede() const { return m_sede; }
    [[nodiscard]] const QList<OrderLine> &lineas() const { return m_lineas; }
    [[nodiscard]] const QString &tomadoPor() const { return m_tomadoPor; }
    [[nodiscard]] const QDateTime &creadoEn() const { return m_creadoEn; }
    [[nodiscard]] OrderStatus status() const { return m_status; }
    [[nodiscard]] const std::optional<QDateTime> &entregadoEn() const { return m_entregadoEn; }
    [[nodiscard]] const std::optional<QDateTime> &canceladoEn() const { return m_canceladoEn; }

    // Delivers or cancels an order in preparation at `when`; false (and no change) when it is
    // not in preparation or `status` closes nothing.
    bool close(OrderStatus status, const QDateTime &when)
    {
        if (m_status != OrderStatus::enPreparacion || status == OrderStatus::enPreparacion)
            return false;
        m_status = status;
        (status == OrderStatus::entregado ? m_entregadoEn : m_canceladoEn) = when;
        return true;
    }

    // Gives an order the state it has in a store (read from it, or changed there by another
    // terminal).
    void restoreState(OrderStatus status, std::optional<QDateTime> entregadoEn,
                      std::optional<QDateTime> canceladoEn)
    {
        m_status = status;
        m_entregadoEn = std::move(entregadoEn);
        m_canceladoEn = std::move(canceladoEn);
    }

private:
    const int m_id;
    const QString m_mesa;
    const InventorySede m_sede;
    const QList<OrderLine> m_lineas;
    const QString m_tomadoPor;
    const QDateTime m_creadoEn;
    OrderStatus m_status = OrderStatus::enPreparacion;
    // Both times start empty, matching the initial enPreparacion.
    std::optional<QDateTime> m_entregadoEn;
    std::optional<QDateTime> m_canceladoEn;
};
