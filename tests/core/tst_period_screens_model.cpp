/*
 * Drives the view models of the variance, close and movements pages against a real repository, and
 * compares the Spanish texts they show with figures worked out by hand. A test builds its data
 * through the repository's own calls, gives the model the repository and a signed-in account, and
 * then reads the model's rows and texts. Later repository changes are made behind the model's
 * back, so the model has to follow them by itself. The clock is pinned for each test and moved
 * forward before closes and later movements, because the texts carry dates and the periods are
 * bounded by time.
 */
#include "test_main.h"

#include "base/clock.h"
#include "base/text_format.h"
#include "screens/movements_screen.h"
#include "screens/period_close_screen.h"
#include "screens/period_variance_screen.h"
#include "signed_in.h"
#include "state/auth_state.h"
#include "state/inventory_repository.h"

#include <QStandardPaths>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The expected texts are tied to this moment: "09/03", the export name's 2026-03-09, and 11:30 for
// a close made 3600 seconds later. Changing it means changing those literals too.
const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 30));
constexpr auto kSede = InventorySede::quintalva;

// A hand-made day of one new product of Cocina at $1.000 the KG: 10 KG to start, 5 KG
// received, 1 KG wasted, 0.5 KG used, three portions of 0.2 KG delivered (0.6 KG in theory)
// and a count finding 0.4 KG fewer. Really used: 2.5 KG; the gap: 2.5 − 0.6 − 1 = 0.9 KG.
int makeDay(InventoryRepository &repo)
{
    InventoryItem *item = repo.addItem(kSede, InventoryArea::cocina, u"PROTEINAS"_s, u"Pulpo del día"_s, u"KG"_s,
                                       1, 20, 10, 1000.0, u"velmiro"_s);
    // Zero stands for a failed step throughout; callers check for it and can print the
    // repository's last error.
    if (!item)
        return 0;
    // The id is what lasts through this function: the dish and order steps come in between, and
    // the item is looked up again by it before the count.
    const int id = item->id();
    InventoryRepository::Receipt receipt;
    receipt.proveedor = u"Mar Azul"_s;
    receipt.lineas.append({id, 5, u"KG"_s, std::nullopt, std::nullopt});
    if (!repo.receiveGoods(receipt, kSede, UserRole::admin, u"velmiro"_s)
        || !repo.recordWaste(item, kSede, 1, u"Vencido"_s, u"velmiro"_s)
        || !repo.recordUse(item, kSede, 0.5, u"velmiro"_s))
        return 0;
    InventoryRepository::DishEdit dish;
    dish.nombre = u"Pulpo a la brasa"_s;
    dish.precio = 9000.0;
    // A recipe refers to its product by name, so this text must stay equal to the one given to
    // addItem. Three portions of 0.2 KG make the 0.6 KG, or $600, of theoretical use.
    dish.ingredientes.emplace_back(u"Pulpo del día"_s, 0.2, u"KG"_s);
    const Dish *made = repo.createDish(dish, UserRole::admin);
    // A dish that could not be created gives a null order, so the single check below covers both
    // failures.
    RestaurantOrder *order
        = made ? repo.createOrder(u"velmiro"_s, {{made->id(), made->nombre(), 3, QString()}}, u"4"_s, kSede) : nullptr;
    if (!order || !repo.markDelivered(order, u"velmiro"_s))
        return 0;
    item = repo.itemById(id);
    // The count is passed as the new total of what went out, not as a difference. So far that is 1
    // + 0.5 + 0.6 = 2.1 KG, so 2.5 KG is registered.
    if (!repo.registerMovement(item, std::nullopt, item->salidas() + 0.4, u"conteo de la noche"_s, u"velmiro"_s))
        return 0;
    return id;
}

int rowOf(const KeyedRowsModel &rows, int itemId)
{
    // Product rows are keyed by the item's id as decimal text. The tests look the row up again
    // after each change instead of keeping an index, since the rows may have been rebuilt or
    // reordered.
    return rows.indexOfKey(QString::number(itemId));
}

} // namespace

