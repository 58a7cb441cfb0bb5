#include "models/inventory_item.h"

#include <algorithm>

InventoryItem::InventoryItem(int id, QString nombre, QString categoria, InventoryArea area,
                             InventorySede sede, QString unidad, double minimo, double maximo,
                             std::optional<double> precioUnitario, double inventarioInicial,
                             double entradas, double salidas, QString observaciones,
                             qint64 version, QString proveedor, bool retirado)
    : m_id(id)
    , m_nombre(std::move(nombre))
    , m_categoria(std::move(categoria))
    , m_area(area)
    , m_sede(sede)
    , m_unidad(std::move(unidad))
    , m_minimo(minimo)
    , m_maximo(maximo)
    , m_precioUnitario(precioUnitario)
    , m_inventarioInicial(inventarioInicial)
    , m_entradas(entradas)
    , m_salidas(salidas)
    , m_observaciones(std::move(observaciones))
    , m_version(version)
    , m_proveedor(std::move(proveedor))
    , m_retirado(retirado)
{
}

void InventoryItem::takeFrom(const InventoryItem &other)
{
    m_nombre = other.m_nombre;
    m_categoria = other.m_categoria;
    m_unidad = other.m_unidad;
    m_minimo = other.m_minimo;
    m_maximo = other.m_maximo;
    m_precioUnitario = other.m_precioUnitario;
    m_inventarioInicial = other.m_inventarioInicial;
    m_entradas = other.m_entradas;
    m_salidas = other.m_salidas;
    m_observaciones = other.m_observaciones;
    m_version = other.m_version;
    m_proveedor = other.m_proveedor;
    m_retirado = other.m_retirado;
}

double InventoryItem::stockActual() const
{
    return stockOf(m_inventarioInicial, m_entradas, m_salidas);
}

double InventoryItem::stockOf(double inventarioInicial, double entradas, double salidas)
{
    const double raw = inventarioInicial + entradas - salidas;
    // A "less than" test on purpose: a NaN stock is kept, and then fails both status tests.
    return raw < 0 ? 0.0 : raw;
}

StockStatus InventoryItem::status() const
{
    const double stock = stockActual();
    if (stock <= m_minimo)
        return StockStatus::pedir;
    if (stock >= m_maximo)
        return StockStatus::ok;
    return StockStatus::revisar;
}

double InventoryItem::pedidoSugerido() const
{
    const double raw = m_maximo - stockActual();
    return raw < 0 ? 0.0 : raw;
}

std::optional<double> InventoryItem::valorTotal() const
{
    if (!m_precioUnitario)
        return std::nullopt;
    return *m_precioUnitario * stockActual();
}

double InventoryItem::diferencia() const
{
    return stockActual() - m_minimo;
}

double InventoryItem::rangeFraction() const
{
    const double stock = stockActual();
    if (m_maximo > m_minimo)
        return std::clamp((stock - m_minimo) / (m_maximo - m_minimo), 0.0, 1.2);
    return stock >= m_maximo ? 1.0 : 0.0;
}
