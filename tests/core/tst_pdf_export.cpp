/*
 * Exports count sheets and kitchen tickets to PDF, then reads them back with pdftotext, pdfinfo
 * and pdftoppm to check wording, order, page size and ink. The printing tests replace lp with
 * small shell scripts and the PDF opener with a lambda, and follow a ticket from lp to the opener
 * to the notice that neither worked. Working paths and the user state come from the fixture base.
 * The replacements for lp and the opener are static settings of TicketPrinter, so they have to be
 * undone after each test.
 */
#include "test_main.h"
#include "export_fixture.h"
#include "screens/area_screen.h"
#include "state/auth_state.h"
#include "base/clock.h"
#include "export/count_sheet.h"
#include "state/inventory_repository.h"
#include "export/kitchen_ticket.h"
#include "screens/order_detail_screen.h"
#include "signed_in.h"
#include "export/ticket_printer.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs a program to its end, without a shell, and returns its standard output. If it does not
// start, takes over 30 seconds or exits with an error, the result is empty and the reason goes to
// the log, so callers have to check for empty output.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << "failed:" << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page as pdftotext lays it out, white space runs made one space.
QStringList pagesOf(const QString &pdf)
{
    // The final "-" sends the text to standard output. pdftotext ends each page with a form feed,
    // so two pages split into three pieces.
    QStringList pages = run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s})
                            .split(QLatin1Char('\f'));
    // Removes the empty piece after the last form feed. A failed run yields one empty piece, so it
    // ends up as an empty list, which the callers test for.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // The layout mode pads table columns with spaces. Collapsing them lets a test look for a
    // heading row as "Producto Unidad Mín Máx Conteo".
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}

// Each page's size in points, as pdfinfo reports it.
QList<QSizeF> pageSizes(const QString &pdf)
{
    // pdfinfo prints one numbered size line per page only when it is given a page range; 9999
    // simply reaches past the last page.
    const QString info = run(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"9999"_s, pdf});
    QList<QSizeF> sizes;
    // Matches lines such as "Page 1 size: 595.28 x 841.89 pts" and captures width and height.
    static const QRegularExpression line(uR"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"_s);
    for (auto it = line.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return sizes;
}

// An inch is 72 points or 25.4 mm, so a millimetre is about 2.83 points. Pages rendered at 72 dpi
// have one pixel per point, so the factor converts to pixels too.
constexpr double kPointsPerMm = 72 / 25.4;

// The darkest grey (0 black … 255 white) in a band of a page, from top to bottom millimetres,
// as poppler renders it in grey at 72 dpi.
int darkestIn(const QString &pdf, int page, double topMm, double bottomMm)
{
    // pdftoppm adds ".pgm" to this name itself, and -singlefile keeps it from adding a page
    // number, so the result is where the next lines look. Each call overwrites the previous image.
    const QString out = pdf + u"-page"_s;
    run(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, u"72"_s, u"-f"_s, QString::number(page), u"-l"_s,
                        QString::number(page), u"-singlefile"_s, pdf, out});
    const QImage image(out + u".pgm"_s);
    // -1 tells a failed rendering from a black page. A caller that only tests for a low value
    // would take the failure for dark print.
    if (image.isNull())
        return -1;
    // A blank band keeps this starting value. For the band from 15 to 33 mm the loop covers pixel
    // rows 42 to 92.
    int darkest = 255;
    for (int y = int(topMm * kPointsPerMm); y < int(bottomMm * kPointsPerMm) && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

// Whether every text of `wanted` occurs in `text`, in that order.
bool inOrder(const QString &text, const QStringList &wanted, QString *missing)
{
    // The search resumes behind each hit, so a text wanted twice must occur twice. Other text in
    // between, such as page headings, is ignored.
    qsizetype at = 0;
    for (const QString &w : wanted) {
        // The page text has its white space collapsed, so the wanted text must be treated alike or
        // a double space would never match.
        const qsizetype found = text.indexOf(w.simplified(), at);
        if (found < 0) {
            *missing = w;
            return false;
        }
        at = found + w.simplified().size();
    }
    return true;
}

// Makes an order line with the menu's own name for the dish. The id must be on the menu, since the
// dish is used without a null check.
OrderLine line(const InventoryRepository &repo, int dishId, int cantidad, const QString &notas = {})
{
    return {dishId, repo.dishById(dishId)->nombre(), cantidad, notas};
}

} // namespace

