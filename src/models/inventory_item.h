#pragma once

#include "models/inventory_area.h"
#include "models/inventory_sede.h"

#include <QString>

#include <array>
#include <optional>

// Stock state of an item, in the order every list of states follows.
enum class StockStatus { pedir, revisar, ok };

inline constexpr std::array<StockStatus, 3> kAllStatuses{StockStatus::pedir, StockStatus::revisar,
                                                         StockStatus::ok};

[[nodiscard]] inline QString label(StockStatus status)
{
    switch (status) {
    case StockStatus::pedir:
        return QStringLiteral("Pedir");
    case StockStatus::revisar:
        return QStringLiteral("Revisar");
    case StockStatus::ok:
        return QStringLiteral("OK");
    }
    return {};
}

class InventoryRepository;

// One product held in one branch: its fixed description, the running figures of the
// current counting period and every value derived from them (computed on each read).
// Only the repository changes the running figures.
class InventoryItem
{
public:
    InventoryItem(int id, QString nombre, QString categoria, InventoryArea area, InventorySede sede,
                  QString unidad, double minimo, double maximo, std::optional<double> precioUnitario,
                  double inventarioInicial, double entradas = 0, double salidas = 0,
                  QString observaciones = {}, qint64 version = 0, QString proveedor = {},
                  bool retirado = false);

    InventoryItem(const InventoryItem &) = delete;
    InventoryItem &operator=(const InventoryItem &) = delete;

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] const QString &nombre() const { return m_nombre; }
    [[nodiscard]] const QString &categoria() const { return m_categoria; }
    [[nodiscard]] InventoryArea area() const { return m_area; }
    [[nodiscard]] InventorySede sede() const { return m_sede; }
    [[nodiscard]] const QString &unidad() const { return m_unidad; }
    [[nodiscard]] double minimo() const { return m_minimo; }
    [[nodiscard]] double maximo() const { return m_maximo; }
    [[nodiscard]] std::optional<double> precioUnitario() const { return m_precioUnitario; }
    [[nodiscard]] double inventarioInicial() const { return m_inventarioInicial; }
    [[nodiscard]] double entradas() const { return m_entradas; }
    [[nodiscard]] double salidas() const { return m_salidas; }
    [[nodiscard]] const QString &observaciones() const { return m_observaciones; }
    // The version of the item's row in a durable store, as last read or written (it moves with
    // every change to the figures); 0 in memory.
    [[nodiscard]] qint64 version() const { return m_version; }
    // Who usually supplies it (free text, may be empty).
    [[nodiscard]] const QString &proveedor() const { return m_proveedor; }
    // Whether an administrator retired it: it stays with its history, out of every list of
    // current stock, until it is brought back.
    [[nodiscard]] bool retirado() const { return m_retirado; }

    // Starting stock plus entries minus outputs; below 0 reads as 0 (NaN passes through).
    [[nodiscard]] double stockActual() const;
    // The stock these running totals make (never below 0), as stockActual() reads it.
    [[nodiscard]] static double stockOf(double inventarioInicial, double entradas, double salidas);
    [[nodiscard]] StockStatus status() const;
    [[nodiscard]] double pedidoSugerido() const;
    [[nodiscard]] std::optional<double> valorTotal() const;
    [[nodiscard]] double diferencia() const;
    // Where the stock sits between minimum and maximum, 0 … 1.2.
    [[nodiscard]] double rangeFraction() const;

private:
    friend class InventoryRepository;

    void setEntradas(double v) { m_entradas = v; }
    void setSalidas(double v) { m_salidas = v; }
    void setObservaciones(const QString &v) { m_observaciones = v; }
    void setVersion(qint64 v) { m_version = v; }
    void setPrecioUnitario(std::optional<double> v) { m_precioUnitario = v; }
    void setRetirado(bool v) { m_retirado = v; }
    void setInventarioInicial(double v) { m_inventarioInicial = v; }
    // Takes `other`'s description and figures (everything but the id, area and branch).
    void takeFrom(const InventoryItem &other);

    const int m_id;
    QString m_nombre;
    QString m_categoria;
    const InventoryArea m_area;
    const InventorySede m_sede;
    QString m_unidad;
    double m_minimo;
    double m_maximo;
    std::optional<double> m_precioUnitario;
    double m_inventarioInicial;
    double m_entradas;
    double m_salidas;
    QString m_observaciones;
    qint64 m_version;
    QString m_proveedor;
    bool m_retirado;
};
