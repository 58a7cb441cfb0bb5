#include "screen_model.h"

void ScreenModel::setRepository(InventoryRepository *repository)
{
    if (m_repository == repository)
        return;
    if (m_repository)
        disconnect(m_repository, nullptr, this, nullptr);
    m_repository = repository;
    if (m_repository)
        connect(m_repository, &InventoryRepository::changed, this, &ScreenModel::recompute);
    Q_EMIT repositoryChanged();
    recompute();
}

void ScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &ScreenModel::recompute);
    Q_EMIT authChanged();
    recompute();
}