// The printed documents read back with poppler's tools: the count sheet of an area and the
// kitchen ticket of an order, and how a ticket goes to paper.
class TestPdfExport : public QObject, private FogarelTest::ExportFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that standard locations asked for from here on are Qt's test folders and
        // not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(setUpSuite());
    }
    // A failed check in init() keeps the test function from running on a half-built fixture.
    void init() { QVERIFY(setUpTest()); }
    void cleanup()
    {
        tearDownTest();
        // nullopt removes the replacement, which is not the same as an empty string: the tests
        // below use that to act as if lp were not installed.
        TicketPrinter::setLpForTesting(std::nullopt);
        TicketPrinter::setOpenerForTesting({});
    }

    // Every product of the area in the list's order (search and filter do not narrow the
    // sheet), each page with its number, the branch and the date, on A4.
    void countSheet_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("sede");
        QTest::newRow("kitchen") << int(InventoryArea::cocina) << int(InventorySede::quintalva);
        QTest::newRow("bar") << int(InventoryArea::barra) << int(InventorySede::quintalva);
        QTest::newRow("service, other branch") << int(InventoryArea::servicio)
                                               << int(InventorySede::mallTorrenzaPlaza);
    }
    void countSheet()
    {
        QFETCH(int, area);
        QFETCH(int, sede);
        InventoryRepository repo{QString()};
        // Added later to the first category: listed with that category, not at the end. And a
        // name that looks like markup is printed as typed.
        const QList<InventoryItem *> before = repo.itemsForArea(InventorySede(sede), InventoryArea(area));
        // The next statement takes the category of the first product.
        QVERIFY(!before.isEmpty());
        repo.addItem(InventorySede(sede), InventoryArea(area), before.first()->categoria(),
                     u"<b>Sal</b> & \"gruesa\""_s, u"KG"_s, 1.5, 4, 2, std::nullopt, u"velmiro"_s);
        // The model is given bare pointers to the repository and to this object. Both are declared
        // before it, so they are destroyed after it.
        const auto signedIn = FogarelTest::signedIn(u"velmiro"_s, InventorySede(sede));
        AreaScreenModel model;
        model.setRepository(&repo);
        model.setAuth(signedIn.get());
        model.setArea(area);
        // The sheet must come out complete although this search is active.
        model.setSearchText(u"zzz"_s);
        QSignalSpy messages(&model, &AreaScreenModel::messageRequested);
        const QString file = path(u"conteo.pdf"_s);
        QVERIFY(model.exportCountSheet(QUrl::fromLocalFile(file)));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), u"Hoja de conteo guardada en conteo.pdf"_s);

        QStringList wanted;
        // The expected order comes from the screen's own grouping of the whole area: each category
        // name, then its products.
        for (const auto &group : AreaScreenModel::group(repo.itemsForArea(InventorySede(sede), InventoryArea(area)))) {
            wanted.append(group.first()->categoria());
            for (const InventoryItem *item : group)
                wanted.append(item->nombre());
        }
        const QStringList pages = pagesOf(file);
        QVERIFY(!pages.isEmpty());
        QString missing;
        // Joining the pages lets a category run over a page break; the headings in between do not
        // disturb the search.
        QVERIFY2(inOrder(pages.join(u' '), wanted, &missing), qPrintable(missing));
        const QList<QSizeF> sizes = pageSizes(file);
        QCOMPARE(sizes.size(), pages.size());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            QVERIFY2(page.contains(u"Página %1 de %2"_s.arg(i + 1).arg(pages.size())), qPrintable(page.left(200)));
            QVERIFY(page.contains(u"Hoja de conteo · "_s + label(InventoryArea(area))));
            QVERIFY(page.contains(u"Sede: "_s + label(InventorySede(sede))));
            // The date is that of the fixed test time, written day first.
            QVERIFY(page.contains(u"Fecha: 09/03/2026"_s));
            QVERIFY(page.contains(u"Producto Unidad Mín Máx Conteo"_s));
            // The title, branch and date print in black on every page.
            const int darkest = darkestIn(file, int(i) + 1, 15, 33);
            // The lower bound rules out the -1 of a failed rendering. Thin strokes blend with the
            // white paper at 72 dpi, so dark means below 60 here, not exactly 0.
            QVERIFY2(darkest >= 0 && darkest < 60, qPrintable(u"page %1: %2"_s.arg(i + 1).arg(darkest)));
            // A4 is about 595.28 by 841.89 points; half a point allows for rounding in the file
            // and in the tool's output.
            QVERIFY(qAbs(sizes.at(i).width() - 210 * kPointsPerMm) < 0.5);
            QVERIFY(qAbs(sizes.at(i).height() - 297 * kPointsPerMm) < 0.5);
        }
        // The kitchen's list does not fit one page.
        if (area == int(InventoryArea::cocina))
            QVERIFY(pages.size() > 1);
    }

    // The ticket: table, who took it and when, each dish with its portions and its notes.
    void ticket_data()
    {
        QTest::addColumn<int>("extraLines");
        QTest::newRow("a table's order") << 0;
        QTest::newRow("longer than a piece of roll") << 150;
    }
    void ticket()
    {
        QFETCH(int, extraLines);
        InventoryRepository repo{QString()};
        // The notes include a line break and characters that look like markup, which must appear
        // on paper as typed.
        QList<OrderLine> lines{line(repo, 13, 2, u"sin sal, término medio\nalergia: maní"_s),
                               line(repo, 26, 1),
                               line(repo, 1, 3, u"<i>no</i> & \"picante\""_s)};
        // Cycles through dishes 1 to 20 and portions 1 to 4. The numbered notes make each line
        // distinct, so a lost or misplaced one is noticed.
        for (int i = 0; i < extraLines; ++i)
            lines.append(line(repo, 1 + i % 20, 1 + i % 4, u"nota %1"_s.arg(i)));
        RestaurantOrder *order = repo.createOrder(u"velmiro"_s, lines, u"12 terraza"_s, InventorySede::quintalva);
        QVERIFY(order);
        const QString file = path(u"comanda.pdf"_s);
        {
            // The inner block closes the file before pdftotext opens it, so that all of it has
            // reached the disk.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Printing a minute after the order was taken keeps the two times apart: 10:30 for the
            // order and 10:31 at the foot.
            QVERIFY(KitchenTicket::write(out, *order, kNow.addSecs(60)));
        }
        const QStringList pages = pagesOf(file);
        QVERIFY(!pages.isEmpty());
        const QString text = pages.join(u' ');
        // Listed from top to bottom, since inOrder() checks the sequence as well as the words.
        QStringList wanted{u"COMANDA · Quintalva"_s, u"Mesa 12 terraza"_s, u"Pedido n.º %1"_s.arg(order->id()),
                           u"Tomado por: velmiro"_s, u"Hora: 09/03 · 10:30"_s};
        for (const OrderLine &l : lines) {
            wanted.append(u"%1x %2"_s.arg(l.cantidad).arg(l.nombre));
            // Each line of a note is looked for separately. Skipping empty parts means a dish
            // without notes adds nothing to the list.
            wanted.append(l.notas.split(u'\n', Qt::SkipEmptyParts));
        }
        wanted.append(u"Impreso 09/03 · 10:31"_s);
        QString missing;
        QVERIFY2(inOrder(text, wanted, &missing), qPrintable(missing));

        const QList<QSizeF> sizes = pageSizes(file);
        QCOMPARE(sizes.size(), pages.size());
        for (const QSizeF &size : sizes) {
            // The width is fixed by the roll, while the length only has an upper limit, because a
            // page grows with its content.
            QVERIFY(qAbs(size.width() - KitchenTicket::kRollWidthMm * kPointsPerMm) < 0.5);
            QVERIFY(size.height() <= KitchenTicket::kMaxPageLengthMm * kPointsPerMm + 0.5);
        }
        // Three dishes fit a short page; with 150 more, the length limit forces a second one.
        if (extraLines == 0)
            QVERIFY(sizes.first().height() < 200 * kPointsPerMm); // as long as its content
        else
            QVERIFY(sizes.size() > 1);
    }

    // "Imprimir comanda": lp gets the file and the job's name as arguments of their own (no
    // shell reads the table's name); when lp is missing or fails, the PDF is opened instead.
    void ticketToPaper_data()
    {
        // Holds the shell command that ends the test's lp script and so decides its exit status.
        // Empty means that lp is not installed.
        QTest::addColumn<QString>("lp");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::newRow("lp takes it") << u"exit 0"_s << u"Comanda enviada a la impresora"_s << false;
        // The message quotes what lp wrote to standard error, without its "lp: " prefix. %1 is
        // filled with the order's number in the test.
        QTest::newRow("lp refuses")
            << u"echo 'lp: Error - no default destination available.' >&2; exit 1"_s
            << u"No se pudo imprimir (Error - no default destination available.); comanda abierta: comanda-%1.pdf"_s
            << true;
        QTest::newRow("no lp") << QString() << u"Comanda abierta para imprimir: comanda-%1.pdf"_s << true;
    }
    void ticketToPaper()
    {
        QFETCH(QString, lp);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        const QString argsFile = path(u"lp-args"_s);
        if (lp.isEmpty()) {
            TicketPrinter::setLpForTesting(QString());
        } else {
            const QString script = path(u"lp"_s);
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script writes each argument on a line of its own, so an argument that had been
            // split would show, and then runs the row's command. Only %1 and %2 are place markers
            // for arg(); "%s" reaches the shell's printf unchanged.
            f.write(u"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n%2\n"_s
                        .arg(argsFile, lp)
                        .toUtf8());
            // Closing flushes the script, and Linux refuses to run a file that is still open for
            // writing.
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            TicketPrinter::setLpForTesting(script);
        }
        QList<QUrl> openedUrls;
        TicketPrinter::setOpenerForTesting([&](const QUrl &url) {
            openedUrls.append(url);
            return true;
        });

        InventoryRepository repo{QString()};
        // The characters here mean something to a shell. They must reach lp inside a single
        // argument, unaltered.
        const QString mesa = u"5; rm -rf ~ $(echo x) 'q'"_s;
        RestaurantOrder *order = repo.createOrder(u"velmiro"_s, {line(repo, 13, 2)}, mesa, InventorySede::quintalva);
        QVERIFY(order);
        OrderDetailScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        QSignalSpy messages(&model, &OrderDetailScreenModel::messageRequested);
        // True does not mean that the ticket was printed: the rows where lp refuses or is missing
        // expect it too. The outcome arrives as a message, so the next line keeps the event loop
        // running for up to ten seconds.
        QVERIFY(model.printTicket());
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 10000);
        // Only some messages name the file, and arg() warns when it finds no place marker.
        if (message.contains(u"%1"_s))
            message = message.arg(order->id());
        QCOMPARE(messages.first().first().toString(), message);

        const QString pdf = OrderDetailScreenModel::ticketFolder() + u"/comanda-%1.pdf"_s.arg(order->id());
        QVERIFY(pagesOf(pdf).join(u' ').contains(u"Mesa "_s + mesa));
        if (!lp.isEmpty()) {
            QFile args(argsFile);
            QVERIFY(args.open(QIODevice::ReadOnly));
            // lp must receive exactly three arguments: the title option, the title and the file.
            // Skipping empty parts drops the piece after the last line break.
            QCOMPARE(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
                     QStringList({u"-t"_s, u"Comanda mesa "_s + mesa, pdf}));
        }
        // Also checks that the opener was not called when lp accepted the ticket, and was called
        // only once otherwise.
        QCOMPARE(openedUrls, opened ? QList<QUrl>{QUrl::fromLocalFile(pdf)} : QList<QUrl>{});
    }

    // Neither printed nor opened: the page is told why and where the file is (no message in
    // the bar), and can open the ticket or its folder on request.
    void ticketNeitherPrintedNorOpened_data()
    {
        QTest::addColumn<QString>("lp");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no lp") << QString()
            << u"no está instalado lp (el paquete cups-client) y no hay ningún programa para abrir PDF"_s;
        QTest::newRow("lp refuses")
            << u"echo 'lp: Error - no default destination available.' >&2; exit 1"_s
            << u"la impresora no lo aceptó (Error - no default destination available.) y no hay "
               "ningún programa para abrir PDF"_s;
    }
    void ticketNeitherPrintedNorOpened()
    {
        QFETCH(QString, lp);
        QFETCH(QString, reason);
        if (lp.isEmpty()) {
            TicketPrinter::setLpForTesting(QString());
        } else {
            const QString script = path(u"lp-falla"_s);
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((u"#!/bin/sh\n"_s + lp + u"\n"_s).toUtf8());
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            TicketPrinter::setLpForTesting(script);
        }
        QList<QUrl> asked;
        // The opener reads this flag each time it is called, so the test can later act as if a
        // program for the file had appeared.
        bool viewer = false;
        // The opener reads this test's locals: it goes with them.
        const auto restore = qScopeGuard([] { TicketPrinter::setOpenerForTesting({}); });
        TicketPrinter::setOpenerForTesting([&](const QUrl &url) {
            asked.append(url);
            return viewer;
        });

        InventoryRepository repo{QString()};
        RestaurantOrder *order = repo.createOrder(u"velmiro"_s, {line(repo, 13, 1)}, u"4"_s,
                                                  InventorySede::quintalva);
        QVERIFY(order);
        OrderDetailScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_auth.get());
        model.setOrderId(order->id());
        QSignalSpy messages(&model, &OrderDetailScreenModel::messageRequested);
        QSignalSpy unprinted(&model, &OrderDetailScreenModel::ticketUnprinted);
        QVERIFY(model.printTicket());
        // Waits for the signal that stands in for the message here; it carries the reason first
        // and then the file's absolute path.
        QTRY_COMPARE_WITH_TIMEOUT(unprinted.count(), 1, 10000);
        const QString pdf = OrderDetailScreenModel::ticketFolder() + u"/comanda-%1.pdf"_s.arg(order->id());
        QCOMPARE(unprinted.first().at(0).toString(), reason);
        QCOMPARE(unprinted.first().at(1).toString(), QFileInfo(pdf).absoluteFilePath());
        // The file must remain after the failure, since the user is told where to find it.
        QVERIFY(QFileInfo::exists(pdf));
        QCOMPARE(messages.count(), 0);
        // The opener was asked once and declined, which is how the model learns that no viewer is
        // available.
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(pdf).absoluteFilePath())});

        // Still no viewer: the bar says so.
        asked.clear();
        QVERIFY(!model.openTicket());
        // This is the first message of the test: a request made by the user is answered in the
        // bar, unlike the automatic attempt.
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().first().toString().startsWith(u"No hay ningún programa para abrir la comanda"_s));
        // A file manager opens the folder.
        viewer = true;
        QVERIFY(model.openTicketFolder());
        // Asks for the folder that holds the ticket, not for the file itself.
        QCOMPARE(asked.last(), QUrl::fromLocalFile(QFileInfo(pdf).absolutePath()));
        // Still the one message from before: opening the folder successfully adds none.
        QCOMPARE(messages.count(), 1);
    }
};

FOGAREL_TEST_MAIN(TestPdfExport)
#include "tst_pdf_export.moc"
