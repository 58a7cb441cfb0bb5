#include "explorer.h"

#include "base/clock.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"
#include "services/keyboard_focus.h"
#include "screens/qml_enums.h"
#include "export/ticket_printer.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// What people type where a field is: nothing, blanks, numbers in local and odd forms, words
// that read as numbers to a computer, emoji, markup, a very long text, a tab, a line break.
const QStringList &hostileInputs()
{
    static const QStringList inputs {
        QString(), u"   "_s, u"2,5"_s, u"1.234,5"_s, u"-5"_s, u"nan"_s, u"inf"_s, u"1e308"_s,
        u"-1e10"_s, u"0.1"_s, u"3"_s, u"12"_s, u"😀🍖"_s,
        u"<b>x</b><img src='file:///etc/hostname'>"_s, QString(2000, u'A'), u"\t"_s, u"\n"_s,
        u"Pulpo"_s, u"Mesa 4"_s,
    };
    return inputs;
}

// QObject::inherits, asked once per class and name: the scene holds thousands of items and is
// walked several times a step. `className` must be a string literal.
bool isA(const QQuickItem *item, const char *className)
{
    static QHash<QPair<const QMetaObject *, const char *>, bool> known;
    const QPair<const QMetaObject *, const char *> key { item->metaObject(), className };
    auto it = known.constFind(key);
    if (it == known.cend())
        it = known.insert(key, item->inherits(className));
    return *it;
}

// Whether the item takes clicks: a button of any kind, a combo box or a mouse area.
bool takesClicks(const QQuickItem *item)
{
    return isA(item, "QQuickAbstractButton") || isA(item, "QQuickComboBox")
        || isA(item, "QQuickMouseArea");
}

// The item to restrict actions to while a modal popup is open (its overlay), else nullptr.
QQuickItem *openModalPopup(const AppHarness &h)
{
    QQuickItem *found = nullptr;
    h.walk([&](QQuickItem *item) {
        if (isA(item, "QQuickPopupItem") && AppHarness::isShown(item))
            found = item;
        return !found;
    });
    return found;
}

// A name for the log: the item's objectName, or its class and the nearest named ancestor.
QString nameOf(const QQuickItem *item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->objectName().isEmpty())
            return QString::fromLatin1(item->metaObject()->className()) + u" in "_s + p->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

QString shortText(const QString &text)
{
    QString out = text.left(24);
    out.replace(u'\n', u"\\n"_s).replace(u'\t', u"\\t"_s);
    return text.size() > 24 ? out + u"…(%1)"_s.arg(text.size()) : out;
}

bool isFinite(double v)
{
    return std::isfinite(v);
}

} // namespace

Explorer::Explorer(AppHarness &harness, quint64 seed)
    : m_h(harness)
    , m_seed(seed)
    , m_rng(seed)
{
    // A kitchen ticket the walk prints goes nowhere: no printer, no viewer.
    TicketPrinter::setLpForTesting(QString());
    TicketPrinter::setOpenerForTesting([](const QUrl &) { return false; });
}

Explorer::~Explorer()
{
    TicketPrinter::setLpForTesting(std::nullopt);
    TicketPrinter::setOpenerForTesting({});
}

QString Explorer::cancelFileDialogs()
{
    // The walk stays inside the program: the save dialog's folders are the machine's, and the
    // walk types hostile names. A dialog it opened is cancelled at once.
    QString cancelled;
    m_h.walk([&](QQuickItem *item) {
        for (QObject *child : item->children()) {
            if (child->inherits("QQuickFileDialog") && child->property("visible").toBool()) {
                QMetaObject::invokeMethod(child, "reject");
                cancelled = u", its file dialog cancelled"_s;
            }
        }
        return true;
    });
    return cancelled;
}

QList<QQuickItem *> Explorer::clickable() const
{
    QList<QQuickItem *> out;
    QQuickItem *popup = openModalPopup(m_h);
    m_h.walk([&](QQuickItem *item) {
        if (!takesClicks(item))
            return true;
        if (!item->isEnabled() || !AppHarness::isShown(item)
            || (popup && !KeyboardFocus::isInside(item, popup)))
            return true;
        const QRectF rect = AppHarness::visibleRect(item);
        if (rect.width() >= 2 && rect.height() >= 2)
            out.append(item);
        return true;
    });
    return out;
}

