#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The two Material icon fonts (filled and outlined). The program registers both before its
// window is built (registerAll): a font registered while texts exist flushes every font cache
// and lays each text out again. Anything else asking for an icon registers its font then.
class IconFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The family to draw an icon with; registers its font on first use.
    Q_INVOKABLE QString family(bool outlined) const;
    // Registers both fonts now (once per process).
    static void registerAll();
};
