/*
 * Types text into the number fields of two inventory forms through the running window, then
 * compares the stored items with what the screens show. Each test builds its own AppHarness, signs
 * in as administrator, reaches the form, types and saves. Figures and counts are read from the
 * repository before the save and compared after it. The two huge-text tests take their rows from
 * the matching _data functions, which Qt Test runs first; columns are fetched by name and type, so
 * both sides have to change together.
 */
#include "test_main.h"
#include "state/auth_state.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "widgets/item_tile.h"
#include "base/text_format.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Tab positions for an administrator.
constexpr int kDashboardTab = 0;
constexpr int kCocinaTab = 2;
constexpr int kStockTab = 5;

// The first product of "Cocina" with a price: its tile is among the first rows of the list.
InventoryItem *pricedCocinaItem(AppHarness &h)
{
    for (InventoryItem *item :
        h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina)) {
        // Presence of the optional is tested, so a price of zero would count as a price. The tests
        // dereference valorTotal() without checking it and rely on the choice made here.
        if (item->precioUnitario())
            return item;
    }
    return nullptr;
}

// Seventeen significant digits are enough to tell two different doubles apart, so a failure does
// not print two figures that look the same.
QByteArray differs(double actual, double expected)
{
    return QByteArray::number(actual, 'g', 17) + " is not " + QByteArray::number(expected, 'g', 17);
}

} // namespace