QList<QQuickItem *> Explorer::textFields() const
{
    QList<QQuickItem *> out;
    QQuickItem *popup = openModalPopup(m_h);
    m_h.walk([&](QQuickItem *item) {
        if (!isA(item, "QQuickTextInput") && !isA(item, "QQuickTextEdit"))
            return true;
        if (item->property("readOnly").toBool() || !item->isEnabled() || !AppHarness::isShown(item)
            || (popup && !KeyboardFocus::isInside(item, popup)))
            return true;
        const QRectF rect = AppHarness::visibleRect(item);
        if (rect.width() >= 2 && rect.height() >= 2)
            out.append(item);
        return true;
    });
    return out;
}

QString Explorer::clickSomething()
{
    const QList<QQuickItem *> items = clickable();
    if (items.isEmpty())
        return u"nothing to click"_s;
    QQuickItem *item = items.at(pick(int(items.size())));
    const QPoint at = AppHarness::visibleRect(item).center().toPoint();
    const QString name = nameOf(item);
    QTest::mouseClick(m_h.window(), Qt::LeftButton, Qt::NoModifier, at);
    return u"click %1 at %2,%3"_s.arg(name).arg(at.x()).arg(at.y());
}

QString Explorer::typeSomething()
{
    const QList<QQuickItem *> fields = textFields();
    const QString text = hostileInputs().at(pick(int(hostileInputs().size())));
    QString where = u"the focus"_s;
    if (!fields.isEmpty()) {
        QQuickItem *field = fields.at(pick(int(fields.size())));
        where = nameOf(field);
        QTest::mouseClick(m_h.window(), Qt::LeftButton, Qt::NoModifier,
            AppHarness::visibleRect(field).center().toPoint());
    }
    const bool replace = m_rng.bounded(2) == 0;
    if (replace)
        QTest::keyClick(m_h.window(), Qt::Key_A, Qt::ControlModifier);
    if (text == u"\t"_s) {
        QTest::keyClick(m_h.window(), Qt::Key_Tab);
    } else if (text == u"\n"_s) {
        QTest::keyClick(m_h.window(), Qt::Key_Return);
    } else if (!text.isEmpty()) {
        // As an input method (or a paste) delivers it: the whole text at once.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(m_h.window(), &event);
    }
    return u"type \"%1\" into %2%3"_s.arg(shortText(text), where, replace ? u" (replacing)"_s : QString());
}

