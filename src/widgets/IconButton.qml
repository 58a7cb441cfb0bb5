import QtQuick
import QtQuick.Controls.Material
import Fogarel

// A round icon-only button with an optional tooltip.
ToolButton {
    id: root

    property string iconName
    property bool outlined: false
    property color iconColor: AppTheme.ink
    property real iconSize: 24
    property string tooltip
    // What a screen reader says for the button; the tooltip unless set.
    property string accessibleName: root.tooltip
    // A white focus ring, for buttons on the ink app bar.
    property bool dark: false

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    Accessible.name: root.accessibleName
    Accessible.ignored: !root.visible

    Keys.onReturnPressed: event => root.activateByKey(event)
    Keys.onEnterPressed: event => root.activateByKey(event)

    function activateByKey(event) {
        event.accepted = true
        if (root.enabled)
            root.clicked()
    }
    ToolTip.visible: root.tooltip.length > 0 && root.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 500

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            outlined: root.outlined
            size: root.iconSize
            color: root.enabled ? root.iconColor : AppTheme.tint(AppTheme.textMuted, 0.5)
        }
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: root.iconColor
            opacity: root.down ? 0.16 : (root.hovered ? 0.08 : 0)
        }
        FocusRing {
            anchors.margins: 1
            cornerRadius: width / 2
            dark: root.dark
            visible: root.visualFocus
        }
    }
}
