#include "test_main.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "harness.h"
#include "services/navigator.h"
#include "state/inventory_repository.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqml.h>

using namespace Qt::StringLiterals;

namespace {

constexpr InventorySede kSede = InventorySede::quintalva;

// The save dialog a chooser opens: Qt Quick Dialogs' FileDialog itself.
QObject *fileDialog(AppHarness &h, const QString &chooser)
{
    QQuickItem *item = h.find(chooser);
    return item ? item->findChild<QObject *>(chooser + u"Dialog"_s) : nullptr;
}

// The dialog's accepting button (Qt 6.4 labels it "Abrir" in save mode too).
QQuickItem *acceptButton(AppHarness &h)
{
    QQuickItem *found = nullptr;
    h.walk([&](QQuickItem *item) {
        const QString text = item->property("text").toString();
        if (item->inherits("QQuickAbstractButton") && AppHarness::isShown(item)
            && (text == u"Guardar"_s || text == u"Abrir"_s)) {
            found = item;
            return false;
        }
        return true;
    });
    return found;
}

// Puts the open file dialog in the file's folder, types its name and accepts, as a person does.
bool chooseFile(AppHarness &h, const QString &chooser, const QString &file)
{
    QObject *dialog = fileDialog(h, chooser);
    if (!dialog)
        return false;
    QQuickItem *name = h.waitFor(u"fileNameTextField"_s);
    if (!name || !dialog->property("visible").toBool())
        return false;
    AppHarness::waitAnimation(300);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    h.click(name);
    h.pressKey(Qt::Key_A, Qt::ControlModifier);
    h.keys(QFileInfo(file).fileName());
    h.pressKey(Qt::Key_Return);
    QQuickItem *accept = acceptButton(h);
    if (!accept)
        return false;
    h.click(accept);
    return QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, 3000);
}

// The PDF's text as pdftotext lays it out, white space runs made one space.
QString pdfText(const QString &pdf)
{
    QProcess run;
    run.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput()).simplified();
}

Navigator *navigatorOf(AppHarness &h)
{
    return h.engine().singletonInstance<Navigator *>(qmlTypeId("Fogarel", 1, 0, "Navigator"));
}

} // namespace

