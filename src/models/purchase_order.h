#pragma once

#include "models/inventory_sede.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// The key a supplier's name is unique by: trimmed, the spacing inside made single, case folded
// ("  Carnes  del SUR" and "carnes del sur" are one supplier).
[[nodiscard]] inline QString supplierKey(const QString &nombre)
{
    return nombre.simplified().toCaseFolded();
}

// A supplier the restaurant buys from (both branches share them): how to reach it, and the
// days of the week it delivers, Monday 1 to Sunday 7 as Qt::DayOfWeek counts them, sorted and
// each once (empty: not said). Its name is its key: the products it usually supplies and the
// deliveries it made name it, so it does not change once the supplier is kept.
struct Supplier
{
    int id = 0;
    QString nombre;
    QString telefono;
    QString email;
    QString notas;
    QList<int> dias;
    // The version of its row in a durable store (it moves with every change); 0 in memory.
    qint64 version = 0;

    friend bool operator==(const Supplier &, const Supplier &) = default;
};

// Where a purchase order stands: sent and nothing received yet, received in part, received
// whole, or cancelled (what was received by then stays received).
enum class PurchaseOrderState { abierta, recibidaEnParte, recibida, cancelada };

// One product of a purchase order: the product and its name and unit as ordered, the quantity
// ordered and received so far (both in that unit, the product's), and the last price paid for
// one unit when the order was made.
struct PurchaseOrderLine
{
    int itemId = 0;
    QString nombre;
    QString unidad;
    double cantidad = 0;
    double recibido = 0;
    std::optional<double> precio;

    // What is still to arrive: ordered less received, never below 0.
    [[nodiscard]] double pendiente() const { return std::max(0.0, cantidad - recibido); }

    friend bool operator==(const PurchaseOrderLine &, const PurchaseOrderLine &) = default;
};

// An order of goods sent to one supplier by one branch, numbered per branch from 1.
struct PurchaseOrder
{
    int id = 0; // unique over both branches
    InventorySede sede = InventorySede::quintalva;
    int numero = 0;
    int proveedorId = 0;
    QString proveedor; // the supplier's name as it was ordered from
    PurchaseOrderState estado = PurchaseOrderState::abierta;
    QString creadoPor;
    QDateTime creadoEn;
    // Who closed it (received the last of it, or cancelled it) and when; empty while open.
    QString cerradoPor;
    std::optional<QDateTime> cerradoEn;
    // The version of its row in a durable store (it moves with every receipt against it and a
    // cancel); 0 in memory.
    qint64 version = 0;
    QList<PurchaseOrderLine> lineas;

    // Whether goods are still expected against it (open or received in part).
    [[nodiscard]] bool isOpen() const
    {
        return estado == PurchaseOrderState::abierta || estado == PurchaseOrderState::recibidaEnParte;
    }

    friend bool operator==(const PurchaseOrder &, const PurchaseOrder &) = default;
};
