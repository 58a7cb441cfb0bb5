/*
 * Reads the signed-in branch's figures from the repository and keeps them as finished text for the
 * home tab. One pass of recompute() sets the headline, waste and overflow texts, syncs the two row
 * models and then emits recomputed(), the signal the text properties share. The third headline box
 * and the waste figures depend on whether the person is an administrator.
 */
#include "screens/dashboard_screen.h"

#include "base/clock.h"
#include "base/text_format.h"

using namespace Qt::StringLiterals;

namespace {

const QList<QByteArray> kAreaRoles { "area", "label", "totalCount", "pedirCount", "revisarCount" };
const QList<QByteArray> kToOrderRoles { "itemId", "nombre", "subtitle" };

} // namespace

DashboardScreenModel::DashboardScreenModel(QObject *parent)
    : ScreenModel(parent)
    , m_areas(new KeyedRowsModel(kAreaRoles, {}, this))
    , m_toOrder(new KeyedRowsModel(kToOrderRoles, {}, this))
{
}

QString DashboardScreenModel::unpricedText(int count)
{
    return count > 0 ? QStringLiteral("%1 sin precio").arg(TextFormat::count(count)) : QString();
}

QString DashboardScreenModel::greeting() const
{
    return QStringLiteral("Hola, ") + (auth() ? auth()->userNameText() : QString())
        + QStringLiteral(" 👋");
}

void DashboardScreenModel::recompute()
{
    // Signed out: the home shell is being discarded with this screen; leave it as it is.
    if (!repository() || !auth() || !auth()->sede())
        return;
    QList<QVariantMap> areaRows;
    QList<QVariantMap> orderRows;
    // Cleared up front because it is set again only when the list overflows.
    m_toOrderMore.clear();
    const InventorySede sede = *auth()->sede();
    // Fetched once for all areas, then used for the headline count, the rows and the number left
    // over.
    const auto toOrder = repository()->itemsByStatus(sede, std::nullopt, StockStatus::pedir);
    m_productos = TextFormat::count(repository()->itemsForSede(sede).size());
    m_porPedir = TextFormat::count(toOrder.size());
    if (auth()->isAdmin()) {
        const auto total = repository()->totalValue(sede);
        m_thirdLabel = QStringLiteral("Valor stock");
        // A total the repository cannot give shows as a dash, so it is not mistaken for zero.
        m_thirdValue = total ? TextFormat::currency(*total) : QStringLiteral("—");
        m_thirdStatus = Stock::Ok;
    } else {
        m_thirdLabel = QStringLiteral("En revisión");
        m_thirdValue = TextFormat::count(
            repository()->countByStatus(sede, std::nullopt, StockStatus::revisar));
        m_thirdStatus = Stock::Revisar;
    }

    m_showWaste = auth()->isAdmin();
    if (m_showWaste) {
        // Local midnight, so today's waste starts with the local day; the second call gives no
        // start and covers the whole running total.
        const QDateTime midnight(Clock::now().toLocalTime().date(), QTime(0, 0));
        const InventoryRepository::WasteValue today = repository()->wasteValue(sede, midnight);
        const InventoryRepository::WasteValue period = repository()->wasteValue(sede, std::nullopt);
        m_wasteToday = TextFormat::currency(today.valor);
        m_wasteTodayNote = unpricedText(today.sinPrecio);
        m_wastePeriod = TextFormat::currency(period.valor);
        m_wastePeriodNote = unpricedText(period.sinPrecio);
    }

    for (InventoryArea area : kAllAreas) {
        areaRows.append({ { u"key"_s, QString::number(int(area)) }, { u"area"_s, int(area) },
            { u"label"_s, label(area) },
            { u"totalCount"_s, int(repository()->itemsForArea(sede, area).size()) },
            { u"pedirCount"_s,
                int(repository()->itemsByStatus(sede, area, StockStatus::pedir).size()) },
            { u"revisarCount"_s,
                int(repository()->itemsByStatus(sede, area, StockStatus::revisar).size()) } });
    }

    for (const InventoryItem *item : toOrder) {
        // With 18 products to order, 15 become rows and the text below reads "y 3 más..."; with
        // exactly 15 that text stays empty.
        if (orderRows.size() >= kToOrderRows)
            break;
        orderRows.append({ { u"key"_s, QString::number(item->id()) }, { u"itemId"_s, item->id() },
            { u"nombre"_s, item->nombre() },
            { u"subtitle"_s,
                label(item->area()) + QStringLiteral(" · Sugerido: ")
                    + TextFormat::fmt(item->pedidoSugerido()) + QLatin1Char(' ')
                    + item->unidad() } });
    }
    m_toOrderCount = TextFormat::count(toOrder.size());
    if (toOrder.size() > kToOrderRows)
        m_toOrderMore = QStringLiteral("y %1 más...").arg(TextFormat::count(toOrder.size() - kToOrderRows));
    m_areas->sync(areaRows);
    m_toOrder->sync(orderRows);
    // Emitted last because toOrderEmpty reads the count of m_toOrder: a listener told before the
    // sync would see the old rows.
    Q_EMIT recomputed();
}
