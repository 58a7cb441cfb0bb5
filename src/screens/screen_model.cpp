#include "screens/screen_model.h"

void ScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(m_repository, &InventoryRepository::changed, this, &ScreenModel::sourceChanged);
    Q_EMIT repositoryChanged();
    sourceChanged();
}

void ScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &ScreenModel::sourceChanged);
    Q_EMIT authChanged();
    sourceChanged();
}

void ScreenModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_active && m_stale) {
        m_stale = false;
        recompute();
    }
}

void ScreenModel::sourceChanged()
{
    if (!m_active) {
        m_stale = true;
        return;
    }
    recompute();
}

RestaurantOrder *ScreenModel::orderOfSede(int orderId) const
{
    if (!m_repository || !m_auth || !m_auth->sede())
        return nullptr;
    const QList<RestaurantOrder *> orders = m_repository->ordersForSede(*m_auth->sede());
    for (RestaurantOrder *order : orders) {
        if (order->id() == orderId)
            return order;
    }
    return nullptr;
}
