#include "home_shell.h"

#include <QVariantMap>

namespace {
struct Tab
{
    const char *key;
    const char *label;
    const char *icon;
    bool adminOnly;
};

constexpr Tab kTabs[] = {
    {"dashboard", "Inicio", "dashboard", false},
    {"orders", "Pedidos", "receipt_long", false},
    {"cocina", "Cocina", "outdoor_grill", false},
    {"barra", "Barra", "local_bar", false},
    {"servicio", "Servicio", "restaurant", false},
    {"stock", "Stock", "add_box", true},
    {"movements", "Movimientos", "history", true},
    {"analytics", "Panel", "insights", true},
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
        });
    }
    return out;
}