// The number fields of the count form and the add-product form, through the real window:
// the count form opens with the exact stored figures, and a mistyped huge figure is refused
// and changes nothing that any screen sums.
class TestNumberFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countFormSavedUntouchedKeepsFigures()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = pricedCocinaItem(h);
        QVERIFY(item);
        // Both figures are exact in binary (2.25 is 9/4, 0.125 is 1/8), so they can be compared
        // with ==. A form that opened with 0.125 rounded to two decimals would write 0.12 or 0.13
        // back on an untouched save, and the checks below would fail.
        h.repository()->registerMovement(item, 2.25, 0.125, QString(), u"velmiro"_s);
        // Read after the movement, because stock and value are expected to stay as it left them.
        const double stock = item->stockActual();
        const double value = *item->valorTotal();
        QVERIFY(h.openItemDetail(item->id(), kCocinaTab));
        QCOMPARE(h.text(u"detailEntradas"_s), u"2.25"_s);
        QCOMPARE(h.text(u"detailSalidas"_s), u"0.125"_s);

        // Saved only to add a note.
        QVERIFY(h.reveal(u"detailSave"_s));
        QVERIFY(h.type(u"detailObservaciones"_s, u"solo una nota"_s));
        QVERIFY(h.click(u"detailSave"_s));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(item->observaciones(), u"solo una nota"_s);
        // QCOMPARE accepts doubles that differ by about one part in 10^12, which would let a tiny
        // rounding through; == with differs() as the message does not.
        QVERIFY2(item->entradas() == 2.25, differs(item->entradas(), 2.25));
        QVERIFY2(item->salidas() == 0.125, differs(item->salidas(), 0.125));
        QVERIFY2(item->stockActual() == stock, differs(item->stockActual(), stock));
        QVERIFY2(*item->valorTotal() == value, differs(*item->valorTotal(), value));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void countFormKeepsFigureForHugeText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        for (const char *field : { "detailEntradas", "detailSalidas" }) {
            // 1e308 is still a finite double, below the limit of about 1.8e308, but multiplied by
            // a price of 12000 it would overflow to infinity. Two fields and two texts give four
            // rows, named like "detailSalidas -1e10".
            for (const char *text : { "1e308", "-1e10" })
                QTest::addRow("%s %s", field, text)
                    << QString::fromLatin1(field) << QString::fromLatin1(text);
        }
    }
    void countFormKeepsFigureForHugeText()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        InventoryItem *item = pricedCocinaItem(h);
        QVERIFY(item);
        const double entradas = item->entradas();
        const double salidas = item->salidas();
        QVERIFY(h.openItemDetail(item->id(), kCocinaTab));

        QVERIFY(h.reveal(u"detailSave"_s));
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
        // Counted after typing and just before the save, so that a difference points to the click.
        const qsizetype movements = h.repository()->movementsForItem(item->id()).size();
        QVERIFY(h.click(u"detailSave"_s));
        // Refused under its field: no figure is taken for it, and nothing is recorded.
        QCOMPARE(h.text(field + u"Message"_s), u"Escribe solo el número, por ejemplo 12,5"_s);
        QVERIFY(!h.messageShown());
        QCOMPARE(h.repository()->movementsForItem(item->id()).size(), movements);
        QCOMPARE(item->entradas(), entradas);
        QCOMPARE(item->salidas(), salidas);
        // The stock and value on the page must still follow the stored item, not the refused text.
        QCOMPARE(
            h.text(u"detailStock"_s), ItemTileText::formatQty(item->stockActual(), item->unidad()));
        QCOMPARE(h.text(u"detailValorValue"_s), TextFormat::currency(*item->valorTotal()));

        // The branch's "Valor stock" on the dashboard is a finite sum.
        QVERIFY(h.click(u"appBarBack"_s));
        // The item page must be gone and the window still, so the tab is not changed in
        // mid-transition.
        QTRY_VERIFY(!h.find(u"itemDetailScreen"_s));
        QVERIFY(h.waitStill());
        QVERIFY(h.openTab(kDashboardTab));
        const std::optional<double> total = h.repository()->totalValue(InventorySede::quintalva);
        // Checked apart from the label, since both sides of the next comparison come from the same
        // total and an infinite one would match itself.
        QVERIFY(total && std::isfinite(*total));
        QCOMPARE(h.text(u"statThirdValue"_s), TextFormat::currency(*total));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    void productFormHugeText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // under the field; empty: the product is added
        // Two texts on four fields give eight rows. The minimum and maximum answer such text with
        // the bare "Requerido"; price and initial stock show an example of the format.
        for (const char *text : { "1e308", "-1e10" }) {
            const QString typed = QString::fromLatin1(text);
            QTest::addRow("minimum %s", text) << u"stockMinimo"_s << typed << u"Requerido"_s;
            QTest::addRow("maximum %s", text) << u"stockMaximo"_s << typed << u"Requerido"_s;
            // No figure either: refused under the field rather than added without it.
            QTest::addRow("price %s", text)
                << u"stockPrecio"_s << typed << u"Escribe el precio como 24.000 o 18,5"_s;
            QTest::addRow("initial stock %s", text)
                << u"stockInicial"_s << typed << u"Escribe solo el número, por ejemplo 12,5"_s;
        }
    }
    void productFormHugeText()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        // The fields are first given acceptable entries, so a refusal after the submit can be
        // traced to the one field overwritten below.
        QVERIFY(h.type(u"stockNombre"_s, u"Pulpo"_s));
        QVERIFY(h.type(u"stockCategoria"_s, u"MARISCOS"_s));
        h.clear(h.find(u"stockInicial"_s));
        QVERIFY(h.type(u"stockInicial"_s, u"3"_s));
        QVERIFY(h.type(u"stockMinimo"_s, u"2"_s));
        QVERIFY(h.type(u"stockMaximo"_s, u"8"_s));
        QVERIFY(h.type(u"stockPrecio"_s, u"12000"_s));
        // Removes the good entry just typed, otherwise the text under test might join it: "2" and
        // "1e308" would read "21e308".
        h.clear(h.find(field));
        QVERIFY(h.type(field, text));
        const qsizetype before = h.repository()->allItems().size();
        QVERIFY(h.reveal(u"stockSubmit"_s));
        QVERIFY(h.click(u"stockSubmit"_s));

        // The message's object name is the field's own plus "Message", so stockMinimo is answered
        // in stockMinimoMessage.
        QCOMPARE(h.text(field + u"Message"_s), message);
        if (!message.isEmpty()) {
            QCOMPARE(h.repository()->allItems().size(), before);
            QCOMPARE(h.text(field), text); // kept for the user to correct
        } else {
            QTRY_VERIFY(h.messageShown());
            QCOMPARE(h.repository()->allItems().size(), before + 1);
            const InventoryItem *added = h.repository()->allItems().last();
            const bool price = field == u"stockPrecio"_s;
            QCOMPARE(added->precioUnitario(), price ? std::nullopt : std::optional(12000.0));
            QCOMPARE(added->inventarioInicial(), price ? 3.0 : 0.0);
            QVERIFY(std::isfinite(*h.repository()->totalValue(InventorySede::quintalva)));
        }
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

// Q_OBJECT in a .cpp file needs the moc output of that same file included after the class, so the
// include below has to follow the file name if it is renamed.
FOGAREL_TEST_MAIN(TestNumberFields)
#include "tst_number_fields.moc"
