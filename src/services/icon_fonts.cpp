#include "services/icon_fonts.h"

#include <QFontDatabase>
#include <QResource>

namespace {

void ensureRegistered(bool outlined)
{
    // Registered once per process; the font database is the GUI thread's. The fonts are plain
    // TrueType/OpenType files: a WOFF would be inflated table by table on the way to the first frame.
    // They are stored uncompressed in the resources and registered from those bytes in place:
    // registering the file by its path would copy each whole font onto the heap first.
    static bool filledLoaded = false;
    static bool outlinedLoaded = false;
    bool &loaded = outlined ? outlinedLoaded : filledLoaded;
    if (!loaded) {
        loaded = true;
        const QResource font(outlined ? QStringLiteral(":/assets/fonts/material-icons-outlined.otf")
                                      : QStringLiteral(":/assets/fonts/material-icons.ttf"));
        QFontDatabase::addApplicationFontFromData(font.uncompressedData());
    }
}

} // namespace

void IconFonts::registerAll()
{
    ensureRegistered(true);
    ensureRegistered(false);
}

QString IconFonts::family(bool outlined) const
{
    ensureRegistered(outlined);
    return outlined ? QStringLiteral("Material Icons Outlined") : QStringLiteral("Material Icons");
}
