#include "widgets/file_dialog_fit.h"

#include <QQuickItem>

namespace {

QQuickItem *findShown(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findShown(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

bool FileDialogFit::showWholeName(QQuickWindow *window)
{
    QQuickItem *field
        = window ? findShown(window->contentItem(), QStringLiteral("fileNameTextField")) : nullptr;
    if (!field)
        return false;
    // The field sits in the footer's grid beside an empty cell above the buttons: it takes that
    // cell as well (through its Layout attached object, the only handle on it from here).
    bool spanned = false;
    const QObjectList attached = field->children();
    for (QObject *object : attached) {
        if (qstrcmp(object->metaObject()->className(), "QQuickLayoutAttached") == 0)
            spanned = object->setProperty("columnSpan", 2);
    }
    // The start of the name in view, should it still not fit.
    field->setProperty("cursorPosition", 0);
    return spanned;
}
