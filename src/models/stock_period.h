#pragma once

#include "models/inventory_area.h"
#include "models/inventory_sede.h"
#include "models/movement_kind.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// What the movements of each kind added to a product's running totals over a period: for a
// kind that adds (a receipt, a use, a waste, a delivery, a transfer, an adjustment) its sum, an
// undo counted against the kind it undid. A count replaces the totals instead, and a new
// product's entry is its opening stock: theirs are not kept here.
struct KindSums
{
    std::array<double, kAllMovementKinds.size()> entradas{};
    std::array<double, kAllMovementKinds.size()> salidas{};

    [[nodiscard]] double entradasOf(MovementKind kind) const { return entradas.at(std::size_t(kind)); }
    [[nodiscard]] double salidasOf(MovementKind kind) const { return salidas.at(std::size_t(kind)); }
    friend bool operator==(const KindSums &, const KindSums &) = default;
};

// A kind's place in KindSums, or nothing for a kind whose figures are not sums (a count sets the
// totals, a new product's entry is its opening, a correction and a close move nothing, an undo
// counts against what it undid).
[[nodiscard]] inline std::optional<std::size_t> summedKind(MovementKind kind)
{
    switch (kind) {
    case MovementKind::conteo:
    case MovementKind::altaProducto:
    case MovementKind::correccion:
    case MovementKind::cierrePeriodo:
    case MovementKind::anulacion:
        return std::nullopt;
    default:
        return std::size_t(kind);
    }
}

// One product's figures over a period: its description then, the stock it opened with, its
// running entries and outputs, the stock it closed with, its price, and what each kind of
// movement added.
struct PeriodLine
{
    int itemId = 0;
    QString nombre;
    QString categoria;
    InventoryArea area = InventoryArea::cocina;
    QString unidad;
    double inicial = 0;
    double entradas = 0;
    double salidas = 0;
    double final = 0;
    std::optional<double> precio;
    KindSums porTipo;

    // What the recipes of the delivered orders took.
    [[nodiscard]] double teorico() const { return porTipo.salidasOf(MovementKind::pedidoEntregado); }
    [[nodiscard]] double merma() const { return porTipo.salidasOf(MovementKind::merma); }
    [[nodiscard]] double uso() const { return porTipo.salidasOf(MovementKind::uso); }
    // What left for the other branch (less what was taken back).
    [[nodiscard]] double enviado() const { return porTipo.salidasOf(MovementKind::trasladoEnviado); }
    // What was really used: what there was and came in, less what is left and what was sent.
    [[nodiscard]] double real() const { return inicial + entradas - final - enviado(); }
    // What the recipes and the recorded waste do not explain.
    [[nodiscard]] double brecha() const { return real() - teorico() - merma(); }

    friend bool operator==(const PeriodLine &, const PeriodLine &) = default;
};

// A closed period of a branch: its number (1 for the first), the instants it ran between (the
// first has no start), the history's numbers it covers (after `desdeSeq`, up to `hastaSeq`),
// who closed it, and each product's line. A closed period never changes.
struct StockPeriod
{
    InventorySede sede = InventorySede::quintalva;
    int numero = 0;
    std::optional<QDateTime> desde;
    QDateTime hasta;
    qint64 desdeSeq = 0;
    qint64 hastaSeq = 0;
    QString cerradoPor;
    std::vector<PeriodLine> lineas; // catalogue order

    friend bool operator==(const StockPeriod &, const StockPeriod &) = default;
};
