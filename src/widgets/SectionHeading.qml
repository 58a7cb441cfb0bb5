import QtQuick
import Fogarel

// The bold heading over a part of a page ("Platillos", "Estado del inventario").
AppText {
    Accessible.role: Accessible.Heading
    Accessible.name: text
    color: AppTheme.textStrong
    font.pixelSize: AppTheme.subtitleSize
    font.weight: Font.Bold
    wrapMode: Text.Wrap
}