// The purchasing screens through the real window, wide and narrow, by mouse and by keyboard:
// orders made from the shopping list, one opened and printed, received short and then with
// more than was missing (asked first), another cancelled after the question; the suppliers'
// form; and a user offered none of it.
class TestPurchaseScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    static void retype(AppHarness &h, const QString &field, const QString &text)
    {
        QVERIFY(h.reveal(field));
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
    }

    // Every item named here lies inside the page, with a width.
    static void insidePage(AppHarness &h, const QString &page, const QStringList &names)
    {
        const QRectF area = AppHarness::sceneRect(h.find(page));
        for (const QString &name : names) {
            QQuickItem *item = h.find(name);
            QVERIFY2(item, qPrintable(name));
            const QRectF r = AppHarness::sceneRect(item);
            QVERIFY2(r.left() >= area.left() - 0.5 && r.right() <= area.right() + 0.5 && r.width() > 0,
                     qPrintable(name));
        }
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1100;
        QTest::newRow("narrow") << 420;
    }

    // From the dashboard to the shopping list, its lines' quantities (one that is no number
    // refused under it and nothing made), one order per supplier made at once, the orders' list;
    // an order opened, exported as PDF and read back, received short by keyboard, then with more
    // than was missing after the question.
    void widths()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        QTRY_VERIFY(h.isShown(u"dashboardPurchasing"_s));
        QCOMPARE(h.text(u"dashboardOpenPurchases"_s), u"Órdenes de compra abiertas: 0"_s);

        // The seed's products name no supplier: one kept beforehand is chosen for them below.
        InventoryRepository::SupplierEdit supplier;
        supplier.nombre = u"Carnes del Sur"_s;
        const std::optional<int> supplierId = repo->saveSupplier(std::nullopt, supplier, UserRole::admin);
        QVERIFY2(supplierId, qPrintable(repo->lastError()));
        QVERIFY(h.clickInView(u"dashboardShoppingList"_s));
        QVERIFY(h.waitFor(u"shoppingListScreen"_s) && h.waitStill());
        // Cocina alone: every line listed is a product of Cocina.
        QVERIFY(h.clickInView(u"shoppingArea_0"_s));
        int itemId = 0;
        QList<int> listed;
        h.walk([&](QQuickItem *item) {
            bool number = false;
            const int id = item->objectName().startsWith(u"shoppingCantidad_"_s)
                ? item->objectName().mid(17).toInt(&number) : 0;
            if (number && AppHarness::isShown(item))
                listed.append(id);
            return true;
        });
        QVERIFY2(!listed.isEmpty(), "Cocina has products to order");
        for (const int id : std::as_const(listed))
            QCOMPARE(repo->itemById(id)->area(), InventoryArea::cocina);
        itemId = listed.first();
        const QString cantidad = u"shoppingCantidad_%1"_s.arg(itemId);
        const double sugerido = repo->itemById(itemId)->pedidoSugerido();
        QCOMPARE(h.text(cantidad), TextFormat::exact(sugerido));
        insidePage(h, u"shoppingListScreen"_s, {cantidad, u"shoppingRemove_%1"_s.arg(itemId), u"shoppingCreate"_s});
        h.screenshot(u"shopping-list-%1"_s.arg(width));

        retype(h, cantidad, u"mucho"_s);
        QVERIFY(h.clickInView(u"shoppingCreate"_s));
        QCOMPARE(h.text(cantidad + u"Message"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(repo->purchaseOrdersOf(kSede).isEmpty());
        retype(h, cantidad, u"3"_s);
        // The products without a supplier stay out unless one is chosen for them.
        QVERIFY(h.clickInView(u"shoppingCreate"_s));
        QTRY_COMPARE(h.messageText(), u"No hay nada que pedir: ninguna línea tiene proveedor"_s);
        QVERIFY(repo->purchaseOrdersOf(kSede).isEmpty());
        QVERIFY(h.clickInView(u"shoppingChoose_%1"_s.arg(*supplierId)));
        QVERIFY(h.clickInView(u"shoppingCreate"_s));
        QTRY_VERIFY(h.messageText().startsWith(u"Orden"_s));
        const QList<const PurchaseOrder *> made = repo->openPurchaseOrders(kSede);
        QVERIFY(!made.isEmpty());
        QVERIFY2(h.messageText().contains(u"n.º %1"_s.arg(made.first()->numero)), qPrintable(h.messageText()));
        QVERIFY(h.waitFor(u"purchaseOrdersScreen"_s) && h.waitStill());

        // The order holding the product typed over, with 3 of it.
        const PurchaseOrder *order = nullptr;
        for (const PurchaseOrder *o : made) {
            for (const PurchaseOrderLine &line : o->lineas) {
                if (line.itemId == itemId) {
                    order = o;
                    QCOMPARE(line.cantidad, 3.0);
                }
            }
        }
        if (!order)
            order = made.first();
        const int orderId = order->id;
        QTRY_VERIFY(h.isShown(u"purchaseOrderCard_%1"_s.arg(orderId)));
        QCOMPARE(h.text(u"purchaseOrderState_%1"_s.arg(orderId)), u"Abierta"_s);
        h.screenshot(u"purchase-orders-%1"_s.arg(width));
        QVERIFY(h.clickInView(u"purchaseOrderOpen_%1"_s.arg(orderId)));
        QVERIFY(h.waitFor(u"purchaseOrderScreen"_s) && h.waitStill());
        QCOMPARE(h.text(u"purchaseOrderSupplier"_s), order->proveedor);
        insidePage(h, u"purchaseOrderScreen"_s, {u"purchaseOrderReceive"_s, u"purchaseOrderCancel"_s,
                                                 u"purchaseOrderLine_%1"_s.arg(order->lineas.first().itemId)});
        h.screenshot(u"purchase-order-%1"_s.arg(width));

        // Printed.
        QVERIFY(h.click(u"purchaseOrderExportPdf"_s));
        const QString pdf = m_dir->filePath(u"orden.pdf"_s);
        QVERIFY(chooseFile(h, u"purchaseOrderPdfChooser"_s, pdf));
        QTRY_COMPARE(h.messageText(), u"Orden de compra exportada a orden.pdf"_s);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u"Orden de compra n.º %1"_s.arg(order->numero)), qPrintable(text));
        QVERIFY2(text.contains(u"Proveedor: "_s + order->proveedor), qPrintable(text));
        QVERIFY2(text.contains(order->lineas.first().nombre), qPrintable(text));
        QVERIFY(text.contains(u"Sede: Quintalva"_s));

        // Received short by keyboard: the page opens on its supplier with the order's lines.
        const PurchaseOrderLine first = order->lineas.first();
        QVERIFY(h.clickInView(u"purchaseOrderReceive"_s));
        QVERIFY(h.waitFor(u"receiptScreen"_s) && h.waitStill());
        QCOMPARE(h.text(u"receiptProveedor"_s), order->proveedor);
        QCOMPARE(h.text(u"receiptCantidad_1"_s), TextFormat::exact(first.pendiente()));
        QVERIFY(h.isShown(u"receiptOrder"_s));
        QVERIFY(h.tabTo(u"receiptCantidad_1"_s));
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        const double shortBy = first.cantidad / 2;
        h.keys(TextFormat::exact(first.cantidad - shortBy));
        h.screenshot(u"purchase-receipt-%1"_s.arg(width));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageText().startsWith(u"Entrada registrada"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.isShown(u"purchaseOrderScreen"_s));
        QCOMPARE(repo->purchaseOrderById(orderId)->estado, PurchaseOrderState::recibidaEnParte);
        QTRY_COMPARE(h.text(u"purchaseOrderStateText"_s), u"Recibida en parte"_s);

        // The rest, and one more than was missing: asked first.
        QVERIFY(h.clickInView(u"purchaseOrderReceive"_s));
        QVERIFY(h.waitFor(u"receiptScreen"_s) && h.waitStill());
        QQuickItem *line = nullptr;
        h.walk([&](QQuickItem *item) {
            if (item->objectName().startsWith(u"receiptCantidad_"_s) && AppHarness::isShown(item)
                && !item->objectName().endsWith(u"Message"_s)) {
                line = item;
                return false;
            }
            return true;
        });
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(), TextFormat::exact(shortBy));
        QVERIFY(h.tabTo(line->objectName()));
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        h.keys(TextFormat::exact(shortBy + 1));
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"¿Recibir más de lo pedido?"_s);
        QCOMPARE(repo->purchaseOrderById(orderId)->estado, PurchaseOrderState::recibidaEnParte);
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(h.messageText().startsWith(u"Entrada registrada"_s));
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.isShown(u"purchaseOrderScreen"_s));
        const PurchaseOrder *after = repo->purchaseOrderById(orderId);
        QCOMPARE(after->lineas.first().recibido, first.cantidad + 1);
        if (after->estado == PurchaseOrderState::recibida)
            QVERIFY(!h.isShown(u"purchaseOrderReceive"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // An order cancelled from its page after the question: "Volver" leaves it open, the
    // confirming button cancels it; the dashboard counts it no more.
    void cancelled()
    {
        AppHarness h;
        h.resize(420, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        const InventoryItem *item = repo->itemsForSede(kSede).first();
        InventoryRepository::PurchaseDraft draft;
        draft.proveedor = u"Proveedor de prueba"_s;
        draft.lineas = {{item->id(), 2}};
        const auto ids = repo->createPurchaseOrders(kSede, {draft}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(ids, qPrintable(repo->lastError()));
        const int id = ids->first();
        QTRY_COMPARE(h.text(u"dashboardOpenPurchases"_s), u"Órdenes de compra abiertas: 1"_s);
        QVERIFY(h.clickInView(u"dashboardPurchaseOrders"_s));
        QVERIFY(h.waitFor(u"purchaseOrdersScreen"_s) && h.waitStill());
        QVERIFY(h.clickInView(u"purchaseOrderOpen_%1"_s.arg(id)));
        QVERIFY(h.waitFor(u"purchaseOrderScreen"_s) && h.waitStill());
        QVERIFY(h.clickInView(u"purchaseOrderCancel"_s));
        QVERIFY(h.waitFor(u"confirmDialogBack"_s));
        QVERIFY(h.click(u"confirmDialogBack"_s));
        AppHarness::waitAnimation(300);
        QCOMPARE(repo->purchaseOrderById(id)->estado, PurchaseOrderState::abierta);
        QVERIFY(h.clickInView(u"purchaseOrderCancel"_s));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"Cancelar orden de compra"_s);
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_COMPARE(h.messageText(), u"Orden de compra n.º %1 cancelada"_s.arg(repo->purchaseOrderById(id)->numero));
        QCOMPARE(repo->purchaseOrderById(id)->estado, PurchaseOrderState::cancelada);
        QTRY_COMPARE(h.text(u"purchaseOrderStateText"_s), u"Cancelada"_s);
        QVERIFY(!h.isShown(u"purchaseOrderCancel"_s));
        // Back on the list, only "Todas" shows it.
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QTRY_VERIFY(h.isShown(u"purchaseOrdersEmpty"_s));
        QVERIFY(h.clickInView(u"purchaseOrdersAll"_s));
        QTRY_VERIFY(h.isShown(u"purchaseOrderCard_%1"_s.arg(id)));
        QCOMPARE(h.text(u"purchaseOrderState_%1"_s.arg(id)), u"Cancelada"_s);
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QTRY_COMPARE(h.text(u"dashboardOpenPurchases"_s), u"Órdenes de compra abiertas: 0"_s);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The suppliers' form by keyboard: a refused e-mail said under it with the rest kept, then
    // kept with its days and listed; chosen from the list, its name is no longer a field.
    void suppliersByKeyboard()
    {
        AppHarness h;
        h.resize(1100, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        QVERIFY(h.clickInView(u"dashboardSuppliers"_s));
        QVERIFY(h.waitFor(u"suppliersScreen"_s) && h.waitStill());
        QTRY_VERIFY(h.focusIsIn(h.find(u"supplierNombre"_s)));
        h.keys(u"Mariscos del Puerto"_s);
        QVERIFY(h.tabTo(u"supplierEmail"_s));
        h.keys(u"no-es-correo"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(!h.text(u"supplierEmailMessage"_s).isEmpty());
        QVERIFY(!repo->supplierNamed(u"Mariscos del Puerto"_s));
        QCOMPARE(h.text(u"supplierNombre"_s), u"Mariscos del Puerto"_s);
        QVERIFY(h.tabTo(u"supplierDay_1"_s));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        h.pressKey(Qt::Key_Space);
        QVERIFY(h.tabTo(u"supplierDay_4"_s));
        h.pressKey(Qt::Key_Space);
        QVERIFY(h.tabTo(u"supplierEmail"_s, 60, false));
        h.pressKey(Qt::Key_A, Qt::ControlModifier);
        h.keys(u"pedidos@mariscos.test"_s);
        h.screenshot(u"suppliers-form-1100"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Proveedor guardado: Mariscos del Puerto"_s);
        const Supplier *kept = repo->supplierNamed(u"Mariscos del Puerto"_s);
        QVERIFY(kept);
        QCOMPARE(kept->dias, (QList<int>{1, 4}));
        QCOMPARE(kept->email, u"pedidos@mariscos.test"_s);
        QTRY_COMPARE(h.text(u"supplierDetail_%1"_s.arg(kept->id)), u"pedidos@mariscos.test · Lun · Jue"_s);
        QCOMPARE(h.text(u"supplierNombre"_s), QString());
        QVERIFY(h.clickInView(u"supplierEdit_%1"_s.arg(kept->id)));
        QTRY_VERIFY(!h.isShown(u"supplierNombre"_s));
        QCOMPARE(h.text(u"supplierFormTitle"_s), u"Mariscos del Puerto"_s);
        QCOMPARE(h.text(u"supplierEmail"_s), u"pedidos@mariscos.test"_s);
        h.resize(420, 760);
        insidePage(h, u"suppliersScreen"_s, {u"supplierEmail"_s, u"supplierDay_7"_s, u"supplierSave"_s});
        h.screenshot(u"suppliers-edit-420"_s);
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QVERIFY(!h.find(u"suppliersScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The shopping list by keyboard alone in a narrow window: the products without a supplier go
    // to one typed for them, Enter makes the orders, the supplier is kept with them; Escape
    // goes back.
    void shoppingListByKeyboard()
    {
        AppHarness h;
        h.resize(420, 760);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryRepository *repo = h.repository();
        QVERIFY(h.tabTo(u"dashboardShoppingList"_s));
        h.pressKey(Qt::Key_Return);
        QVERIFY(h.waitFor(u"shoppingListScreen"_s) && h.waitStill());
        QVERIFY(h.tabTo(u"shoppingNewSupplier"_s));
        QVERIFY(AppHarness::showsFocus(h.focused()));
        insidePage(h, u"shoppingListScreen"_s, {u"shoppingNewSupplier"_s});
        h.keys(u"Abastos del Norte"_s);
        QTRY_COMPARE(h.text(u"shoppingGroupNote_none"_s),
                     u"Se pedirán a Abastos del Norte, que se guardará como proveedor nuevo"_s);
        h.screenshot(u"shopping-typed-420"_s);
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(h.messageText().startsWith(u"Orden"_s));
        const Supplier *kept = repo->supplierNamed(u"Abastos del Norte"_s);
        QVERIFY(kept);
        QVERIFY(!repo->openPurchaseOrders(kSede).isEmpty());
        QCOMPARE(repo->openPurchaseOrders(kSede).first()->proveedorId, kept->id);
        QVERIFY(h.waitFor(u"purchaseOrdersScreen"_s) && h.waitStill());
        h.pressKey(Qt::Key_Escape);
        QVERIFY(h.waitStill());
        QTRY_VERIFY(!h.isShown(u"purchaseOrdersScreen"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A user sees no purchasing on the dashboard, and each purchasing page refuses them.
    void notForAUser()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.find(u"dashboardPurchasing"_s));
        QVERIFY(!h.isShown(u"dashboardPurchasing"_s));
        QVERIFY(!h.isShown(u"dashboardShoppingList"_s));
        Navigator *navigator = navigatorOf(h);
        QVERIFY(navigator);
        const QList<std::pair<QString, QString>> pages{
            {u"ShoppingListScreen"_s, u"shoppingNotAllowed"_s},
            {u"PurchaseOrdersScreen"_s, u"purchaseOrdersNotAllowed"_s},
            {u"SuppliersScreen"_s, u"suppliersNotAllowed"_s}};
        for (const auto &[page, refusal] : pages) {
            navigator->push(page);
            QVERIFY(h.waitStill());
            QTRY_VERIFY2(h.isShown(refusal), qPrintable(page));
            navigator->pop();
            QVERIFY(h.waitStill());
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestPurchaseScreens)
#include "tst_purchase_screens.moc"
