pragma ComponentBehavior: Bound
import QtQuick
import Fogarel

// Segments side by side, exactly one selected (the area a product goes to): the selected one
// filled with ink and checked, the two ends rounded. Choosing a segment emits picked(); the
// owner sets currentIndex. With an objectName, segment i is named after it plus i, and its
// button plus "Button" and i.
Item {
    id: root

    // The segments' texts.
    property var labels: []
    property int currentIndex: 0
    // Read out before each segment's text ("Área Cocina").
    property string accessiblePrefix
    readonly property int count: root.labels.length

    signal picked(int index)

    implicitHeight: 44
    height: 44

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: AppTheme.surface
        border.width: 1
        border.color: AppTheme.disabled
    }

    Repeater {
        model: root.labels
        delegate: Item {
            id: segment

            required property int index
            required property string modelData
            readonly property bool selected: root.currentIndex === segment.index
            readonly property bool first: segment.index === 0
            readonly property bool last: segment.index === root.count - 1

            objectName: root.objectName.length > 0 ? root.objectName + segment.index : ""
            x: root.width * segment.index / root.count
            width: root.width / root.count
            height: root.height

            // The selected face: rounded on the outer side of the two end segments.
            Rectangle {
                visible: segment.selected
                anchors.fill: parent
                radius: segment.first || segment.last ? height / 2 : 0
                color: AppTheme.ink
            }
            Rectangle {
                visible: segment.selected && (segment.first !== segment.last)
                x: segment.first ? parent.width / 2 : 0
                width: parent.width / 2
                height: parent.height
                color: AppTheme.ink
            }

            Row {
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    visible: segment.selected
                    name: "check"
                    size: 16
                    color: AppTheme.white
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppText {
                    text: segment.modelData
                    color: segment.selected ? AppTheme.white : AppTheme.textStrong
                    font.pixelSize: AppTheme.bodySize
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Pressable {
                objectName: root.objectName.length > 0 ? root.objectName + "Button" + segment.index : ""
                anchors.fill: parent
                cornerRadius: height / 2
                horizontalArrows: true
                Accessible.name: root.accessiblePrefix.length > 0
                                 ? root.accessiblePrefix + " " + segment.modelData : segment.modelData
                choosable: true
                chosen: segment.selected
                onClicked: root.picked(segment.index)
            }
        }
    }

    // The lines between segments.
    Repeater {
        model: Math.max(0, root.count - 1)
        delegate: Rectangle {
            required property int index
            x: Math.round(root.width * (index + 1) / root.count)
            width: 1
            height: root.height
            color: AppTheme.disabled
        }
    }
}
