#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The tab set of the home shell by role: five tabs for everybody, three more for
// administrators, and with a store's accounts the team tab after them. Each entry is { key, label, icon, screen, area }: `screen` is the QML type
// the tab shows, `area` the area of an area tab (else -1).
class HomeShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool admin READ admin WRITE setAdmin NOTIFY tabsChanged)
    // Whether the accounts are a store's: administrators then have the team tab too.
    Q_PROPERTY(bool team READ team WRITE setTeam NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    // False until the shell's first frame is on screen: only the shown tab is built before it,
    // the others right after.
    Q_PROPERTY(bool allTabs READ allTabs NOTIFY allTabsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool admin() const { return m_admin; }
    void setAdmin(bool admin);
    [[nodiscard]] bool team() const { return m_team; }
    void setTeam(bool team);
    [[nodiscard]] QVariantList tabs() const;

    // Position of an area's tab (an Area value), -1 when there is none.
    Q_INVOKABLE [[nodiscard]] int indexForArea(int area) const;

    [[nodiscard]] bool allTabs() const { return m_allTabs; }
    // Sets allTabs once the window of `shell` has shown a frame (or after a short while when no
    // frame comes, as for a window that is not exposed).
    Q_INVOKABLE void buildAllAfterFirstFrame(QQuickItem *shell);

Q_SIGNALS:
    void tabsChanged();
    void allTabsChanged();

private:
    void setAllTabs();

    bool m_admin = false;
    bool m_team = false;
    bool m_allTabs = false;
};