QString Explorer::pressSomeKey()
{
    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *name;
    };
    static const Key keys[] = {
        { Qt::Key_Escape, Qt::NoModifier, "Escape" },
        { Qt::Key_Tab, Qt::NoModifier, "Tab" },
        { Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab" },
        { Qt::Key_Return, Qt::NoModifier, "Enter" },
        { Qt::Key_Space, Qt::NoModifier, "Space" },
        { Qt::Key_Up, Qt::NoModifier, "Up" },
        { Qt::Key_Down, Qt::NoModifier, "Down" },
        { Qt::Key_Left, Qt::NoModifier, "Left" },
        { Qt::Key_Right, Qt::NoModifier, "Right" },
        { Qt::Key_Home, Qt::NoModifier, "Home" },
        { Qt::Key_End, Qt::NoModifier, "End" },
        { Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PgDown" },
        { Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PgUp" },
        { Qt::Key_Left, Qt::AltModifier, "Alt+Left" },
    };
    constexpr int fixed = int(std::size(keys));
    const int choice = pick(fixed + 8);
    if (choice >= fixed) {
        const int n = choice - fixed;
        QTest::keyClick(m_h.window(), Qt::Key(Qt::Key_1 + n), Qt::ControlModifier);
        return u"key Ctrl+%1"_s.arg(n + 1);
    }
    // While a page slides in or out the stack places the focus once it is still, after a Tab
    // pressed meanwhile: only a Tab on a still stack must leave a ring.
    const QQuickItem *stack = m_h.find(u"pageStack"_s);
    const bool still = stack && !stack->property("busy").toBool();
    QTest::keyClick(m_h.window(), keys[choice].key, keys[choice].modifiers);
    m_tabbed = still && (keys[choice].key == Qt::Key_Tab || keys[choice].key == Qt::Key_Backtab);
    return u"key "_s + QString::fromLatin1(keys[choice].name);
}

QString Explorer::resizeWindow()
{
    const int width = 360 + pick(1241);
    const int height = 480 + pick(521);
    m_h.window()->resize(width, height);
    return u"resize %1×%2"_s.arg(width).arg(height);
}

QString Explorer::signIn()
{
    if (!m_h.isShown(u"loginScreen"_s)) {
        if (m_h.isShown(u"signOutButton"_s)) {
            m_h.click(u"signOutButton"_s);
            return u"sign out"_s;
        }
        return clickSomething();
    }
    const bool admin = m_rng.bounded(2) == 0;
    const int sede = pick(2);
    const bool wrongPassword = pick(10) == 0;
    const QString user = admin ? u"velmiro"_s : u"prueba2"_s;
    const QString password = wrongPassword ? u"0000"_s
        : admin                            ? AppHarness::adminPassword()
                                           : AppHarness::userPassword();
    // As a person would: what lies outside a short window is scrolled into view first, and
    // what still cannot be reached is left as it is.
    // The items are held weakly: a list's delegate (the branch picker's options) can go while
    // the walk waits for an animation.
    const auto clickInView = [this](QPointer<QQuickItem> item) {
        if (!item)
            return false;
        KeyboardFocus::ensureVisible(item);
        QTest::qWait(1);
        if (!item)
            return false;
        const QRectF rect = AppHarness::visibleRect(item);
        if (rect.width() < 2 || rect.height() < 2)
            return false;
        QTest::mouseClick(m_h.window(), Qt::LeftButton, Qt::NoModifier, rect.center().toPoint());
        return true;
    };
    QQuickItem *picker = m_h.find(u"loginSede"_s);
    if (picker && picker->property("currentIndex").toInt() != sede && clickInView(picker)) {
        if (QPointer<QQuickItem> option = m_h.waitFor(u"loginSedeOption%1"_s.arg(sede), 1000)) {
            AppHarness::waitAnimation(250);
            clickInView(option);
            AppHarness::waitAnimation(250);
        }
    }
    for (const auto &[field, text] : { std::pair { u"loginUser"_s, user }, std::pair { u"loginPassword"_s, password } }) {
        QQuickItem *item = m_h.find(field);
        if (!item)
            break;
        auto *input = qvariant_cast<QQuickItem *>(item->property("inputItem"));
        if (!clickInView(input ? input : item))
            continue;
        QTest::keyClick(m_h.window(), Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(m_h.window(), &event);
    }
    QTest::keyClick(m_h.window(), Qt::Key_Return);
    // The answer comes after the check's short wait.
    const bool answered = QTest::qWaitFor([&] {
        QQuickItem *submit = m_h.find(u"loginSubmit"_s);
        return !submit || !submit->property("busy").toBool();
    }, 3000);
    if (!answered)
        m_actionFailure = u"the sign-in gave no answer within 3 s"_s;
    return u"sign in as %1 at sede %2%3"_s.arg(user).arg(sede).arg(wrongPassword ? u" (wrong password)"_s : QString());
}

QString Explorer::openPage()
{
    QStringList shown;
    for (const QString &name : {u"dashboardReceipt"_s, u"areaReceipt"_s, u"dashboardTransfer"_s,
                                u"dashboardShoppingList"_s, u"dashboardPurchaseOrders"_s, u"dashboardSuppliers"_s}) {
        for (QQuickItem *button : m_h.findAll(name)) {
            if (AppHarness::isShown(button) && AppHarness::visibleRect(button).height() >= 2) {
                shown.append(name);
                break;
            }
        }
    }
    if (shown.isEmpty())
        return clickSomething();
    const QString name = shown.at(pick(int(shown.size())));
    for (QQuickItem *button : m_h.findAll(name)) {
        if (AppHarness::isShown(button)) {
            m_h.click(button);
            break;
        }
    }
    return u"open the page of "_s + name;
}

QString Explorer::act()
{
    m_tabbed = false;
    const int roll = pick(100);
    if (roll < 42)
        return clickSomething();
    if (roll < 62)
        return typeSomething();
    if (roll < 84)
        return pressSomeKey();
    if (roll < 88)
        return resizeWindow();
    if (roll < 94)
        return signIn();
    if (roll < 96)
        return openPage();
    const int ms = pick(150);
    QTest::qWait(ms);
    return u"wait %1 ms"_s.arg(ms);
}

void Explorer::snapshot(bool withMovements)
{
    InventoryRepository *repo = m_h.repository();
    m_salidas.clear();
    for (const InventoryItem *item : repo->allItems())
        m_salidas.insert(item->id(), item->salidas());
    m_orderStatus.clear();
    for (const InventorySede sede : { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }) {
        for (const RestaurantOrder *order : repo->ordersForSede(sede))
            m_orderStatus.insert(order->id(), int(order->status()));
    }
    m_storeWasOpening = repo->isOpening();
    if (!withMovements)
        return;
    m_movements.clear();
    for (const InventorySede sede : { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }) {
        for (const InventoryMovement *m : repo->movementsForSede(sede))
            m_movements.insert(m);
    }
}

QString Explorer::check()
{
    if (!m_h.warnings().isEmpty())
        return u"Qt printed: "_s + m_h.warnings().join(u" | "_s);

    InventoryRepository *repo = m_h.repository();
    AuthState *auth = m_h.auth();
    const QString user = auth->userNameText();
    const std::optional<InventorySede> signedSede = auth->isLoggedIn() ? auth->sede() : std::nullopt;

    // Figures: stored ones finite, the stock the sum of its parts.
    for (const InventoryItem *item : repo->allItems()) {
        const double sum = item->inventarioInicial() + item->entradas() - item->salidas();
        if (!isFinite(item->inventarioInicial()) || !isFinite(item->entradas()) || !isFinite(item->salidas())
            || !isFinite(item->minimo()) || !isFinite(item->maximo()) || !isFinite(sum)
            || (item->precioUnitario() && !isFinite(*item->precioUnitario())))
            return u"item %1 holds a non-finite figure"_s.arg(item->id());
        if (item->stockActual() != std::max(0.0, sum))
            return u"item %1: stock %2 is not %3"_s.arg(item->id()).arg(item->stockActual()).arg(sum);
        const std::optional<double> value = item->valorTotal();
        if ((value && !isFinite(*value)) || !isFinite(item->pedidoSugerido()) || !isFinite(item->diferencia()))
            return u"item %1 derives a non-finite figure"_s.arg(item->id());
    }
    for (const InventorySede sede : { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }) {
        const std::optional<double> total = repo->totalValue(sede);
        if (total && !isFinite(*total))
            return u"the stock value of a branch is not finite"_s;
    }

    // Movements only grow; each new one is of the signed-in user, on an item of the branch.
    QSet<const InventoryMovement *> now;
    for (const InventorySede sede : { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }) {
        for (const InventoryMovement *m : repo->movementsForSede(sede))
            now.insert(m);
    }
    if (now.size() < m_movements.size())
        return u"a movement disappeared"_s;
    for (const InventoryMovement *m : std::as_const(m_movements)) {
        if (!now.contains(m))
            return u"a movement disappeared"_s;
    }
    // What the store held when it opened (while the last step ran) is where the walk goes on
    // from, not something a step did.
    for (const InventoryMovement *m : std::as_const(now)) {
        if (m_storeWasOpening || m_movements.contains(m))
            continue;
        const InventoryItem *item = repo->itemById(m->itemId());
        if (!item || item->sede() != m->sede())
            return u"a new movement names no item of its branch"_s;
        // Of the sign-in in force when it was made, on this window or on another one on the
        // same store: this window's own may come back late (a save whose answer did not come in
        // time and that the store had committed all the same), another's arrive while this one
        // acts (also one of its last action's that lands after its turn, as a confirmed
        // question answers once its dialog has closed).
        if (!madeOnTheStore(m->empleado(), m->sede(), m->fecha()))
            return u"a new movement is not of a sign-in of its time: item %1 of branch %2 by \"%3\" at %4"
                   u" (+%5 −%6, \"%7\"), signed in: \"%8\" on %9"_s
                .arg(m->itemId()).arg(int(m->sede())).arg(m->empleado(), m->fecha().toString(Qt::ISODateWithMs))
                .arg(m->entradas()).arg(m->salidas()).arg(shortText(m->motivo()), user)
                .arg(signedSede ? QString::number(int(*signedSede)) : u"none"_s);
        // A delivery of goods adds to the entries only, and leaves the stock it says it left
        // (while it is the product's newest movement).
        if (m->kind() == MovementKind::entradaProveedor) {
            if (!(m->entradas() > 0) || m->salidas() != 0)
                return u"a delivery of goods to item %1 is not an entry"_s.arg(m->itemId());
            if (repo->movementsForItem(m->itemId()).first() == m && m->stockDespues() != item->stockActual())
                return u"a delivery of goods to item %1 says it left %2, not %3"_s.arg(m->itemId())
                    .arg(m->stockDespues().value_or(-1)).arg(item->stockActual());
        }
    }

    // A use or a waste (and an undo of one) adds exactly its quantity to its item's outputs.
    QHash<int, double> used;   // item id → outputs the step's uses, wastes and undos add
    QSet<int> countedToo;      // items that something else changed in the step as well
    for (const InventoryMovement *m : std::as_const(now)) {
        if (m_storeWasOpening || m_movements.contains(m))
            continue;
        const MovementKind kind = m->kind();
        if (kind == MovementKind::uso || kind == MovementKind::merma || kind == MovementKind::anulacion)
            used[m->itemId()] += m->salidas();
        else
            countedToo.insert(m->itemId());
    }
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        const InventoryItem *item = repo->itemById(it.key());
        if (!item || countedToo.contains(it.key()) || !m_salidas.contains(it.key()))
            continue;
        const double added = item->salidas() - m_salidas.value(it.key());
        if (std::abs(added - *it) > 1e-9 * std::max(1.0, std::abs(*it)))
            return u"a use or waste added %1 instead of %2 to the outputs of item %3"_s.arg(added).arg(*it).arg(it.key());
    }

    // Orders move only out of preparation; a delivery deducts each linked ingredient once.
    QHash<int, double> expected; // item id → outputs added by deliveries in this step
    bool delivered = false;
    for (const InventorySede sede : { InventorySede::quintalva, InventorySede::mallTorrenzaPlaza }) {
        for (const RestaurantOrder *order : repo->ordersForSede(sede)) {
            const int status = int(order->status());
            const auto before = m_orderStatus.constFind(order->id());
            if (before == m_orderStatus.cend()) {
                if (m_storeWasOpening)
                    continue;
                // Taken under the sign-in of its time (as a movement, above); one taken in this
                // step is still in preparation.
                if (!madeOnTheStore(order->tomadoPor(), order->sede(), order->creadoEn())
                    || (order->creadoEn() >= m_stepStart && signedInAs(order->tomadoPor(), order->sede(), order->creadoEn())
                        && order->status() != OrderStatus::enPreparacion))
                    return u"order %1 was created out of place"_s.arg(order->id());
                continue;
            }
            if (*before == status)
                continue;
            if (*before != int(OrderStatus::enPreparacion))
                return u"order %1 left a final state"_s.arg(order->id());
            if (order->status() == OrderStatus::entregado) {
                delivered = true;
                for (const IngredientMatch &match : repo->ingredientBreakdown(*order)) {
                    if (match.descuento)
                        expected[match.item->id()] += *match.descuento;
                }
            }
        }
    }
    if (delivered) {
        for (const InventoryItem *item : repo->allItems()) {
            const double added = item->salidas() - m_salidas.value(item->id(), item->salidas());
            const double want = expected.value(item->id(), 0);
            if (std::abs(added - want) > 1e-9 * std::max(1.0, std::abs(want)))
                return u"a delivery deducted %1 instead of %2 from item %3"_s.arg(added).arg(want).arg(item->id());
        }
    }

    // A transfer's stock is in one place: in transit nothing of it is received; received, each
    // line at most what was sent, into a product of the receiving branch.
    for (const StockTransfer *t : repo->transfersOf(InventorySede::quintalva)) {
        for (const TransferLine &line : t->lineas) {
            const InventoryItem *into = line.recibidoItem ? repo->itemById(*line.recibidoItem) : nullptr;
            const bool held = t->estado == TransferState::recibido
                ? line.recibido && *line.recibido <= line.cantidad && (*line.recibido == 0 || (into && into->sede() == t->hacia))
                : !line.recibido && !line.recibidoItem;
            if (!held)
                return u"transfer %1 holds a line that is in two places or in none"_s.arg(t->id);
        }
    }

    // A purchase order's state says what its lines hold: open with nothing received, received in
    // part with something still to arrive, received with nothing; every figure finite, numbers
    // once per branch.
    for (const InventorySede sede : {InventorySede::quintalva, InventorySede::mallTorrenzaPlaza}) {
        QSet<int> numbers;
        for (const PurchaseOrder *order : repo->purchaseOrdersOf(sede)) {
            if (numbers.contains(order->numero))
                return u"purchase order number %1 of branch %2 is given twice"_s.arg(order->numero).arg(int(sede));
            numbers.insert(order->numero);
            double received = 0;
            double pending = 0;
            for (const PurchaseOrderLine &line : order->lineas) {
                if (!std::isfinite(line.cantidad) || !std::isfinite(line.recibido) || line.cantidad <= 0
                    || line.recibido < 0)
                    return u"purchase order %1 holds a figure that cannot be"_s.arg(order->id);
                received += line.recibido;
                pending += line.pendiente();
            }
            const bool consistent = order->estado == PurchaseOrderState::abierta ? received == 0
                : order->estado == PurchaseOrderState::recibidaEnParte ? received > 0 && pending > 0
                : order->estado == PurchaseOrderState::recibida ? pending <= 1e-9
                                                               : true;
            if (!consistent)
                return u"purchase order %1 is in a state its lines do not hold"_s.arg(order->id);
        }
    }

    // What the shown screen counts agrees with the repository.
    if (signedSede && m_h.isShown(u"dashboardScreen"_s) && m_h.isShown(u"statProductosValue"_s)) {
        const QString shown = m_h.text(u"statProductosValue"_s);
        const QString wanted = QString::number(repo->itemsForSede(*signedSede).size());
        if (shown != wanted)
            return u"the dashboard shows %1 products instead of %2"_s.arg(shown, wanted);
    }
    if (signedSede && m_h.isShown(u"ordersScreen"_s)) {
        // What a person sees is the list after it has laid itself out: a list applies its
        // model's changes there (before the next frame), so the sections are read after it.
        (void)QQuickTest::qWaitForPolish(m_h.window(), 1000);
        for (const OrderStatus status : kAllOrderStatuses) {
            QQuickItem *count = m_h.find(u"ordersSection%1Count"_s.arg(int(status)));
            if (!count || !AppHarness::isShown(count))
                continue;
            qsizetype n = 0;
            for (const RestaurantOrder *order : repo->ordersForSede(*signedSede))
                n += order->status() == status ? 1 : 0;
            if (count->property("text").toString() != u"· %1"_s.arg(n))
                return u"the orders screen counts %1 in a section of %2"_s.arg(count->property("text").toString()).arg(n);
        }
    }
    for (QQuickItem *area : m_h.findAll(u"areaScreen"_s)) {
        if (!signedSede || !AppHarness::isShown(area))
            continue;
        QObject *vm = qvariant_cast<QObject *>(area->property("viewModel"));
        if (!vm || !vm->property("searchText").toString().isEmpty() || vm->property("statusFilter").toInt() != Stock::Todos)
            continue;
        const auto items = repo->itemsForArea(*signedSede, InventoryArea(area->property("area").toInt()));
        if (vm->property("itemCount").toInt() != items.size())
            return u"an area shows %1 products instead of %2"_s.arg(vm->property("itemCount").toInt()).arg(items.size());
    }

    // No shown figure reads as infinity or not-a-number.
    for (const QString &name : { u"statProductosValue"_s, u"statPorPedirValue"_s, u"statThirdValue"_s,
             u"detailStock"_s, u"detailDiferenciaValue"_s, u"detailPedidoValue"_s, u"detailPrecioValue"_s,
             u"detailValorValue"_s, u"outputStock"_s }) {
        QQuickItem *item = m_h.find(name);
        if (!item || !AppHarness::isShown(item))
            continue;
        const QString text = item->property("text").toString().toLower();
        if (text.contains(u"∞"_s) || text.contains(u"inf"_s) || text.contains(u"nan"_s))
            return name + u" shows "_s + text;
    }

    m_movements = std::move(now);

    // The keyboard focus, if anywhere, is on something shown (a page sliding in or out, with
    // its opacity on the way, counts as shown).
    QQuickItem *focus = m_h.window()->activeFocusItem();
    if (focus && focus != m_h.window()->contentItem() && !KeyboardFocus::isShown(focus)) {
        QStringList chain;
        for (QQuickItem *i = focus; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() < 1)
                chain.append(u"%1 (visible %2, opacity %3)"_s.arg(nameOf(i)).arg(i->isVisible()).arg(i->opacity()));
        }
        return u"the focus is on a hidden item: "_s + nameOf(focus) + u" — "_s + chain.join(u", "_s);
    }
    // After Tab or Shift+Tab, the focused item shows its ring (or its caret).
    if (m_tabbed && focus && focus != m_h.window()->contentItem() && !AppHarness::showsFocus(focus))
        return u"Tab left the focus on %1 without a ring"_s.arg(nameOf(focus));
    return {};
}

bool Explorer::signedInAs(const QString &user, InventorySede sede, const QDateTime &at) const
{
    const QDateTime now = Clock::now();
    return std::any_of(m_sessions.cbegin(), m_sessions.cend(), [&](const Session &s) {
        return s.sede && *s.sede == sede && s.user == user && s.from <= at && at <= s.until.value_or(now);
    });
}

bool Explorer::madeOnTheStore(const QString &user, InventorySede sede, const QDateTime &at) const
{
    return signedInAs(user, sede, at)
        || std::any_of(m_peers.cbegin(), m_peers.cend(), [&](const Explorer *peer) { return peer->signedInAs(user, sede, at); });
}

void Explorer::closeSession(const QDateTime &at)
{
    if (!m_sessions.isEmpty() && !m_sessions.last().until)
        m_sessions.last().until = at;
}

void Explorer::noteSignIn(const QDateTime &from)
{
    AuthState *auth = m_h.auth();
    const QString user = auth->isLoggedIn() ? auth->userNameText() : QString();
    const std::optional<InventorySede> sede = auth->isLoggedIn() ? auth->sede() : std::nullopt;
    if (!m_sessions.isEmpty() && !m_sessions.last().until && m_sessions.last().user == user
        && m_sessions.last().sede == sede)
        return;
    // The action that changed it may have saved under either: the one before lasts until its
    // end, this one from its start.
    closeSession(Clock::now());
    m_sessions.append({user, sede, from, std::nullopt});
}

bool Explorer::run(int actions)
{
    snapshot(true);
    // Between turns nothing is done here; a sign-out another terminal caused meanwhile is seen
    // now.
    noteSignIn(Clock::now());
    for (int i = 0; i < actions; ++i) {
        const QDateTime started = Clock::now();
        m_stepStart = started;
        QString action = act();
        QTest::qWait(2);
        action += cancelFileDialogs();
        noteSignIn(started);
        m_log.append(u"%1: %2"_s.arg(m_steps).arg(action));
        if (m_log.size() > 20)
            m_log.removeFirst();
        ++m_steps;
        const QString broken = m_actionFailure.isEmpty() ? check() : m_actionFailure;
        // check() has kept the movements it saw; the rest of the state is read again.
        if (!broken.isEmpty()) {
            m_failure = u"seed %1, action %2: %3\nlast actions:\n  "_s.arg(m_seed).arg(m_steps - 1).arg(broken)
                + m_log.join(u"\n  "_s);
            return false;
        }
        snapshot(false);
    }
    return true;
}
