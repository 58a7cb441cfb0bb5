#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// What the app tells screen readers beyond what Qt Quick's items tell by themselves.
//
// installInterfaces() puts accessible interfaces of the app's own before Qt Quick's:
// - buttons: as Qt Quick tells them, and disabled while they are (Qt Quick 6.4 never says so);
// - text inputs: named by their Accessible.name, and while masked (a password) they give
//   bullets for their text, never the typed characters;
// - a modal popup: a dialog named by its popup's `title`, described by its `message`, modal;
// - a page stack: its pages are out of reach (and not showing) while a modal popup covers them.
namespace Accessibility {

// Call once, after the QGuiApplication exists and before the first window.
void installInterfaces();

} // namespace Accessibility

// Events for screen readers that the QML items do not send by themselves.
class ScreenReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Tells screen readers that what has the focus is now `item` (or the first accessible item
    // inside it), while the keyboard focus itself stays where it is: the current row of a list
    // that moves with the arrow keys.
    Q_INVOKABLE static void focusMoved(QQuickItem *item);

    // The parts that are not empty, joined: what a row says in one line ("Lomo, 2 KG, Pedir").
    Q_INVOKABLE static QString phrase(const QStringList &parts, const QString &separator = QStringLiteral(", "));
};