// The period pages' view models: the variance page's rows and totals over a hand-made day,
// the close page's account of the areas' counts, and the movements' chips of closed periods.
class TestPeriodScreensModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both accounts are signed in once and shared by the tests. Models receive plain pointers to
    // them, so they have to outlive every model.
    std::unique_ptr<AuthState> m_admin;
    std::unique_ptr<AuthState> m_user;

    std::unique_ptr<InventoryRepository> repository(const QString &engine)
    {
        // The counter outlives a single test, so each file repository gets its own database in the
        // temporary folder and starts without another test's movements.
        static int made = 0;
        if (engine == u"file"_s)
            return std::make_unique<InventoryRepository>(m_dir.filePath(u"period-screens-%1.db"_s.arg(++made)));
        return std::make_unique<InventoryRepository>();
    }

    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("memory") << u"memory"_s;
        QTest::newRow("file") << u"file"_s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the sign-ins so that standard paths resolved from here on are Qt's test
        // locations, not the real user's.
        QStandardPaths::setTestModeEnabled(true);
        m_admin = FogarelTest::signedIn(u"velmiro"_s, kSede);
        m_user = FogarelTest::signedIn(u"prueba2"_s, kSede);
        QVERIFY(m_admin && m_admin->isAdmin());
        QVERIFY(m_user && !m_user->isAdmin());
    }
    // Qt Test calls this pair around every data row, also when a check fails, so a clock moved
    // forward in one test never reaches the next.
    void init() { Clock::setNowForTesting(kNow); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void theDaysRowAndTotals_data() { engines(); }
    // The hand-made product's row in its units and money, the branch's and Cocina's totals
    // moved by exactly its figures, and the same figures once the period is closed and chosen.
    void theDaysRowAndTotals()
    {
        QFETCH(QString, engine);
        auto repo = repository(engine);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        // Period 0 is the open one. The totals are taken before the day is made because the branch
        // may already have figures of its own; the checks below compare differences, not absolute
        // amounts.
        const std::optional<StockPeriod> before = repo->periodFigures(kSede, 0);
        QVERIFY(before);
        const PeriodVariance::Totals was = PeriodVariance::of(*before).sede;
        const PeriodVariance::Totals cocinaWas
            = PeriodVariance::of(*before).porArea.at(std::size_t(InventoryArea::cocina));

        const int id = makeDay(*repo);
        QVERIFY2(id != 0, qPrintable(repo->lastError()));

        PeriodVarianceScreenModel model;
        model.setRepository(repo.get());
        model.setAuth(m_admin.get());
        QCOMPARE(model.periodLabels(), QStringList{u"Periodo en curso"_s});
        QCOMPARE(model.spanText(), u"Desde el inicio hasta ahora"_s);

        const int at = rowOf(*model.rows(), id);
        QVERIFY(at >= 0);
        const KeyedRowsModel &rows = *model.rows();
        QCOMPARE(rows.value(at, "nombre").toString(), u"Pulpo del día"_s);
        QCOMPARE(rows.value(at, "area").toString(), u"Cocina"_s);
        QCOMPARE(rows.value(at, "teorico").toString(), u"0,6 KG"_s);
        QCOMPARE(rows.value(at, "merma").toString(), u"1 KG"_s);
        QCOMPARE(rows.value(at, "uso").toString(), u"0,5 KG"_s);
        QCOMPARE(rows.value(at, "usoReal").toString(), u"2,5 KG"_s);
        // Recorded use explains nothing to the recipes, so it stays in the gap: 0.5 KG used plus
        // 0.4 KG missing at the count.
        QCOMPARE(rows.value(at, "brecha").toString(), u"+0,9 KG"_s);
        QCOMPARE(rows.value(at, "brechaValor").toString(), u"+$900"_s);
        // The share is the gap over the theoretical use: 0.9 / 0.6 = 1.5.
        QCOMPARE(rows.value(at, "share").toString(), u"150 %"_s);

        // The day adds 600 + 1000 + 900 = 2500 at $1.000 the KG, so theory, waste and gap together
        // give the real use.
        QCOMPARE(model.teoricoText(), TextFormat::currency(was.teoricoValor + 600));
        QCOMPARE(model.mermaText(), TextFormat::currency(was.mermaValor + 1000));
        QCOMPARE(model.realText(), TextFormat::currency(was.realValor + 2500));
        QCOMPARE(model.brechaText(), PeriodVarianceScreenModel::signedMoney(was.brechaValor + 900));
        const KeyedRowsModel &areas = *model.areas();
        QCOMPARE(areas.count(), int(kAllAreas.size()));
        // Area rows are keyed by the number of the enum value, not by the name shown.
        const int cocina = areas.indexOfKey(QString::number(int(InventoryArea::cocina)));
        QCOMPARE(areas.value(cocina, "area").toString(), u"Cocina"_s);
        QCOMPARE(areas.value(cocina, "brecha").toString(),
                 PeriodVarianceScreenModel::signedMoney(cocinaWas.brechaValor + 900));

        // A movement after: the open period's figures follow while the page is shown.
        InventoryItem *item = repo->itemById(id);
        QVERIFY(repo->recordWaste(item, kSede, 1, u"Vencido"_s, u"velmiro"_s));
        QCOMPARE(model.rows()->value(rowOf(*model.rows(), id), "merma").toString(), u"2 KG"_s);
        QCOMPARE(model.mermaText(), TextFormat::currency(was.mermaValor + 2000));

        // Closed, the open period starts again and the closed one keeps the figures.
        Clock::setNowForTesting(kNow.addSecs(3600));
        QVERIFY2(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        QCOMPARE(model.periodLabels(), (QStringList{u"Periodo en curso"_s, u"Periodo 1 · hasta 09/03"_s}));
        // Closing leaves the choice on the open period, which is why the waste below falls to
        // zero.
        QCOMPARE(model.periodIndex(), 0);
        QCOMPARE(model.rows()->value(rowOf(*model.rows(), id), "merma").toString(), u"0 KG"_s);
        // This is a position in the labels, with the open period at 0; the period's own number is
        // checked separately through numero().
        model.setPeriodIndex(1);
        QCOMPARE(model.numero(), 1);
        QCOMPARE(model.spanText(), u"Desde el inicio hasta el 09/03/2026 11:30"_s);
        QCOMPARE(model.rows()->value(rowOf(*model.rows(), id), "merma").toString(), u"2 KG"_s);
        // The second waste does not move the gap, as it raises real use and waste alike: 3.5 − 0.6
        // − 2 = 0.9 KG.
        QCOMPARE(model.rows()->value(rowOf(*model.rows(), id), "brechaValor").toString(), u"+$900"_s);

        // A user sees nothing of it.
        PeriodVarianceScreenModel forUser;
        forUser.setRepository(repo.get());
        forUser.setAuth(m_user.get());
        QVERIFY(!forUser.isAdmin());
        QCOMPARE(forUser.rows()->count(), 0);
    }

    void exportsOfThePeriodShown_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("starts");
        // The CSV is expected to open with the UTF-8 byte order mark and then its first heading.
        QTest::newRow("csv") << u"csv"_s << QByteArray("\xEF\xBB\xBF" "Producto");
        // An xlsx is a zip archive, so it starts with the signature of a zip entry.
        QTest::newRow("xlsx") << u"xlsx"_s << QByteArray("PK\x03\x04");
        QTest::newRow("pdf") << u"pdf"_s << QByteArray("%PDF");
    }
    // The figures shown written to a file in each form, the outcome said; a file that cannot be
    // written is said so, and nothing is reported as exported.
    void exportsOfThePeriodShown()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, starts);
        InventoryRepository repo;
        QVERIFY(makeDay(repo) != 0);
        PeriodVarianceScreenModel model;
        model.setRepository(&repo);
        model.setAuth(m_admin.get());
        QCOMPARE(model.exportFileName(suffix), u"periodo-en-curso-quintalva-2026-03-09."_s + suffix);
        QSignalSpy said(&model, &PeriodVarianceScreenModel::messageRequested);
        const QString path = m_dir.filePath(u"informe."_s + suffix);
        const auto exportTo = [&](const QUrl &url) {
            return suffix == u"csv"_s ? model.exportCsv(url) : suffix == u"xlsx"_s ? model.exportXlsx(url)
                                                                                 : model.exportPdf(url);
        };
        QVERIFY(exportTo(QUrl::fromLocalFile(path)));
        QCOMPARE(said.count(), 1);
        // Taking the message out empties the spy, so the count of 1 after the failing export
        // belongs to that export alone.
        QCOMPARE(said.takeFirst().at(0).toString(), u"Informe del periodo exportado a informe."_s + suffix);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Just the opening bytes are compared, enough to tell the three formats apart without
        // fixing their whole content.
        QVERIFY2(written.read(starts.size()) == starts, qPrintable(suffix));
        // The folder is never created, so the file cannot be opened for writing.
        QVERIFY(!exportTo(QUrl::fromLocalFile(m_dir.filePath(u"no-existe/informe."_s + suffix))));
        QCOMPARE(said.count(), 1);
        QVERIFY(!said.takeFirst().at(0).toString().contains(u"exportado"_s));
    }

    void shareAndMoneyTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("share");
        // One number feeds both functions: as money it is −300 pesos, as a share it is a ratio,
        // and −300 × 100 gives −30.000 %.
        QTest::newRow("gain") << -300.0 << u"-$300"_s << u"-30.000 %"_s;
        QTest::newRow("loss") << 1234.0 << u"+$1.234"_s << u"123.400 %"_s;
        // The sign follows the rounded amount: 0.4 shows as "$0", without a plus.
        QTest::newRow("rounds to none") << 0.4 << u"$0"_s << u"40 %"_s;
        QTest::newRow("a fraction") << 0.031 << u"$0"_s << u"3,1 %"_s;
    }
    void shareAndMoneyTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, money);
        QFETCH(QString, share);
        QCOMPARE(PeriodVarianceScreenModel::signedMoney(value), money);
        QCOMPARE(PeriodVarianceScreenModel::shareText(value), share);
        // Without a value there is a dash, which keeps it apart from a share of 0 %.
        QCOMPARE(PeriodVarianceScreenModel::shareText(std::nullopt), u"—"_s);
    }

    void joinedNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{u"Barra"_s} << u"Barra"_s;
        QTest::newRow("two") << QStringList{u"Barra"_s, u"Servicio"_s} << u"Barra y Servicio"_s;
        // Commas separate the names except before the last, which takes "y".
        QTest::newRow("three") << QStringList{u"Cocina"_s, u"Barra"_s, u"Servicio"_s}
                               << u"Cocina, Barra y Servicio"_s;
    }
    void joinedNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, joined);
        QCOMPARE(PeriodCloseScreenModel::joinedNames(names), joined);
    }

    void theCloseNamesTheAreasWithoutACount_data() { engines(); }
    // A count applied in Cocina only: Cocina's line tells when, the question names Barra and
    // Servicio; a user's close is refused with nothing changed; an administrator's closes
    // period 1, and after it no area has a count since the close.
    void theCloseNamesTheAreasWithoutACount()
    {
        QFETCH(QString, engine);
        auto repo = repository(engine);
        QVERIFY2(repo->openProblem().isEmpty(), qPrintable(repo->openProblem()));
        const QList<InventoryItem *> cocina = repo->itemsForArea(kSede, InventoryArea::cocina);
        QVERIFY(!cocina.isEmpty());
        Clock::setNowForTesting(kNow.addSecs(-3600));
        // The count is made an hour before the pinned time, so the 09:30 expected below can come
        // from the count and not from the current time. One unit above the stock makes it find a
        // difference.
        const std::optional<int> count = repo->recordCount(cocina.first(), cocina.first()->stockActual() + 1,
                                                           u"prueba2"_s);
        QVERIFY2(count, qPrintable(repo->lastError()));
        QVERIFY2(repo->applyCount(*count, UserRole::admin, u"velmiro"_s), qPrintable(repo->lastError()));
        Clock::setNowForTesting(kNow);

        PeriodCloseScreenModel model;
        model.setRepository(repo.get());
        model.setAuth(m_admin.get());
        QCOMPARE(model.numero(), 1);
        QCOMPARE(model.desdeText(), u"Desde el inicio"_s);
        QCOMPARE(model.hastaText(), u"Hasta ahora (09/03/2026 10:30)"_s);
        QCOMPARE(model.productsText(), u"%1 productos"_s.arg(TextFormat::count(repo->itemsForSede(kSede).size())));
        QCOMPARE(model.areaLines(), (QStringList{u"Cocina: conteo aplicado el 09/03 09:30"_s,
                                                 u"Barra: sin conteo aplicado"_s, u"Servicio: sin conteo aplicado"_s}));
        QCOMPARE(model.uncountedAreas(), (QStringList{u"Barra"_s, u"Servicio"_s}));
        QCOMPARE(model.question(), u"Barra y Servicio no tienen un conteo aplicado. ¿Cerrar igual?"_s);

        PeriodCloseScreenModel asUser;
        asUser.setRepository(repo.get());
        asUser.setAuth(m_user.get());
        // close() returns the message to show; an empty one means it was refused and error() holds
        // the reason.
        QVERIFY(asUser.close().isEmpty());
        QVERIFY(!asUser.error().isEmpty());
        QVERIFY(repo->closedPeriods(kSede).isEmpty());

        Clock::setNowForTesting(kNow.addSecs(600));
        QCOMPARE(model.close(), u"Periodo 1 cerrado"_s);
        QVERIFY(model.error().isEmpty());
        QCOMPARE(repo->closedPeriods(kSede).size(), 1);
        // The message names the period just closed, while the model has already moved on to the
        // next.
        QCOMPARE(model.numero(), 2);
        QCOMPARE(model.desdeText(), u"Desde el 09/03/2026 10:40"_s);
        // The 09:30 count lies before the 10:40 close, so Cocina joins the areas without one, and
        // the wording now refers to the last close.
        QCOMPARE(model.areaLines(), (QStringList{u"Cocina: sin conteo desde el último cierre"_s,
                                                 u"Barra: sin conteo desde el último cierre"_s,
                                                 u"Servicio: sin conteo desde el último cierre"_s}));
        QCOMPARE(model.question(),
                 u"Cocina, Barra y Servicio no tienen un conteo aplicado desde el último cierre. ¿Cerrar igual?"_s);
    }

    void aClosedPeriodIsAChipOfTheMovements()
    {
        auto repo = repository(u"memory"_s);
        const int id = makeDay(*repo);
        QVERIFY2(id != 0, qPrintable(repo->lastError()));
        MovementsScreenModel model;
        model.setRepository(repo.get());
        model.setAuth(m_admin.get());
        QVERIFY(model.closedPeriodLabels().isEmpty());

        Clock::setNowForTesting(kNow.addSecs(3600));
        QVERIFY(repo->closePeriod(kSede, UserRole::admin, u"velmiro"_s));
        // One movement in the next period.
        Clock::setNowForTesting(kNow.addDays(1));
        // The reason differs from the "Vencido" of the hand-made day, so the rows below show which
        // period a movement belongs to.
        QVERIFY(repo->recordWaste(repo->itemById(id), kSede, 1, u"Roto"_s, u"velmiro"_s));
        QCOMPARE(model.closedPeriodLabels(), QStringList{u"Periodo 1 · hasta 09/03"_s});
        QCOMPARE(model.closedPeriodNumbers(), QList<int>{1});

        model.chooseClosedPeriod(7); // no such period
        // An unknown number leaves the filter at −1, no period chosen.
        QCOMPARE(model.periodFilter(), -1);
        model.chooseClosedPeriod(1);
        QCOMPARE(model.periodFilter(), int(MovementsScreenModel::kClosedPeriod));
        QCOMPARE(model.closedPeriod(), 1);
        const MovementFilter filter = model.currentFilter();
        // The first period has no start, so the filter is bounded just by the moment of the close,
        // 11:30.
        QVERIFY(!filter.from);
        QCOMPARE(filter.until, kNow.addSecs(3600));
        bool sawRoto = false;
        bool sawVencido = false;
        for (const QVariantMap &row : model.rows()->rows()) {
            sawRoto = sawRoto || row.value(u"motivo"_s).toString().contains(u"Roto"_s);
            sawVencido = sawVencido || row.value(u"motivo"_s).toString().contains(u"Vencido"_s);
        }
        // Both checks are needed: an empty list would pass the second one alone.
        QVERIFY(sawVencido);
        QVERIFY(!sawRoto);
        // Leaving the closed-period filter also forgets which period was chosen, back to 0.
        model.setPeriodFilter(-1);
        QCOMPARE(model.closedPeriod(), 0);
    }
};

// The moc include that follows is required because the Q_OBJECT class is declared in a .cpp.
FOGAREL_TEST_MAIN(TestPeriodScreensModel)
#include "tst_period_screens_model.moc"
