#include "icon_fonts.h"

#include <QFontDatabase>

QString IconFonts::family(bool outlined) const
{
    // Registered once per process; the font database is the GUI thread's.
    static bool filledLoaded = false;
    static bool outlinedLoaded = false;
    bool &loaded = outlined ? outlinedLoaded : filledLoaded;
    if (!loaded) {
        loaded = true;
        QFontDatabase::addApplicationFont(outlined
                ? QStringLiteral(":/assets/fonts/material-icons-outlined.woff")
                : QStringLiteral(":/assets/fonts/material-icons.woff"));
    }
    return outlined ? QStringLiteral("Material Icons Outlined") : QStringLiteral("Material Icons");
}
