#pragma once

#include "models/inventory_area.h"
#include "models/inventory_sede.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Where a transfer of stock between the branches stands: sent and not yet received, received,
// or undone by the sending branch before it was received.
enum class TransferState { enTransito, recibido, anulado };

// One product of a transfer: the sent product and its description as it was sent (what a new
// product at the receiving branch is made from), the quantity sent, and once received the
// quantity that arrived and the product it went into.
struct TransferLine
{
    int itemId = 0;
    QString nombre;
    QString categoria;
    InventoryArea area = InventoryArea::cocina;
    QString unidad;
    double minimo = 0;
    double maximo = 0;
    std::optional<double> precio;
    double cantidad = 0;
    std::optional<double> recibido;
    std::optional<int> recibidoItem;

    // What did not arrive (the quantity sent less the quantity received), or 0.
    [[nodiscard]] double faltante() const { return recibido && *recibido < cantidad ? cantidad - *recibido : 0.0; }

    friend bool operator==(const TransferLine &, const TransferLine &) = default;
};

// A transfer of stock from one branch to the other: each line's quantity left the sending
// branch's outputs when it was sent, and goes into the receiving branch's entries when it is
// received; until then it is in transit, in neither.
struct StockTransfer
{
    int id = 0;
    InventorySede desde = InventorySede::quintalva;
    InventorySede hacia = InventorySede::mallTorrenzaPlaza;
    TransferState estado = TransferState::enTransito;
    QString enviadoPor;
    QDateTime enviadoEn;
    // Who received it or undid it, and when; empty while in transit.
    QString cerradoPor;
    std::optional<QDateTime> cerradoEn;
    QList<TransferLine> lineas;

    friend bool operator==(const StockTransfer &, const StockTransfer &) = default;
};
