/*
 * Exercises the supplier and purchase-order side of InventoryRepository: suppliers are saved,
 * orders are made from drafts, deliveries are received against them, and the stock, order state,
 * error kind and count of changed signals are compared after the steps. Small helpers build the
 * forms, drafts and receipts, and prepare() gives many tests the same starting state. Tests with
 * an onFile column run once on an empty path and once on a fresh file; the terminal tests open
 * several repositories on one base of the test server that the class shares. The test clock is
 * shared state too, set by the tests that need a fixed day and cleared in cleanup().
 */
#include "test_main.h"

#include "base/clock.h"
#include "pg_test_server.h"
#include "raw_connection.h"
#include "repository_snapshot.h"
#include "state/inventory_repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using SupplierEdit = InventoryRepository::SupplierEdit;
using PurchaseDraft = InventoryRepository::PurchaseDraft;
using PurchaseDraftLine = InventoryRepository::PurchaseDraftLine;
using PurchaseProblem = InventoryRepository::PurchaseProblem;
using Receipt = InventoryRepository::Receipt;
using ReceiptLine = InventoryRepository::ReceiptLine;

// QTest::addColumn and QFETCH carry their values through Qt's meta-type system, so the types used
// as table columns are declared to it. The macro specialises a Qt template and therefore has to
// stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(SupplierEdit)
Q_DECLARE_METATYPE(PurchaseDraft)
Q_DECLARE_METATYPE(PurchaseProblem)
Q_DECLARE_METATYPE(StoreError::Kind)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The tests work mostly at Quintalva; the Mall serves as the other branch, to show that orders,
// numbers and lists of one do not leak into the other.
constexpr auto kQuintalva = InventorySede::quintalva;
constexpr auto kMall = InventorySede::mallTorrenzaPlaza;
// Cordero (GR; stock 55 075, maximum 50 000 at Quintalva: nothing to order), Costilla de Cordero
// (GR), Cabezas de pescado (GR); a product of the Mall.
constexpr int kCordero = 2;
constexpr int kCostilla = 11;
constexpr int kCabezas = 13;
// Belongs to the Mall alone: a draft for Quintalva that names it is refused as otherBranch, while
// a draft for the Mall is taken.
constexpr int kCostillaMall = 348;

// Sets a product's usual supplier, its minimum and maximum (so that it is to order, and what),
// keeping the rest of it.
bool setProduct(InventoryRepository &repo, int itemId, const QString &proveedor, std::optional<double> maximo = {})
{
    // The id has to be one the repository knows, as the pointer is used without a check.
    InventoryItem *item = repo.itemById(itemId);
    // The form replaces the whole product, so what should stay is copied from the item first. The
    // values go by position: a new or moved member in ItemEdit has to be followed here.
    InventoryRepository::ItemEdit edit{item->nombre(),   item->categoria(),          item->unidad(),
                                       item->minimo(),   item->maximo(),             item->precioUnitario(),
                                       proveedor,        item->observaciones(),      std::nullopt};
    if (maximo) {
        // Stock at or below the minimum: "pedir", and the maximum less the stock to order.
        edit.minimo = item->stockActual();
        // Callers pass the stock plus what they want listed. With a maximum of stock + 500 and the
        // minimum at the stock, the list suggests 500, whatever the product started with.
        edit.maximo = *maximo;
    }
    // False means the edit was refused; the reason is then in the repository's lastError().
    return repo.updateItem(item, edit, UserRole::admin, u"velmiro"_s);
}

// A form that passes the supplier checks as long as the name does; tests change one field of it to
// get a wrong one.
SupplierEdit supplierEdit(const QString &nombre)
{
    // The days are unsorted and hold 3 twice, which lets supplierKept check that {3, 1, 5, 3} is
    // kept as {1, 3, 5}.
    return {nombre, u"+52 (55) 1234-5678"_s, u"ventas@carnes.mx"_s, u"Entrega antes de las 9"_s, {3, 1, 5, 3}};
}

// Names the supplier by id and leaves the text empty. Drafts for a supplier known only by its text
// are written out in the tests, with nullopt for the id and the name in second place.
PurchaseDraft draftTo(int proveedorId, const QList<PurchaseDraftLine> &lines)
{
    return {proveedorId, QString(), lines};
}

// Ties a delivery to an order through ordenId. The lines need not be on the order, and
// ordenVersion stays unset; the tests with two terminals fill it in when they want the receipt
// held to the version a terminal had read.
Receipt receiptFor(const PurchaseOrder &order, const QList<ReceiptLine> &lines)
{
    Receipt receipt;
    receipt.proveedor = order.proveedor;
    // The document number turns up again in the movement's reason, where madeReceivedShortThenRest
    // looks for it.
    receipt.documento = u"F-17"_s;
    receipt.lineas = lines;
    receipt.ordenId = order.id;
    return receipt;
}

// Without a unit the quantity counts in the product's own: for Costilla, kept in GR, 200 means 200
// GR, while 0.3 with "KG" means 300 GR.
ReceiptLine line(int itemId, double cantidad, const QString &unidad = {})
{
    return {itemId, cantidad, unidad, std::nullopt, std::nullopt};
}

// The result points into the list passed in and dies with it. Where a test passes a temporary
// list, it may only compare the result with null inside the same expression, never keep it.
const InventoryRepository::ShoppingLine *shoppingLineOf(const QList<InventoryRepository::ShoppingGroup> &groups,
                                                        int itemId)
{
    for (const auto &group : groups) {
        for (const auto &l : group.lineas) {
            if (l.item->id() == itemId)
                return &l;
        }
    }
    // Null says the product is not listed in any group, which several tests check for.
    return nullptr;
}

// Empty when both repositories hold the same, otherwise a text saying where they differ. Both
// snapshots are taken anew on each call, so it can be polled until two terminals agree.
QString differenceOf(InventoryRepository &a, InventoryRepository &b)
{
    return FogarelTest::differenceBetween(FogarelTest::snapshotOf(a), FogarelTest::snapshotOf(b));
}

} // namespace

// Suppliers and purchase orders: the list to order net of what is on its way, orders made from
// it, received short and then whole against a delivery, over what was ordered only when asked,
// cancelled; every refusal changes nothing; on a file and on a server they last, and two
// terminals share them.
class TestPurchases : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One server for the whole class, started in initTestCase(). The tests keep apart by asking it
    // for a base of their own.
    std::unique_ptr<PgTestServer> m_server;
    // Goes up with each file asked for, so that no two tests or rows open the same path in the
    // shared directory.
    int m_files = 0;

    QString newFile() { return m_dir.filePath(u"p%1.db"_s.arg(++m_files)); }

    // The rows shared by tests that must behave alike with and without a store. The tests turn
    // false into an empty path and true into newFile().
    static void addStores()
    {
        QTest::addColumn<bool>("onFile");
        QTest::newRow("memory") << false;
        QTest::newRow("file") << true;
    }

    // A repository with supplier "Carnes del Sur" kept and Costilla (to order 500 GR) and
    // Cabezas (to order 300 GR) naming it; the supplier's id.
    static int prepare(InventoryRepository &repo)
    {
        // The supplier comes first, so the products edited below already find it kept. In a new
        // repository it gets id 1, which the purchaseRefused rows count on.
        const std::optional<int> id = repo.saveSupplier(std::nullopt, supplierEdit(u"Carnes del Sur"_s), UserRole::admin);
        // 0 stands for failure, so callers can test the id as a truth value.
        if (!id)
            return 0;
        const double costilla = repo.itemById(kCostilla)->stockActual();
        const double cabezas = repo.itemById(kCabezas)->stockActual();
        // Costilla names the supplier in another case and spacing than Cabezas. Both still have to
        // land in one shopping group, as netOfOpenOrders checks.
        if (!setProduct(repo, kCostilla, u"carnes  del sur "_s, costilla + 500)
            || !setProduct(repo, kCabezas, u"Carnes del Sur"_s, cabezas + 300))
            return 0;
        return *id;
    }

