/*
 * Types a name, a category and a unit full of markup into the stock form, then follows the new
 * product through the message, the area list, the detail page and the movements. At each stop the
 * exact string is compared and the whole window is searched for text items not set to plain text;
 * an empty result passes. All stops share one window and depend on the product made first.
 */
#include "test_main.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"

#include <QTest>

namespace {

constexpr int kCocinaTab = 2;
constexpr int kStockTab = 5;
constexpr int kMovementsTab = 6;

// Read as markup, the tags would vanish from the text shown and take effect as bold, red or an
// image.
const QString kName = QStringLiteral(
    "<b>Negrita</b> <font color='red' size='7'>ROJO</font> <img src='file:///etc/hostname'>");
// The entity is a second trap: read as markup, "&amp;" would shrink to "&".
const QString kCategory = QStringLiteral("<i>Cat</i>&amp;");
const QString kUnit = QStringLiteral("<u>U</u>");

// Walks the visual tree depth first, hidden items included. The classes are matched by name
// because they are private to Qt; inherits() also catches derived ones such as Label and TextArea.
void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        out.append(item);
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, out);
}

// Every text item of the window that shows something and is not drawn as plain text.
QStringList richTexts(AppHarness &h)
{
    QList<QQuickItem *> texts;
    QQuickItem *root = h.window()->contentItem();
    // Climbs to the topmost item so that anything placed beside the content item is searched too.
    while (root->parentItem())
        root = root->parentItem();
    collectTexts(root, texts);
    QStringList out;
    for (QQuickItem *item : std::as_const(texts)) {
        if (item->property("text").toString().isEmpty())
            continue;
        // Text.PlainText and TextEdit.PlainText are both Qt::PlainText.
        if (item->property("textFormat").toInt() != Qt::PlainText)
            out.append(QStringLiteral("%1 (%2): %3")
                           .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()),
                                item->property("text").toString()));
    }
    return out;
}

} // namespace

// Whatever people type (names, categories, units) comes back character for character on every
// screen, and no text of the window is read as markup.
class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void markupIsShownAsTyped()
    {
        AppHarness h;
        QVERIFY(h.signIn("velmiro", AppHarness::adminPassword()));
        QVERIFY(h.openTab(kStockTab));
        h.type("stockNombre", kName);
        h.type("stockCategoria", kCategory);
        // Emptied first, since any text already in the field would join the typed unit and break
        // the exact comparison below.
        h.clear(h.find("stockUnidad"));
        h.type("stockUnidad", kUnit);
        h.type("stockMinimo", "1");
        h.type("stockMaximo", "6");
        QVERIFY(h.click("stockSubmit"));
        QTRY_VERIFY(h.messageShown());
        QCOMPARE(h.messageText(), kName + QStringLiteral(" agregado al inventario"));
        // The new product is expected at the end of the list; its id names the tiles looked up
        // later.
        InventoryItem *item = h.repository()->allItems().last();
        QCOMPARE(item->nombre(), kName);
        QCOMPARE(item->categoria(), kCategory);
        QCOMPARE(item->unidad(), kUnit);
        QVERIFY(h.text("stockCategoriesHint").endsWith(QStringLiteral(", ") + kCategory));
        QVERIFY2(richTexts(h).isEmpty(), qPrintable(richTexts(h).join('\n')));

        // The area list: its heading and its tile.
        QVERIFY(h.openTab(kCocinaTab));
        // Lower case on purpose: the search has to find "Negrita" whatever the case and between
        // its tags.
        h.type("areaSearch", "negrita");
        QVERIFY(h.waitFor(QStringLiteral("itemTile_%1").arg(item->id())));
        QCOMPARE(h.text(QStringLiteral("itemTileName_%1").arg(item->id())), kName);
        QVERIFY(h.find(QStringLiteral("areaHeading_") + kCategory));
        QVERIFY2(richTexts(h).isEmpty(), qPrintable(richTexts(h).join('\n')));

        // The detail page.
        h.click(h.find(QStringLiteral("itemTile_%1").arg(item->id())));
        QVERIFY(h.waitFor("itemDetailScreen"));
        QTRY_COMPARE(h.text("appBarTitle"), kName);
        QCOMPARE(h.text("detailCategoria"), kCategory);
        QVERIFY(h.text("detailStock").contains(kUnit));
        QVERIFY2(richTexts(h).isEmpty(), qPrintable(richTexts(h).join('\n')));
        QVERIFY(h.click("appBarBack"));
        QTRY_VERIFY(!h.isShown("itemDetailScreen"));

        // The movement card.
        QVERIFY(h.openTab(kMovementsTab));
        // Other products have movements too, so one card with the exact name is enough.
        bool found = false;
        for (QQuickItem *name : h.findAll("movementName"))
            found = found || name->property("text").toString() == kName;
        QVERIFY(found);
        QVERIFY2(richTexts(h).isEmpty(), qPrintable(richTexts(h).join('\n')));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
