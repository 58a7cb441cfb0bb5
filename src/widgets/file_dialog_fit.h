#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// What can be done, from outside, about Qt 6.4's own file dialog (used where the platform
// offers none), whose QML cannot be changed: its file name field gets the width of the button
// row under it too, so that a suggested name such as "movimientos-quintalva-2026-03-09.csv"
// shows whole instead of cut at the start. (Its dates and sizes follow the program's locale,
// set in AppSetup.)
class FileDialogFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Widens the shown file dialog's name field in `window`; false when there is none shown.
    Q_INVOKABLE static bool showWholeName(QQuickWindow *window);
};
