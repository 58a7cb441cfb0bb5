#include "home_shell.h"

#include <QVariantMap>

namespace {
struct Tab
{
    const char *key;
    const char *label;
    const char *icon;
    bool adminOnly;
    int area; // position of the area for the area tabs, else -1
};

constexpr Tab kTabs[] = {
    {"dashboard", "Inicio", "dashboard", false, -1},
    {"orders", "Pedidos", "receipt_long", false, -1},
    {"cocina", "Cocina", "outdoor_grill", false, 0},
    {"barra", "Barra", "local_bar", false, 1},
    {"servicio", "Servicio", "restaurant", false, 2},
    {"stock", "Stock", "add_box", true, -1},
    {"movements", "Movimientos", "history", true, -1},
    {"analytics", "Panel", "insights", true, -1},
};
} // namespace

void HomeShellModel::setAdmin(bool admin)
{
    if (m_admin == admin)
        return;
    m_admin = admin;
    Q_EMIT tabsChanged();
}

QVariantList HomeShellModel::tabs() const
{
    QVariantList out;
    for (const Tab &tab : kTabs) {
        if (tab.adminOnly && !m_admin)
            continue;
        out.append(QVariantMap{
            {QStringLiteral("key"), QString::fromUtf8(tab.key)},
            {QStringLiteral("label"), QString::fromUtf8(tab.label)},
            {QStringLiteral("icon"), QString::fromUtf8(tab.icon)},
            {QStringLiteral("area"), tab.area},
        });
    }
    return out;
}
