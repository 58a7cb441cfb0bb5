#include "services/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>
#include <QRectF>
#include <QVariant>

#include <deque>

namespace {

// The Accessible attached object that QML gave the item (Accessible.name, .role…), if any.
QObject *attachedOf(const QObject *object)
{
    const QObjectList &children = object->children();
    for (QObject *child : children) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

// Whether screen readers see the item: QML gave it accessible properties and did not set
// Accessible.ignored.
bool exposed(const QObject *object)
{
    const QObject *attached = attachedOf(object);
    return attached && !attached->property("ignored").toBool();
}

// A modal popup shown in the window, covering what is under it.
bool modalPopupShown(const QQuickWindow *window)
{
    if (!window)
        return false;
    const QList<QQuickItem *> layers = window->contentItem()->childItems();
    for (const QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem *> popupItems = layer->childItems();
        for (const QQuickItem *popupItem : popupItems) {
            const QObject *popup = popupItem->parent();
            if (popupItem->isVisible() && popup && popup->property("modal").toBool())
                return true;
        }
    }
    return false;
}

// What every interface of the app's own shares with Qt Quick's: the item's place in the tree
// (its parent is the nearest accessible item above it, its children the nearest accessible
// items below it), its rectangle on the screen, its name and description from QML, and the
// states that follow from the item (shown, enabled, focused).
class ItemAccessible : public QAccessibleObject
{
public:
    explicit ItemAccessible(QQuickItem *item)
        : QAccessibleObject(item)
    {
    }

    [[nodiscard]] QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    // The role QML gave the item (Accessible.role), or `fallback` when it gave none.
    [[nodiscard]] QAccessible::Role roleOr(QAccessible::Role fallback) const
    {
        const QObject *attached = attachedOf(item());
        const int role = attached ? attached->property("role").toInt() : 0;
        return role != 0 ? QAccessible::Role(role) : fallback;
    }

    [[nodiscard]] QWindow *window() const override { return item()->window(); }

    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        const QQuickItem *content = window ? window->contentItem() : nullptr;
        for (QQuickItem *above = item()->parentItem(); above && above != content;
             above = above->parentItem()) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(above))
                return iface;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        return children().value(index);
    }
    [[nodiscard]] int childCount() const override { return int(children().size()); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        const QObject *attached = attachedOf(item());
        if (!attached)
            return QString();
        switch (kind) {
        case QAccessible::Name:
            return attached->property("name").toString();
        case QAccessible::Description:
            return attached->property("description").toString();
        default:
            return QString();
        }
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        const QQuickItem *it = item();
        const QQuickWindow *window = it->window();
        if (!window || !window->isVisible() || !it->isVisible() || qFuzzyIsNull(it->opacity()))
            state.invisible = true;
        const QRect screen = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
        if (!screen.intersects(rect()))
            state.offscreen = true;
        // Focused: the item that takes the keys, not the scopes around it.
        if (window && window->activeFocusItem() == it)
            state.focused = true;
        if (!it->isEnabled())
            state.disabled = true;
        return state;
    }

    [[nodiscard]] QRect rect() const override
    {
        const QQuickItem *it = item();
        const QQuickWindow *window = it->window();
        if (!window)
            return QRect();
        const QRectF scene = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

protected:
    // The nearest accessible items under the item that are shown, in the order of its children.
    [[nodiscard]] virtual QList<QAccessibleInterface *> children() const
    {
        QList<QAccessibleInterface *> found;
        collect(item(), found);
        return found;
    }

private:
    static void collect(const QQuickItem *item, QList<QAccessibleInterface *> &found)
    {
        const QList<QQuickItem *> below = item->childItems();
        for (QQuickItem *child : below) {
            // A hidden item, and all it holds, is not there.
            if (!child->isVisible())
                continue;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child))
                found.append(iface);
            else
                collect(child, found);
        }
    }
};

// A one-line text input. Its text interface gives what the input shows: while the input is
// masked, one bullet per character (nothing for an input that shows nothing), so that no
// screen reader, braille display or other assistive program can read a password.
class TextInputAccessible : public ItemAccessible, public QAccessibleTextInterface
{
public:
    using ItemAccessible::ItemAccessible;

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::EditableText; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = ItemAccessible::state();
        const bool readOnly = item()->property("readOnly").toBool();
        state.editable = !readOnly;
        state.readOnly = readOnly;
        state.focusable = !state.disabled;
        state.selectableText = true;
        state.passwordEdit = masked();
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return shownText();
        return ItemAccessible::text(kind);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return ItemAccessible::interface_cast(type);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const int start = item()->property("selectionStart").toInt();
        const int end = item()->property("selectionEnd").toInt();
        if (selectionIndex != 0 || start == end) {
            *startOffset = *endOffset = 0;
            return;
        }
        *startOffset = start;
        *endOffset = end;
    }
    [[nodiscard]] int selectionCount() const override
    {
        return item()->property("selectionStart").toInt() == item()->property("selectionEnd").toInt()
            ? 0 : 1;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            QMetaObject::invokeMethod(item(), "deselect");
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            QMetaObject::invokeMethod(item(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    [[nodiscard]] int cursorPosition() const override
    {
        return item()->property("cursorPosition").toInt();
    }
    void setCursorPosition(int position) override
    {
        item()->setProperty("cursorPosition", position);
    }
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString shown = shownText();
        if (startOffset < 0 || endOffset < startOffset)
            return QString();
        return shown.mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return int(shownText().size()); }
    [[nodiscard]] QRect characterRect(int offset) const override
    {
        QRectF local;
        QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, local),
                                  Q_ARG(int, offset));
        const QQuickWindow *window = item()->window();
        if (!window)
            return QRect();
        const QRectF scene = item()->mapRectToScene(local);
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint &point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).united(characterRect(offset + 1)).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

