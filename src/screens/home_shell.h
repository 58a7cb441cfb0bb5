#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The tab set of the home shell by role: five tabs for everybody, three more for
// administrators. Each entry is { key, label, icon, screen, area }: `screen` is the QML type
// the tab shows, `area` the area of an area tab (else -1).
class HomeShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool admin READ admin WRITE setAdmin NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool admin() const { return m_admin; }
    void setAdmin(bool admin);
    [[nodiscard]] QVariantList tabs() const;

    // Position of an area's tab (area: 0 cocina, 1 barra, 2 servicio), -1 when there is none.
    Q_INVOKABLE [[nodiscard]] int indexForArea(int area) const;

Q_SIGNALS:
    void tabsChanged();

private:
    bool m_admin = false;
};
