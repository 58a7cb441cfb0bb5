import QtQuick
import Fogarel
import QtQuick.Shapes

// Small circular progress indicator with a given stroke.
Item {
    id: root

    property color color: AppTheme.ink
    property real strokeWidth: 2

    implicitWidth: 18
    implicitHeight: 18

    Shape {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - root.strokeWidth / 2
                radiusY: root.height / 2 - root.strokeWidth / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
    }
}