private Q_SLOTS:
    // When a check fails here, QTest runs none of the test functions, so the others can use the
    // directory and the server without asking again.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<PgTestServer>();
        QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    }

    // QTest calls this after each test function and data row, also after a failed one, so a fixed
    // time cannot reach the next test.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // A supplier kept: its fields trimmed, its days sorted once each, found by its name in any
    // case and spacing, in the list by name and among the receipt's suggestions; changed later
    // with its name as it is.
    void supplierKept_data() { addStores(); }
    void supplierKept()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        QVERIFY(repo.supplierList().isEmpty());
        // Set up before the first save, so the counts below cover the whole test.
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        SupplierEdit edit = supplierEdit(u"  Carnes del Sur "_s);
        const std::optional<int> id = repo.saveSupplier(std::nullopt, edit, UserRole::admin);
        QVERIFY2(id, qPrintable(repo.lastError()));
        QCOMPARE(changed.size(), 1);
        const Supplier *kept = repo.supplierById(*id);
        QVERIFY(kept);
        QCOMPARE(kept->nombre, u"Carnes del Sur"_s);
        QCOMPARE(kept->dias, (QList<int>{1, 3, 5}));
        QCOMPARE(kept->telefono, u"+52 (55) 1234-5678"_s);
        // Compares pointers: the lookup by name must give the very supplier the repository holds,
        // not another with equal fields.
        QCOMPARE(repo.supplierNamed(u"CARNES   DEL  sur"_s), kept);
        // The start of a name is not enough; the whole name has to match.
        QCOMPARE(repo.supplierNamed(u"Carnes"_s), nullptr);
        // saveSupplier() takes no branch, so a kept supplier is suggested at the Mall as well.
        QVERIFY(repo.suppliers(kMall).contains(u"Carnes del Sur"_s));
        QVERIFY(repo.saveSupplier(std::nullopt, supplierEdit(u"Abarrotes Lima"_s), UserRole::admin));
        QCOMPARE(repo.supplierList().size(), 2);
        QCOMPARE(repo.supplierList().first()->nombre, u"Abarrotes Lima"_s);

        // A change keeps the name; another name is refused; the same form writes nothing.
        edit.nombre.clear();
        edit.telefono = u"55 0000 1111"_s;
        edit.dias = {};
        // For a supplier that already exists an empty name means "leave it"; for a new one a blank
        // name is refused, as the "no name" row of supplierRefused shows.
        QVERIFY2(repo.saveSupplier(*id, edit, UserRole::admin) == id, qPrintable(repo.lastError()));
        // Two new suppliers and one change make three. Saving the identical form just below
        // succeeds but leaves the count at three, since nothing was written.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(repo.supplierById(*id)->telefono, u"55 0000 1111"_s);
        QCOMPARE(repo.supplierById(*id)->nombre, u"Carnes del Sur"_s);
        QVERIFY(repo.supplierById(*id)->dias.isEmpty());
        QVERIFY(repo.saveSupplier(*id, edit, UserRole::admin));
        QCOMPARE(changed.size(), 3);
        edit.nombre = u"Carnes del Norte"_s;
        QVERIFY(!repo.saveSupplier(*id, edit, UserRole::admin));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        QCOMPARE(changed.size(), 3);
    }

    // Every field of the form refused in its words, and nothing kept.
    void supplierRefused_data()
    {
        QTest::addColumn<SupplierEdit>("edit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("words");
        QTest::addColumn<StoreError::Kind>("kind");
        // Starts from a valid form and applies one change, so a row can fail for that field alone.
        // The lambda runs at once, before the row is stored.
        const auto with = [](auto change) {
            SupplierEdit edit = supplierEdit(u"Lácteos Norte"_s);
            change(edit);
            return edit;
        };
        const auto invalid = StoreError::Kind::invalidChange;
        QTest::newRow("no name") << with([](SupplierEdit &e) { e.nombre = u"   "_s; }) << u"nombre"_s
                                 << u"Escribe el nombre del proveedor"_s << invalid;
        // One over the limit; the 80 characters that still pass are tried at the end of
        // supplierRefused(). The phone (31 against 30) and the notes (501 against 500) follow the
        // same pattern.
        QTest::newRow("name too long") << with([](SupplierEdit &e) { e.nombre = QString(81, u'a'); }) << u"nombre"_s
                                       << u"El nombre lleva hasta 80 caracteres"_s << invalid;
        // Clashes with the supplier supplierRefused() saves first. This is the one row with its
        // own error kind, because the form is well made and only the kept suppliers stand in its
        // way.
        QTest::newRow("name taken, other case and spacing")
            << with([](SupplierEdit &e) { e.nombre = u" carnes   DEL sur"_s; }) << u"nombre"_s
            << u"Ya existe un proveedor con ese nombre"_s << StoreError::Kind::supplierExists;
        QTest::newRow("phone letters") << with([](SupplierEdit &e) { e.telefono = u"55 12 ab"_s; }) << u"telefono"_s
                                       << u"El teléfono solo lleva números, espacios y + - ( )"_s << invalid;
        // Made only of characters the phone may hold, so a check of the characters alone would let
        // it pass; at least one digit is needed too.
        QTest::newRow("phone without digits") << with([](SupplierEdit &e) { e.telefono = u"+ ( ) -"_s; })
                                              << u"telefono"_s << u"El teléfono solo lleva números, espacios y + - ( )"_s
                                              << invalid;
        QTest::newRow("phone too long") << with([](SupplierEdit &e) { e.telefono = QString(31, u'5'); })
                                        << u"telefono"_s << u"El teléfono lleva hasta 30 caracteres"_s << invalid;
        // In order: no @, nothing before it, nothing after it, a domain without a dot, two @, a
        // space, a dot ending the domain, and a dot right after the @.
        for (const QString &email : {u"ventas"_s, u"@carnes.mx"_s, u"ventas@"_s, u"ventas@carnes"_s, u"a@b@c.mx"_s,
                                     u"ven tas@carnes.mx"_s, u"ventas@carnes."_s, u"ventas@.mx"_s}) {
            // addRow formats its name as printf does, which puts the address in the row's name and
            // tells the eight rows apart.
            QTest::addRow("email %s", qPrintable(email))
                << with([&](SupplierEdit &e) { e.email = email; }) << u"email"_s << u"El correo no es válido"_s << invalid;
        }
        // Days run from 1, Monday, to 7, Sunday. One bad day refuses the form even beside a good
        // one, such as the 2 here.
        QTest::newRow("day 0") << with([](SupplierEdit &e) { e.dias = {0, 2}; }) << u"dias"_s
                               << u"Los días van del lunes al domingo"_s << invalid;
        QTest::newRow("day 8") << with([](SupplierEdit &e) { e.dias = {8}; }) << u"dias"_s
                               << u"Los días van del lunes al domingo"_s << invalid;
        QTest::newRow("notes too long") << with([](SupplierEdit &e) { e.notas = QString(501, u'n'); }) << u"notas"_s
                                        << u"Las notas llevan hasta 500 caracteres"_s << invalid;
    }

    void supplierRefused()
    {
        QFETCH(SupplierEdit, edit);
        QFETCH(QString, field);
        QFETCH(QString, words);
        QFETCH(StoreError::Kind, kind);
        InventoryRepository repo{QString()};
        // Gives the "name taken" row something to clash with, and the count at the end its one
        // supplier.
        QVERIFY(repo.saveSupplier(std::nullopt, supplierEdit(u"Carnes del Sur"_s), UserRole::admin));
        const InventoryRepository::SupplierProblems problems = repo.checkSupplier(std::nullopt, edit);
        QVERIFY(!problems.ok());
        // Keyed by the names used in the field column, so the loop can check two things at once:
        // the expected field has its words, and the other four have none.
        const QHash<QString, QString> byField{{u"nombre"_s, problems.nombre},
                                              {u"telefono"_s, problems.telefono},
                                              {u"email"_s, problems.email},
                                              {u"dias"_s, problems.dias},
                                              {u"notas"_s, problems.notas}};
        for (auto it = byField.cbegin(); it != byField.cend(); ++it)
            QCOMPARE(it.value(), it.key() == field ? words : QString());
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // checkSupplier() only reports. Saving has to refuse the same form by itself, without a
        // signal and without a second supplier.
        QVERIFY(!repo.saveSupplier(std::nullopt, edit, UserRole::admin));
        QCOMPARE(repo.lastErrorKind(), std::optional(kind));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(repo.supplierList().size(), 1);
        // The edges that pass.
        SupplierEdit fine = supplierEdit(QString(80, u'a'));
        fine.telefono = QString(30, u'5');
        fine.notas = QString(500, u'n');
        fine.email.clear();
        fine.dias = {7, 1};
        // Lengths exactly at their limits, an empty email, and the first and last day of the week:
        // the optional fields may be empty and the limits count as inside.
        QVERIFY(repo.checkSupplier(std::nullopt, fine).ok());
    }

    // What is on its way comes off the list: a product on two open orders, one of them
    // received in part, is listed for what neither brings; one ordered whole is left out and
    // counted; the groups are the kept supplier, a product's text no supplier holds, and the
    // products without one last.
    void netOfOpenOrders_data() { addStores(); }
    void netOfOpenOrders()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        const int carnes = prepare(repo);
        QVERIFY2(carnes, qPrintable(repo.lastError()));
        const int pescado = kCordero; // Cordero: nothing to order, no supplier
        // Three kinds of product are now on the list: two with a kept supplier, 14 with a text no
        // supplier holds, and 15 with no supplier at all.
        QVERIFY(setProduct(repo, 14, u"Pescados Lupe"_s, repo.itemById(14)->stockActual() + 40));
        QVERIFY(setProduct(repo, 15, QString(), repo.itemById(15)->stockActual() + 10));

        // Starts at a value no count can have, so the 0 below shows that shoppingList() wrote it.
        int yaEnCamino = -1;
        // No area means all of them. The third argument is "revisar", which also lists products
        // above their minimum; the last receives the number of products left out because orders
        // already cover them.
        QList<InventoryRepository::ShoppingGroup> groups = repo.shoppingList(kQuintalva, std::nullopt, false, &yaEnCamino);
        QCOMPARE(yaEnCamino, 0);
        QVERIFY(!shoppingLineOf(groups, pescado));
        QCOMPARE(shoppingLineOf(groups, kCostilla)->cantidad, 500.0);
        // The kept supplier's group leads the list and carries its id. Product 14's group has only
        // the text, which is how the two are told apart.
        QCOMPARE(groups.first().proveedorId, std::optional(carnes));
        QCOMPARE(groups.first().proveedor, u"Carnes del Sur"_s);
        QCOMPARE(groups.first().lineas.size(), 2);
        QCOMPARE(groups.first().lineas.at(0).item->id(), kCostilla);
        QCOMPARE(groups.first().lineas.at(1).item->id(), kCabezas);
        // Found by its name, as the test fixes only the first and the last group.
        const auto lupe = std::find_if(groups.cbegin(), groups.cend(),
                                       [](const auto &g) { return g.proveedor == u"Pescados Lupe"_s; });
        QVERIFY(lupe != groups.cend());
        QVERIFY(!lupe->proveedorId);
        QCOMPARE(groups.last().proveedor, QString());
        QVERIFY(!groups.last().proveedorId);

        // Takes all 300 of Cabezas, so nothing of it is left to order, but only 300 of Costilla's
        // 500.
        const auto first = repo.createPurchaseOrders(
            kQuintalva, {draftTo(carnes, {{kCostilla, 300}, {kCabezas, 300}})}, UserRole::admin, u"velmiro"_s);
        QVERIFY2(first, qPrintable(repo.lastError()));
        const auto second = repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 150}})},
                                                      UserRole::admin, u"velmiro"_s);
        QVERIFY2(second, qPrintable(repo.lastError()));
        // Sums over the open orders: 300 from the first and 150 from the second.
        QCOMPARE(repo.onOrder(kCostilla), 450.0);
        // 100 of the second order's 150 arrive: 350 are still on their way, and the stock grew.
        Receipt receipt = receiptFor(*repo.purchaseOrderById(second->first()), {line(kCostilla, 0.1, u"KG"_s)});
        QVERIFY2(repo.receiveGoods(receipt, kQuintalva, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
        QCOMPARE(repo.purchaseOrderById(second->first())->estado, PurchaseOrderState::recibidaEnParte);
        QCOMPARE(repo.onOrder(kCostilla), 350.0);
        // What is on its way counts for the product ordered, not for the Mall's product of the
        // same kind.
        QCOMPARE(repo.onOrder(kCostillaMall), 0.0);

        // "Revisar" has to be on: the 100 that arrived lifted Costilla above its minimum, which
        // was set to the stock it started with.
        groups = repo.shoppingList(kQuintalva, std::nullopt, true, &yaEnCamino);
        const InventoryRepository::ShoppingLine *costilla = shoppingLineOf(groups, kCostilla);
        QVERIFY(costilla);
        // The maximum is the first stock + 500 and the stock grew by 100, so 400 are missing. The
        // first order still brings 300 and the second 50, together 350, which leaves 400 - 350 =
        // 50 to order.
        QCOMPARE(costilla->sugerido, 400.0);
        QCOMPARE(costilla->enCamino, 350.0);
        QCOMPARE(costilla->cantidad, 50.0);
        // Cabezas is ordered whole: left out, and counted.
        QVERIFY(!shoppingLineOf(groups, kCabezas));
        QCOMPARE(yaEnCamino, 1);
        // Without "revisar", Costilla (now above its minimum) is not listed.
        QVERIFY(!shoppingLineOf(repo.shoppingList(kQuintalva, std::nullopt, false), kCostilla));
        // One area only; the other branch has nothing on its way.
        QVERIFY(!shoppingLineOf(repo.shoppingList(kQuintalva, InventoryArea::barra, true), kCostilla));
        // The same list narrowed to Costilla's own area, so its absence under barra comes from the
        // area and not from the orders.
        QVERIFY(shoppingLineOf(repo.shoppingList(kQuintalva, InventoryArea::cocina, true), kCostilla));
        QVERIFY(!shoppingLineOf(repo.shoppingList(kMall, std::nullopt, true), kCostilla));
    }

    // An order made from the list, received short (in another unit), then the rest: the states,
    // the figures, the movements and who closed it; the numbering goes on per branch.
    void madeReceivedShortThenRest_data() { addStores(); }
    void madeReceivedShortThenRest()
    {
        QFETCH(bool, onFile);
        const QString file = onFile ? newFile() : QString();
        // Held by pointer so that the repository can be closed in the middle of the test, before
        // the file is opened again.
        auto repo = std::make_unique<InventoryRepository>(file);
        const int carnes = prepare(*repo);
        QVERIFY(carnes);
        // A fixed time makes the moments of creation and closing exact values to compare.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QSignalSpy changed(repo.get(), &InventoryRepository::changed);
        // Read before the order is made, to check that the order's line took the price along with
        // the name and the unit.
        const std::optional<double> precio = repo->itemById(kCostilla)->precioUnitario();
        // The second draft names a supplier by a text no supplier holds: it is kept with the order.
        const auto ids = repo->createPurchaseOrders(
            kQuintalva,
            {draftTo(carnes, {{kCostilla, 500}, {kCabezas, 0.1 + 0.2}}), {std::nullopt, u" Pescados Lupe "_s, {{14, 4}}}},
            UserRole::admin, u"velmiro"_s);
        QVERIFY2(ids, qPrintable(repo->lastError()));
        // Two orders and a new supplier are one change, announced once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(ids->size(), 2);
        const PurchaseOrder *order = repo->purchaseOrderById(ids->at(0));
        // Numbers follow the order of the drafts within one call: the first draft gets 1, the
        // second 2.
        QCOMPARE(order->numero, 1);
        QCOMPARE(repo->purchaseOrderById(ids->at(1))->numero, 2);
        const Supplier *lupe = repo->supplierNamed(u"pescados lupe"_s);
        QVERIFY(lupe);
        QCOMPARE(lupe->nombre, u"Pescados Lupe"_s);
        QCOMPARE(repo->purchaseOrderById(ids->at(1))->proveedorId, lupe->id);
        QCOMPARE(order->estado, PurchaseOrderState::abierta);
        QCOMPARE(order->proveedor, u"Carnes del Sur"_s);
        QCOMPARE(order->creadoPor, u"velmiro"_s);
        QCOMPARE(order->creadoEn, QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QCOMPARE(order->lineas.size(), 2);
        QCOMPARE(order->lineas.at(0).nombre, repo->itemById(kCostilla)->nombre());
        QCOMPARE(order->lineas.at(0).unidad, u"GR"_s);
        QCOMPARE(order->lineas.at(0).precio, precio);
        QCOMPARE(order->lineas.at(1).cantidad, 0.3); // to fifteen digits, as a receipt keeps it
        QCOMPARE(repo->openPurchaseOrders(kQuintalva).size(), 2);
        QVERIFY(repo->openPurchaseOrders(kMall).isEmpty());
        QCOMPARE(repo->purchaseOrdersOf(kQuintalva).first()->id, ids->at(1)); // newest first

        // Short: 0,3 KG of 500 GR; nothing of Cabezas.
        const double entradas = repo->itemById(kCostilla)->entradas();
        // 0.3 KG is converted to 300 GR before it is compared with the 500 still to come, so it is
        // not over.
        QVERIFY(repo->overReceived(receiptFor(*order, {line(kCostilla, 0.3, u"KG"_s)})).isEmpty());
        QVERIFY2(repo->receiveGoods(receiptFor(*order, {line(kCostilla, 0.3, u"KG"_s)}), kQuintalva, UserRole::admin,
                                    u"prueba2"_s),
                 qPrintable(repo->lastError()));
        QCOMPARE(changed.size(), 2);
        // Looked up again after the receipt, here and further down, so that the checks read the
        // order as it stands now.
        order = repo->purchaseOrderById(ids->at(0));
        QCOMPARE(order->estado, PurchaseOrderState::recibidaEnParte);
        QCOMPARE(order->lineas.at(0).recibido, 300.0);
        QCOMPARE(order->lineas.at(0).pendiente(), 200.0);
        // Who closed it and when stay empty as long as something is still to arrive.
        QVERIFY(order->cerradoPor.isEmpty());
        QVERIFY(!order->cerradoEn);
        QCOMPARE(repo->itemById(kCostilla)->entradas(), entradas + 300);
        // Movements come newest first, so the first is the one this receipt just made.
        const InventoryMovement *movement = repo->movementsForItem(kCostilla).first();
        QCOMPARE(movement->kind(), MovementKind::entradaProveedor);
        // The reason joins the supplier, the order's number and the document. Only its start is
        // compared, as more may follow. supplierOf() must get the supplier back out of the
        // movement, so a change to this text has to keep that working.
        QVERIFY2(movement->motivo().startsWith(u"Carnes del Sur · Orden de compra n.º 1 · Documento F-17"_s),
                 qPrintable(movement->motivo()));
        QCOMPARE(InventoryRepository::supplierOf(*movement), u"Carnes del Sur"_s);
        QCOMPARE(movement->entradas(), 300.0);

        // The rest: both lines, the order received and closed.
        QVERIFY2(repo->receiveGoods(receiptFor(*order, {line(kCostilla, 200), line(kCabezas, 0.3)}), kQuintalva,
                                    UserRole::admin, u"prueba2"_s),
                 qPrintable(repo->lastError()));
        // The quantity of 0.1 + 0.2 in the draft has a stray last digit in binary. Receiving 0.3
        // still closes the line, because the order kept it rounded.
        order = repo->purchaseOrderById(ids->at(0));
        QCOMPARE(order->estado, PurchaseOrderState::recibida);
        QCOMPARE(order->cerradoPor, u"prueba2"_s);
        QCOMPARE(order->cerradoEn, std::optional(QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
        QCOMPARE(order->lineas.at(0).pendiente(), 0.0);
        QCOMPARE(repo->itemById(kCostilla)->entradas(), entradas + 500);
        // The one left is the order to Pescados Lupe, of which nothing has arrived.
        QCOMPARE(repo->openPurchaseOrders(kQuintalva).size(), 1);
        // Nothing more is received against it.
        QVERIFY(!repo->receiveGoods(receiptFor(*order, {line(kCostilla, 1)}), kQuintalva, UserRole::admin, u"x"_s));
        QCOMPARE(repo->lastErrorKind(), std::optional(StoreError::Kind::purchaseOrderClosed));
        // The next order of the branch is number 3; the Mall's first is 1.
        const auto next = repo->createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCabezas, 1}})}, UserRole::admin,
                                                     u"velmiro"_s);
        QCOMPARE(repo->purchaseOrderById(next->first())->numero, 3);
        const auto mall = repo->createPurchaseOrders(kMall, {draftTo(carnes, {{kCostillaMall, 1}})}, UserRole::admin,
                                                     u"velmiro"_s);
        QVERIFY2(mall, qPrintable(repo->lastError()));
        // The same supplier serves both branches, yet the Mall counts from 1 while Quintalva has
        // reached 3.
        QCOMPARE(repo->purchaseOrderById(mall->first())->numero, 1);

        if (onFile) {
            // Reopened, the file holds the same.
            const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(*repo);
            // The lists hold pointers into the repository, so the values are copied out before it
            // is closed.
            std::vector<Supplier> suppliers;
            for (const Supplier *s : repo->supplierList())
                suppliers.push_back(*s);
            std::vector<PurchaseOrder> orders;
            for (InventorySede sede : kAllSedes) {
                for (const PurchaseOrder *o : repo->purchaseOrdersOf(sede))
                    orders.push_back(*o);
            }
            // Closes the file, so that what follows is read back from the disk and not from
            // memory.
            repo.reset();
            InventoryRepository reopened(file);
            QVERIFY(reopened.hasStore());
            const QString difference = FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(reopened));
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            std::vector<Supplier> readSuppliers;
            for (const Supplier *s : reopened.supplierList())
                readSuppliers.push_back(*s);
            // Compares whole lists, so the order of suppliers and purchase orders has to survive
            // as well as their contents.
            QCOMPARE(readSuppliers, suppliers);
            std::vector<PurchaseOrder> readOrders;
            for (InventorySede sede : kAllSedes) {
                for (const PurchaseOrder *o : reopened.purchaseOrdersOf(sede))
                    readOrders.push_back(*o);
            }
            QCOMPARE(readOrders, orders);
        }
    }

    // A line over what is still to arrive is refused unless asked for, and then taken.
    void overReceipt_data() { addStores(); }
    void overReceipt()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        const int carnes = prepare(repo);
        const auto ids = repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 500}, {kCabezas, 100}})},
                                                   UserRole::admin, u"velmiro"_s);
        QVERIFY(ids);
        const PurchaseOrder *order = repo.purchaseOrderById(ids->first());
        // 0,6 KG of Costilla is over; 100 GR of Cabezas is not; Cordero is not on the order.
        Receipt receipt = receiptFor(*order, {line(kCordero, 5), line(kCostilla, 0.6, u"KG"_s), line(kCabezas, 100)});
        // The result gives positions in the receipt, not in the order: Costilla is at 1 because
        // Cordero, which is not on the order, stands at 0. Cabezas brings exactly the 100 ordered,
        // and meeting the quantity is not exceeding it.
        QCOMPARE(repo.overReceived(receipt), (QList<qsizetype>{1}));
        // Taken before the refusal, to show that the two good lines were not received either: one
        // line over refuses the whole receipt.
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        QVERIFY(!repo.receiveGoods(receipt, kQuintalva, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::overReceived));
        QCOMPARE(changed.size(), 0);
        QVERIFY(FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo)).isEmpty());
        QCOMPARE(repo.purchaseOrderById(ids->first())->lineas.at(0).recibido, 0.0);

        // The same receipt passes once the excess is accepted; nothing else in it changes.
        receipt.aceptarExceso = true;
        QVERIFY2(repo.receiveGoods(receipt, kQuintalva, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
        order = repo.purchaseOrderById(ids->first());
        QCOMPARE(order->estado, PurchaseOrderState::recibida);
        // The line keeps the full 600 received of 500 ordered, while what is pending stops at 0
        // and does not fall to -100.
        QCOMPARE(order->lineas.at(0).recibido, 600.0);
        QCOMPARE(order->lineas.at(0).pendiente(), 0.0);
        // Receiving Cordero adds no line to the order, which still lists what was asked for.
        QCOMPARE(order->lineas.size(), 2);
        QCOMPARE(repo.onOrder(kCostilla), 0.0);
        // The line not on the order is a receipt's line like any other.
        QVERIFY2(!repo.movementsForItem(kCordero).first()->motivo().isEmpty(), "");
        QCOMPARE(repo.movementsForItem(kCordero).first()->kind(), MovementKind::entradaProveedor);
    }

    // A delivery against an order that brings none of its products is received as a delivery;
    // the order stays open with nothing received.
    void deliveryOfNoneOfTheOrder_data() { addStores(); }
    void deliveryOfNoneOfTheOrder()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        const int carnes = prepare(repo);
        const auto ids = repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 500}})},
                                                   UserRole::admin, u"velmiro"_s);
        QVERIFY(ids);
        const double entradas = repo.itemById(kCordero)->entradas();
        Receipt receipt = receiptFor(*repo.purchaseOrderById(ids->first()), {line(kCordero, 5)});
        // The stock goes up although the order gains nothing from it.
        QVERIFY2(repo.receiveGoods(receipt, kQuintalva, UserRole::admin, u"velmiro"_s), qPrintable(repo.lastError()));
        QCOMPARE(repo.itemById(kCordero)->entradas(), entradas + 5);
        const PurchaseOrder *order = repo.purchaseOrderById(ids->first());
        // Still abierta and not recibidaEnParte: that state needs something received on one of the
        // order's own lines.
        QCOMPARE(order->estado, PurchaseOrderState::abierta);
        QCOMPARE(order->lineas.at(0).recibido, 0.0);
        QCOMPARE(repo.onOrder(kCostilla), 500.0);
        QVERIFY(!order->cerradoEn);
    }

    // Cancelled with what was received kept; then closed to everything.
    void cancelled_data() { addStores(); }
    void cancelled()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        const int carnes = prepare(repo);
        const auto ids = repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 500}, {kCabezas, 100}})},
                                                   UserRole::admin, u"velmiro"_s);
        QVERIFY(ids);
        const int id = ids->first();
        // One of the two lines arrives whole before the order is cancelled, so there is a receipt
        // to keep and a line still pending.
        QVERIFY(repo.receiveGoods(receiptFor(*repo.purchaseOrderById(id), {line(kCabezas, 100)}), kQuintalva,
                                  UserRole::admin, u"velmiro"_s));
        const double entradas = repo.itemById(kCabezas)->entradas();
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // The caller names the branch, and it must be the order's. An administrator acting from
        // the Mall is refused here as not permitted.
        QVERIFY(!repo.cancelPurchaseOrder(id, kMall, UserRole::admin, u"velmiro"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::notPermitted));
        QVERIFY2(repo.cancelPurchaseOrder(id, kQuintalva, UserRole::admin, u"prueba2"_s), qPrintable(repo.lastError()));
        // Only the cancel that went through sends a signal. The four refusals in this test, one
        // before it and three after, add none.
        QCOMPARE(changed.size(), 1);
        const PurchaseOrder *order = repo.purchaseOrderById(id);
        QCOMPARE(order->estado, PurchaseOrderState::cancelada);
        QCOMPARE(order->cerradoPor, u"prueba2"_s);
        QVERIFY(order->cerradoEn);
        QCOMPARE(order->lineas.at(1).recibido, 100.0);
        // Cancelling does not undo the delivery: the stock and the 100 on the order's line stay.
        QCOMPARE(repo.itemById(kCabezas)->entradas(), entradas);
        // The 500 of Costilla that never came no longer count as on their way, so the shopping
        // list can ask for them again.
        QCOMPARE(repo.onOrder(kCostilla), 0.0);
        QVERIFY(!repo.expectedDelivery(*order));
        QVERIFY(repo.openPurchaseOrders(kQuintalva).isEmpty());
        QVERIFY(!repo.cancelPurchaseOrder(id, kQuintalva, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::purchaseOrderClosed));
        QVERIFY(!repo.receiveGoods(receiptFor(*order, {line(kCostilla, 1)}), kQuintalva, UserRole::admin, u"x"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::purchaseOrderClosed));
        // An order that does not exist is answered with the same kind as one already closed.
        QVERIFY(!repo.cancelPurchaseOrder(999, kQuintalva, UserRole::admin, u"prueba2"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::purchaseOrderClosed));
        QCOMPARE(changed.size(), 1);
    }

    // Each thing wrong with an order to make, and nothing made.
    void purchaseRefused_data()
    {
        QTest::addColumn<PurchaseDraft>("draft");
        QTest::addColumn<PurchaseProblem>("problem");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("unknown supplier") << draftTo(999, {{kCostilla, 1}}) << PurchaseProblem::noSupplier;
        QTest::newRow("no name") << PurchaseDraft{std::nullopt, u"  "_s, {{kCostilla, 1}}} << PurchaseProblem::noSupplier;
        QTest::newRow("name too long") << PurchaseDraft{std::nullopt, QString(81, u'x'), {{kCostilla, 1}}}
                                       << PurchaseProblem::noSupplier;
        // Supplier 1 is the one prepare() keeps; purchaseRefused() checks that id before it uses
        // the row.
        QTest::newRow("no lines") << draftTo(1, {}) << PurchaseProblem::noLines;
        QTest::newRow("unknown product") << draftTo(1, {{424242, 1}}) << PurchaseProblem::unknownProduct;
        QTest::newRow("other branch") << draftTo(1, {{kCostillaMall, 1}}) << PurchaseProblem::otherBranch;
        // A sound draft by itself; it fails because purchaseRefused() retires Cabezas first.
        QTest::newRow("retired") << draftTo(1, {{kCabezas, 1}}) << PurchaseProblem::retired;
        // A product may stand only once in a draft. The two quantities, 1 and 2, are not added up.
        QTest::newRow("repeated") << draftTo(1, {{kCostilla, 1}, {kCostilla, 2}}) << PurchaseProblem::repeated;
        // NaN needs a row of its own: it is neither below nor above any number, so a check written
        // as "refuse if <= 0 or too large" would let it through.
        for (const auto &[name, value] : std::initializer_list<std::pair<const char *, double>>{
                 {"zero", 0}, {"negative", -1}, {"nan", nan}, {"infinite", inf}, {"too large", 1e9 + 1}})
            QTest::addRow("quantity %s", name) << draftTo(1, {{kCostilla, value}}) << PurchaseProblem::badQuantity;
    }

    void purchaseRefused()
    {
        QFETCH(PurchaseDraft, draft);
        QFETCH(PurchaseProblem, problem);
        InventoryRepository repo{QString()};
        QCOMPARE(prepare(repo), 1);
        QVERIFY(repo.retireItem(repo.itemById(kCabezas), UserRole::admin, u"velmiro"_s));
        // Asks for the reason without making anything. createPurchaseOrders() must then refuse the
        // same draft, but with the single kind invalidChange.
        QCOMPARE(repo.purchaseProblem(draft, kQuintalva), std::optional(problem));
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // Refused whole, also beside a good draft.
        QVERIFY(!repo.createPurchaseOrders(kQuintalva, {draftTo(1, {{kCostilla, 5}}), draft}, UserRole::admin, u"v"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
        QCOMPARE(changed.size(), 0);
        // The good draft stood first in the list and was not made either: all the drafts of a call
        // are made, or none.
        QVERIFY(repo.purchaseOrdersOf(kQuintalva).isEmpty());
        // Still one, so the rows that name their supplier by text leave no new supplier behind.
        QCOMPARE(repo.supplierList().size(), 1);
        // An empty list of drafts counts as a mistake, not as nothing to do.
        QVERIFY(!repo.createPurchaseOrders(kQuintalva, {}, UserRole::admin, u"v"_s));
        QCOMPARE(repo.lastErrorKind(), std::optional(StoreError::Kind::invalidChange));
    }

    // Every change of suppliers and orders is an administrator's.
    void userRefused_data() { addStores(); }
    void userRefused()
    {
        QFETCH(bool, onFile);
        InventoryRepository repo(onFile ? newFile() : QString());
        const int carnes = prepare(repo);
        const auto ids = repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 5}})}, UserRole::admin,
                                                   u"velmiro"_s);
        QVERIFY(ids);
        const FogarelTest::RepositorySnapshot before = FogarelTest::snapshotOf(repo);
        QSignalSpy changed(&repo, &InventoryRepository::changed);
        // Reads the error of the latest call, so it has to be asked right after each refusal.
        const auto refused = [&] {
            return repo.lastErrorKind() == std::optional(StoreError::Kind::notPermitted);
        };
        QVERIFY(!repo.saveSupplier(std::nullopt, supplierEdit(u"Nuevo"_s), UserRole::user));
        QVERIFY(refused());
        // The same form as the one kept, which an administrator could save without writing
        // anything; the role is refused even so.
        QVERIFY(!repo.saveSupplier(carnes, supplierEdit(u"Carnes del Sur"_s), UserRole::user));
        QVERIFY(refused());
        QVERIFY(!repo.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 5}})}, UserRole::user, u"e"_s));
        QVERIFY(refused());
        QVERIFY(!repo.cancelPurchaseOrder(ids->first(), kQuintalva, UserRole::user, u"e"_s));
        QVERIFY(refused());
        // Receiving against an order counts among the refused changes as well, although the line
        // fits what was ordered.
        QVERIFY(!repo.receiveGoods(receiptFor(*repo.purchaseOrderById(ids->first()), {line(kCostilla, 5)}), kQuintalva,
                                   UserRole::user, u"e"_s));
        QVERIFY(refused());
        QCOMPARE(changed.size(), 0);
        QVERIFY(FogarelTest::differenceBetween(before, FogarelTest::snapshotOf(repo)).isEmpty());
        QCOMPARE(repo.supplierList().size(), 1);
        QCOMPARE(repo.purchaseOrderById(ids->first())->estado, PurchaseOrderState::abierta);
    }

    // The day an order is expected: the first day after it was made that its supplier delivers.
    void expected_data()
    {
        QTest::addColumn<QList<int>>("dias");
        QTest::addColumn<QDate>("expected");
        // Made on Tuesday 10 March 2026.
        QTest::newRow("not said") << QList<int>{} << QDate(2026, 3, 11);
        // The day the order is made does not count, even when the supplier delivers on it: from
        // Tuesday 10 March the next Tuesday is the 17th.
        QTest::newRow("Tuesday only: next week") << QList<int>{2} << QDate(2026, 3, 17);
        // The nearest delivery day wins, not the lowest number: Friday the 13th comes before
        // Monday the 16th.
        QTest::newRow("Monday and Friday") << QList<int>{1, 5} << QDate(2026, 3, 13);
        // Day 7 is the Sunday that ends the week, five days on.
        QTest::newRow("Sunday") << QList<int>{7} << QDate(2026, 3, 15);
        QTest::newRow("Wednesday") << QList<int>{3} << QDate(2026, 3, 11);
    }

    void expected()
    {
        QFETCH(QList<int>, dias);
        QFETCH(QDate, expected);
        InventoryRepository repo{QString()};
        SupplierEdit edit = supplierEdit(u"Carnes del Sur"_s);
        edit.dias = dias;
        const std::optional<int> carnes = repo.saveSupplier(std::nullopt, edit, UserRole::admin);
        QVERIFY(carnes);
        // Half an hour before midnight: what counts is the calendar day, the 10th, and not the
        // hours passed since.
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(23, 30)));
        const auto ids = repo.createPurchaseOrders(kQuintalva, {draftTo(*carnes, {{kCostilla, 5}})}, UserRole::admin,
                                                   u"velmiro"_s);
        QVERIFY(ids);
        const PurchaseOrder &order = *repo.purchaseOrderById(ids->first());
        QCOMPARE(repo.expectedDelivery(order), std::optional(expected));
        // The expected day itself is still in time; the order is late from the day after.
        QVERIFY(!repo.isOverdue(order, expected));
        QVERIFY(repo.isOverdue(order, expected.addDays(1)));
        QVERIFY(!repo.isOverdue(order, QDate(2026, 3, 10)));
    }

    // A store whose products name suppliers in their own field, from before suppliers were kept:
    // each text becomes one supplier (case and spacing aside) when the schema is brought up to
    // date, and its products are listed under it.
    void suppliersFromProductTexts()
    {
        const QString file = newFile();
        {
            // The scope closes the repository before the raw connection opens the same file.
            InventoryRepository repo(file);
            QVERIFY(repo.hasStore());
            // Only Costilla is given something to order. The other three keep their minimum and
            // maximum and serve to carry a supplier's text.
            QVERIFY(setProduct(repo, kCostilla, u"Carnes del Sur"_s, repo.itemById(kCostilla)->stockActual() + 5));
            QVERIFY(setProduct(repo, kCabezas, u" CARNES DEL SUR"_s));
            QVERIFY(setProduct(repo, 14, u"Pescados Lupe"_s));
            // A product of the Mall, so the texts must be gathered from both branches.
            QVERIFY(setProduct(repo, kCostillaMall, u"Lácteos Ñuñoa"_s));
        }
        {
            RawConnection raw(file);
            // Takes the file back to schema 13, which has no such tables. The lines go before the
            // orders and the orders before the suppliers, so a table is dropped only after those
            // that refer to it. The recorded schema makes the next opening bring the file up to
            // date.
            for (const char *statement : {"DROP TABLE purchase_order_lines", "DROP TABLE purchase_orders",
                                          "DROP TABLE suppliers", "UPDATE fogarel_meta SET value = '13' WHERE key = 'schema'"})
                QVERIFY2(raw.exec(QString::fromUtf8(statement)), statement);
        }
        InventoryRepository repo(file);
        QVERIFY2(repo.hasStore(), qPrintable(repo.openProblem()));
        QStringList names;
        for (const Supplier *s : repo.supplierList())
            names.append(s->nombre);
        // Four products were given texts, but two of them differ only in case and spacing, which
        // leaves three suppliers, listed by name.
        QCOMPARE(names.size(), 3);
        QCOMPARE(names.at(2), u"Pescados Lupe"_s);
        // Compared by key, as the test does not fix which of the two spellings is kept.
        QCOMPARE(supplierKeyOf(names.at(0)), u"carnes del sur"_s);
        QCOMPARE(names.at(1), u"Lácteos Ñuñoa"_s);
        const auto groups = repo.shoppingList(kQuintalva, std::nullopt, true);
        QCOMPARE(groups.first().proveedorId, std::optional(repo.supplierNamed(u"carnes del sur"_s)->id));
    }

