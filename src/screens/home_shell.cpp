#include "screens/home_shell.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVariantMap>

namespace {
// The one table of the home tabs: what each shows (its screen's QML type) and in which order.
struct Tab
{
    const char *key;
    const char *label;
    const char *icon;
    const char *screen;
    bool adminOnly;
    int area; // the area of an area tab, else -1
    bool teamOnly = false; // only with a store's accounts
};

constexpr Tab kTabs[] = {
    {"dashboard", "Inicio", "dashboard", "DashboardScreen", false, -1},
    {"orders", "Pedidos", "receipt_long", "OrdersScreen", false, -1},
    {"cocina", "Cocina", "outdoor_grill", "AreaScreen", false, 0},
    {"barra", "Barra", "local_bar", "AreaScreen", false, 1},
    {"servicio", "Servicio", "restaurant", "AreaScreen", false, 2},
    {"stock", "Stock", "add_box", "StockManagementScreen", true, -1},
    {"movements", "Movimientos", "history", "MovementsScreen", true, -1},
    {"analytics", "Panel", "insights", "AnalyticsScreen", true, -1},
    {"menu", "Menú", "restaurant_menu", "MenuScreen", true, -1},
    {"team", "Equipo", "groups", "TeamScreen", true, -1, true},
};
} // namespace

int HomeShellModel::indexForArea(int area) const
{
    int index = 0;
    for (const Tab &tab : kTabs) {
        if ((tab.adminOnly && !m_admin) || (tab.teamOnly && !m_team))
            continue;
        if (tab.area == area)
            return index;
        ++index;
    }
    return -1;
}

void HomeShellModel::setAdmin(bool admin)
{
    if (m_admin == admin)
        return;
    m_admin = admin;
    Q_EMIT tabsChanged();
}

void HomeShellModel::setTeam(bool team)
{
    if (m_team == team)
        return;
    m_team = team;
    Q_EMIT tabsChanged();
}

QVariantList HomeShellModel::tabs() const
{
    QVariantList out;
    for (const Tab &tab : kTabs) {
        if ((tab.adminOnly && !m_admin) || (tab.teamOnly && !m_team))
            continue;
        out.append(QVariantMap{
            {QStringLiteral("key"), QString::fromUtf8(tab.key)},
            {QStringLiteral("label"), QString::fromUtf8(tab.label)},
            {QStringLiteral("icon"), QString::fromUtf8(tab.icon)},
            {QStringLiteral("screen"), QString::fromUtf8(tab.screen)},
            {QStringLiteral("area"), tab.area},
        });
    }
    return out;
}

void HomeShellModel::buildAllAfterFirstFrame(QQuickItem *shell)
{
    if (m_allTabs)
        return;
    // frameSwapped comes from the render thread where there is one: queued to this thread.
    if (QQuickWindow *window = shell ? shell->window() : nullptr) {
        connect(window, &QQuickWindow::frameSwapped, this, &HomeShellModel::setAllTabs,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        window->update();
    }
    QTimer::singleShot(500, this, &HomeShellModel::setAllTabs);
}

void HomeShellModel::setAllTabs()
{
    if (m_allTabs)
        return;
    m_allTabs = true;
    Q_EMIT allTabsChanged();
}
