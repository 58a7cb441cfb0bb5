#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The two Material icon fonts (filled and outlined), each registered with the font database
// the first time an icon asks for it: the sign-in page draws only outlined icons, so the
// filled font waits for the home screen.
class IconFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The family to draw an icon with; registers its font on first use.
    Q_INVOKABLE QString family(bool outlined) const;
};