private:
    // Outside the slots sections, since QTest would run a slot without arguments as a test of its
    // own.
    static QString supplierKeyOf(const QString &nombre) { return InventoryRepository::supplierKey(nombre); }

private Q_SLOTS:
    // On the server: what one terminal keeps and makes the other shows after its notice, and
    // both read what a third reads; the numbering goes on across terminals.
    void acrossTerminals()
    {
        const QString uri = m_server->newNumberedBase(u"compras"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        QVERIFY(a.hasStore() && b.hasStore());
        const int carnes = prepare(a);
        QVERIFY2(carnes, qPrintable(a.lastError()));
        // The waiting macros run the event loop while they poll, which lets the notice from the
        // other terminal arrive. A plain check here would look before b could have heard.
        QTRY_VERIFY_WITH_TIMEOUT(b.supplierById(carnes), 2000);
        // Compares the whole supplier, so b must hold the same fields and version, not just the
        // id.
        QCOMPARE(*b.supplierById(carnes), *a.supplierById(carnes));
        const auto first = a.createPurchaseOrders(
            kQuintalva, {draftTo(carnes, {{kCostilla, 100}}), {std::nullopt, u"Pescados Lupe"_s, {{14, 3}}}},
            UserRole::admin, u"velmiro"_s);
        QVERIFY2(first, qPrintable(a.lastError()));
        // Waits for the second of the two orders. The supplier its draft created has to be there
        // with it, so the next line checks without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(b.purchaseOrderById(first->at(1)), 2000);
        QVERIFY(b.supplierNamed(u"pescados lupe"_s));
        // b has heard of a's orders: its own is the next number.
        const auto second = b.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCabezas, 10}})}, UserRole::admin,
                                                   u"prueba2"_s);
        QVERIFY2(second, qPrintable(b.lastError()));
        // a's two orders took 1 and 2.
        QCOMPARE(b.purchaseOrderById(second->first())->numero, 3);
        QTRY_VERIFY_WITH_TIMEOUT(a.purchaseOrderById(second->first()), 2000);
        QVERIFY(a.receiveGoods(receiptFor(*a.purchaseOrderById(first->first()), {line(kCostilla, 40)}), kQuintalva,
                               UserRole::admin, u"velmiro"_s));
        // 40 of the 100 arrived at a, and b must show the new state without reading the base by
        // hand.
        QTRY_COMPARE_WITH_TIMEOUT(b.purchaseOrderById(first->first())->estado, PurchaseOrderState::recibidaEnParte, 2000);
        QVERIFY(b.cancelPurchaseOrder(second->first(), kQuintalva, UserRole::admin, u"prueba2"_s));
        QTRY_COMPARE_WITH_TIMEOUT(a.purchaseOrderById(second->first())->estado, PurchaseOrderState::cancelada, 2000);
        // Opened last, it starts from what the server holds and so acts as the judge between the
        // two.
        InventoryRepository reader(uri);
        QTRY_VERIFY_WITH_TIMEOUT(differenceOf(reader, a).isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(differenceOf(reader, b).isEmpty(), 2000);
    }

    // Two terminals number orders made at once, before either hears of the other: each branch's
    // numbers stay one each, in order.
    void numberedOnTwoTerminals()
    {
        const QString uri = m_server->newNumberedBase(u"compras"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const int carnes = prepare(a);
        QVERIFY(carnes);
        QTRY_VERIFY_WITH_TIMEOUT(b.supplierById(carnes), 2000);
        // No wait stands between these calls, unlike in acrossTerminals: the test gives b no time
        // to hear of a's order.
        const auto x = a.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 1}})}, UserRole::admin, u"a"_s);
        const auto y = b.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 2}})}, UserRole::admin, u"b"_s);
        const auto z = b.createPurchaseOrders(kMall, {draftTo(carnes, {{kCostillaMall, 2}})}, UserRole::admin, u"b"_s);
        QVERIFY(x && y && z);
        QVERIFY(x->first() != y->first());
        QCOMPARE(a.purchaseOrderById(x->first())->numero, 1);
        // b still gets 2 and not a second 1, while its order for the Mall starts that branch at 1.
        QCOMPARE(b.purchaseOrderById(y->first())->numero, 2);
        QCOMPARE(b.purchaseOrderById(z->first())->numero, 1);
        // Two new suppliers of one name from two terminals: one is kept.
        QVERIFY(a.createPurchaseOrders(kMall, {{std::nullopt, u"Nuevo"_s, {{kCostillaMall, 1}}}}, UserRole::admin, u"a"_s));
        QVERIFY(b.createPurchaseOrders(kMall, {{std::nullopt, u"NUEVO"_s, {{kCostillaMall, 1}}}}, UserRole::admin, u"b"_s));
        InventoryRepository reader(uri);
        // Carnes del Sur and one Nuevo: the second draft found the name taken in another case and
        // used the supplier already there.
        QCOMPARE(reader.supplierList().size(), 2);
        // One Mall order from b above and one from each terminal for Nuevo.
        QCOMPARE(reader.openPurchaseOrders(kMall).size(), 3);
        QCOMPARE(reader.openPurchaseOrders(kMall).first()->proveedorId, reader.supplierNamed(u"nuevo"_s)->id);
        // A draft that meets a known name uses that supplier; a new supplier's form with the same
        // name is refused.
        QVERIFY(!b.saveSupplier(std::nullopt, supplierEdit(u"nuevo "_s), UserRole::admin));
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::supplierExists));
    }

    // One order received on two terminals at once: one wins, the other is told and reads it
    // back; the stock is received once. A cancel on the loser's side loses the same way.
    void receivedOnTwoTerminals_data()
    {
        QTest::addColumn<bool>("secondCancels");
        QTest::newRow("received twice") << false;
        QTest::newRow("received and cancelled") << true;
    }

    void receivedOnTwoTerminals()
    {
        QFETCH(bool, secondCancels);
        const QString uri = m_server->newNumberedBase(u"compras"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const int carnes = prepare(a);
        const auto ids = a.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 100}})}, UserRole::admin,
                                                u"velmiro"_s);
        QVERIFY(ids);
        QTRY_VERIFY_WITH_TIMEOUT(b.purchaseOrderById(ids->first()), 2000);
        // b's receipt below states the product's version, so b first has to catch up with the
        // version prepare() left.
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(kCostilla)->version(), a.itemById(kCostilla)->version(), 2000);
        // A copy and not a pointer: b reads the order back when it loses, and the test needs the
        // version b held before that.
        const PurchaseOrder heldByB = *b.purchaseOrderById(ids->first());
        const double entradas = a.itemById(kCostilla)->entradas();
        QVERIFY(a.receiveGoods(receiptFor(*a.purchaseOrderById(ids->first()), {line(kCostilla, 60)}), kQuintalva,
                               UserRole::admin, u"velmiro"_s));
        // b, before it hears of it, at the versions it read.
        Receipt second = receiptFor(heldByB, {line(kCostilla, 100)});
        second.ordenVersion = heldByB.version;
        second.lineas[0].readAtVersion = b.itemById(kCostilla)->version();
        // The version travels differently: a cancel takes it as its last argument, a receipt
        // carries it in ordenVersion.
        const bool done = secondCancels
            ? b.cancelPurchaseOrder(ids->first(), kQuintalva, UserRole::admin, u"prueba2"_s, heldByB.version)
            : b.receiveGoods(second, kQuintalva, UserRole::admin, u"prueba2"_s);
        QVERIFY(!done);
        // a's receipt moved both the order and the product, so either may be found changed first;
        // both answers tell the user the same.
        QVERIFY2(b.lastErrorKind() == std::optional(StoreError::Kind::purchaseOrderChanged)
                     || b.lastErrorKind() == std::optional(StoreError::Kind::changedByOther),
                 qPrintable(b.lastError()));
        // Checked without waiting: the refusal itself must have made b read the order back.
        QCOMPARE(b.purchaseOrderById(ids->first())->estado, PurchaseOrderState::recibidaEnParte);
        InventoryRepository reader(uri);
        // Only a's 60 arrived. Had both gone through, it would be 160.
        QCOMPARE(reader.itemById(kCostilla)->entradas(), entradas + 60);
        QCOMPARE(reader.purchaseOrderById(ids->first())->lineas.at(0).recibido, 60.0);
        QTRY_VERIFY_WITH_TIMEOUT(differenceOf(reader, b).isEmpty(), 2000);
    }

    // The order alone decides: b received nothing else first, its products are where they were,
    // and only the order moved on the other terminal.
    void orderVersionDecides()
    {
        const QString uri = m_server->newNumberedBase(u"compras"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const int carnes = prepare(a);
        const auto ids = a.createPurchaseOrders(kQuintalva, {draftTo(carnes, {{kCostilla, 100}, {kCabezas, 50}})},
                                                UserRole::admin, u"velmiro"_s);
        QVERIFY(ids);
        QTRY_VERIFY_WITH_TIMEOUT(b.purchaseOrderById(ids->first()), 2000);
        // Cabezas has to be level on both sides, so that its version cannot be what refuses b's
        // receipt later.
        QTRY_COMPARE_WITH_TIMEOUT(b.itemById(kCabezas)->version(), a.itemById(kCabezas)->version(), 2000);
        const PurchaseOrder heldByB = *b.purchaseOrderById(ids->first());
        const qint64 cabezasVersion = b.itemById(kCabezas)->version();
        // Receives only Costilla: the order gets a new version while Cabezas keeps the one b has
        // read.
        QVERIFY(a.receiveGoods(receiptFor(*a.purchaseOrderById(ids->first()), {line(kCostilla, 100)}), kQuintalva,
                               UserRole::admin, u"velmiro"_s));
        Receipt second = receiptFor(heldByB, {line(kCabezas, 50)});
        second.ordenVersion = heldByB.version;
        second.lineas[0].readAtVersion = cabezasVersion;
        const double entradas = b.itemById(kCabezas)->entradas();
        QVERIFY(!b.receiveGoods(second, kQuintalva, UserRole::admin, u"prueba2"_s));
        // Only one kind is allowed here, unlike in receivedOnTwoTerminals, because the order is
        // the one thing that moved.
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::purchaseOrderChanged));
        QCOMPARE(b.lastError(), u"No se pudo guardar: Otro usuario recibió o cambió esta orden de compra; revisa lo que falta"_s);
        QCOMPARE(b.itemById(kCabezas)->entradas(), entradas);
        // Read back: received in part on a; now b's receipt goes through and closes it.
        QCOMPARE(b.purchaseOrderById(ids->first())->lineas.at(0).recibido, 100.0);
        // Without a stated version the receipt goes against the order as b has just read it back.
        // The 50 of Cabezas are the last thing missing, so it closes.
        second.ordenVersion.reset();
        QVERIFY2(b.receiveGoods(second, kQuintalva, UserRole::admin, u"prueba2"_s), qPrintable(b.lastError()));
        QCOMPARE(b.purchaseOrderById(ids->first())->estado, PurchaseOrderState::recibida);
        InventoryRepository reader(uri);
        QCOMPARE(reader.itemById(kCabezas)->entradas(), entradas + 50);
        QVERIFY(differenceOf(reader, b).isEmpty());
    }

    // A supplier changed on two terminals: the second is told and reads the first's back.
    void supplierOnTwoTerminals()
    {
        const QString uri = m_server->newNumberedBase(u"compras"_s);
        InventoryRepository a(uri);
        InventoryRepository b(uri);
        const std::optional<int> id = a.saveSupplier(std::nullopt, supplierEdit(u"Carnes del Sur"_s), UserRole::admin);
        QVERIFY(id);
        QTRY_VERIFY_WITH_TIMEOUT(b.supplierById(*id), 2000);
        // Remembered before a saves, so it is out of date by the time b sends it.
        const qint64 version = b.supplierById(*id)->version;
        SupplierEdit edit = supplierEdit(u"Carnes del Sur"_s);
        edit.telefono = u"111"_s;
        QVERIFY(a.saveSupplier(*id, edit, UserRole::admin));
        edit.telefono = u"222"_s;
        QVERIFY(!b.saveSupplier(*id, edit, UserRole::admin, version));
        QCOMPARE(b.lastErrorKind(), std::optional(StoreError::Kind::changedByOther));
        // The refused save brought a's number to b, so the user sees what was changed before
        // trying again.
        QCOMPARE(b.supplierById(*id)->telefono, u"111"_s);
        // The same form without a version is not held to what b had read, and replaces a's number.
        QVERIFY(b.saveSupplier(*id, edit, UserRole::admin));
        InventoryRepository reader(uri);
        QCOMPARE(reader.supplierById(*id)->telefono, u"222"_s);
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so its moc output is included
// below, after the class it needs to see.
FOGAREL_TEST_MAIN(TestPurchases)
#include "tst_purchases.moc"
