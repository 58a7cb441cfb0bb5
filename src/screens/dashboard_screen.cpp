#include "dashboard_screen.h"

#include "text_format.h"

namespace {

const QList<QByteArray> kAreaRoles { "area", "label", "totalCount", "pedirCount", "revisarCount" };
const QList<QByteArray> kToOrderRoles { "itemId", "nombre", "subtitle" };

} // namespace

DashboardScreenModel::DashboardScreenModel(QObject *parent)
    : QObject(parent)
    , m_areas(new RowListModel(kAreaRoles, this))
    , m_toOrder(new RowListModel(kToOrderRoles, this))
{
}

void DashboardScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(
            m_repository, &InventoryRepository::changed, this, &DashboardScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void DashboardScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &DashboardScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}

QString DashboardScreenModel::greeting() const
{
    return QStringLiteral("Hola, ") + (m_auth ? m_auth->userNameText() : QString())
        + QStringLiteral(" 👋");
}

void DashboardScreenModel::recompute()
{
    // Signed out: the home shell is being discarded with this screen; leave it as it is.
    if (!m_repository || !m_auth || !m_auth->sede())
        return;
    QList<RowListModel::Row> areaRows;
    QList<RowListModel::Row> orderRows;
    m_toOrderMore.clear();
    const InventorySede sede = *m_auth->sede();
    const auto toOrder = m_repository->itemsByStatus(sede, std::nullopt, StockStatus::pedir);
    m_productos = QString::number(m_repository->itemsForSede(sede).size());
    m_porPedir = QString::number(toOrder.size());
    if (m_auth->isAdmin()) {
        const auto total = m_repository->totalValue(sede);
        m_thirdLabel = QStringLiteral("Valor stock");
        m_thirdValue = total ? TextFormat::currency(*total) : QStringLiteral("—");
        m_thirdColor = QColor(0x1f, 0x7a, 0x52);
    } else {
        m_thirdLabel = QStringLiteral("En revisión");
        m_thirdValue = QString::number(
            m_repository->countByStatus(sede, std::nullopt, StockStatus::revisar));
        m_thirdColor = QColor(0xb8, 0x84, 0x1a);
    }

    for (InventoryArea area : kAllAreas) {
        areaRows.append({ QString::number(int(area)),
            { int(area), label(area), int(m_repository->itemsForArea(sede, area).size()),
                int(m_repository->itemsByStatus(sede, area, StockStatus::pedir).size()),
                int(m_repository->itemsByStatus(sede, area, StockStatus::revisar).size()) } });
    }

    for (const InventoryItem *item : toOrder) {
        if (orderRows.size() >= kToOrderRows)
            break;
        orderRows.append({ QString::number(item->id()),
            { item->id(), item->nombre(),
                label(item->area()) + QStringLiteral(" · Sugerido: ")
                    + TextFormat::fmt(item->pedidoSugerido()) + QLatin1Char(' ')
                    + item->unidad() } });
    }
    m_toOrderCount = QString::number(toOrder.size());
    if (toOrder.size() > kToOrderRows)
        m_toOrderMore = QStringLiteral("y %1 más...").arg(toOrder.size() - kToOrderRows);
    m_areas->setRows(std::move(areaRows));
    m_toOrder->setRows(std::move(orderRows));
    Q_EMIT recomputed();
}
