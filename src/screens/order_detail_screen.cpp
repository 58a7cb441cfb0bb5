#include "screens/order_detail_screen.h"

#include "base/clock.h"
#include "export/export_file.h"
#include "models/inventory_item.h"
#include "models/unit_conversion.h"
#include "export/kitchen_ticket.h"
#include "screens/order_actions.h"
#include "screens/orders_screen.h"
#include "base/text_format.h"
#include "export/ticket_printer.h"

#include <QFileInfo>
#include <QUrl>

#include <QDir>
#include <QStandardPaths>

OrderDetailScreenModel::OrderDetailScreenModel(QObject *parent)
    : ClickingScreenModel(parent)
    , m_lines(new KeyedRowsModel({ "cantidadText", "nombre", "notas" }, {}, this))
    , m_ingredients(new KeyedRowsModel({ "linked", "nombre", "cantidadText", "aviso" },
          { { QStringLiteral("linked"), false }, { QStringLiteral("aviso"), QString() } }, this))
    , m_printer(new TicketPrinter(this))
{
    // A ticket neither printed nor opened is told in the page's question, not in the bar too.
    connect(m_printer, &TicketPrinter::finished, this, [this](const QString &message) {
        if (m_printer->unprintedReason().isEmpty())
            Q_EMIT messageRequested(message);
    });
    connect(m_printer, &TicketPrinter::unprinted, this, &OrderDetailScreenModel::ticketUnprinted);
}

bool OrderDetailScreenModel::openTicket()
{
    if (m_ticketPath.isEmpty())
        return false;
    if (TicketPrinter::open(QUrl::fromLocalFile(m_ticketPath)))
        return true;
    Q_EMIT messageRequested(QStringLiteral("No hay ningún programa para abrir la comanda: "
                                           "instala un visor de PDF (por ejemplo, evince)"));
    return false;
}

bool OrderDetailScreenModel::openTicketFolder()
{
    if (m_ticketPath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_ticketPath).absolutePath();
    if (TicketPrinter::open(QUrl::fromLocalFile(folder)))
        return true;
    Q_EMIT messageRequested(QStringLiteral("No hay ningún programa para abrir la carpeta ") + folder);
    return false;
}

QString OrderDetailScreenModel::ticketFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/comandas");
}

bool OrderDetailScreenModel::printTicket()
{
    const RestaurantOrder *order = orderOfSede(m_orderId);
    if (!order || m_printer->busy())
        return false;
    const QString folder = ticketFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/comanda-%1.pdf").arg(order->id());
    const QDateTime now = Clock::now();
    if (const auto failed = ExportFile::write(path, [&](QIODevice &device) {
            return KitchenTicket::write(device, *order, now);
        })) {
        Q_EMIT messageRequested(QStringLiteral("No se pudo imprimir la comanda: ") + *failed);
        return false;
    }
    m_ticketPath = path;
    return m_printer->print(path, QStringLiteral("Comanda mesa ") + order->mesa());
}

void OrderDetailScreenModel::setOrderId(int orderId)
{
    if (m_orderId == orderId)
        return;
    m_orderId = orderId;
    Q_EMIT orderIdChanged();
    recompute();
}

QString OrderDetailScreenModel::ingredientHeadingFor(OrderStatus status)
{
    switch (status) {
    case OrderStatus::enPreparacion:
        return QStringLiteral("Ingredientes que se descontarán al entregar");
    case OrderStatus::entregado:
        return QStringLiteral("Ingredientes descontados del inventario");
    case OrderStatus::cancelado:
        return QStringLiteral("Ingredientes que se habrían descontado (pedido cancelado)");
    }
    return {};
}

void OrderDetailScreenModel::deliver()
{
    if (const auto message = OrderActions::deliver(
            *this, orderOfSede(m_orderId), OrderActions::Delivered::stockUpdated))
        Q_EMIT messageRequested(*message);
}

void OrderDetailScreenModel::cancel()
{
    if (const auto message = OrderActions::cancel(*this, orderOfSede(m_orderId)))
        Q_EMIT messageRequested(*message);
}

QString OrderDetailScreenModel::amountText(const IngredientMatch &match)
{
    QString text = QStringLiteral("-") + TextFormat::fmt(match.cantidad) + QStringLiteral(" ")
        + match.ingrediente->unidad();
    // Taken in another unit: what leaves the product, with the decimals it needs.
    if (match.descuento && !UnitConversion::sameUnit(match.ingrediente->unidad(), match.item->unidad()))
        text += QStringLiteral(" · -") + UnitConversion::quantityText(*match.descuento) + QStringLiteral(" ")
            + match.item->unidad();
    return text;
}

