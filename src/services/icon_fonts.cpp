#include "icon_fonts.h"

#include <QFontDatabase>

QString IconFonts::family(bool outlined) const
{
    // Registered once per process; the font database is the GUI thread's. The fonts are plain
    // TrueType/OpenType files: a WOFF would be inflated table by table on the way to the first frame.
    static bool filledLoaded = false;
    static bool outlinedLoaded = false;
    bool &loaded = outlined ? outlinedLoaded : filledLoaded;
    if (!loaded) {
        loaded = true;
        QFontDatabase::addApplicationFont(outlined
                ? QStringLiteral(":/assets/fonts/material-icons-outlined.otf")
                : QStringLiteral(":/assets/fonts/material-icons.ttf"));
    }
    return outlined ? QStringLiteral("Material Icons Outlined") : QStringLiteral("Material Icons");
}
