#pragma once

#include "models/inventory_area.h"
#include "models/inventory_sede.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Where a physical count of an area stands: being typed, applied to the stock by an
// administrator, or thrown away.
enum class CountState { enCurso, aplicado, descartado };

// One product counted: what was typed (in the product's unit), the product's stock in the
// system at the moment it was typed, and who typed it when. A line typed again replaces it.
struct CountLine
{
    int itemId = 0;
    double contado = 0;
    double sistema = 0;
    QString contadoPor;
    QDateTime contadoEn;

    friend bool operator==(const CountLine &, const CountLine &) = default;
};

// A physical count of one area of a branch: its lines, typed by anyone over any time and from
// any terminal, until an administrator applies the differences to the stock or discards it.
// A branch has at most one count in progress per area.
struct PhysicalCount
{
    int id = 0;
    InventorySede sede = InventorySede::quintalva;
    InventoryArea area = InventoryArea::cocina;
    CountState estado = CountState::enCurso;
    QString iniciadoPor;
    QDateTime iniciadoEn;
    // Who applied or discarded it, and when; empty while in progress.
    QString cerradoPor;
    std::optional<QDateTime> cerradoEn;
    QList<CountLine> lineas; // in the order first typed

    // The line of this product, or nullptr.
    [[nodiscard]] const CountLine *lineOf(int itemId) const
    {
        for (const CountLine &line : lineas) {
            if (line.itemId == itemId)
                return &line;
        }
        return nullptr;
    }

    friend bool operator==(const PhysicalCount &, const PhysicalCount &) = default;
};
