#include "export/purchase_order_text.h"

#include "base/text_format.h"

#include <cmath>

namespace PurchaseOrderText {

QString stateText(PurchaseOrderState state)
{
    switch (state) {
    case PurchaseOrderState::abierta:
        return QStringLiteral("Abierta");
    case PurchaseOrderState::recibidaEnParte:
        return QStringLiteral("Recibida en parte");
    case PurchaseOrderState::recibida:
        return QStringLiteral("Recibida");
    case PurchaseOrderState::cancelada:
        return QStringLiteral("Cancelada");
    }
    return {};
}

QString title(const PurchaseOrder &order)
{
    return QStringLiteral("Orden de compra n.º %1").arg(order.numero);
}

QString madeText(const PurchaseOrder &order)
{
    return order.creadoEn.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

std::optional<double> amount(const PurchaseOrderLine &line)
{
    if (!line.precio || !std::isfinite(*line.precio))
        return std::nullopt;
    return line.cantidad * *line.precio;
}

Total total(const PurchaseOrder &order)
{
    Total out;
    for (const PurchaseOrderLine &line : order.lineas) {
        if (const std::optional<double> value = amount(line))
            out.valor += *value;
        else
            ++out.sinPrecio;
    }
    return out;
}

QString unpricedText(int sinPrecio)
{
    if (sinPrecio <= 0)
        return {};
    if (sinPrecio == 1)
        return QStringLiteral("1 producto sin precio");
    return QStringLiteral("%1 productos sin precio").arg(TextFormat::count(sinPrecio));
}

QString totalText(const PurchaseOrder &order)
{
    const Total t = total(order);
    if (t.sinPrecio > 0 && t.sinPrecio == order.lineas.size())
        return QStringLiteral("Sin precios");
    const QString value = TextFormat::currency(t.valor);
    return t.sinPrecio > 0 ? value + QStringLiteral(" · ") + unpricedText(t.sinPrecio) : value;
}

int pendingLines(const PurchaseOrder &order)
{
    int n = 0;
    for (const PurchaseOrderLine &line : order.lineas) {
        if (line.pendiente() > 0)
            ++n;
    }
    return n;
}

} // namespace PurchaseOrderText