QString OrderDetailScreenModel::warningText(const IngredientMatch &match)
{
    if (!match.sinEquivalencia())
        return {};
    return QStringLiteral("Sin equivalencia ") + UnitConversion::canonical(match.ingrediente->unidad())
        + QStringLiteral(" → ") + UnitConversion::canonical(match.item->unidad());
}

void OrderDetailScreenModel::recompute()
{
    const RestaurantOrder *order = orderOfSede(m_orderId);
    m_found = order != nullptr;
    QList<QVariantMap> lineRows;
    QList<QVariantMap> ingredientRows;
    if (!order) {
        // The screens only open the page for an order of the signed-in branch; anything else
        // shows an empty page rather than another order.
        m_title = QStringLiteral("Pedido");
        m_status = OrderState::EnPreparacion;
        m_pillText.clear();
        m_takenLine.clear();
        m_deliveredLine.clear();
        m_cancelledLine.clear();
        m_ingredientHeading.clear();
        m_linkedSummary.clear();
        m_canAct = false;
        m_cancelPrompt.clear();
    } else {
        const OrderStatus status = order->status();
        m_title = QStringLiteral("Mesa ") + order->mesa();
        m_status = OrderState::of(status);
        m_pillText = label(status);
        m_takenLine = QStringLiteral("Tomado por ") + order->tomadoPor() + QStringLiteral(" · ")
            + OrdersScreenModel::stamp(order->creadoEn(), OrdersScreenModel::DayMonth::twoDigits);
        m_deliveredLine = order->entregadoEn()
            ? QStringLiteral("Entregado ") + OrdersScreenModel::stamp(*order->entregadoEn(), OrdersScreenModel::DayMonth::twoDigits)
            : QString();
        m_cancelledLine = order->canceladoEn()
            ? QStringLiteral("Cancelado ") + OrdersScreenModel::stamp(*order->canceladoEn(), OrdersScreenModel::DayMonth::twoDigits)
            : QString();
        m_ingredientHeading = ingredientHeadingFor(status);
        m_canAct = status == OrderStatus::enPreparacion;
        m_cancelPrompt = OrderActions::cancelPrompt(order->mesa());

        const QList<OrderLine> &lineas = order->lineas();
        for (qsizetype i = 0; i < lineas.size(); ++i) {
            const OrderLine &line = lineas.at(i);
            lineRows.append({ { QStringLiteral("key"), QString::number(i) },
                { QStringLiteral("cantidadText"),
                    QString::number(line.cantidad) + QStringLiteral("x") },
                { QStringLiteral("nombre"), line.nombre },
                { QStringLiteral("notas"), line.notas } });
        }

        const QList<IngredientMatch> breakdown = repository()->ingredientBreakdown(*order);
        QList<QVariantMap> unlinked;
        for (const IngredientMatch &match : breakdown) {
            const bool linked = match.item != nullptr;
            const QString nombre = match.ingrediente->nombre();
            QVariantMap row { { QStringLiteral("key"),
                                  (linked ? QStringLiteral("linked:") : QStringLiteral("unlinked:"))
                                      + nombre },
                { QStringLiteral("linked"), linked },
                { QStringLiteral("nombre"), nombre },
                { QStringLiteral("cantidadText"), amountText(match) },
                { QStringLiteral("aviso"), warningText(match) } };
            (linked ? ingredientRows : unlinked).append(row);
        }
        const qsizetype linkedCount = ingredientRows.size();
        if (!unlinked.isEmpty()) {
            ingredientRows.append({ { QStringLiteral("key"), QStringLiteral("heading") },
                { QStringLiteral("heading"), true },
                { QStringLiteral("nombre"), unlinkedHeading() },
                { QStringLiteral("cantidadText"), QString() } });
            ingredientRows.append(unlinked);
        }
        m_linkedSummary = QStringLiteral("%1 de %2 ingredientes vinculados a inventario")
                              .arg(linkedCount)
                              .arg(breakdown.size());
    }
    m_lines->sync(lineRows);
    m_ingredients->sync(ingredientRows);
    Q_EMIT contentChanged();
}
