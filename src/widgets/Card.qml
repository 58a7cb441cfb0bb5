import QtQuick
import Fogarel

// The theme's card: white face, 16 px corners, a 1 px light outline and no shadow.
Rectangle {
    color: AppTheme.surface
    radius: AppTheme.cardRadius
    border.width: 1
    border.color: AppTheme.cardOutline
}
