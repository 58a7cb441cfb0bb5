#include "test_main.h"
#include "base/clock.h"
#include "export/inventory_export.h"
#include "export/purchase_order_pdf.h"
#include "screens/purchase_order_screen.h"
#include "screens/purchase_orders_screen.h"
#include "screens/purchasing_section.h"
#include "screens/receipt_screen.h"
#include "screens/shopping_list_screen.h"
#include "screens/suppliers_screen.h"
#include "signed_in.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"

#include <QBuffer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr InventorySede kSede = InventorySede::quintalva;
const QDateTime kNow{QDate(2026, 3, 9), QTime(10, 30)};

// The row of the list model with this key, as a map (empty when there is none).
QVariantMap rowOf(const KeyedRowsModel *model, const QString &key)
{
    const int at = model->indexOfKey(key);
    return at < 0 ? QVariantMap() : model->get(at);
}

QString lineKey(int itemId)
{
    return u"i"_s + QString::number(itemId);
}

} // namespace

// The purchasing screens' view models over a real repository: the shopping list net of what is
// on open orders, the typed quantities kept over a change, bad quantities refused with nothing
// made, the orders made from the list, a delivery prefilled from an order and the question
// before taking more than was missing, the suppliers' form, and an order's files.
class TestPurchaseScreensModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuthState> m_admin;
    std::unique_ptr<AuthState> m_user;

    // A product of Cocina at Quintalva with 5 in stock, minimum 10 and maximum 50: to order,
    // 45 suggested.
    static InventoryItem *addProduct(InventoryRepository &repo, const QString &nombre,
                                     std::optional<double> precio = 2000.0)
    {
        return repo.addItem(kSede, InventoryArea::cocina, u"PRUEBAS"_s, nombre, u"UND"_s, 10, 50, 5, precio,
                            u"velmiro"_s);
    }

    // One order of `cantidad` of the product to the supplier of that name; its id or 0.
    static int order(InventoryRepository &repo, const QString &proveedor, int itemId, double cantidad)
    {
        InventoryRepository::PurchaseDraft draft;
        draft.proveedor = proveedor;
        if (const Supplier *kept = repo.supplierNamed(proveedor))
            draft.proveedorId = kept->id;
        draft.lineas.append({itemId, cantidad});
        const auto ids = repo.createPurchaseOrders(kSede, {draft}, UserRole::admin, u"velmiro"_s);
        return ids && ids->size() == 1 ? ids->first() : 0;
    }

    template <typename Model>
    void attach(Model &model, InventoryRepository &repo, AuthState *auth)
    {
        model.setRepository(&repo);
        model.setAuth(auth);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_admin = FogarelTest::signedIn(u"velmiro"_s, kSede);
        m_user = FogarelTest::signedIn(u"prueba2"_s, kSede);
        QVERIFY(m_admin);
        QVERIFY(m_user);
    }
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // A product on two open orders, one of them received in part, is listed with its
    // suggestion less what is still to arrive of both; one whose orders cover the suggestion is
    // not listed and is counted as already ordered.
    void listNetOfOpenOrders()
    {
        InventoryRepository repo;
        InventoryItem *twice = addProduct(repo, u"Harina de prueba"_s);
        InventoryItem *covered = addProduct(repo, u"Sal de prueba"_s);
        QVERIFY(twice && covered);
        ShoppingListScreenModel model;
        attach(model, repo, m_admin.get());
        model.setArea(int(InventoryArea::cocina));
        QCOMPARE(rowOf(model.rows(), lineKey(twice->id())).value(u"cantidad"_s).toString(), u"45"_s);
        const QString yaBefore = model.yaPedidosText();

        const int first = order(repo, u"Molinos Test"_s, twice->id(), 20);
        const int second = order(repo, u"Molinos Test"_s, twice->id(), 10);
        QVERIFY2(first && second, qPrintable(repo.lastError()));
        QVERIFY(order(repo, u"Molinos Test"_s, covered->id(), 45));
        // 4 of the second arrive: 6 of it still to come.
        InventoryRepository::Receipt receipt;
        receipt.proveedor = u"Molinos Test"_s;
        receipt.lineas.append({twice->id(), 4, u"UND"_s, std::nullopt, std::nullopt});
        receipt.ordenId = second;
        QVERIFY2(repo.receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
        QCOMPARE(repo.purchaseOrderById(second)->estado, PurchaseOrderState::recibidaEnParte);
        QCOMPARE(repo.onOrder(twice->id()), 26.0);

        // The stock grew by 4: 41 suggested, 26 on its way, 15 proposed.
        const QVariantMap line = rowOf(model.rows(), lineKey(twice->id()));
        QCOMPARE(line.value(u"cantidad"_s).toString(), u"15"_s);
        QCOMPARE(line.value(u"sugeridoText"_s).toString(), u"Sugerido 41 UND"_s);
        QCOMPARE(line.value(u"enCaminoText"_s).toString(), u"en camino 26 UND"_s);
        QVERIFY(rowOf(model.rows(), lineKey(covered->id())).isEmpty());
        QVERIFY(model.yaPedidosText() != yaBefore);
        QVERIFY(model.yaPedidosText().endsWith(u"no se repiten"_s) || model.yaPedidosText().endsWith(u"no se repite"_s));

        // Received whole, the first order no longer counts.
        receipt.lineas = {{twice->id(), 20, u"UND"_s, std::nullopt, std::nullopt}};
        receipt.ordenId = first;
        QVERIFY2(repo.receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
        QCOMPARE(repo.purchaseOrderById(first)->estado, PurchaseOrderState::recibida);
        // Stock 29: to check, listed when asked for; 21 suggested, 6 on its way.
        QVERIFY(rowOf(model.rows(), lineKey(twice->id())).isEmpty());
        model.setConRevisar(true);
        QCOMPARE(rowOf(model.rows(), lineKey(twice->id())).value(u"cantidad"_s).toString(), u"15"_s);
        QCOMPARE(rowOf(model.rows(), lineKey(twice->id())).value(u"enCaminoText"_s).toString(), u"en camino 6 UND"_s);
    }

    // What was typed and left out stays over another terminal's change, by product; started
    // again, the list proposes its own figures.
    void editsKeptOverAChange()
    {
        InventoryRepository repo;
        InventoryItem *typed = addProduct(repo, u"Aceite de prueba"_s);
        InventoryItem *removed = addProduct(repo, u"Vinagre de prueba"_s);
        InventoryItem *other = addProduct(repo, u"Azúcar de prueba"_s);
        QVERIFY(typed && removed && other);
        ShoppingListScreenModel model;
        attach(model, repo, m_admin.get());
        model.setArea(int(InventoryArea::cocina));
        model.setCantidad(typed->id(), u"7,5"_s);
        model.removeLine(removed->id());
        QVERIFY(rowOf(model.rows(), lineKey(removed->id())).isEmpty());

        // A use elsewhere moves the other product's proposal, not what was typed.
        QVERIFY(repo.registerMovement(other, std::nullopt, other->salidas() + 2, {}, u"velmiro"_s));
        QCOMPARE(rowOf(model.rows(), lineKey(other->id())).value(u"cantidad"_s).toString(), u"47"_s);
        QCOMPARE(rowOf(model.rows(), lineKey(typed->id())).value(u"cantidad"_s).toString(), u"7,5"_s);
        QVERIFY(rowOf(model.rows(), lineKey(removed->id())).isEmpty());

        model.restart();
        QCOMPARE(rowOf(model.rows(), lineKey(typed->id())).value(u"cantidad"_s).toString(), u"45"_s);
        QVERIFY(!rowOf(model.rows(), lineKey(removed->id())).isEmpty());
    }

    void badQuantityRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString notANumber = u"Escribe solo el número, por ejemplo 12,5"_s;
        QTest::newRow("words") << u"doce"_s << notANumber;
        QTest::newRow("both separators") << u"1.234,5"_s << notANumber;
        QTest::newRow("with its unit") << u"12 UND"_s << notANumber;
        QTest::newRow("beyond any field") << u"1e10"_s << notANumber;
        QTest::newRow("empty") << u" "_s << u"Escribe la cantidad a pedir o quita el producto"_s;
        QTest::newRow("zero") << u"0"_s << u"La cantidad debe ser mayor que 0"_s;
        QTest::newRow("negative") << u"-3"_s << u"La cantidad debe ser mayor que 0"_s;
    }
    // A quantity that cannot be ordered is said under its line and nothing is made, for any
    // group; the text stays as typed.
    void badQuantityRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        InventoryRepository repo;
        InventoryItem *item = addProduct(repo, u"Levadura de prueba"_s);
        QVERIFY(item);
        ShoppingListScreenModel model;
        attach(model, repo, m_admin.get());
        model.setArea(int(InventoryArea::cocina));
        model.setCantidad(item->id(), typed);
        const qsizetype before = repo.purchaseOrdersOf(kSede).size();
        QSignalSpy created(&model, &ShoppingListScreenModel::created);
        QCOMPARE(model.create(), QString());
        QCOMPARE(repo.purchaseOrdersOf(kSede).size(), before);
        QCOMPARE(created.size(), 0);
        const QVariantMap line = rowOf(model.rows(), lineKey(item->id()));
        QCOMPARE(line.value(u"cantidadError"_s).toString(), error);
        QCOMPARE(line.value(u"cantidad"_s).toString(), typed);
        // Typing again clears the message.
        model.setCantidad(item->id(), u"3"_s);
        QCOMPARE(rowOf(model.rows(), lineKey(item->id())).value(u"cantidadError"_s).toString(), QString());
    }

    // "Crear órdenes de compra" makes one order per supplier group with the quantities shown, the
    // products without a supplier going to the one chosen for them; the list empties of them.
    void ordersMadeFromTheList()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Queso de prueba"_s);
        InventoryItem *b = addProduct(repo, u"Leche de prueba"_s);
        QVERIFY(a && b);
        const std::optional<int> lacteos = repo.saveSupplier(std::nullopt, {u"Lácteos Test"_s, {}, {}, {}, {}},
                                                             UserRole::admin);
        QVERIFY2(lacteos, qPrintable(repo.lastError()));
        ShoppingListScreenModel model;
        attach(model, repo, m_admin.get());
        model.setArea(int(InventoryArea::cocina));
        // Both are without a supplier: they go to Lácteos Test once it is chosen.
        const QString group = rowOf(model.rows(), lineKey(a->id())).value(u"groupKey"_s).toString();
        QCOMPARE(group, u"none"_s);
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"proveedor"_s).toString(), u"Sin proveedor"_s);
        model.chooseSupplier(*lacteos);
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"nota"_s).toString(), u"Se pedirán a Lácteos Test"_s);
        model.setCantidad(a->id(), u"12,5"_s);
        // Only these two are ordered: every other line of the area is left out.
        const QList<QVariantMap> listed = model.rows()->rows();
        for (const QVariantMap &row : listed) {
            const int id = row.value(u"itemId"_s).toInt();
            if (id != 0 && id != a->id() && id != b->id())
                model.removeLine(id);
        }
        QSignalSpy created(&model, &ShoppingListScreenModel::created);
        const qsizetype before = repo.purchaseOrdersOf(kSede).size();
        const QString message = model.create();
        QVERIFY2(message.startsWith(u"Orden creada: n.º "_s), qPrintable(message + repo.lastError()));
        QCOMPARE(created.size(), 1);
        QCOMPARE(repo.purchaseOrdersOf(kSede).size(), before + 1);
        const PurchaseOrder *made = repo.purchaseOrderById(created.first().first().value<QList<int>>().first());
        QVERIFY(made);
        QCOMPARE(made->proveedorId, *lacteos);
        QCOMPARE(made->estado, PurchaseOrderState::abierta);
        QCOMPARE(made->lineas.size(), 2);
        QCOMPARE(made->lineas.at(0).itemId, a->id());
        QCOMPARE(made->lineas.at(0).cantidad, 12.5);
        QCOMPARE(made->lineas.at(1).cantidad, 45.0);
        QCOMPARE(message, u"Orden creada: n.º %1"_s.arg(made->numero));
        // What was ordered is on its way: 32,5 of the first still proposed, none of the second.
        QCOMPARE(rowOf(model.rows(), lineKey(a->id())).value(u"cantidad"_s).toString(), u"32.5"_s);
        QVERIFY(rowOf(model.rows(), lineKey(b->id())).isEmpty());

        // The dashboard counts it open, not overdue on the day it was made.
        PurchasingSectionModel section;
        attach(section, repo, m_admin.get());
        QCOMPARE(section.abiertas(), int(repo.openPurchaseOrders(kSede).size()));
        QCOMPARE(section.abiertasText(), u"Órdenes de compra abiertas: %1"_s.arg(section.abiertas()));
        QCOMPARE(section.atrasadas(), 0);
        // Weeks later it is.
        Clock::setNowForTesting(kNow.addDays(20));
        QVERIFY(repo.isOverdue(*made, kNow.addDays(20).date()));
        PurchasingSectionModel later;
        attach(later, repo, m_admin.get());
        QVERIFY(later.atrasadas() >= 1);
        QVERIFY(later.atrasadasText().endsWith(later.atrasadas() == 1 ? u"atrasada"_s : u"atrasadas"_s));
    }

    // The products without a supplier go to one typed for them, kept anew with the order; a
    // name a supplier cannot have makes nothing; a kept one chosen afterwards takes its place.
    void ordersToASupplierTyped()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Queso de prueba"_s);
        QVERIFY(a);
        ShoppingListScreenModel model;
        attach(model, repo, m_admin.get());
        model.setArea(int(InventoryArea::cocina));
        const QList<QVariantMap> listed = model.rows()->rows();
        for (const QVariantMap &row : listed) {
            const int id = row.value(u"itemId"_s).toInt();
            if (id != 0 && id != a->id())
                model.removeLine(id);
        }
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"nota"_s).toString(),
                 u"Elige o escribe un proveedor, o estos productos quedan fuera"_s);
        QCOMPARE(model.create(), u"No hay nada que pedir: ninguna línea tiene proveedor"_s);

        model.nameSupplier(QString(81, u'x'));
        QCOMPARE(model.create(), u"El nombre lleva hasta 80 caracteres"_s);
        QVERIFY(repo.purchaseOrdersOf(kSede).isEmpty());
        QVERIFY(repo.supplierList().isEmpty());

        model.nameSupplier(u"  Quesos del Valle "_s);
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"nota"_s).toString(),
                 u"Se pedirán a Quesos del Valle, que se guardará como proveedor nuevo"_s);
        const QString message = model.create();
        QVERIFY2(message.startsWith(u"Orden creada: n.º "_s), qPrintable(message + repo.lastError()));
        QCOMPARE(repo.supplierList().size(), 1);
        const Supplier *kept = repo.supplierList().first();
        QCOMPARE(kept->nombre, u"Quesos del Valle"_s);
        const PurchaseOrder *made = repo.purchaseOrdersOf(kSede).first();
        QCOMPARE(made->proveedorId, kept->id);
        QCOMPARE(made->lineas.size(), 1);
        QCOMPARE(made->lineas.at(0).itemId, a->id());

        // A name typed, then a kept supplier chosen: the chosen one is what the note names (a new
        // product keeps the group listed, the first being on its way whole).
        InventoryItem *b = addProduct(repo, u"Leche de prueba"_s);
        QVERIFY(b);
        model.nameSupplier(u"Otro nuevo"_s);
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"ninguno"_s).toBool(), false);
        model.chooseSupplier(kept->id);
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"nota"_s).toString(), u"Se pedirán a Quesos del Valle"_s);
        QCOMPARE(model.namedSupplier(), QString());
        // "Ninguno" after a name typed: the group is left out, the name forgotten.
        model.nameSupplier(u"Otro nuevo"_s);
        model.chooseSupplier(0);
        QCOMPARE(model.namedSupplier(), QString());
        QCOMPARE(rowOf(model.rows(), u"gnone"_s).value(u"ninguno"_s).toBool(), true);
    }

    // "Recibir": the delivery starts with the order's supplier and its open lines at what is
    // still to arrive and the order's prices; saved short, the order is received in part and a
    // second delivery starts with the rest; saved, it is received.
    void receiptFromAnOrder()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Tomate de prueba"_s, 1500.0);
        InventoryItem *b = addProduct(repo, u"Cebolla de prueba"_s, std::nullopt);
        QVERIFY(a && b);
        InventoryRepository::PurchaseDraft draft;
        draft.proveedor = u"Huerta Test"_s;
        draft.lineas = {{a->id(), 10}, {b->id(), 4}};
        const auto ids = repo.createPurchaseOrders(kSede, {draft}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(ids, qPrintable(repo.lastError()));
        const int id = ids->first();

        ReceiptScreenModel receipt;
        attach(receipt, repo, m_admin.get());
        QCOMPARE(receipt.loadOrder(id), u"Huerta Test"_s);
        QCOMPARE(receipt.orderId(), id);
        QCOMPARE(receipt.orderText(),
                 u"Contra la orden de compra n.º %1 · Huerta Test"_s.arg(repo.purchaseOrderById(id)->numero));
        QCOMPARE(receipt.lineCount(), 2);
        const QVariantMap first = receipt.lines()->get(0);
        QCOMPARE(first.value(u"itemId"_s).toInt(), a->id());
        QCOMPARE(first.value(u"cantidad"_s).toString(), u"10"_s);
        QCOMPARE(first.value(u"precio"_s).toString(), u"1.500"_s);
        QCOMPARE(receipt.lines()->get(1).value(u"precio"_s).toString(), QString());

        // 6 of the tomatoes and none of the onions arrive.
        receipt.setCantidad(first.value(u"lineKey"_s).toInt(), u"6"_s);
        receipt.removeLine(receipt.lines()->get(1).value(u"lineKey"_s).toInt());
        QString message = receipt.save(u"Huerta Test"_s, {}, true);
        QVERIFY2(message.startsWith(u"Entrada registrada: 1 producto de Huerta Test"_s), qPrintable(message));
        const PurchaseOrder *o = repo.purchaseOrderById(id);
        QCOMPARE(o->estado, PurchaseOrderState::recibidaEnParte);
        QCOMPARE(o->lineas.at(0).recibido, 6.0);
        QCOMPARE(receipt.orderId(), 0);
        QCOMPARE(a->stockActual(), 11.0);

        // The rest: 4 of each.
        QCOMPARE(receipt.loadOrder(id), u"Huerta Test"_s);
        QCOMPARE(receipt.lineCount(), 2);
        QCOMPARE(receipt.lines()->get(0).value(u"cantidad"_s).toString(), u"4"_s);
        QCOMPARE(receipt.lines()->get(1).value(u"cantidad"_s).toString(), u"4"_s);
        message = receipt.save(u"Huerta Test"_s, {}, true);
        QVERIFY2(message.startsWith(u"Entrada registrada: 2 productos"_s), qPrintable(message));
        QCOMPARE(repo.purchaseOrderById(id)->estado, PurchaseOrderState::recibida);
        // A received order is not offered again.
        QCOMPARE(receipt.loadOrder(id), QString());
        QCOMPARE(receipt.orderId(), 0);
    }

    // More than is still to arrive is asked about first (the products named) and nothing is
    // saved; a yes saves it, the order received.
    void overReceiptAsked()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Papa de prueba"_s);
        QVERIFY(a);
        const int id = order(repo, u"Huerta Test"_s, a->id(), 10);
        QVERIFY2(id, qPrintable(repo.lastError()));
        ReceiptScreenModel receipt;
        attach(receipt, repo, m_admin.get());
        QCOMPARE(receipt.loadOrder(id), u"Huerta Test"_s);
        receipt.setCantidad(receipt.lines()->get(0).value(u"lineKey"_s).toInt(), u"12"_s);
        QSignalSpy asked(&receipt, &ReceiptScreenModel::excessAsked);
        const double stock = a->stockActual();
        QCOMPARE(receipt.save(u"Huerta Test"_s, {}, true), QString());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toString(), u"Papa de prueba"_s);
        QCOMPARE(asked.first().at(1).toString(), u"Llega más de lo que faltaba de: Papa de prueba."_s);
        QCOMPARE(a->stockActual(), stock);
        QCOMPARE(repo.purchaseOrderById(id)->estado, PurchaseOrderState::abierta);
        QCOMPARE(receipt.lineCount(), 1);

        const QString message = receipt.save(u"Huerta Test"_s, {}, true, true);
        QVERIFY2(message.startsWith(u"Entrada registrada"_s), qPrintable(message));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(a->stockActual(), stock + 12);
        QCOMPARE(repo.purchaseOrderById(id)->estado, PurchaseOrderState::recibida);
    }

    // The orders' list (open ones or all) and an order's page, cancelled: it leaves the open
    // list and keeps what was received.
    void listedAndCancelled()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Arroz de prueba"_s, 1000.0);
        InventoryItem *b = addProduct(repo, u"Frijol de prueba"_s, std::nullopt);
        QVERIFY(a && b);
        InventoryRepository::PurchaseDraft draft;
        draft.proveedor = u"Granos Test"_s;
        draft.lineas = {{a->id(), 10}, {b->id(), 3}};
        const auto ids = repo.createPurchaseOrders(kSede, {draft}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(ids, qPrintable(repo.lastError()));
        const int id = ids->first();
        const PurchaseOrder *o = repo.purchaseOrderById(id);

        PurchaseOrdersScreenModel list;
        attach(list, repo, m_admin.get());
        QVariantMap row = rowOf(list.rows(), QString::number(id));
        QCOMPARE(row.value(u"titulo"_s).toString(), u"n.º %1 · Granos Test"_s.arg(o->numero));
        QCOMPARE(row.value(u"estado"_s).toString(), u"Abierta"_s);
        QCOMPARE(row.value(u"totalText"_s).toString(), u"$10.000 · 1 producto sin precio"_s);
        QCOMPARE(row.value(u"pendientesText"_s).toString(), u"2 pendientes"_s);
        QCOMPARE(row.value(u"detalle"_s).toString(), u"09/03/2026 10:30 · velmiro"_s);
        QCOMPARE(list.rows()->get(0).value(u"orderId"_s).toInt(), id);

        PurchaseOrderScreenModel page;
        attach(page, repo, m_admin.get());
        page.setOrderId(id);
        QVERIFY(page.found());
        QVERIFY(page.canAct());
        QCOMPARE(page.titulo(), u"Orden de compra n.º %1"_s.arg(o->numero));
        QCOMPARE(page.estado(), u"Abierta"_s);
        QCOMPARE(page.lines()->count(), 2);
        QCOMPARE(page.lines()->get(0).value(u"pedidoText"_s).toString(), u"Pedido 10 UND"_s);
        QCOMPARE(page.lines()->get(0).value(u"faltaText"_s).toString(), u"Faltan 10 UND"_s);
        QCOMPARE(page.lines()->get(1).value(u"precioText"_s).toString(), u"Sin precio"_s);
        QVERIFY(page.esperadoText().startsWith(u"Se espera el "_s));

        const QString message = page.cancel();
        QCOMPARE(message, u"Orden de compra n.º %1 cancelada"_s.arg(o->numero));
        QCOMPARE(repo.purchaseOrderById(id)->estado, PurchaseOrderState::cancelada);
        QVERIFY(!page.canAct());
        QCOMPARE(page.estado(), u"Cancelada"_s);
        QVERIFY(rowOf(list.rows(), QString::number(id)).isEmpty());
        list.setSoloAbiertas(false);
        row = rowOf(list.rows(), QString::number(id));
        QCOMPARE(row.value(u"estado"_s).toString(), u"Cancelada"_s);
        QCOMPARE(row.value(u"pendientesText"_s).toString(), QString());
        // Cancelled once: a second cancel is refused.
        QVERIFY(page.cancel() != message);
        QCOMPARE(repo.onOrder(a->id()), 0.0);
    }

    // A user is offered none of it, and every action refuses.
    void notForAUser()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Pan de prueba"_s);
        QVERIFY(a);
        const int id = order(repo, u"Panadería Test"_s, a->id(), 5);
        QVERIFY(id);
        ShoppingListScreenModel list;
        attach(list, repo, m_user.get());
        QVERIFY(!list.canOrder());
        QCOMPARE(list.rows()->count(), 0);
        QCOMPARE(list.create(), u"Solo un administrador hace órdenes de compra"_s);
        PurchaseOrdersScreenModel orders;
        attach(orders, repo, m_user.get());
        QVERIFY(!orders.canView());
        QCOMPARE(orders.rows()->count(), 0);
        PurchaseOrderScreenModel page;
        attach(page, repo, m_user.get());
        page.setOrderId(id);
        QVERIFY(!page.found());
        QVERIFY(!page.canAct());
        page.cancel();
        QCOMPARE(repo.purchaseOrderById(id)->estado, PurchaseOrderState::abierta);
        SuppliersScreenModel suppliers;
        attach(suppliers, repo, m_user.get());
        QVERIFY(!suppliers.canManage());
        QCOMPARE(suppliers.rows()->count(), 0);
        QVERIFY(!suppliers.save({{u"nombre"_s, u"Otro Test"_s}}).isEmpty());
        QVERIFY(!repo.supplierNamed(u"Otro Test"_s));
        ReceiptScreenModel receipt;
        attach(receipt, repo, m_user.get());
        QCOMPARE(receipt.loadOrder(id), QString());
        PurchasingSectionModel section;
        attach(section, repo, m_user.get());
        QVERIFY(!section.shown());
        QCOMPARE(section.abiertas(), 0);
    }

    // The suppliers' form: the repository's words under the fields that fail (nothing kept),
    // a new one kept and listed with its days, edited without its name.
    void supplierForm()
    {
        InventoryRepository repo;
        SuppliersScreenModel model;
        attach(model, repo, m_admin.get());
        const int before = model.rows()->count();
        QVariantMap form = model.edit(0);
        QCOMPARE(model.editingId(), 0);
        form[u"nombre"_s] = u"  "_s;
        form[u"email"_s] = u"no es un correo"_s;
        QCOMPARE(model.save(form), QString());
        QVERIFY(!model.nombreError().isEmpty());
        QVERIFY(!model.emailError().isEmpty());
        QCOMPARE(model.rows()->count(), before);

        form[u"nombre"_s] = u"Pescados Test"_s;
        form[u"email"_s] = u"pedidos@pescados.test"_s;
        form[u"telefono"_s] = u"600 123 456"_s;
        form[u"dias"_s] = QVariantList{5, 1, 3, 3};
        QSignalSpy saved(&model, &SuppliersScreenModel::saved);
        QCOMPARE(model.save(form), u"Proveedor guardado: Pescados Test"_s);
        QVERIFY(model.nombreError().isEmpty() && model.emailError().isEmpty());
        QCOMPARE(saved.size(), 1);
        const int id = saved.first().first().toInt();
        const Supplier *kept = repo.supplierById(id);
        QVERIFY(kept);
        QCOMPARE(kept->dias, (QList<int>{1, 3, 5}));
        const QVariantMap row = rowOf(model.rows(), QString::number(id));
        QCOMPARE(row.value(u"diasText"_s).toString(), u"Lun · Mié · Vie"_s);
        QCOMPARE(row.value(u"detalle"_s).toString(), u"600 123 456 · pedidos@pescados.test · Lun · Mié · Vie"_s);

        // The same name again is refused under the name.
        QVariantMap again = model.edit(0);
        again[u"nombre"_s] = u"pescados test"_s;
        QCOMPARE(model.save(again), QString());
        QVERIFY(!model.nombreError().isEmpty());

        // Edited: the name stays whatever the form holds.
        QVariantMap edit = model.edit(id);
        QCOMPARE(model.editingId(), id);
        QCOMPARE(edit.value(u"nombre"_s).toString(), u"Pescados Test"_s);
        edit[u"nombre"_s] = u"Otro nombre"_s;
        edit[u"dias"_s] = QVariantList{};
        QCOMPARE(model.save(edit), u"Proveedor guardado: Pescados Test"_s);
        QCOMPARE(repo.supplierById(id)->nombre, u"Pescados Test"_s);
        QVERIFY(repo.supplierById(id)->dias.isEmpty());
        QCOMPARE(model.editingId(), 0);
    }

    // The order's PDF read back: the branch, the supplier and how to reach it, the lines with
    // their prices and amounts, "Sin precio" and the total; its CSV with numbers as numbers.
    void orderFiles()
    {
        InventoryRepository repo;
        InventoryItem *a = addProduct(repo, u"Café de prueba"_s, 12500.0);
        InventoryItem *b = addProduct(repo, u"Té de prueba"_s, std::nullopt);
        QVERIFY(a && b);
        const std::optional<int> supplier = repo.saveSupplier(
            std::nullopt, {u"Tostadores Test"_s, u"600 111 222"_s, u"ventas@tostadores.test"_s, {}, {2, 4}},
            UserRole::admin);
        QVERIFY2(supplier, qPrintable(repo.lastError()));
        InventoryRepository::PurchaseDraft draft;
        draft.proveedorId = supplier;
        draft.lineas = {{a->id(), 4}, {b->id(), 2.5}};
        const auto ids = repo.createPurchaseOrders(kSede, {draft}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(ids, qPrintable(repo.lastError()));
        const PurchaseOrder &o = *repo.purchaseOrderById(ids->first());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(u"orden.pdf"_s);
        QCOMPARE(PurchaseOrderPdf::write(o, repo.supplierById(*supplier), pdf), std::nullopt);
        QProcess run;
        run.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        QVERIFY(run.waitForFinished(30000));
        const QString text = QString::fromUtf8(run.readAllStandardOutput()).simplified();
        for (const QString &wanted :
             {u"Orden de compra n.º %1"_s.arg(o.numero), u"Sede: Quintalva"_s, u"Proveedor: Tostadores Test"_s,
              u"Teléfono: 600 111 222"_s, u"Correo: ventas@tostadores.test"_s, u"Fecha: 09/03/2026 10:30"_s,
              u"Hecha por: velmiro"_s, u"Café de prueba 4 UND $12.500 $50.000"_s, u"Té de prueba 2,5 UND Sin precio"_s,
              u"Total con los últimos precios: $50.000"_s, u"1 producto sin precio: no cuentan en el total"_s,
              u"Página 1 de 1"_s}) {
            QVERIFY2(text.contains(wanted), qPrintable(wanted + u" not in: "_s + text));
        }

        QBuffer csv;
        QVERIFY(csv.open(QIODevice::WriteOnly));
        QVERIFY(InventoryExport::writePurchaseOrderCsv(o, csv));
        const QStringList rows = QString::fromUtf8(csv.data()).remove(QChar(0xFEFF)).split(u"\r\n"_s);
        QCOMPARE(rows.value(0), u"Producto,Unidad,Pedido,Recibido,Pendiente,Precio,Importe"_s);
        QCOMPARE(rows.value(1), u"Café de prueba,UND,4,0,4,12500,50000"_s);
        QCOMPARE(rows.value(2), u"Té de prueba,UND,2.5,0,2.5,,"_s);
        QCOMPARE(rows.value(3), u"Total,$,,,,,50000"_s);
    }
};

FOGAREL_TEST_MAIN(TestPurchaseScreensModel)
#include "tst_purchase_screens_model.moc"