protected:
    [[nodiscard]] QList<QAccessibleInterface *> children() const override { return {}; }

private:
    // TextInput's echo modes: Normal, NoEcho, Password, PasswordEchoOnEdit.
    enum EchoMode { Normal, NoEcho, Password, PasswordEchoOnEdit };

    [[nodiscard]] int echoMode() const { return item()->property("echoMode").toInt(); }
    [[nodiscard]] bool masked() const { return echoMode() != Normal; }

    [[nodiscard]] QString shownText() const
    {
        const QString typed = item()->property("text").toString();
        switch (echoMode()) {
        case Normal:
            return typed;
        case NoEcho:
            return QString();
        default: {
            const QString mask = item()->property("passwordCharacter").toString();
            return QString(typed.size(), mask.isEmpty() ? QChar(0x2022) : mask.front());
        }
        }
    }
};

// A button (Qt Quick Controls' or a Pressable): what Qt Quick tells of it (its role, name,
// description and the states QML gives it, checked from the button's own `checked` too), and
// also whether it is disabled, which Qt Quick 6.4 leaves out. Pressing it through the
// accessibility layer clicks it.
class ButtonAccessible : public ItemAccessible, public QAccessibleActionInterface
{
public:
    using ItemAccessible::ItemAccessible;

    [[nodiscard]] QAccessible::Role role() const override
    {
        return roleOr(QAccessible::Button);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = ItemAccessible::state();
        if (const QObject *attached = attachedOf(item())) {
            const auto flag = [attached](const char *name) { return attached->property(name).toBool(); };
            state.checkable = flag("checkable");
            state.checked = flag("checked");
            state.selectable = flag("selectable");
            state.selected = flag("selected");
            state.pressed = flag("pressed");
            state.defaultButton = flag("defaultButton");
        }
        state.checkable = state.checkable || item()->property("checkable").toBool();
        state.checked = state.checked || item()->property("checked").toBool();
        state.focusable = !state.disabled && item()->activeFocusOnTab();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return ItemAccessible::interface_cast(type);
    }

    // QAccessibleActionInterface
    [[nodiscard]] QStringList actionNames() const override
    {
        return { pressAction(), setFocusAction() };
    }
    void doAction(const QString &actionName) override
    {
        if (!item()->isEnabled())
            return;
        if (actionName == pressAction())
            QMetaObject::invokeMethod(item(), "clicked");
        else if (actionName == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // A button is read by its name; what it draws inside is not read on its own.
    [[nodiscard]] QList<QAccessibleInterface *> children() const override { return {}; }
};

// The item of a popup that asks something: a dialog named by the popup's `title`, described by
// its `message`, and modal when the popup is.
class DialogAccessible : public ItemAccessible
{
public:
    using ItemAccessible::ItemAccessible;

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Dialog; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = ItemAccessible::state();
        state.modal = popup() && popup()->property("modal").toBool();
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (const QObject *asker = popup()) {
            if (kind == QAccessible::Name)
                return asker->property("title").toString();
            if (kind == QAccessible::Description)
                return asker->property("message").toString();
        }
        return ItemAccessible::text(kind);
    }

private:
    [[nodiscard]] const QObject *popup() const { return item()->parent(); }
};

// A page stack: while a modal popup covers the window, its pages are neither showing nor
// reachable from it, so that reading goes on in the popup only.
class PageStackAccessible : public ItemAccessible
{
public:
    using ItemAccessible::ItemAccessible;

    [[nodiscard]] QAccessible::Role role() const override
    {
        return roleOr(QAccessible::Pane);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = ItemAccessible::state();
        if (covered())
            state.invisible = true;
        return state;
    }

protected:
    [[nodiscard]] QList<QAccessibleInterface *> children() const override
    {
        return covered() ? QList<QAccessibleInterface *>() : ItemAccessible::children();
    }

private:
    [[nodiscard]] bool covered() const { return modalPopupShown(item()->window()); }
};

QAccessibleInterface *appInterfaces(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    if (item->inherits("QQuickTextInput"))
        return exposed(item) ? new TextInputAccessible(item) : nullptr;
    if (item->inherits("QQuickAbstractButton"))
        return exposed(item) ? new ButtonAccessible(item) : nullptr;
    if (item->inherits("QQuickPopupItem")) {
        const QObject *popup = item->parent();
        return popup && popup->property("message").isValid() && exposed(item)
            ? new DialogAccessible(item) : nullptr;
    }
    if (item->inherits("QQuickStackView"))
        return exposed(item) ? new PageStackAccessible(item) : nullptr;
    return nullptr;
}

} // namespace

void Accessibility::installInterfaces()
{
    // Installed after Qt Quick's own factory, so asked first.
    QAccessible::installFactory(appInterfaces);
}

QString ScreenReader::phrase(const QStringList &parts, const QString &separator)
{
    QStringList said;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            said.append(part);
    }
    return said.join(separator);
}

void ScreenReader::focusMoved(QQuickItem *item)
{
    if (!item || !QAccessible::isActive())
        return;
    std::deque<QQuickItem *> pending { item };
    while (!pending.empty()) {
        QQuickItem *next = pending.front();
        pending.pop_front();
        if (!next->isVisible())
            continue;
        if (exposed(next)) {
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(next)) {
                QAccessibleEvent event(iface, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
                return;
            }
        }
        const QList<QQuickItem *> below = next->childItems();
        pending.insert(pending.end(), below.begin(), below.end());
    }
}
