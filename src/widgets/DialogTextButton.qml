import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fogarel

// A dialog's text button: its label in `textColor`, a tint of it under the pointer and while
// pressed, the focus ring while focused from the keyboard; Enter presses it.
Button {
    id: button

    property color textColor

    flat: true
    topInset: 0
    bottomInset: 0
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: AppTheme.bodySize
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Accessible.name: button.text
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    contentItem: AppText {
        text: button.text
        font: button.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        implicitHeight: 40
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: button.textColor
            opacity: button.down ? 0.16 : (button.hovered ? 0.08 : 0)
        }
        FocusRing {
            cornerRadius: 20
            visible: button.visualFocus
        }
    }
}
