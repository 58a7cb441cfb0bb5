#include "test_main.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "harness.h"
#include "state/inventory_repository.h"
#include "export/ticket_printer.h"
#include "screens/order_detail_screen.h"
#include <QFileInfo>

#include <QAccessible>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCocinaTab = 2;
constexpr int kMovementsTab = 6;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a screen reader calls the item.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The save dialog a chooser opens: Qt Quick Dialogs' FileDialog itself.
QObject *fileDialog(AppHarness &h, const QString &chooser)
{
    QQuickItem *item = h.find(chooser);
    return item ? item->findChild<QObject *>(chooser + u"Dialog"_s) : nullptr;
}

// The dialog's accepting button, in Spanish like the rest of the window (Qt 6.4 labels it
// "Abrir" in save mode too).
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

// Waits for the file dialog to show, puts it in the file's folder, types the file's name over
// the suggested one (Enter takes it) and presses the accepting button, as a person does.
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

} // namespace

// The exports driven through the real window: the buttons on the movements, area and order
// detail screens, the real file dialog, the confirmation before a file is replaced, the
// messages, and the files they leave.
class TestExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        Clock::setNowForTesting(std::nullopt);
        TicketPrinter::setLpForTesting(std::nullopt);
        TicketPrinter::setOpenerForTesting({});
    }

    // Tab reaches "Exportar CSV" with its ring, Enter opens the save dialog on a suggested name,
    // and the file holds the movements of the chosen area; the focus comes back to the button.
    void movementsExportByKeyboard()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QVERIFY(h.click(u"movementsArea1"_s)); // Barra
        QVERIFY(h.tabTo(u"movementsExport"_s));
        QQuickItem *button = h.find(u"movementsExport"_s);
        QCOMPARE(accessibleName(button), u"Exportar CSV"_s);
        QVERIFY(button->property("visualFocus").toBool());
        h.pressKey(Qt::Key_Return);

        QObject *dialog = fileDialog(h, u"movementsExportChooser"_s);
        QVERIFY(dialog);
        QVERIFY(dialog->inherits("QQuickFileDialog"));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), u"movimientos-quintalva-2026-03-09.csv"_s);
        QCOMPARE(h.text(u"fileNameTextField"_s), u"movimientos-quintalva-2026-03-09.csv"_s);
        h.screenshot(u"export-dialog"_s);

        // Typed without its suffix: the file gets ".csv", as a platform dialog would add.
        const QString file = m_dir->filePath(u"barra.csv"_s);
        QVERIFY(chooseFile(h, u"movementsExportChooser"_s, m_dir->filePath(u"barra"_s)));
        qsizetype barra = 0;
        for (const InventoryMovement *m : h.repository()->movementsForSede(InventorySede::quintalva))
            barra += m->area() == InventoryArea::barra ? 1 : 0;
        QTRY_COMPARE(h.messageText(), u"%1 movimientos exportados a barra.csv"_s.arg(barra));
        const QByteArray csv = bytesOf(file);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF" "Fecha y hora,Sede,"));
        QCOMPARE(csv.count("\r\n"), barra + 1); // the seeded notes hold no line breaks
        QTRY_VERIFY(h.focusIsIn(button));
        QVERIFY(button->property("visualFocus").toBool());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // The movements as a workbook follow the span of time shown ("Ayer" here), by mouse.
    void movementsXlsxFollowsTheSpanShown()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QVERIFY(h.click(u"movementsPeriod1"_s)); // Ayer
        QQuickItem *button = h.find(u"movementsExportXlsx"_s);
        QCOMPARE(accessibleName(button), u"Exportar Excel (.xlsx)"_s);
        QVERIFY(!AppHarness::sceneRect(button).intersects(AppHarness::sceneRect(h.find(u"movementsExport"_s))));
        QVERIFY(h.click(u"movementsExportXlsx"_s));
        QObject *dialog = fileDialog(h, u"movementsExportXlsxChooser"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), u"movimientos-quintalva-2026-03-09.xlsx"_s);
        QVERIFY(chooseFile(h, u"movementsExportXlsxChooser"_s, m_dir->filePath(u"ayer"_s)));
        const QDate yesterday = QDate(2026, 3, 8);
        qsizetype shown = 0;
        for (const InventoryMovement *m : h.repository()->movementsForSede(InventorySede::quintalva))
            shown += m->fecha().toLocalTime().date() == yesterday ? 1 : 0;
        QVERIFY(shown > 0);
        QTRY_COMPARE(h.messageText(), u"%1 movimientos exportados a ayer.xlsx"_s.arg(shown));
        QVERIFY(bytesOf(m_dir->filePath(u"ayer.xlsx"_s)).startsWith("PK\x03\x04"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // An existing file is replaced only after "Reemplazar"; "Volver" leaves it as it was.
    void replacingAFileIsConfirmed()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        const QString file = m_dir->filePath(u"existe.csv"_s);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("lo de antes");
        }

        QVERIFY(h.click(u"movementsExport"_s));
        QVERIFY(chooseFile(h, u"movementsExportChooser"_s, file));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        QCOMPARE(h.text(u"confirmDialogTitle"_s), u"Reemplazar archivo"_s);
        QCOMPARE(h.text(u"confirmDialogMessage"_s), u"Ya existe «existe.csv». Se reemplazará por el nuevo archivo."_s);
        QCOMPARE(h.text(u"confirmDialogConfirm"_s), u"Reemplazar"_s);
        AppHarness::waitAnimation(300);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!h.isShown(u"confirmDialog"_s));
        AppHarness::waitAnimation(300);
        QCOMPARE(bytesOf(file), QByteArray("lo de antes"));
        QVERIFY(!h.messageShown());

        QVERIFY(h.click(u"movementsExport"_s));
        QVERIFY(chooseFile(h, u"movementsExportChooser"_s, file));
        QVERIFY(h.waitFor(u"confirmDialogConfirm"_s));
        AppHarness::waitAnimation(300);
        QVERIFY(h.click(u"confirmDialogConfirm"_s));
        QTRY_VERIFY(h.messageText().endsWith(u" movimientos exportados a existe.csv"_s));
        QVERIFY(bytesOf(file).startsWith("\xEF\xBB\xBF"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // On an area list: "Hoja de conteo" for everybody, "Exportar CSV" for administrators; both in
    // the title bar without covering the title, narrow or wide.
    void areaButtons_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("width");
        QTest::newRow("admin, narrow") << u"velmiro"_s << true << 420;
        QTest::newRow("admin, wide") << u"velmiro"_s << true << 1600;
        QTest::newRow("staff, narrow") << u"prueba2"_s << false << 420;
    }
    void areaButtons()
    {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 800);
        QVERIFY(h.signIn(user, admin ? AppHarness::adminPassword() : AppHarness::userPassword()));
        QVERIFY(h.openTab(kCocinaTab));
        QVERIFY(h.isShown(u"areaCountSheet"_s));
        QCOMPARE(h.isShown(u"areaExport"_s), admin);
        QCOMPARE(accessibleName(h.find(u"areaCountSheet"_s)), u"Hoja de conteo"_s);
        if (admin)
            QCOMPARE(accessibleName(h.find(u"areaExport"_s)), u"Exportar CSV"_s);
        const QRectF window(QPointF(0, 0), QSizeF(h.window()->size()));
        const QRectF sheet = AppHarness::sceneRect(h.find(u"areaCountSheet"_s));
        QVERIFY(window.contains(sheet));
        QQuickItem *title = nullptr;
        for (QQuickItem *t : h.findAll(u"appBarTitle"_s)) {
            if (AppHarness::isShown(t) && t->property("text").toString() == u"Cocina"_s)
                title = t;
        }
        QVERIFY(title);
        QVERIFY(AppHarness::sceneRect(title).right() <= sheet.left());
        if (admin) {
            const QRectF csv = AppHarness::sceneRect(h.find(u"areaExport"_s));
            QVERIFY(window.contains(csv));
            QVERIFY(!csv.intersects(sheet));
        }
        h.screenshot(u"area-buttons-%1-%2"_s.arg(user).arg(width));

        // The count sheet by keyboard, through the dialog: a PDF of the area.
        QVERIFY(h.tabTo(u"areaCountSheet"_s));
        h.pressKey(Qt::Key_Return);
        // The dialog fits the window, narrow or wide.
        QQuickItem *name = h.waitFor(u"fileNameTextField"_s);
        QVERIFY(name);
        AppHarness::waitAnimation(300);
        QQuickItem *dialogItem = name;
        while (dialogItem && !dialogItem->inherits("QQuickPopupItem"))
            dialogItem = dialogItem->parentItem();
        QVERIFY(dialogItem);
        h.screenshot(u"count-sheet-dialog-%1-%2"_s.arg(user).arg(width));
        QVERIFY2(window.contains(AppHarness::sceneRect(dialogItem)),
                 qPrintable(QDebug::toString(AppHarness::sceneRect(dialogItem))));
        const QString file = m_dir->filePath(u"conteo.pdf"_s);
        QVERIFY(chooseFile(h, u"areaCountSheetChooser"_s, file));
        QTRY_COMPARE(h.messageText(), u"Hoja de conteo guardada en conteo.pdf"_s);
        QVERIFY(bytesOf(file).startsWith("%PDF"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // "Exportar Excel (.xlsx)" beside "Exportar CSV" on an area list, for administrators: in the
    // title bar without covering its neighbours, its icon a glyph; by mouse (a name typed without
    // its suffix gets ".xlsx", the focus back without a ring) and by keyboard (Enter on the
    // suggested ".xlsx" name, the focus back with its ring), a workbook of the area's products
    // each time.
    void areaXlsxExportByKeyboardAndMouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1600;
    }
    void areaXlsxExportByKeyboardAndMouse()
    {
        QFETCH(int, width);
        AppHarness h;
        h.resize(width, 800);
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kCocinaTab));
        QQuickItem *button = h.find(u"areaExportXlsx"_s);
        QVERIFY(button);
        QVERIFY(h.isShown(u"areaExportXlsx"_s));
        QCOMPARE(accessibleName(button), u"Exportar Excel (.xlsx)"_s);
        const QRectF window(QPointF(0, 0), QSizeF(h.window()->size()));
        const QRectF xlsx = AppHarness::sceneRect(button);
        QVERIFY(window.contains(xlsx));
        for (const QString &other : {u"areaExport"_s, u"areaCountSheet"_s, u"areaReceipt"_s})
            QVERIFY2(!xlsx.intersects(AppHarness::sceneRect(h.find(other))), qPrintable(other));
        // The icon's name is a ligature of the icon font: one glyph, not the name spelt out.
        QQuickItem *icon = nullptr;
        h.walk([&](QQuickItem *item) {
            if (item->property("text").toString() == u"table_view"_s && button->isAncestorOf(item)) {
                icon = item;
                return false;
            }
            return true;
        });
        QVERIFY(icon);
        QVERIFY2(icon->property("contentWidth").toReal() <= icon->width() * 1.25,
                 qPrintable(QString::number(icon->property("contentWidth").toReal())));
        qsizetype products = 0;
        for (const InventoryItem *item : h.repository()->itemsForArea(InventorySede::quintalva, InventoryArea::cocina))
            products += item ? 1 : 0;
        const QString done = u"%1 productos exportados a %2"_s;

        // By mouse, a name typed without its suffix.
        QVERIFY(h.click(u"areaExportXlsx"_s));
        QVERIFY(chooseFile(h, u"areaExportXlsxChooser"_s, m_dir->filePath(u"cocina"_s)));
        QTRY_COMPARE(h.messageText(), done.arg(products).arg(u"cocina.xlsx"_s));
        QVERIFY(bytesOf(m_dir->filePath(u"cocina.xlsx"_s)).startsWith("PK\x03\x04"));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(u"cocina"_s)));
        QTRY_VERIFY(h.focusIsIn(button));
        QVERIFY(!button->property("visualFocus").toBool());
        // By keyboard, on the suggested name: away with Tab and back with Shift+Tab.
        h.pressKey(Qt::Key_Tab);
        QVERIFY(!h.focusIsIn(button));
        QVERIFY(h.tabTo(u"areaExportXlsx"_s, 60, false));
        QVERIFY(button->property("visualFocus").toBool());
        h.pressKey(Qt::Key_Return);
        QObject *dialog = fileDialog(h, u"areaExportXlsxChooser"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        const QString suggested = u"stock-cocina-quintalva-2026-03-09.xlsx"_s;
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), suggested);
        QCOMPARE(h.text(u"fileNameTextField"_s), suggested);
        QVERIFY(chooseFile(h, u"areaExportXlsxChooser"_s, m_dir->filePath(suggested)));
        QTRY_COMPARE(h.messageText(), done.arg(products).arg(suggested));
        QVERIFY(bytesOf(m_dir->filePath(suggested)).startsWith("PK\x03\x04"));
        QTRY_VERIFY(h.focusIsIn(button));
        QVERIFY(button->property("visualFocus").toBool());

        h.screenshot(u"area-xlsx-%1"_s.arg(width));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // On a staff member's area list there is no workbook to export.
    void areaXlsxExportIsForAdministrators()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        QVERIFY(h.openTab(kCocinaTab));
        QVERIFY(h.isShown(u"areaCountSheet"_s));
        QVERIFY(!h.isShown(u"areaExportXlsx"_s));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // "Imprimir comanda" by keyboard on the order detail: the ticket goes to lp.
    void printTicketByKeyboard()
    {
        const QString lp = m_dir->filePath(u"lp"_s);
        const QString args = m_dir->filePath(u"lp-args"_s);
        {
            QFile f(lp);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(u"#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n"_s.arg(args).toUtf8());
        }
        QVERIFY(QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        TicketPrinter::setLpForTesting(lp);
        TicketPrinter::setOpenerForTesting([](const QUrl &) { return false; });

        AppHarness h;
        QVERIFY(h.signIn(u"prueba2"_s, AppHarness::userPassword()));
        RestaurantOrder *order = h.repository()->createOrder(
            u"prueba2"_s, {{6, h.repository()->dishById(6)->nombre(), 2, u"sin cebolla"_s}}, u"7"_s,
            InventorySede::quintalva);
        QVERIFY(order);
        QVERIFY(h.click(u"navCell1"_s));
        QQuickItem *card = h.waitFor(u"orderCard_%1Tap"_s.arg(order->id()));
        QVERIFY(card);
        h.click(card);
        QVERIFY(h.waitFor(u"orderDetailScreen"_s));
        QVERIFY(h.waitStill());
        QCOMPARE(accessibleName(h.find(u"orderDetailPrint"_s)), u"Imprimir comanda"_s);
        QVERIFY(h.tabTo(u"orderDetailPrint"_s));
        QVERIFY(h.focused()->property("visualFocus").toBool());
        h.pressKey(Qt::Key_Return);
        QTRY_COMPARE(h.messageText(), u"Comanda enviada a la impresora"_s);
        QTRY_VERIFY(bytesOf(args).contains("Comanda mesa 7"));
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // A ticket that can be neither printed nor opened: the page says why and where it was kept,
    // and offers to open it or its folder, by keyboard and by mouse; Escape closes the question.
    void unprintedTicketOffersItsFolder()
    {
        TicketPrinter::setLpForTesting(QString()); // no lp
        QList<QUrl> asked;
        TicketPrinter::setOpenerForTesting([&asked](const QUrl &url) {
            asked.append(url);
            return !url.path().endsWith(u".pdf"_s); // no PDF viewer; a file manager
        });
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        RestaurantOrder *order = h.repository()->createOrder(
            u"velmiro"_s, {{6, h.repository()->dishById(6)->nombre(), 1, QString()}}, u"9"_s,
            InventorySede::quintalva);
        QVERIFY(order);
        QVERIFY(h.click(u"navCell1"_s));
        QQuickItem *card = h.waitFor(u"orderCard_%1Tap"_s.arg(order->id()));
        QVERIFY(card);
        h.click(card);
        QVERIFY(h.waitFor(u"orderDetailScreen"_s));
        QVERIFY(h.waitStill());
        // Closed once its closing is over (the dim layer takes clicks until then).
        const auto closed = [&h] {
            QQuickItem *content = h.find(u"ticketProblemDialog"_s);
            return !content || !content->parentItem() || !content->parentItem()->isVisible();
        };
        QVERIFY(h.click(u"orderDetailPrint"_s));
        QVERIFY(h.waitFor(u"ticketProblemDialog"_s));
        const QString pdf = QFileInfo(OrderDetailScreenModel::ticketFolder()
                                      + u"/comanda-%1.pdf"_s.arg(order->id())).absoluteFilePath();
        QCOMPARE(h.text(u"ticketProblemMessage"_s),
                 u"Motivo: no está instalado lp (el paquete cups-client) y no hay ningún programa "
                 "para abrir PDF.\nQuedó guardada en "_s + pdf);
        QVERIFY(!h.messageShown());
        // "Abrir comanda" has the focus with its ring; Tab reaches "Abrir carpeta".
        QTRY_VERIFY(h.focusIsIn(h.find(u"ticketProblemOpen"_s)));
        QVERIFY(h.focused()->property("visualFocus").toBool());
        h.screenshot(u"ticket-unprinted"_s);
        h.pressKey(Qt::Key_Tab);
        QVERIFY(h.focusIsIn(h.find(u"ticketProblemFolder"_s)));
        h.pressKey(Qt::Key_Return);
        QTRY_VERIFY(closed());
        QCOMPARE(asked.last(), QUrl::fromLocalFile(QFileInfo(pdf).absolutePath()));
        QVERIFY(!h.messageShown());

        // Again, and "Abrir comanda" by mouse: still no viewer, which the bar says.
        QVERIFY(h.click(u"orderDetailPrint"_s));
        QVERIFY(h.waitFor(u"ticketProblemDialog"_s));
        QVERIFY(h.click(u"ticketProblemOpen"_s));
        QTRY_VERIFY(h.messageShown());
        QVERIFY(h.messageText().startsWith(u"No hay ningún programa para abrir la comanda"_s));
        QCOMPARE(asked.last(), QUrl::fromLocalFile(pdf));

        // Escape closes the question and leaves the page open.
        QTRY_VERIFY(closed());
        QVERIFY(h.click(u"orderDetailPrint"_s));
        QVERIFY(h.waitFor(u"ticketProblemDialog"_s));
        QTRY_VERIFY(h.focusIsIn(h.find(u"ticketProblemOpen"_s)));
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(closed());
        QVERIFY(h.isShown(u"orderDetailScreen"_s));
        h.resize(420, 760);
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }

    // Qt's own save dialog: the suggested name shows whole in its field, and its files' dates
    // and sizes are written in Spanish (what its rows call to write them, asked here).
    void saveDialogShowsTheWholeNameInSpanish()
    {
        AppHarness h;
        QVERIFY(h.signIn(u"velmiro"_s, AppHarness::adminPassword()));
        QVERIFY(h.openTab(kMovementsTab));
        QVERIFY(h.click(u"movementsExport"_s));
        QObject *dialog = fileDialog(h, u"movementsExportChooser"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QQuickItem *name = h.waitFor(u"fileNameTextField"_s);
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), u"movimientos-quintalva-2026-03-09.csv"_s);
        const auto room = [name] {
            return name->width() - name->property("leftPadding").toReal()
                - name->property("rightPadding").toReal();
        };
        QTRY_VERIFY2(room() >= name->property("contentWidth").toReal(),
                     qPrintable(u"%1 < %2"_s.arg(room()).arg(name->property("contentWidth").toReal())));
        QJSEngine &js = h.engine();
        QCOMPARE(js.evaluate(u"Qt.formatDateTime(new Date(2026, 11, 31, 10, 30))"_s).toString(),
                 u"31/12/26 10:30"_s);
        QCOMPARE(js.evaluate(u"Qt.locale().formattedDataSize(9738)"_s).toString(), u"9,51 KiB"_s);
        h.screenshot(u"export-dialog-whole-name"_s);
        h.resize(420, 760);
        h.screenshot(u"export-dialog-narrow"_s);
        h.pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        FOGAREL_VERIFY_NO_WARNINGS(h);
    }
};

FOGAREL_TEST_MAIN(TestExport)
#include "tst_export.moc"
