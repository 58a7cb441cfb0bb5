#pragma once

#include "models/inventory_area.h"
#include "models/inventory_sede.h"
#include "models/movement_kind.h"

#include <QDateTime>
#include <QString>

#include <optional>

class InventoryItem;

// What a movement says besides its figures: its kind, the product's stock it left (unknown for
// movements written before that was recorded), the order it served, and the movement it
// reverses (by its number in the history).
struct MovementDetail
{
    MovementKind kind = MovementKind::conteo;
    std::optional<double> stockDespues;
    std::optional<int> pedidoId;
    std::optional<qint64> anula;

    [[nodiscard]] static MovementDetail of(MovementKind kind, std::optional<double> stockDespues,
                                           std::optional<int> pedidoId = std::nullopt,
                                           std::optional<qint64> anula = std::nullopt)
    {
        MovementDetail detail;
        detail.kind = kind;
        detail.stockDespues = stockDespues;
        detail.pedidoId = pedidoId;
        detail.anula = anula;
        return detail;
    }
};

// A record of one change of stock figures. It copies the item's identity so that it reads
// on its own; nothing in it changes after creation but its number, given once as it enters the
// history.
class InventoryMovement
{
public:
    InventoryMovement(int itemId, QString nombre, QString categoria, InventoryArea area,
                      InventorySede sede, QString unidad, double entradas, double salidas,
                      QString motivo, QString empleado, QDateTime fecha, MovementDetail detail = {});
    // A movement of `item` with its identity fields copied.
    InventoryMovement(const InventoryItem &item, double entradas, double salidas, QString motivo,
                      QString empleado, QDateTime fecha, MovementDetail detail = {});

    InventoryMovement(const InventoryMovement &) = delete;
    InventoryMovement &operator=(const InventoryMovement &) = delete;

    [[nodiscard]] int itemId() const { return m_itemId; }
    [[nodiscard]] const QString &nombre() const { return m_nombre; }
    [[nodiscard]] const QString &categoria() const { return m_categoria; }
    [[nodiscard]] InventoryArea area() const { return m_area; }
    [[nodiscard]] InventorySede sede() const { return m_sede; }
    [[nodiscard]] const QString &unidad() const { return m_unidad; }
    [[nodiscard]] double entradas() const { return m_entradas; }
    [[nodiscard]] double salidas() const { return m_salidas; }
    [[nodiscard]] const QString &motivo() const { return m_motivo; }
    [[nodiscard]] const QString &empleado() const { return m_empleado; }
    [[nodiscard]] const QDateTime &fecha() const { return m_fecha; }
    [[nodiscard]] MovementKind kind() const { return m_detail.kind; }
    [[nodiscard]] std::optional<double> stockDespues() const { return m_detail.stockDespues; }
    [[nodiscard]] std::optional<int> pedidoId() const { return m_detail.pedidoId; }
    [[nodiscard]] std::optional<qint64> anula() const { return m_detail.anula; }
    [[nodiscard]] const MovementDetail &detail() const { return m_detail; }
    // Its number in the history (the store's sequence, or its place in a history held in
    // memory), which an undo names; 0 until it is given.
    [[nodiscard]] qint64 numero() const { return m_numero; }
    void setNumero(qint64 numero) { m_numero = numero; }

private:
    const int m_itemId;
    const QString m_nombre;
    const QString m_categoria;
    const InventoryArea m_area;
    const InventorySede m_sede;
    const QString m_unidad;
    const double m_entradas;
    const double m_salidas;
    const QString m_motivo;
    const QString m_empleado;
    const QDateTime m_fecha;
    const MovementDetail m_detail;
    qint64 m_numero = 0;
};
